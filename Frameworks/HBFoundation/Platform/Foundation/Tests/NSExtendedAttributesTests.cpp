// NSExtendedAttributes: round trips under the "user." namespace, missing attributes, links
// and a file system that keeps no attributes.
#include "HBFoundation/Platform/Foundation/NSExtendedAttributes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

class NSExtendedAttributesTest : public testing::Test {
protected:
  void SetUp() override {
    file_ = folder_.filePath(u"file"_qs);
    QFile file(file_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QTemporaryDir folder_;
  QString file_;
};

TEST_F(NSExtendedAttributesTest, ValuesRoundTripUnderTheUserNamespace) {
  ASSERT_EQ(NS::setExtendedAttribute(file_, u"hollbeck.note"_qs, true, "grün"), 0);
  ASSERT_EQ(NS::setExtendedAttribute(file_, u"empty"_qs, true, QByteArray()), 0);
  QByteArray value;
  EXPECT_EQ(NS::getExtendedAttribute(file_, u"hollbeck.note"_qs, true, value), 0);
  EXPECT_EQ(value, "grün");
  EXPECT_EQ(NS::getExtendedAttribute(file_, u"empty"_qs, true, value), 0);
  EXPECT_TRUE(value.isEmpty());

  // On disk the name carries the namespace; the listing hides it.
  char raw[64];
  EXPECT_EQ(::getxattr(QFile::encodeName(file_).constData(), "user.hollbeck.note", raw, sizeof raw), 5);
  QStringList names;
  EXPECT_EQ(NS::listExtendedAttributes(file_, true, names), 0);
  names.sort();
  EXPECT_EQ(names, (QStringList{u"empty"_qs, u"hollbeck.note"_qs}));

  ASSERT_EQ(NS::setExtendedAttribute(file_, u"hollbeck.note"_qs, true, "replaced"), 0);
  EXPECT_EQ(NS::getExtendedAttribute(file_, u"hollbeck.note"_qs, true, value), 0);
  EXPECT_EQ(value, "replaced");
  EXPECT_EQ(NS::removeExtendedAttribute(file_, u"hollbeck.note"_qs, true), 0);
  EXPECT_EQ(NS::getExtendedAttribute(file_, u"hollbeck.note"_qs, true, value), ENODATA);
  EXPECT_EQ(NS::removeExtendedAttribute(file_, u"hollbeck.note"_qs, true), ENODATA);
}

TEST_F(NSExtendedAttributesTest, FailuresAnswerTheErrno) {
  QByteArray value;
  QStringList names;
  const QString missing = folder_.filePath(u"none"_qs);
  EXPECT_EQ(NS::getExtendedAttribute(missing, u"a"_qs, true, value), ENOENT);
  EXPECT_EQ(NS::setExtendedAttribute(missing, u"a"_qs, true, "v"), ENOENT);
  EXPECT_EQ(NS::listExtendedAttributes(missing, true, names), ENOENT);
  // A name the C interface would cut short is refused instead of reaching another attribute.
  EXPECT_EQ(NS::setExtendedAttribute(file_, QString(u"a\0b"_qs), true, "v"), EINVAL);
  EXPECT_EQ(NS::setExtendedAttribute(file_, u""_qs, true, "v"), EINVAL);
}

TEST_F(NSExtendedAttributesTest, LinksAreFollowedOnlyWhenAsked) {
  const QString link = folder_.filePath(u"link"_qs);
  ASSERT_EQ(::symlink(QFile::encodeName(file_).constData(), QFile::encodeName(link).constData()), 0);
  ASSERT_EQ(NS::setExtendedAttribute(link, u"through"_qs, true, "1"), 0);
  QByteArray value;
  EXPECT_EQ(NS::getExtendedAttribute(file_, u"through"_qs, true, value), 0);
  // Linux keeps no user attributes on a link itself.
  EXPECT_NE(NS::getExtendedAttribute(link, u"through"_qs, false, value), 0);
}

TEST(NSExtendedAttributes, AFileSystemWithoutAttributesSaysSo) {
  // procfs keeps no extended attributes.
  EXPECT_EQ(NS::setExtendedAttribute(u"/proc/self/comm"_qs, u"a"_qs, true, "v"), ENOTSUP);
}

}  // namespace
