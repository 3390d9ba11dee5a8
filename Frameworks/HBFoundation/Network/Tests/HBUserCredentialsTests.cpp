// HBUserCredentials: credentials from a URL's user and unescaped password, equality, and a
// description and key-value access that never show the password.
#include "HBFoundation/Network/HBUserCredentials.h"

#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

TEST(HBUserCredentials, FromURLTakesUserAndUnescapedPassword) {
  const Ref<NSURL> url = NSURL::URLWithString(u"https://ann%20b:p%40ss%3Aw0rd@h/x"_qs);
  const Ref<HBUserCredentials> credentials = HBUserCredentials::alloc()->initWithURL(url);
  ASSERT_TRUE(credentials);
  EXPECT_EQ(credentials->username(), u"ann b"_qs);
  EXPECT_EQ(credentials->password(), u"p@ss:w0rd"_qs);
  EXPECT_TRUE(NS::isEqual(Id(credentials), Id(url->credentials())));

  const Ref<HBUserCredentials> none = HBUserCredentials::alloc()->initWithURL(NSURL::URLWithString(u"https://h/"_qs));
  EXPECT_TRUE(none->username().isNull());
  EXPECT_TRUE(none->password().isNull());
  EXPECT_FALSE(HBUserCredentials::alloc()->initWithURL(nullptr));
}

TEST(HBUserCredentials, EqualityTakesBothPartsAndNilApart) {
  const auto make = [](const QString& user, const QString& password) {
    return Id(HBUserCredentials::alloc()->initWithUsernamePassword(user, password));
  };
  EXPECT_TRUE(NS::isEqual(make(u"a"_qs, u"p"_qs), make(u"a"_qs, u"p"_qs)));
  EXPECT_EQ(make(u"a"_qs, u"p"_qs)->hash(), make(u"a"_qs, u"q"_qs)->hash());
  EXPECT_FALSE(NS::isEqual(make(u"a"_qs, u"p"_qs), make(u"a"_qs, u"q"_qs)));
  EXPECT_FALSE(NS::isEqual(make(u"a"_qs, u""_qs), make(u"a"_qs, QString())));
}

TEST(HBUserCredentials, PasswordNeverShows) {
  const Ref<HBUserCredentials> credentials =
      HBUserCredentials::alloc()->initWithUsernamePassword(u"ann"_qs, u"s3cret-value"_qs);
  EXPECT_EQ(credentials->description(), u"<HBUserCredentials username=ann password=***>"_qs);
  EXPECT_FALSE(NS::description(Id(credentials)).contains(u"s3cret"_qs));
  EXPECT_FALSE(credentials->class_()->propertyWithName(u"password"_qs));
  EXPECT_EQ(HBUserCredentials::alloc()->initWithUsernamePassword(QString(), QString())->description(),
            u"<HBUserCredentials username=(null) password=(null)>"_qs);
}

}  // namespace
