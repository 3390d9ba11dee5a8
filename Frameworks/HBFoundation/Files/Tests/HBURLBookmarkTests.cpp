// HBURLBookmark: bookmarks per host, resolving to the path, equality and the XML form.
#include "HBFoundation/Files/HBURLBookmark.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLCoder.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

Ref<HBURLBookmark> bookmark(const Ref<NSUUID>& host, const QString& path, const QByteArray& data = QByteArray()) {
  return HBURLBookmark::alloc()->initWithHostIDPathBookmarkData(host, path, data);
}

TEST(HBURLBookmark, ResolvesTheBookmarkOfTheHostToItsPath) {
  const Ref<NSUUID> other = NSUUID::UUID();
  const Ref<NSArray> list = NSArray::of({Id(bookmark(other, u"/elsewhere/a.plan"_qs)),
                                         Id(bookmark(NSUUID::hostIdentifier(), u"/here/a.plan"_qs))});
  EXPECT_EQ(HBURLBookmark::resolvedURLForHostIDInBookmarks(nullptr, list)->path(), u"/here/a.plan"_qs);
  EXPECT_EQ(HBURLBookmark::resolvedURLForHostIDInBookmarks(other, list)->path(), u"/elsewhere/a.plan"_qs);
  EXPECT_FALSE(HBURLBookmark::resolvedURLForHostIDInBookmarks(NSUUID::UUID(), list));
  EXPECT_FALSE(HBURLBookmark::resolvedURLForHostIDInBookmarks(nullptr, nullptr));
}

TEST(HBURLBookmark, MakingABookmarkNeverHasDataHere) {
  QTemporaryDir folder;
  const QString existing = folder.filePath(u"present.plan"_qs);
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const Ref<HBURLBookmark> made =
      HBURLBookmark::bookmarkForURLHostIDRequireBookmarkDataError(NSURL::fileURLWithPath(existing), nullptr, false, nullptr);
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->matchesHostID(nullptr));
  EXPECT_EQ(made->path(), existing);
  EXPECT_TRUE(made->bookmarkData().isNull());
  // Data asked for an existing file cannot be given; a missing file gives a path-only bookmark.
  Ref<NSError> error;
  EXPECT_FALSE(HBURLBookmark::bookmarkForURLHostIDRequireBookmarkDataError(NSURL::fileURLWithPath(existing), nullptr,
                                                                          true, &error));
  EXPECT_TRUE(error);
  EXPECT_TRUE(HBURLBookmark::bookmarkForURLHostIDRequireBookmarkDataError(
      NSURL::fileURLWithPath(folder.filePath(u"missing.plan"_qs)), nullptr, true, nullptr));
}

TEST(HBURLBookmark, XMLFormReadsBackEqual) {
  const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->init();
  for (const QByteArray& data : {QByteArray(), QByteArray("\x01\x02\xff", 3)}) {
    SCOPED_TRACE(data.isNull() ? "without data" : "with data");
    const Ref<HBURLBookmark> original = bookmark(NSUUID::UUID(), u"/a/b c.plan"_qs, data);
    const Ref<NSXMLElement> element = original->XMLElementWithNameCoder(QString(), coder);
    EXPECT_EQ(element->name(), u"URLBookmark"_qs);
    Ref<NSError> error;
    const Id decoded = coder->decodeObjectFromXMLElementError(element, &error);
    ASSERT_TRUE(decoded) << NS::description(error).toStdString();
    EXPECT_TRUE(NS::isEqual(decoded, original));
    EXPECT_EQ(decoded->hash(), original->hash());
  }
}

TEST(HBURLBookmark, XMLWithoutHostOrPathIsRefused) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(u"URLBookmark"_qs);
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"hostID"_qs, u"not a uuid"_qs));
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"path"_qs, u"/a"_qs));
  Ref<NSError> error;
  EXPECT_FALSE(HBXMLCoder::alloc()->init()->decodeObjectFromXMLElementError(element, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, HBErrorCodeInvalidXMLElement));
}

}  // namespace
