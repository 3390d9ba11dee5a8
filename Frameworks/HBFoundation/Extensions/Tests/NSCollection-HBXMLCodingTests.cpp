// NSArray, NSSet, NSDictionary, NSNull (HBExtensions): the XML element forms of collections,
// nested round trips, and malformed elements failing as a whole with the right error.
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

class CollectionXMLCoding : public testing::Test {
protected:
  Ref<NSXMLElement> parse(const char* xml) {
    Ref<NSError> error;
    const Ref<NSXMLDocument> document =
        NSXMLDocument::alloc()->initWithDataOptionsError(QByteArray(xml), NSXMLNodeOptionsNone, &error);
    EXPECT_TRUE(document) << NS::description(error).toStdString();
    return document ? document->rootElement() : nullptr;
  }
  Ref<HBXMLCoder> coder_ = HBXMLCoder::alloc()->init();
};

Id num(int64_t value) { return NSNumber::numberWithInteger(value); }

TEST_F(CollectionXMLCoding, EmptyCollectionsAreChildlessElements) {
  EXPECT_EQ(NSArray::array()->XMLElementWithNameCoder(QString(), coder_)->XMLString(), u"<array/>"_qs);
  EXPECT_EQ(NSSet::set()->XMLElementWithNameCoder(QString(), coder_)->XMLString(), u"<set/>"_qs);
  EXPECT_EQ(NSDictionary::dictionary()->XMLElementWithNameCoder(QString(), coder_)->XMLString(), u"<dictionary/>"_qs);
  EXPECT_EQ(NSNull::null()->XMLElementWithNameCoder(QString(), coder_)->XMLString(), u"<null/>"_qs);
  EXPECT_EQ(NSArray::array()->XMLElementWithNameCoder(u"items"_qs, coder_)->name(), u"items"_qs);
  for (const char* xml : {"<array/>", "<set/>", "<dictionary/>"}) {
    SCOPED_TRACE(xml);
    const Id decoded = coder_->decodeObjectFromXMLElementError(parse(xml), nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(NS::count(decoded), 0u);
  }
}

TEST_F(CollectionXMLCoding, NestedCollectionsRoundTrip) {
  const Ref<NSArray> inner = NSArray::of({num(1), NSNumber::yes(), NSNull::null()});
  const Ref<NSArray> outer =
      NSArray::of({NSDictionary::of({{Id(u"list"_qs), inner}, {Id(u"n"_qs), NSNumber::numberWithDouble(2.5)}}),
                   NSSet::of({num(3), num(4)}), num(5)});
  const Ref<NSXMLElement> element = outer->XMLElementWithNameCoder(QString(), coder_);
  ASSERT_EQ(element->childCount(), 3u);
  EXPECT_EQ(element->childAtIndex(0)->name(), u"dictionary"_qs);
  EXPECT_EQ(element->childAtIndex(1)->name(), u"set"_qs);
  const Ref<NSArray> listValue =
      element->childAtIndex(0)->nodesForXPathError(u"key[@value='list']/following-sibling::*[1]"_qs, nullptr);
  ASSERT_EQ(NS::count(listValue), 1u);
  EXPECT_EQ(listValue->objectAtIndex(0).as<NSXMLNode>()->XMLString(),
            u"<array><number value=\"1\"/><number value=\"true\"/><null/></array>"_qs);

  // Through text and back, as stored data would be.
  const QByteArray data = NSXMLNode::documentWithRootElement(element)->XMLData();
  Ref<NSError> error;
  const Ref<NSXMLDocument> document = NSXMLDocument::alloc()->initWithDataOptionsError(data, NSXMLNodeOptionsNone, &error);
  ASSERT_TRUE(document);
  const Id decoded = coder_->decodeObjectFromXMLElementError(document->rootElement(), &error);
  ASSERT_TRUE(decoded) << NS::description(error).toStdString();
  EXPECT_TRUE(NS::isEqual(decoded, outer));
  EXPECT_EQ(decoded.as<NSArray>()->objectAtIndex(0).as<NSDictionary>()->objectForKey(u"list"_qs).as<NSArray>()->objectAtIndex(2),
            Id(NSNull::null()));
}

TEST_F(CollectionXMLCoding, ElementsNameAndElementsClass) {
  const Ref<NSArray> numbers = NSArray::of({num(1), num(2)});
  const Ref<NSXMLElement> element = numbers->XMLElementWithNameElementsNameCoder(u"list"_qs, u"item"_qs, coder_);
  EXPECT_EQ(element->XMLString(), u"<list><item value=\"1\"/><item value=\"2\"/></list>"_qs);
  // "item" is registered nowhere: only the elements class reads it.
  Ref<NSError> error;
  EXPECT_FALSE(NSArray::alloc()->initWithXMLElementCoderError(element, coder_, &error));
  EXPECT_EQ(error->code(), HBErrorCodeInvalidXMLElement);
  const Ref<NSArray> read = NSArray::alloc()->initWithXMLElementElementsClassCoderError(element, NSNumber::classObject(), coder_, &error);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->isEqual(numbers.get()));
  const Ref<NSSet> set =
      NSSet::alloc()->initWithXMLElementElementsClassCoderError(element, NSNumber::classObject(), coder_, &error);
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->isEqual(NSSet::of({num(1), num(2)}).get()));
  // The receiving class is kept: a mutable array reads into a mutable array.
  const Ref<NSArray> mutableRead = NSMutableArray::alloc()->initWithXMLElementCoderError(parse("<array><null/></array>"), coder_, &error);
  ASSERT_TRUE(mutableRead);
  EXPECT_TRUE(mutableRead.as<NSMutableArray>());
}

