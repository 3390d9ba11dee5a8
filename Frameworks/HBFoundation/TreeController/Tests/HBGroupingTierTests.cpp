// HBGroupingTier and HBGrouping: group order with missing values, interval boundaries in both
// orders, conversion to the start value's unit, and (fuzzy) equality of rebuilt groupings.
#include "HBFoundation/TreeController/HBGroupingTier.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TreeController/HBGrouping.h"
#include "HBFoundation/TreeController/Tests/GroupingTestSupport.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"

#include <gtest/gtest.h>

using namespace GroupingTesting;

namespace {

Ref<HBGroupingTier> tier(int32_t order, int32_t nilOrder, const Id& start = nullptr, const Id& interval = nullptr,
                         const Ref<HBValueType>& type = numberType(), const QString& keyPath = u"work"_qs) {
  return HBGroupingTier::alloc()
      ->initWithKeyPathReadOnlyTitleOrderNilOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
          keyPath, false, u"Work"_qs, order, nilOrder, interval ? HBGroupingTierModeInterval : HBGroupingTierModeEachValue,
          start, interval, type, type, nullptr, nullptr);
}

TEST(HBGroupingTier, MissingValuesKeepTheirPlaceWhateverTheOrder) {
  struct Row {
    const char* name;
    int32_t order, nilOrder;
    Id a, b;
    int expected;
  };
  const Row rows[] = {
      {"ascending, nil first", 0, 0, nullptr, number(5), -1},
      {"descending, nil first", 1, 0, nullptr, number(5), -1},
      {"ascending, nil last", 0, 1, nullptr, number(5), 1},
      {"descending, nil last", 1, 1, number(5), nullptr, -1},
      {"both missing", 1, 1, nullptr, nullptr, 0},
      {"ascending values", 0, 1, number(3), number(5), -1},
      {"descending values", 1, 0, number(3), number(5), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBGroupingTier> t = tier(row.order, row.nilOrder);
    EXPECT_EQ(t->compareValueWithValue(row.a, row.b), row.expected);
    EXPECT_EQ(t->compareValueWithValue(row.b, row.a), -row.expected);
  }
}

TEST(HBGroupingTier, ObjectsCompareByTheirResolvedValues) {
  const Ref<NSArray> carrierA = NSArray::of({number(1)});  // "@count" gives 1
  const Ref<NSArray> carrierB = NSArray::of({number(1), number(2)});
  const Ref<HBGroupingTier> t = HBGroupingTier::alloc()
      ->initWithKeyPathTitleOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
          u"@count"_qs, u"Count"_qs, 1, HBGroupingTierModeEachValue, nullptr, nullptr, numberType(), numberType(),
          nullptr, [&](const Id& object) -> Id { return NS::isEqual(object, text("a")) ? Id(carrierA) : Id(carrierB); });
  EXPECT_FALSE(t->isReadOnly());
  EXPECT_EQ(t->nilOrder(), 1);  // the short initialiser puts missing values last
  EXPECT_EQ(t->compareObjectWithObject(text("a"), text("b")), NSOrderedDescending);  // descending: 1 after 2
  EXPECT_TRUE(NS::isEqual(t->groupedValueOfObject(text("b")), number(2)));
}

