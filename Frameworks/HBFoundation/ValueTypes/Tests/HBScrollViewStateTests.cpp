// HBScrollViewState: stored forms, the XML reader's refusals, exact and fuzzy equality.
#include "HBFoundation/ValueTypes/HBScrollViewState.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<HBScrollViewState> state(double v, double h, double s) {
  return HBScrollViewState::alloc()->initWithVerticalPositionHorizontalPositionScaling(v, h, s);
}

TEST(HBScrollViewState, StoredFormsReadBackEqual) {
  const Ref<HBScrollViewState> original = state(120.25, -3, 1.5);
  EXPECT_TRUE(NS::isEqual(HBScrollViewState::alloc()->initWithPList(original->pListRepresentation()), original));

  const Ref<NSXMLElement> xml = original->XMLElementWithNameCoder(QString(), nullptr);
  EXPECT_EQ(xml->XMLString(), u"<scrollState v=\"120.25\" h=\"-3\" s=\"1.5\"/>"_qs);
  EXPECT_TRUE(NS::isEqual(HBScrollViewState::alloc()->initWithXMLElementCoderError(xml, nullptr, nullptr), original));

  Ref<NSError> error;
  const QByteArray archive = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(original, true, &error);
  EXPECT_TRUE(NS::isEqual(
      NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(HBScrollViewState::classObject(), archive, &error), original));

  // Missing property-list keys read as 0.
  EXPECT_TRUE(NS::isEqual(HBScrollViewState::alloc()->initWithPList(
                              NSDictionary::of({{u"scaling"_qs, NS::box(2.0)}, {u"verticalPosition"_qs, u"x"_qs}})),
                          state(0, 0, 2)));
}

TEST(HBScrollViewState, XMLReaderNeedsAllThreeAttributes) {
  for (const char* xml : {R"(<scrollState v="1" h="2"/>)", R"(<scrollState h="2" s="1"/>)", "<scrollState/>"}) {
    SCOPED_TRACE(xml);
    const Ref<NSXMLElement> element =
        NSXMLDocument::alloc()->initWithXMLStringOptionsError(QString::fromUtf8(xml), NSXMLNodeOptionsNone, nullptr)->rootElement();
    Ref<NSError> error;
    EXPECT_FALSE(HBScrollViewState::alloc()->initWithXMLElementCoderError(element, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), HBErrorDomain.string());
    EXPECT_EQ(error->code(), 32);
    EXPECT_TRUE(error->localizedDescription().startsWith(u"Invalid scrollState XML element: "_qs));
  }
}

TEST(HBScrollViewState, FuzzyEqualityAllowsRoundingButEqualityDoesNot) {
  struct Row {
    const char* name;
    Ref<HBScrollViewState> other;
    bool equal;
    bool fuzzy;
  };
  const Ref<HBScrollViewState> base = state(100, 0, 1);
  const Row rows[] = {
      {"Same", state(100, 0, 1), true, true},
      {"WithinRounding", state(100.000001, 0, 1), false, true},
      {"BeyondRounding", state(100.001, 0, 1), false, false},
      {"OtherScaling", state(100, 0, 2), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NS::isEqual(base, row.other), row.equal);
    EXPECT_EQ(base->isEqualFuzzy(row.other), row.fuzzy);
    if (row.equal) {
      EXPECT_EQ(base->hash(), row.other->hash());
    }
  }
  EXPECT_EQ(base->description(), u"verticalPosition: 100 horizontalPosition: 0 scaling: 1"_qs);
}

}  // namespace
