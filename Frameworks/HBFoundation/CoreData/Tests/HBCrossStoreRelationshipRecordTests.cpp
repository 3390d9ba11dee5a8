// HBCrossStoreRelationshipRecord: equality, copying, the document URL and the XML form.
#include "HBFoundation/CoreData/HBCrossStoreRelationshipRecord.h"

#include "HBFoundation/Files/HBURLBookmark.h"
#include "HBFoundation/XML/HBXMLCoder.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"

#include <gtest/gtest.h>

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

}  // namespace
