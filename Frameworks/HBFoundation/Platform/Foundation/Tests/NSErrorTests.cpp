// NSError: the fallbacks of the localized texts, equality and the description.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(NSError, LocalizedDescriptionFallsBackAsThePlatformDoes) {
  Ref<NSError> plain = NSError::errorWithDomainCodeUserInfo(NSPOSIXErrorDomain, 2, nullptr);
  EXPECT_EQ(plain->localizedDescription(), u"The operation couldn’t be completed. (NSPOSIXErrorDomain error 2.)"_qs);
  EXPECT_TRUE(plain->localizedFailureReason().isNull());
  EXPECT_EQ(plain->userInfo()->count(), 0u);

  Ref<NSError> withReason = NSError::errorWithDomainCodeUserInfo(
      u"d"_qs, 1, NSDictionary::of({{NSLocalizedFailureReasonErrorKey.string(), u"Disk full."_qs}}));
  EXPECT_EQ(withReason->localizedDescription(), u"The operation couldn’t be completed. Disk full."_qs);

  Ref<NSError> underlying = NSError::errorWithDomainCodeUserInfo(
      u"d"_qs, 2,
      NSDictionary::of({{NSLocalizedDescriptionKey.string(), u"Top"_qs}, {NSUnderlyingErrorKey.string(), plain}}));
  EXPECT_EQ(underlying->localizedDescription(), u"Top"_qs);
  EXPECT_EQ(underlying->underlyingError(), plain);
  EXPECT_TRUE(underlying->description().startsWith(u"Error Domain=d Code=2 \"Top\" UserInfo="_qs));
}

TEST(NSError, EqualityCoversDomainCodeAndUserInfo) {
  auto make = [](const QString& domain, int64_t code, int64_t info) {
    return NSError::errorWithDomainCodeUserInfo(domain, code, NSDictionary::of({{u"k"_qs, NS::box(info)}}));
  };
  EXPECT_TRUE(NS::isEqual(make(u"a"_qs, 1, 1), make(u"a"_qs, 1, 1)));
  EXPECT_EQ(make(u"a"_qs, 1, 1)->hash(), make(u"a"_qs, 1, 2)->hash());
  EXPECT_FALSE(NS::isEqual(make(u"a"_qs, 1, 1), make(u"a"_qs, 1, 2)));
  EXPECT_FALSE(NS::isEqual(make(u"a"_qs, 1, 1), make(u"b"_qs, 1, 1)));
  EXPECT_FALSE(NS::isEqual(make(u"a"_qs, 1, 1), make(u"a"_qs, 2, 1)));
}

}  // namespace
