// HBURLBookmark: bookmarks per host, resolving to the path, equality, the keyed archive and the XML form.
#include "HBFoundation/Files/HBURLBookmark.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLCoder.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiverUID.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Testing/HBKeyedArchiveEditing.h"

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

Id unarchivedBookmark(const QByteArray& data, bool secure, Ref<NSError>* error) {
  const Ref<NSKeyedUnarchiver> reader = NSKeyedUnarchiver::alloc()->initForReadingFromDataError(data, error);
  if (!reader) return nullptr;
  reader->setRequiresSecureCoding(secure);
  const Id root = reader->decodeObjectOfClassForKey(HBURLBookmark::classObject(), NSKeyedArchiveRootObjectKey);
  if (error) *error = reader->error();
  return root;
}

TEST(HBURLBookmark, KeyedArchiveReadsBackEqual) {
  EXPECT_TRUE(NS::supportsSecureCoding(HBURLBookmark::classObject()));
  struct Row {
    const char* name;
    Ref<HBURLBookmark> original;
  };
  const Row rows[] = {
      {"HostAndPath", bookmark(NSUUID::UUID(), u"/a/b c.plan"_qs)},
      {"WithData", bookmark(NSUUID::UUID(), u"/a/b.plan"_qs, QByteArray("\x01\x02\xff", 3))},
      {"WithoutHost", bookmark(nullptr, u"/a/b.plan"_qs)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool secure : {true, false}) {
      SCOPED_TRACE(secure ? "secure" : "not secure");
      Ref<NSError> error;
      const QByteArray data =
          NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(row.original, secure, &error);
      ASSERT_FALSE(data.isNull()) << NS::description(error).toStdString();
      const Ref<HBURLBookmark> back = unarchivedBookmark(data, secure, &error).as<HBURLBookmark>();
      ASSERT_TRUE(back) << NS::description(error).toStdString();
      EXPECT_TRUE(NS::isEqual(back, row.original));
      EXPECT_TRUE(NS::isEqual(back->hostID(), row.original->hostID()));
      EXPECT_EQ(back->bookmarkData().isNull(), row.original->bookmarkData().isNull());
    }
  }
}

TEST(HBURLBookmark, KeyedArchiveWithAWrongClassFailsWithAnError) {
  const QByteArray data = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(
      bookmark(NSUUID::UUID(), u"/a/b.plan"_qs, QByteArray("\x01", 1)), true, nullptr);
  struct Row {
    const char* from;
    const char* to;
  };
  for (const Row& row : {Row{"path", "hostID"}, Row{"hostID", "path"}, Row{"path", "bookmarkData"}}) {
    SCOPED_TRACE(std::string(row.from) + " as " + row.to);
    // The bookmark's entry in the archive takes the reference of another of its values.
    const QByteArray damaged = HB::Testing::keyedArchiveWithRootEdited(
        data, [&](const Ref<NSMutableArray>&, const Ref<NSMutableDictionary>& root) {
          root->setObjectForKey(root->objectForKey(QString::fromLatin1(row.from)), QString::fromLatin1(row.to));
        });
    for (const bool secure : {true, false}) {
      SCOPED_TRACE(secure ? "secure" : "not secure");
      Ref<NSError> error;
      EXPECT_FALSE(unarchivedBookmark(damaged, secure, &error));
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
      EXPECT_EQ(error->code(), NSCoderReadCorruptError);
    }
  }
}

}  // namespace
