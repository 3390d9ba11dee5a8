// NSNumber(HBExtensions): numbers from text, fuzzy equality, booleans and the "number" element.
#include "HBFoundation/Platform/Foundation/NSNumber.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"

#include <gtest/gtest.h>

namespace {

TEST(NSNumberHBExtensions, ReadsNumbersAndBooleanWordsFromText) {
  const struct {
    const char* text;
    Ref<NSNumber> expected;  // nil: refused
    bool isBool;
  } rows[] = {
      {"0", NSNumber::numberWithInteger(0), false},
      {"3.25", NSNumber::numberWithDouble(3.25), false},
      {"-7", NSNumber::numberWithDouble(-7), false},
      {"yes", NSNumber::yes(), true},
      {"true", NSNumber::yes(), true},
      {"false", NSNumber::no(), true},
      {"no", NSNumber::no(), true},
      {"0.0", nullptr, false},   // reads as 0 but is not exactly "0"
      {"maybe", nullptr, false},
      {"", nullptr, false},
      {"YES", nullptr, false},  // lower case only
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Ref<NSError> error;
    const Ref<NSNumber> number = NSNumber::alloc()->initWithStringRepresentationError(QString::fromUtf8(row.text), &error);
    EXPECT_FALSE(error);  // never set
    if (!row.expected) {
      EXPECT_FALSE(number);
      continue;
    }
    ASSERT_TRUE(number);
    EXPECT_TRUE(number->isEqual(row.expected.get()));
    EXPECT_EQ(number->isObjCTypeBool(), row.isBool);
  }
}

TEST(NSNumberHBExtensions, FuzzyEqualityOnlyForDoubles) {
  const struct {
    Ref<NSNumber> a;
    Id b;
    bool equal;
  } rows[] = {
      {NSNumber::numberWithInteger(1), NSNumber::numberWithInteger(1), true},
      {NSNumber::numberWithDouble(1.0), NSNumber::numberWithDouble(1.00000001), true},
      {NSNumber::numberWithInteger(1000000), NSNumber::numberWithInteger(1000001), false},
      {NSNumber::numberWithDouble(1000000), NSNumber::numberWithInteger(1000001), false},
      {NSNumber::numberWithDouble(0), NSNumber::numberWithDouble(0), true},
      {NSNumber::numberWithDouble(1), Id(u"1"_qs), false},
      {NSNumber::numberWithDouble(1), nullptr, false},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].a->isEqualFuzzy(rows[i].b), rows[i].equal);
  }
  const Ref<NSNumber> yes = NSNumber::yes();
  EXPECT_EQ(yes->numberAsBool(), yes);
  EXPECT_TRUE(NSNumber::numberWithInteger(5)->numberAsBool()->isObjCTypeBool());
  EXPECT_EQ(NSNumber::numberWithInteger(-5)->hbintegerValue(), -5);
}

TEST(NSNumberHBExtensions, NumberElementRoundTrips) {
  const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->init();
  const struct {
    Ref<NSNumber> number;
    const char* value;
  } rows[] = {
      {NSNumber::yes(), "true"},
      {NSNumber::no(), "false"},
      {NSNumber::numberWithInteger(42), "42"},
      {NSNumber::numberWithDouble(2.5), "2.5"},
      // A double in the shortest text that reads back to it, not its 16-digit description.
      {NSNumber::numberWithDouble(0.1), "0.1"},
      {NSNumber::numberWithDouble(0.1 + 0.2), "0.30000000000000004"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(row.number->stringRepresentation(), row.number->isObjCTypeBool() ? row.number->description()
                                                                              : QString::fromUtf8(row.value));
    const Ref<NSXMLElement> element = row.number->XMLElementWithNameCoder(QString(), coder);
    EXPECT_EQ(element->XMLString(), u"<number value=\""_qs + QString::fromUtf8(row.value) + u"\"/>"_qs);
    Ref<NSError> error;
    const Id decoded = coder->decodeObjectFromXMLElementError(element, &error);
    ASSERT_TRUE(decoded) << NS::description(error).toStdString();
    EXPECT_TRUE(NS::isEqual(decoded, row.number));
    EXPECT_EQ(decoded.as<NSNumber>()->isObjCTypeBool(), row.number->isObjCTypeBool());
  }
  EXPECT_EQ(NSNumber::numberWithInteger(1)->XMLElementWithNameCoder(u"amount"_qs, coder)->name(), u"amount"_qs);

  Ref<NSError> error;
  EXPECT_FALSE(NSNumber::alloc()->initWithXMLElementCoderError(NSXMLNode::elementWithName(u"number"_qs), coder, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), HBErrorCodeInvalidXMLElement);
  EXPECT_TRUE(error->localizedDescription().startsWith(u"Missing value attribute in XML element: "_qs));
  // Text that is no number reads as the platform's double value of it.
  Ref<NSXMLElement> garbage = NSXMLNode::elementWithName(u"number"_qs);
  garbage->addAttribute(NSXMLNode::attributeWithNameStringValue(u"value"_qs, u"12abc"_qs));
  const Ref<NSNumber> read = NSNumber::alloc()->initWithXMLElementCoderError(garbage, coder, nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->doubleValue(), 12.0);
}

}  // namespace
