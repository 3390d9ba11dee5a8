// HBXMLCoder: key values written and read through the key's value type, nil values, missing
// children and values that code themselves as XML.
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/ValueTypes/HBBoolValueType.h"
#include "HBFoundation/ValueTypes/HBDuration.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

// The value type of durations: values of a class that codes itself as XML.
class XCDurationValueType : public HBValueType {
  HB_OBJECT(XCDurationValueType, HBValueType)
public:
  NSClass* valueClass() override { return HBDuration::classObject(); }

protected:
  XCDurationValueType() = default;
};
HB_IMPLEMENT_CLASS(XCDurationValueType, HBValueType) {}

// "done" is a yes/no value, "span" a duration, "note" has no value type.
class XCItem : public NSObject {
  HB_OBJECT(XCItem, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    Ref<HBValueType> doneValueType() { return meta<HBBoolValueType>().valueType(); }
    Ref<HBValueType> spanValueType() { return meta<XCDurationValueType>().valueType(); }
  };
  HB_PROPERTY(Id, "done", done, setDone)
  HB_PROPERTY(Id, "span", span, setSpan)
  HB_PROPERTY(Id, "note", note, setNote)

protected:
  XCItem() = default;
};
HB_IMPLEMENT_CLASS(XCItem, NSObject) {
  b.property("done", &XCItem::done, &XCItem::setDone);
  b.property("span", &XCItem::span, &XCItem::setSpan);
  b.property("note", &XCItem::note, &XCItem::setNote);
  HB_CLASS_METHOD(b, "doneValueType", XCItem, doneValueType);
  HB_CLASS_METHOD(b, "spanValueType", XCItem, spanValueType);
}

Ref<NSXMLElement> element(const char* xml) {
  return NSXMLDocument::alloc()
      ->initWithXMLStringOptionsError(QString::fromUtf8(xml), NSXMLNodeOptionsNone, nullptr)
      ->rootElement();
}

TEST(HBXMLCoderValues, KeysWriteThroughTheirValueTypesAndReadBack) {
  const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->init();
  const Ref<XCItem> item = XCItem::alloc();
  item->setDone(NSNumber::yes());
  item->setSpan(HBDuration::alloc()->initWithAmountUnit(2, HBDurationUnitDay));
  item->setNote(Id(u"a note"_qs));
  const Ref<NSXMLElement> parent = NSXMLNode::elementWithName(u"item"_qs);
  for (const char* key : {"done", "span", "note"}) EXPECT_TRUE(coder->addKeyOfObjectToXMLElement(QString::fromUtf8(key), item, parent));
  EXPECT_FALSE(coder->addKeyOfObjectToXMLElement(u"done"_qs, XCItem::alloc(), parent));  // nil adds nothing
  EXPECT_EQ(parent->XMLString(), u"<item><done value=\"true\"/><span amount=\"2\" unit=\"days\"/>"
                                 "<note value=\"a note\"/></item>"_qs);

  const Ref<XCItem> read = XCItem::alloc();
  for (const char* key : {"done", "span", "note"}) {
    SCOPED_TRACE(key);
    Ref<NSError> error;
    EXPECT_TRUE(coder->setValueForKeyInObjectFromXMLElementOnlyIfExistsError(QString::fromUtf8(key), read, parent, true, &error))
        << NS::description(error).toStdString();
  }
  EXPECT_TRUE(NS::isEqual(read->done(), NSNumber::yes()));
  EXPECT_TRUE(NS::isEqual(read->span(), item->span()));
  EXPECT_TRUE(NS::isEqual(read->note(), Id(u"a note"_qs)));
}

TEST(HBXMLCoderValues, MissingChildrenNilValuesAndRefusals) {
  const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->init();
  struct Row {
    const char* name;
    const char* xml;
    bool onlyIfExists;
    bool succeeds;
    bool keepsValue;  // after success: the old value stays, else nil
  };
  const Row rows[] = {
      {"NoChildOnlyIfExists", "<item/>", true, true, true},
      {"NoChildClears", "<item/>", false, true, false},
      {"NilChild", "<item xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><done xsi:nil=\"true\"/></item>", true, true, false},
      {"MissingValueAttribute", "<item><done/></item>", true, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<XCItem> item = XCItem::alloc();
    item->setDone(NSNumber::yes());
    Ref<NSError> error;
    EXPECT_EQ(coder->setValueForKeyInObjectFromXMLElementOnlyIfExistsError(u"done"_qs, item, element(row.xml),
                                                                          row.onlyIfExists, &error),
              row.succeeds);
    EXPECT_EQ(item->done() != nullptr, row.keepsValue);
    if (!row.succeeds) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code(), HBErrorCodeInvalidXMLElement);
      EXPECT_TRUE(error->localizedDescription().startsWith(u"Missing value attribute in XML element: "_qs));
    }
  }
}

}  // namespace
