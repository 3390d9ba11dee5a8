// HBCrossStoreRelationshipRecord: equality, copying, the document URL, the keyed archive and the XML form.
#include "HBFoundation/CoreData/HBCrossStoreRelationshipRecord.h"

#include "HBFoundation/Files/HBURLBookmark.h"
#include "HBFoundation/XML/HBXMLCoder.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiverUID.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Testing/HBKeyedArchiveEditing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Ref<HBCrossStoreRelationshipRecord> record(const QString& uri, const QString& documentPath, const Id& origin,
                                           const QString& name) {
  return HBCrossStoreRelationshipRecord::alloc()->initWithTargetObjectURIDocumentURLOriginName(
      uri.isNull() ? nullptr : NSURL::URLWithString(uri),
      documentPath.isNull() ? nullptr : NSURL::fileURLWithPath(documentPath), origin, name);
}

TEST(HBCrossStoreRelationshipRecord, EqualFieldsMakeEqualRecordsAndCopyIsTheSameObject) {
  const QString uri = u"x-coredata-u://STORE/Task/abc"_qs;
  const Ref<HBCrossStoreRelationshipRecord> a = record(uri, u"/docs/Plan.plan"_qs, nullptr, u"Plan"_qs);
  const Ref<HBCrossStoreRelationshipRecord> b = record(uri, u"/docs/Plan.plan"_qs, nullptr, u"Plan"_qs);
  EXPECT_TRUE(NS::isEqual(a, b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_EQ(a->copy(), Id(a));
  struct Row {
    const char* name;
    Ref<HBCrossStoreRelationshipRecord> other;
  };
  for (const Row& row : {Row{"other URI", record(u"x-coredata-u://STORE/Task/xyz"_qs, u"/docs/Plan.plan"_qs, nullptr, u"Plan"_qs)},
                         Row{"other document", record(uri, u"/docs/Other.plan"_qs, nullptr, u"Plan"_qs)},
                         Row{"no name", record(uri, u"/docs/Plan.plan"_qs, nullptr, QString())},
                         Row{"origin", record(uri, u"/docs/Plan.plan"_qs, Id(u"origin"_qs), u"Plan"_qs)},
                         Row{"no URI", record(QString(), u"/docs/Plan.plan"_qs, nullptr, u"Plan"_qs)}}) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(NS::isEqual(a, row.other));
  }
}

TEST(HBCrossStoreRelationshipRecord, DocumentURLComesFromTheBookmarkOfThisHost) {
  EXPECT_EQ(record(QString(), u"/docs/Plan.plan"_qs, nullptr, QString())->targetDocumentURL()->path(),
            u"/docs/Plan.plan"_qs);
  // Only file URLs get a bookmark.
  const Ref<HBCrossStoreRelationshipRecord> remote = HBCrossStoreRelationshipRecord::alloc()->initWithTargetObjectURIDocumentURLOriginName(
      nullptr, NSURL::URLWithString(u"https://example.com/Plan.plan"_qs), nullptr, QString());
  EXPECT_FALSE(remote->targetDocumentBookmarks());
  EXPECT_FALSE(remote->targetDocumentURL());
}

TEST(HBCrossStoreRelationshipRecord, XMLFormKeepsURIAndBookmarksButNotOriginAndName) {
  const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->init();
  const Ref<HBCrossStoreRelationshipRecord> original =
      record(u"x-coredata-u://STORE/Task/abc"_qs, u"/docs/Plan.plan"_qs, Id(u"origin"_qs), u"Plan"_qs);
  const Ref<NSXMLElement> element = original->XMLElementWithNameCoder(QString(), coder);
  EXPECT_EQ(element->name(), u"crossStoreRelationship"_qs);
  Ref<NSError> error;
  const Ref<HBCrossStoreRelationshipRecord> decoded =
      coder->decodeObjectFromXMLElementError(element, &error).as<HBCrossStoreRelationshipRecord>();
  ASSERT_TRUE(decoded) << NS::description(error).toStdString();
  EXPECT_TRUE(NS::isEqual(decoded->targetObjectURI(), original->targetObjectURI()));
  EXPECT_TRUE(NS::isEqual(decoded->targetDocumentBookmarks(), original->targetDocumentBookmarks()));
  EXPECT_FALSE(decoded->targetDocumentOrigin());
  EXPECT_TRUE(decoded->targetDocumentName().isNull());

  const Ref<HBCrossStoreRelationshipRecord> empty =
      HBCrossStoreRelationshipRecord::alloc()->initWithTargetObjectURITargetDocumentBookmarksOriginName(nullptr, nullptr,
                                                                                                     nullptr, QString());
  const Id emptyDecoded = coder->decodeObjectFromXMLElementError(empty->XMLElementWithNameCoder(u"link"_qs, coder), &error);
  EXPECT_FALSE(emptyDecoded);  // "link" is no registered element name
  EXPECT_TRUE(NS::isEqual(HBCrossStoreRelationshipRecord::alloc()->initWithXMLElementCoderError(
                              empty->XMLElementWithNameCoder(u"link"_qs, coder), coder, nullptr),
                          empty));
}

QByteArray archived(const Id& root, bool secure = true) {
  Ref<NSError> error;
  const QByteArray data = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(root, secure, &error);
  EXPECT_FALSE(data.isNull()) << NS::description(error).toStdString();
  return data;
}

// Decodes the root record with an unarchiver that requires secure coding or not.
Id unarchived(const QByteArray& data, bool secure, Ref<NSError>* error) {
  const Ref<NSKeyedUnarchiver> reader = NSKeyedUnarchiver::alloc()->initForReadingFromDataError(data, error);
  if (!reader) return nullptr;
  reader->setRequiresSecureCoding(secure);
  const Id root =
      reader->decodeObjectOfClassForKey(HBCrossStoreRelationshipRecord::classObject(), NSKeyedArchiveRootObjectKey);
  if (error) *error = reader->error();
  return root;
}

using HB::Testing::keyedArchiveWithRootEdited;
using ArchiveEdit = HB::Testing::KeyedArchiveEdit;

TEST(HBCrossStoreRelationshipRecord, KeyedArchiveRoundTripsEveryField) {
  EXPECT_TRUE(NS::supportsSecureCoding(HBCrossStoreRelationshipRecord::classObject()));
  const Ref<NSURL> uri = NSURL::URLWithString(u"x-coredata-u://STORE/Task/abc"_qs);
  const Ref<NSArray> bookmarks =
      NSArray::of({Id(HBURLBookmark::alloc()->initWithHostIDPathBookmarkData(NSUUID::hostIdentifier(), u"/docs/Plan.plan"_qs, QByteArray())),
                   Id(HBURLBookmark::alloc()->initWithHostIDPathBookmarkData(NSUUID::UUID(), u"/far/Plan.plan"_qs, QByteArray("\x01\x02", 2)))});
  const Id origin = NSDictionary::of({{u"server"_qs, u"plans.example"_qs}, {u"port"_qs, NS::box(int64_t(8080))}});
  struct Row {
    const char* name;
    Ref<NSURL> uri;
    Ref<NSArray> bookmarks;
    Id origin;
    QString name_;
  };
  const Row rows[] = {
      {"Everything", uri, bookmarks, origin, u"Plan"_qs},
      {"Nothing", nullptr, nullptr, nullptr, QString()},
      {"OnlyURI", uri, nullptr, nullptr, QString()},
      {"OnlyBookmarks", nullptr, bookmarks, nullptr, QString()},
      {"EmptyBookmarks", nullptr, NSArray::array(), nullptr, QString()},
      {"OnlyOriginAsText", nullptr, nullptr, Id(u"imported"_qs), QString()},
      {"OnlyEmptyName", nullptr, nullptr, nullptr, u""_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBCrossStoreRelationshipRecord> original =
        HBCrossStoreRelationshipRecord::alloc()->initWithTargetObjectURITargetDocumentBookmarksOriginName(
            row.uri, row.bookmarks, row.origin, row.name_);
    for (const bool secure : {true, false}) {
      SCOPED_TRACE(secure ? "secure" : "not secure");
      Ref<NSError> error;
      const Ref<HBCrossStoreRelationshipRecord> back =
          unarchived(archived(original, secure), secure, &error).as<HBCrossStoreRelationshipRecord>();
      ASSERT_TRUE(back) << NS::description(error).toStdString();
      EXPECT_TRUE(NS::isEqual(back, original));
      EXPECT_EQ(back->targetDocumentName().isNull(), row.name_.isNull());
      EXPECT_TRUE(NS::isEqual(back->targetDocumentBookmarks(), row.bookmarks));
    }
  }
  // The class-level form the callers use.
  const Ref<HBCrossStoreRelationshipRecord> original =
      HBCrossStoreRelationshipRecord::alloc()->initWithTargetObjectURITargetDocumentBookmarksOriginName(
          uri, bookmarks, origin, u"Plan"_qs);
  Ref<NSError> error;
  EXPECT_TRUE(NS::isEqual(NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(
                              HBCrossStoreRelationshipRecord::classObject(), archived(original), &error),
                          original));
}

TEST(HBCrossStoreRelationshipRecord, OriginOfAClassWithoutSecureCodingIsRefusedUnderSecureCoding) {
  // A bookmark is no property-list value: a secure reader does not take it as origin; a
  // reader without secure coding takes any class.
  const Ref<HBCrossStoreRelationshipRecord> original =
      HBCrossStoreRelationshipRecord::alloc()->initWithTargetObjectURITargetDocumentBookmarksOriginName(
          nullptr, nullptr, HBURLBookmark::alloc()->initWithHostIDPathBookmarkData(nullptr, u"/o"_qs, QByteArray()),
          QString());
  const QByteArray data = archived(original);
  Ref<NSError> error;
  EXPECT_FALSE(unarchived(data, true, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSCoderReadCorruptError);
  EXPECT_TRUE(NS::isEqual(unarchived(data, false, nullptr), original));
}

TEST(HBCrossStoreRelationshipRecord, KeyedArchiveWithAWrongClassFailsWithAnError) {
  const Ref<HBCrossStoreRelationshipRecord> original =
      HBCrossStoreRelationshipRecord::alloc()->initWithTargetObjectURITargetDocumentBookmarksOriginName(
          NSURL::URLWithString(u"x-coredata-u://STORE/Task/abc"_qs),
          NSArray::of({Id(HBURLBookmark::alloc()->initWithHostIDPathBookmarkData(nullptr, u"/docs/Plan.plan"_qs, QByteArray()))}),
          nullptr, u"Plan"_qs);
  const QByteArray data = archived(original);
  const auto moveReference = [](const QString& from, const QString& to) -> ArchiveEdit {
    return [from, to](const Ref<NSMutableArray>&, const Ref<NSMutableDictionary>& root) {
      root->setObjectForKey(root->objectForKey(from), to);
    };
  };
  struct Row {
    const char* name;
    ArchiveEdit edit;
  };
  const Row rows[] = {
      {"StringAsURI", moveReference(u"targetDocumentName"_qs, u"targetObjectURI"_qs)},
      {"BookmarksAsURI", moveReference(u"targetDocumentBookmarks"_qs, u"targetObjectURI"_qs)},
      {"URLAsName", moveReference(u"targetObjectURI"_qs, u"targetDocumentName"_qs)},
      {"StringAsBookmarks", moveReference(u"targetDocumentName"_qs, u"targetDocumentBookmarks"_qs)},
      {"StringInBookmarks",
       [](const Ref<NSMutableArray>& objects, const Ref<NSMutableDictionary>& root) {
         const uint64_t array = root->objectForKey(u"targetDocumentBookmarks"_qs).as<NSKeyedArchiverUID>()->value();
         objects->objectAtIndex(array)
             .as<NSMutableDictionary>()
             ->objectForKey(u"NS.objects"_qs)
             .as<NSMutableArray>()
             ->replaceObjectAtIndexWithObject(0, root->objectForKey(u"targetDocumentName"_qs));
       }},
      {"NumberAsURIReference",
       [](const Ref<NSMutableArray>&, const Ref<NSMutableDictionary>& root) {
         root->setObjectForKey(NS::box(int64_t(7)), u"targetObjectURI"_qs);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray damaged = keyedArchiveWithRootEdited(data, row.edit);
    ASSERT_FALSE(damaged.isNull());
    for (const bool secure : {true, false}) {
      SCOPED_TRACE(secure ? "secure" : "not secure");
      Ref<NSError> error;
      EXPECT_FALSE(unarchived(damaged, secure, &error));
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
      EXPECT_EQ(error->code(), NSCoderReadCorruptError);
    }
  }
}

}  // namespace