TEST(HBGroupingTier, IntervalBoundariesInBothOrders) {
  struct Row {
    const char* name;
    int32_t order;
    double start, value;
    double intervalStart;
  };
  const Row rows[] = {
      {"inside an interval", 0, 0, 25, 20},
      {"on a boundary", 0, 0, 20, 20},
      {"below zero", 0, 0, -5, -10},
      {"shifted start", 0, 5, 3, -5},
      {"descending: the upper end", 1, 0, 25, 30},
      {"descending: a boundary starts the interval below it", 1, 0, 20, 30},
      {"descending below zero", 1, 0, -5, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBGroupingTier> t = tier(row.order, 1, number(row.start), number(10));
    EXPECT_TRUE(NS::isEqual(t->intervalStartValueForValue(number(row.value)), number(row.intervalStart)))
        << NS::description(t->intervalStartValueForValue(number(row.value))).toStdString();
  }
  EXPECT_TRUE(NS::isEqual(tier(0, 1, number(0), number(10))->nextValueInOrderFromValue(number(20)), number(30)));
  EXPECT_TRUE(NS::isEqual(tier(1, 1, number(0), number(10))->nextValueInOrderFromValue(number(30)), number(20)));
  EXPECT_FALSE(tier(0, 1, number(0), number(10))->intervalStartValueForValue(nullptr));
  EXPECT_FALSE(tier(0, 1, number(0), number(10))->nextValueInOrderFromValue(nullptr));
  // Without an interval there are no boundaries.
  EXPECT_FALSE(tier(0, 1, number(0))->intervalStartValueForValue(number(25)));
}

TEST(HBGroupingTier, IntervalsOfSpansWorkOnTheTypesNumberScale) {
  const Ref<HBValueType> spans = UnitValueType::withCumulationMode(HBValueCumulationModeSum);
  const Ref<HBGroupingTier> t = tier(0, 1, text("1h"), text("30m"), spans);
  // 100 minutes lie in [90, 120): the boundary comes back as a value of the type.
  EXPECT_TRUE(NS::isEqual(t->intervalStartValueForValue(text("100m")), text("90m")));
  EXPECT_TRUE(NS::isEqual(t->valueByConvertingValueToUnitOfStartValue(text("90m")), text("1.5h")));
  // Without a start value there is no unit to convert to.
  EXPECT_TRUE(NS::isEqual(tier(0, 1, nullptr, nullptr, spans)->valueByConvertingValueToUnitOfStartValue(text("90m")),
                          text("90m")));
}

TEST(HBGroupingTier, TitleValueTypeIsThePlainStringType) {
  EXPECT_EQ(meta<HBGroupingTier>().titleValueType(), meta<HBStringValueType>().valueType());
  EXPECT_EQ(HBGroupingTier::classObject()->perform(HB_SEL("titleValueType")), Id(meta<HBStringValueType>().valueType()));
}

Ref<HBGrouping> grouping(const Ref<NSArray>& tiers, const char* predicate = "work > 1") {
  return HBGrouping::alloc()->initWithTiersFilterPredicateMaintainsHierarchyObjectClass(
      tiers, NSPredicate::predicateWithFormat(QString::fromUtf8(predicate)), true, NSObject::classObject());
}

TEST(HBGrouping, ClaimsItsTiersInOrder) {
  const Ref<HBGroupingTier> outer = tier(0, 1), inner = tier(1, 1);
  const Ref<HBGrouping> made = grouping(NSArray::of({outer, inner}));
  EXPECT_EQ(outer->grouping(), made);
  EXPECT_EQ(inner->grouping(), made);
  EXPECT_EQ(outer->index(), 0u);
  EXPECT_EQ(inner->index(), 1u);
  // A tier belongs to the grouping made with it last.
  const Ref<HBGrouping> later = grouping(NSArray::of({inner}));
  EXPECT_EQ(inner->grouping(), later);
  EXPECT_EQ(inner->index(), 0u);
}

// A view rebuilds its grouping with new value-type objects and replaces the tree controller's
// only when the two differ fuzzily.
TEST(HBGrouping, RebuiltGroupingsAreFuzzilyEqualButNotEqual) {
  const auto build = [](const Ref<HBValueType>& type, const QString& keyPath, const char* predicate) {
    return grouping(NSArray::of({tier(0, 1, number(0), number(10), type, keyPath), tier(1, 0, nullptr, nullptr, type)}),
                    predicate);
  };
  const Ref<HBValueType> shared = numberType();
  const Ref<HBGrouping> current = build(numberType(), u"work"_qs, "work > 1");
  const Ref<HBGrouping> rebuilt = build(numberType(), u"work"_qs, "work > 1");
  EXPECT_TRUE(current->isEqualFuzzy(rebuilt));
  EXPECT_FALSE(current->isEqual(rebuilt.get()));  // value types of the same class, other objects

  const Ref<HBGrouping> same = build(shared, u"work"_qs, "work > 1");
  const Ref<HBGrouping> sameAgain = build(shared, u"work"_qs, "work > 1");
  EXPECT_TRUE(same->isEqual(sameAgain.get()));
  EXPECT_EQ(same->hash(), sameAgain->hash());

  struct Row {
    const char* name;
    Ref<HBGrouping> other;
  };
  const Row differing[] = {
      {"another key path", build(numberType(), u"cost"_qs, "work > 1")},
      {"another value-type class", build(UnitValueType::withCumulationMode(0), u"work"_qs, "work > 1")},
      {"another filter", build(numberType(), u"work"_qs, "work > 2")},
      {"fewer tiers", grouping(NSArray::of({tier(0, 1, number(0), number(10))}))},
  };
  for (const Row& row : differing) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(current->isEqualFuzzy(row.other));
  }
}

TEST(HBGroupingTier, EqualityIgnoresTitleAndFlagsButNotIndex) {
  const Ref<HBValueType> type = numberType();
  const Ref<HBGroupingTier> a = tier(0, 1, number(0), number(10), type);
  const Ref<HBGroupingTier> b = HBGroupingTier::alloc()
      ->initWithKeyPathReadOnlyTitleOrderNilOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
          u"work"_qs, true, u"Other title"_qs, 0, 1, HBGroupingTierModeInterval, number(0), number(10), type, type,
          nullptr, nullptr);
  EXPECT_TRUE(a->isEqual(b.get()));
  EXPECT_EQ(a->hash(), b->hash());
  b->setIndex(1);
  EXPECT_FALSE(a->isEqual(b.get()));
  EXPECT_TRUE(a->isEqualFuzzy(b));
}

}  // namespace
