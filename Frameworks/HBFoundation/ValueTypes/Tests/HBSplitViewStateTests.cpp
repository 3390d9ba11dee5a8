// HBSplitViewState: the three stored forms round-trip, the XML reader's refusals, description.
#include "HBFoundation/ValueTypes/HBSplitViewState.h"

#include "HBFoundation/Collections/HBMutableOrderedDictionary.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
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

Ref<NSNumber> number(double value) { return NSNumber::numberWithDouble(value); }

Ref<HBSplitViewState> state(const Ref<NSNumber>& first, const Ref<NSNumber>& second, const Ref<NSNumber>& orientation,
                            uint32_t collapse) {
  return HBSplitViewState::alloc()->initWithFirstExtentSecondExtentOrientationCollapseState(first, second, orientation,
                                                                                           collapse);
}

Ref<NSXMLElement> element(const char* xml) {
  return NSXMLDocument::alloc()
      ->initWithXMLStringOptionsError(QString::fromUtf8(xml), NSXMLNodeOptionsNone, nullptr)
      ->rootElement();
}

struct Row {
  const char* name;
  Ref<HBSplitViewState> state;
  const char* description;
};

std::vector<Row> rows() {
  return {
      {"Horizontal", state(number(200), number(450), NSNumber::numberWithLongLong(1), 0), "horizontal-200:450"},
      {"OnlyCollapsedSecond", state(nullptr, nullptr, nullptr, 2), "none-empty:(empty)"},
      {"VerticalFirstCollapsed", state(number(0.5), nullptr, NSNumber::numberWithLongLong(0), 1), "vertical-(0.5):empty"},
  };
}

TEST(HBSplitViewState, EveryStoredFormReadsBackEqual) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.state->description(), QString::fromUtf8(row.description));

    const Id pList = row.state->pListRepresentationWithOptionsContext(nullptr, nullptr);
    const Id fromPList = HBSplitViewState::alloc()->initWithPListContextError(pList, nullptr, nullptr);
    EXPECT_TRUE(NS::isEqual(fromPList, row.state)) << NS::description(pList).toStdString();

    const Ref<NSXMLElement> xml = row.state->XMLElementWithNameCoder(QString(), nullptr);
    EXPECT_EQ(xml->name(), u"splitState"_qs);
    const Ref<HBSplitViewState> fromXML = HBSplitViewState::alloc()->initWithXMLElementCoderError(xml, nullptr, nullptr);
    EXPECT_TRUE(NS::isEqual(fromXML, row.state)) << xml->XMLString().toStdString();
    // Through the coder: the element name finds the class.
    const Id decoded = HBXMLCoder::alloc()->init()->decodeObjectFromXMLElementError(xml, nullptr);
    EXPECT_TRUE(NS::isEqual(decoded, row.state));

    Ref<NSError> error;
    const QByteArray archive = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(row.state, true, &error);
    const Id fromArchive =
        NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(HBSplitViewState::classObject(), archive, &error);
    EXPECT_TRUE(NS::isEqual(fromArchive, row.state)) << NS::description(error).toStdString();
  }
}

TEST(HBSplitViewState, LeavesOutWhatIsNotSet) {
  const Ref<HBSplitViewState> collapsed = state(nullptr, nullptr, nullptr, 2);
  EXPECT_TRUE(NS::isEqual(collapsed->pListRepresentationWithOptionsContext(nullptr, nullptr),
                          NSDictionary::of({{u"collapseState"_qs, NS::box(int64_t(2))}})));
  EXPECT_EQ(collapsed->XMLElementWithNameCoder(QString(), nullptr)->XMLString(), u"<splitState collapse=\"second\"/>"_qs);
  EXPECT_EQ(state(number(2.5), nullptr, NSNumber::numberWithLongLong(1), 0)->XMLElementWithNameCoder(u"pane"_qs, nullptr)->XMLString(),
            u"<pane collapse=\"none\" orientation=\"horizontal\" first=\"2.5\"/>"_qs);
  // A missing collapse state reads as none.
  EXPECT_TRUE(NS::isEqual(HBSplitViewState::alloc()->initWithPListContextError(NSDictionary::dictionary(), nullptr, nullptr),
                          state(nullptr, nullptr, nullptr, 0)));
}

TEST(HBSplitViewState, XMLReaderNeedsAKnownCollapseState) {
  struct XMLRow {
    const char* name;
    const char* xml;
    Ref<HBSplitViewState> expected;  // nil: refused
  };
  const XMLRow xmlRows[] = {
      {"Full", R"(<splitState collapse="first" orientation="vertical" first="10" second="-3.5"/>)",
       state(number(10), number(-3.5), NSNumber::numberWithLongLong(0), 1)},
      {"UnknownOrientationIsNone", R"(<splitState collapse="none" orientation="diagonal"/>)",
       state(nullptr, nullptr, nullptr, 0)},
      {"NoCollapse", R"(<splitState first="10"/>)", nullptr},
      {"CapitalisedCollapse", R"(<splitState collapse="First"/>)", nullptr},
      {"EmptyCollapse", R"(<splitState collapse=""/>)", nullptr},
  };
  for (const XMLRow& row : xmlRows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const Ref<HBSplitViewState> read =
        HBSplitViewState::alloc()->initWithXMLElementCoderError(element(row.xml), nullptr, &error);
    if (!row.expected) {
      EXPECT_FALSE(read);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain(), HBErrorDomain.string());
      EXPECT_EQ(error->code(), 32);
      EXPECT_TRUE(error->localizedDescription().startsWith(u"Invalid collapse state in split view state element: "_qs));
      continue;
    }
    EXPECT_TRUE(NS::isEqual(read, row.expected)) << NS::description(read).toStdString();
  }
}

TEST(HBSplitViewState, EqualityLooksAtEveryField) {
  const Ref<HBSplitViewState> base = state(number(1), number(2), NSNumber::numberWithLongLong(1), 0);
  EXPECT_TRUE(NS::isEqual(base, state(NSNumber::numberWithLongLong(1), number(2), NSNumber::yes(), 0)));  // numbers compare by value
  EXPECT_EQ(base->hash(), state(number(1), number(2), NSNumber::numberWithLongLong(1), 0)->hash());
  EXPECT_FALSE(NS::isEqual(base, state(number(1), number(2), NSNumber::numberWithLongLong(1), 1)));
  EXPECT_FALSE(NS::isEqual(base, state(number(1), nullptr, NSNumber::numberWithLongLong(1), 0)));
  EXPECT_FALSE(NS::isEqual(base, state(number(1), number(2), nullptr, 0)));
  EXPECT_EQ(base->copy(), Id(base));
}

// The property list names the extents, the orientation and the collapse state in this order.
TEST(HBSplitViewState, PropertyListKeepsItsKeyOrder) {
  const Id full = state(number(200), number(450), NSNumber::numberWithLongLong(1), 2)
                      ->pListRepresentationWithOptionsContext(nullptr, nullptr);
  const Ref<HBMutableOrderedDictionary> ordered = full.as<HBMutableOrderedDictionary>();
  ASSERT_TRUE(ordered);
  EXPECT_TRUE(ordered->allKeys()->isEqualToArray(
      NSArray::of({u"firstExtent"_qs, u"secondExtent"_qs, u"orientation"_qs, u"collapseState"_qs})));
  const Id partial = state(nullptr, number(3), nullptr, 0)->pListRepresentationWithOptionsContext(nullptr, nullptr);
  EXPECT_TRUE(partial.as<NSDictionary>()->allKeys()->isEqualToArray(NSArray::of({u"secondExtent"_qs, u"collapseState"_qs})));
}

}  // namespace
