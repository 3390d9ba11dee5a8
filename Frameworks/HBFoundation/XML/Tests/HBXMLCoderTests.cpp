// HBXMLCoder, HBXMLCoding: decoding by registered element name, the unknown-element error,
// and a class of the system that adopts the protocol itself.
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoding.h"
#include "HBFoundation/ValueTypes/HBISODateFormatter.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

// A coded value of the system: <point x="…"/>; refuses an element without "x".
class TestPoint : public NSObject, virtual public HBXMLCoding {
  HB_OBJECT(TestPoint, NSObject)
public:
  Ref<TestPoint> initWithX(int64_t x) {
    x_ = x;
    return this;
  }
  Ref<TestPoint> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>&,
                                              Ref<NSError>* error) {
    const Ref<NSXMLNode> x = element->attributeForName(u"x"_qs);
    if (!x) {
      if (error) *error = NSError::errorWithDomainCodeUserInfo(u"test"_qs, 7, nullptr);
      return nullptr;
    }
    x_ = x->stringValue().toLongLong();
    return this;
  }
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) override {
    Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"point"_qs : name);
    element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"x"_qs, QString::number(x_)));
    return element;
  }
  bool isEqual(const NSObject* other) const override {
    const auto* point = dynamic_cast<const TestPoint*>(other);
    return point && point->x_ == x_;
  }
  int64_t x_ = 0;

protected:
  TestPoint() = default;
};

HB_IMPLEMENT_CLASS(TestPoint, NSObject) {}

HB_ON_LOAD { HB::registerXMLCoding<TestPoint>(); }

Ref<NSXMLElement> element(const QString& name) { return NSXMLNode::elementWithName(name); }

TEST(HBXMLCoder, UnknownElementFailsWithCode32) {
  const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->init();
  EXPECT_EQ(coder->classMap(), HBXMLClassMap::sharedMap());
  Ref<NSError> error;
  EXPECT_FALSE(coder->decodeObjectFromXMLElementError(element(u"nope"_qs), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), HBErrorDomain);
  EXPECT_EQ(error->code(), 32);
  EXPECT_EQ(error->localizedDescription(), u"Unknown XML element: <nope/>"_qs);
  // No element: nothing, and no error.
  Ref<NSError> none;
  EXPECT_FALSE(coder->decodeObjectFromXMLElementError(nullptr, &none));
  EXPECT_FALSE(none);
  EXPECT_FALSE(coder->decodeObjectFromXMLElementError(element(u"nope"_qs), nullptr));
}

TEST(HBXMLCoder, DecodesThroughItsOwnClassMap) {
  const Ref<HBXMLClassMap> map = HBXMLClassMap::alloc()->init();
  map->setObjectClassForElementName(TestPoint::classObject(), u"point"_qs);
  const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->initWithClassMap(map);

  const Ref<TestPoint> point = TestPoint::alloc()->initWithX(12);
  EXPECT_TRUE(TestPoint::classObject()->conformsToProtocol(HBXMLCoding::protocolObject()));
  Ref<NSError> error;
  const Id decoded = coder->decodeObjectFromXMLElementError(point->XMLElementWithNameCoder(QString(), coder), &error);
  ASSERT_TRUE(decoded) << NS::description(error).toStdString();
  EXPECT_TRUE(NS::isEqual(decoded, point));

  // The class's own failure comes back as it is.
  EXPECT_FALSE(coder->decodeObjectFromXMLElementError(element(u"point"_qs), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), u"test"_qs);
  // The shared map does not know "point".
  EXPECT_FALSE(meta<HBXMLCoder>().decodeObjectFromXMLElementError(element(u"point"_qs), &error));
  EXPECT_EQ(error->code(), HBErrorCodeInvalidXMLElement);

  // Points inside collections decoded by the coder of this map.
  const Ref<NSArray> points = NSArray::of({point, TestPoint::alloc()->initWithX(-3)});
  const Ref<NSXMLElement> written = points->XMLElementWithNameCoder(QString(), coder);
  EXPECT_EQ(written->XMLString(), u"<array><point x=\"12\"/><point x=\"-3\"/></array>"_qs);
  const Ref<NSArray> read = NSArray::alloc()->initWithXMLElementCoderError(written, coder, &error);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->isEqual(points.get()));
}

TEST(HBXMLCoder, WritingAnObjectThatTakesNoPartRaises) {
  const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->init();
  const Ref<NSArray> array = NSArray::of({NSObject::alloc()});
  EXPECT_EQ(HB::Testing::raisedName([&] { array->XMLElementWithNameCoder(QString(), coder); }), NSInvalidArgumentException);
  EXPECT_FALSE(HB::XMLElementForObject(NSObject::alloc(), QString(), coder));
  EXPECT_FALSE(HB::classTakesPartInXMLCoding(NSObject::classObject()));
  EXPECT_TRUE(HB::classTakesPartInXMLCoding(NSMutableArray::classObject()));  // through NSArray
}

TEST(HBXMLCoder, WritesNumbersShortestAndLocaleFree) {
  struct Row {
    double value;
    const char* text;
  };
  const Row rows[] = {{0, "0"}, {-0.0, "0"}, {2.5, "2.5"}, {200, "200"}, {-1e-7, "-1e-07"}, {0.1, "0.1"},
                      {1.0 / 3, "0.3333333333333333"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(HBXMLCoder::XMLCodingForDouble(row.value), QString::fromUtf8(row.text));
    EXPECT_EQ(HBXMLCoder::XMLCodingForNumber(NSNumber::numberWithDouble(row.value)), QString::fromUtf8(row.text));
  }
  EXPECT_EQ(HBXMLCoder::XMLCodingForFloat(0.1f), u"0.1"_qs);  // single precision, shortest for a float
  EXPECT_EQ(HBXMLCoder::XMLCodingForNumber(NSNumber::numberWithLongLong(-42)), u"-42"_qs);
  EXPECT_TRUE(HBXMLCoder::XMLCodingForNumber(nullptr).isNull());
}

TEST(HBXMLCoder, DateFormatterWritesAndReadsGMT) {
  const Ref<HBISODateFormatter> formatter = HBXMLCoder::XMLDateFormatter();
  EXPECT_EQ(HBXMLCoder::XMLDateFormatter(), formatter);  // one per thread
  const Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(86400.0 * 365 + 3661);
  EXPECT_EQ(formatter->stringFromDate(date), u"2002-01-01T01:01:01"_qs);
  EXPECT_TRUE(NS::isEqual(formatter->dateFromString(u"2002-01-01T01:01:01"_qs), date));
  EXPECT_FALSE(formatter->dateFromString(u"2002-01-01T01:01:01Z"_qs));
}

}  // namespace