TEST_F(CollectionXMLCoding, DictionaryWithKeyObjectsRoundTrips) {
  const Ref<NSDictionary> dictionary =
      NSDictionary::of({{num(1), NSArray::of({num(10)})}, {num(2), NSArray::array()}});
  const Ref<NSXMLElement> element =
      dictionary->XMLElementWithNameWithKeyObjectsAndValueNameCoder(QString(), u"tasks"_qs, coder_);
  EXPECT_EQ(element->name(), u"dictionaryWithKeyObjects"_qs);
  ASSERT_EQ(element->childCount(), 4u);
  EXPECT_EQ(element->childAtIndex(0)->name(), u"key"_qs);
  EXPECT_EQ(element->childAtIndex(1)->name(), u"tasks"_qs);
  Ref<NSError> error;
  const Ref<NSDictionary> read = NSDictionary::alloc()->initWithXMLElementKeyClassValueClassCoderError(
      element, NSNumber::classObject(), NSArray::classObject(), coder_, &error);
  ASSERT_TRUE(read) << NS::description(error).toStdString();
  EXPECT_TRUE(read->isEqual(dictionary.get()));
  // Without a value name the values carry their own names and the coder decodes them.
  const Ref<NSXMLElement> plainNames = dictionary->XMLElementWithNameWithKeyObjectsAndValueNameCoder(QString(), QString(), coder_);
  EXPECT_EQ(plainNames->childAtIndex(1)->name(), u"array"_qs);
  const Ref<NSDictionary> decoded = NSDictionary::alloc()->initWithXMLElementKeyClassValueClassCoderError(
      plainNames, NSNumber::classObject(), nullptr, coder_, &error);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->isEqual(dictionary.get()));
}

TEST_F(CollectionXMLCoding, LaterEqualKeysReplaceEarlierOnes) {
  const Ref<NSDictionary> read = NSDictionary::alloc()->initWithXMLElementCoderError(
      parse("<dictionary><key value='a'/><number value='1'/><key value='a'/><number value='2'/></dictionary>"), coder_,
      nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->count(), 1u);
  EXPECT_TRUE(NS::isEqual(read->objectForKey(u"a"_qs), num(2)));
}

TEST_F(CollectionXMLCoding, NullReadsAsTheSharedObjectWhateverItHolds) {
  const Id decoded = coder_->decodeObjectFromXMLElementError(parse("<null a='1'><array/>text</null>"), nullptr);
  EXPECT_EQ(decoded, Id(NSNull::null()));
}

TEST_F(CollectionXMLCoding, MalformedElementsFailAsAWhole) {
  const struct {
    const char* name;
    const char* xml;
    const char* description;  // the error's description begins with it
  } rows[] = {
      {"odd children", "<dictionary><key value='a'/><null/><key value='b'/></dictionary>",
       "Dictionary element must have even number of children: <dictionary>"},
      {"pair not starting with key", "<dictionary><value value='a'/><null/></dictionary>",
       "Expected <key> element but found: <value value=\"a\"/>"},
      {"key without value attribute", "<dictionary><key/><null/></dictionary>", "Expected <key> element but found: <key/>"},
      {"unknown value", "<dictionary><key value='a'/><mystery/></dictionary>", "Unknown XML element: <mystery/>"},
      {"array with unknown second child", "<array><null/><mystery/><null/></array>", "Unknown XML element: <mystery/>"},
      {"set with unknown child", "<set><mystery/></set>", "Unknown XML element: <mystery/>"},
      {"nested failure", "<array><array><dictionary><key value='k'/></dictionary></array></array>",
       "Dictionary element must have even number of children: "},
      {"number without value", "<array><number/></array>", "Missing value attribute in XML element: <number/>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSXMLElement> element = parse(row.xml);
    ASSERT_TRUE(element);
    Ref<NSError> error;
    EXPECT_FALSE(coder_->decodeObjectFromXMLElementError(element, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), HBErrorDomain);
    EXPECT_EQ(error->code(), HBErrorCodeInvalidXMLElement);
    EXPECT_TRUE(error->localizedDescription().startsWith(QString::fromUtf8(row.description)))
        << error->localizedDescription().toStdString();
    EXPECT_FALSE(coder_->decodeObjectFromXMLElementError(element, nullptr));
  }
}

TEST_F(CollectionXMLCoding, WritingNeedsStringKeysAndCodingMembers) {
  EXPECT_EQ(HB::Testing::raisedName([&] {
              NSDictionary::of({{num(1), num(2)}})->XMLElementWithNameCoder(QString(), coder_);
            }),
            NSInvalidArgumentException);
  EXPECT_EQ(HB::Testing::raisedName([&] {
              NSDictionary::of({{num(1), num(2)}})->initWithXMLElementKeyClassValueClassCoderError(
                  NSXMLNode::elementWithName(u"d"_qs), nullptr, nullptr, coder_, nullptr);
            }),
            NSInternalInconsistencyException);
}

}  // namespace
