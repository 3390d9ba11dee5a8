// HBTimeScaleBase: the cluster configurations worked out for sets of tiers, choosing one for a
// scale, invalidation, unit updates and copying into a trial time scale.
#include "HBFoundation/TimeScale/HBTimeScaleBase.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleClusterConfiguration.h"
#include "HBFoundation/TimeScale/HBTimeScaleParameters.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/ValueTypes/HBDurationUnit.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tier that needs a fixed cell width and counts what the base tells it.
class BaseTestTier : public NSObject, virtual public HBTimeScaleBaseTier {
  HB_OBJECT(BaseTestTier, NSObject)
public:
  Ref<HBTimeScaleUnit> unit() override { return unit_; }
  void setUnit(const Ref<HBTimeScaleUnit>& unit) override { unit_ = unit; }
  int64_t clusterSize() override { return clusterSize_; }
  void setClusterSize(int64_t clusterSize) override { clusterSize_ = clusterSize; }
  double cellWidthForFlavor(int32_t flavor) override {
    lastFlavor_ = flavor;
    return width_;
  }
  void flushFormatter() override { ++formatterFlushes_; }
  void flush() override { ++flushes_; }
  void invalidateDelegateCellWidth() override { ++cellWidthInvalidations_; }
  Id copyBaseWithTimeScaleBase(HBTimeScaleBase* base) override {
    const Ref<BaseTestTier> copy = BaseTestTier::alloc()->init().as<BaseTestTier>();
    copy->unit_ = unit_;
    copy->clusterSize_ = clusterSize_;
    copy->width_ = width_;
    copy->base_ = base;
    return copy;
  }
  void dumpDescription() override {}

  Ref<HBTimeScaleUnit> unit_;
  int64_t clusterSize_ = 1;
  double width_ = 0;
  int32_t lastFlavor_ = -1;
  int formatterFlushes_ = 0, flushes_ = 0, cellWidthInvalidations_ = 0;
  HBTimeScaleBase* base_ = nullptr;  // the base of a copy

protected:
  BaseTestTier() = default;
};
HB_IMPLEMENT_CLASS(BaseTestTier, NSObject) { b.adopts(HBTimeScaleBaseTier::protocolObject()); }

// A real time scale whose mapping delegate, when set, shows only a share of each unit.
class BaseTestTimeScale : public HBTimeScaleBase {
  HB_OBJECT(BaseTestTimeScale, HBTimeScaleBase)
public:
  Ref<HBTimeScaleBase> timeScale() override { return this; }
  bool adjustedSecondsPerUnitFromMappingDelegate(HBTimeScaleBase*, const Ref<HBTimeScaleUnit>& unit, const Ref<NSArray>&,
                                                 const int64_t*, double* seconds) override {
    if (visibleShare_ == 0) return false;
    *seconds = unit->secondsPerUnit() * visibleShare_;
    return true;
  }
  Ref<BaseTestTier> addTier(int32_t durationUnit, double width) {
    const Ref<BaseTestTier> tier = BaseTestTier::alloc()->init().as<BaseTestTier>();
    tier->unit_ = parameters()->unitForDurationUnit(durationUnit);
    tier->width_ = width;
    mutableTiers()->addObject(tier);
    return tier;
  }
  double visibleShare_ = 0;  // 0: no mapping delegate

protected:
  BaseTestTimeScale() = default;
};
HB_IMPLEMENT_CLASS(BaseTestTimeScale, HBTimeScaleBase) {}

Ref<BaseTestTimeScale> makeTimeScale() {
  return BaseTestTimeScale::alloc()->initWithParametersLocality(nullptr, HBLocality::alloc()->init()).as<BaseTestTimeScale>();
}

struct Expected {
  double minimalScale;
  uint64_t limitingTier;
  std::vector<int32_t> sizes;
};

void expectConfigurations(const Ref<NSArray>& configurations, const std::vector<Expected>& expected) {
  ASSERT_EQ(configurations->count(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("configuration " + std::to_string(i));
    const Ref<HBTimeScaleClusterConfiguration> configuration =
        configurations->objectAtIndex(i).as<HBTimeScaleClusterConfiguration>();
    EXPECT_DOUBLE_EQ(configuration->minimalScale(), expected[i].minimalScale);
    EXPECT_EQ(configuration->indexOfLimitingTier(), expected[i].limitingTier);
    ASSERT_EQ(configuration->tierCount(), expected[i].sizes.size());
    for (size_t t = 0; t < expected[i].sizes.size(); ++t) {
      EXPECT_EQ(configuration->clusterSizeAtTierIndex(t), expected[i].sizes[t]);
    }
  }
}

constexpr double kDay = 86400, kMonth = 2629800;

// The default days offer clusters of 1, 2 and 7; months of 1, 2 and 6.
TEST(HBTimeScaleBase, ConfigurationsForOneTierOfDays) {
  const Ref<BaseTestTimeScale> timeScale = makeTimeScale();
  const Ref<BaseTestTier> tier = timeScale->addTier(HBDurationUnitDay, 30);
  expectConfigurations(timeScale->clusterConfigurations(),
                       {{30 / kDay, 0, {1}}, {30 / (2 * kDay), 0, {2}}, {30 / (7 * kDay), 0, {7}}});
  EXPECT_EQ(tier->lastFlavor_, HBTimeScaleFlavorPreferred);
  EXPECT_DOUBLE_EQ(timeScale->minimalScaleOfClusterConfigurations(), 30 / (7 * kDay));

  struct Row {
    const char* name;
    double scale;
    int64_t before, after;
  };
  const Row rows[] = {
      {"between the second and the first", 0.75 * 30 / kDay, 1, 2},
      {"wide enough for single days", 30 / kDay, 7, 1},
      {"below the last keeps the size", 0.5 * 30 / (7 * kDay), 2, 2},
      {"zero keeps the size", 0, 7, 7},
      {"negative keeps the size", -1, 2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    tier->clusterSize_ = row.before;
    timeScale->setScale(row.scale);
    timeScale->validateClusterSizes();
    EXPECT_EQ(tier->clusterSize_, row.after);
  }
  tier->clusterSize_ = 2;
  EXPECT_EQ(timeScale->indexOfCurrentClusterConfiguration(), 1u);
  tier->clusterSize_ = 3;
  EXPECT_EQ(timeScale->indexOfCurrentClusterConfiguration(), uint64_t(NSNotFound));
}

// Growing the days makes the months limiting; the search then grows the months, and back.
TEST(HBTimeScaleBase, ConfigurationsForTwoTiersPassTheLimitBetweenTiers) {
  const Ref<BaseTestTimeScale> timeScale = makeTimeScale();
  timeScale->addTier(HBDurationUnitDay, 30);
  timeScale->addTier(HBDurationUnitMonth, 400);
  const std::vector<Expected> expected = {
      {30 / kDay, 0, {1, 1}},         {30 / (2 * kDay), 0, {2, 1}},  {400 / kMonth, 1, {7, 1}},
      {400 / (2 * kMonth), 1, {7, 2}}, {30 / (7 * kDay), 0, {7, 6}},
  };
  expectConfigurations(timeScale->clusterConfigurations(), expected);

  // A mapping delegate that shows a third of every unit triples every minimal scale.
  timeScale->visibleShare_ = 1.0 / 3;
  timeScale->invalidateClusterConfigurations();
  std::vector<Expected> tripled = expected;
  for (Expected& e : tripled) e.minimalScale *= 3;
  expectConfigurations(timeScale->clusterConfigurations(), tripled);
}

// With equal needs the first tier limits; a step that does not lower the scale is not recorded.
TEST(HBTimeScaleBase, ConfigurationsSkipStepsThatDoNotLowerTheScale) {
  const Ref<BaseTestTimeScale> timeScale = makeTimeScale();
  timeScale->addTier(HBDurationUnitDay, 30);
  timeScale->addTier(HBDurationUnitDay, 30);
  expectConfigurations(timeScale->clusterConfigurations(),
                       {{30 / kDay, 0, {1, 1}}, {30 / (2 * kDay), 0, {2, 2}}, {30 / (7 * kDay), 0, {7, 7}}});
}

TEST(HBTimeScaleBase, NoTiersGiveNoConfigurations) {
  const Ref<BaseTestTimeScale> timeScale = makeTimeScale();
  EXPECT_EQ(timeScale->clusterConfigurations()->count(), 0u);
  EXPECT_EQ(timeScale->minimalScaleOfClusterConfigurations(), 0);
  timeScale->setScale(1);
  timeScale->validateClusterSizes();  // nothing to apply, nothing to fail
}

TEST(HBTimeScaleBase, ChangesOfUnitStyleLocalityAndCellWidthDropTheConfigurations) {
  const Ref<BaseTestTimeScale> timeScale = makeTimeScale();
  const Ref<BaseTestTier> tier = timeScale->addTier(HBDurationUnitDay, 30);
  const Ref<NSArray> first = timeScale->clusterConfigurations();
  EXPECT_EQ(timeScale->clusterConfigurations(), first);  // cached
  timeScale->willChangeClusterSizeOfTier(tier);
  EXPECT_EQ(timeScale->clusterConfigurations(), first);

  timeScale->willChangeUnitOfTier(tier);
  const Ref<NSArray> second = timeScale->clusterConfigurations();
  EXPECT_NE(second, first);
  timeScale->willChangeStyleOfTier(tier);
  const Ref<NSArray> third = timeScale->clusterConfigurations();
  EXPECT_NE(third, second);

  timeScale->setLocality(timeScale->locality());  // the same object: nothing happens
  EXPECT_EQ(tier->flushes_, 0);
  EXPECT_EQ(timeScale->clusterConfigurations(), third);
  timeScale->setLocality(HBLocality::alloc()->initWithLocaleIdentifierLanguage(u"de_DE"_qs, u"de"_qs));
  EXPECT_EQ(tier->flushes_, 1);
  EXPECT_EQ(tier->formatterFlushes_, 1);
  const Ref<NSArray> fourth = timeScale->clusterConfigurations();
  EXPECT_NE(fourth, third);

  timeScale->invalidateSuggestedCellWidth();
  EXPECT_EQ(tier->cellWidthInvalidations_, 1);
  EXPECT_NE(timeScale->clusterConfigurations(), fourth);
}

TEST(HBTimeScaleBase, UpdatingTiersStepsToCoarserUnitsAndStopsAtTheCoarsest) {
  const Ref<BaseTestTimeScale> timeScale = makeTimeScale();
  std::vector<Ref<BaseTestTier>> tiers;
  for (int i = 0; i < 4; ++i) {
    tiers.push_back(timeScale->addTier(HBDurationUnitMinute, 10));
    tiers.back()->clusterSize_ = 5;
  }
  timeScale->updateTiersFromIndexToIndexWithStartUnit(1, 4, timeScale->parameters()->unitForDurationUnit(7));
  EXPECT_EQ(tiers[0]->unit_->durationUnit(), HBDurationUnitMinute);  // outside the range
  EXPECT_EQ(tiers[0]->clusterSize_, 5);
  EXPECT_EQ(tiers[1]->unit_->durationUnit(), HBDurationUnitQuarter);
  EXPECT_EQ(tiers[2]->unit_->durationUnit(), HBDurationUnitYear);
  EXPECT_EQ(tiers[3]->unit_->durationUnit(), HBDurationUnitYear);
  EXPECT_EQ(tiers[3]->clusterSize_, 1);
}

TEST(HBTimeScaleBase, CopyBaseMakesATrialWithCopiedTiers) {
  const Ref<BaseTestTimeScale> timeScale = makeTimeScale();
  timeScale->addTier(HBDurationUnitDay, 30)->clusterSize_ = 2;
  timeScale->addTier(HBDurationUnitWeek, 80);
  timeScale->setScale(0.25);
  EXPECT_THROW(timeScale->copyBase(), HB::ExceptionBox);  // the installed trial copies only real time scales

  Ref<HBTimeScaleBase> realTimeScale;
  HBTimeScaleBase::TrialTimeScaleFactory installed = HBTimeScaleBase::setTrialTimeScaleFactory([&](const Ref<HBTimeScaleBase>& real) -> Ref<HBTimeScaleBase> {
    realTimeScale = real;
    return makeTimeScale();
  });
  const Ref<HBTimeScaleBase> trial = timeScale->copyBase();
  HBTimeScaleBase::setTrialTimeScaleFactory(std::move(installed));
  EXPECT_EQ(realTimeScale, Ref<HBTimeScaleBase>(timeScale));
  EXPECT_EQ(trial->scale(), 0.25);
  ASSERT_EQ(trial->tiers()->count(), 2u);
  for (uint64_t i = 0; i < 2; ++i) {
    const Ref<BaseTestTier> original = timeScale->tiers()->objectAtIndex(i).as<BaseTestTier>();
    const Ref<BaseTestTier> copy = trial->tiers()->objectAtIndex(i).as<BaseTestTier>();
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->unit_, original->unit_);
    EXPECT_EQ(copy->clusterSize_, original->clusterSize_);
    EXPECT_EQ(copy->base_, trial.get());
  }
}

TEST(HBTimeScaleBase, PropertiesAreReadByKey) {
  const Ref<BaseTestTimeScale> timeScale = makeTimeScale();
  timeScale->addTier(HBDurationUnitDay, 30);
  timeScale->setScale(0.5);
  EXPECT_EQ(timeScale->valueForKey(u"parameters"_qs), Id(timeScale->parameters()));
  EXPECT_EQ(timeScale->valueForKey(u"locality"_qs), Id(timeScale->locality()));
  EXPECT_TRUE(NS::isEqual(timeScale->valueForKey(u"tiers"_qs), timeScale->tiers()));
  EXPECT_TRUE(NS::isEqual(timeScale->valueForKey(u"scale"_qs), NS::box(0.5)));
  EXPECT_TRUE(NS::isEqual(timeScale->valueForKey(u"clusterConfigurations"_qs), timeScale->clusterConfigurations()));
}

TEST(HBTimeScaleBase, BaseWithoutTimeScaleIsAbstract) {
  const Ref<HBTimeScaleBase> base = HBTimeScaleBase::alloc()->initWithParametersLocality(nullptr, nullptr);
  EXPECT_EQ(base->parameters(), HBTimeScaleParameters::defaultParameters());
  EXPECT_THROW(base->timeScale(), HB::ExceptionBox);
  EXPECT_FALSE(HBTimeScaleBase::alloc()->init());
}

TEST(HBTimeScaleClusterConfiguration, PacksSizesWithTheLimitingTierMarked) {
  const int64_t sizes[] = {1, 6, 2};
  const Ref<HBTimeScaleClusterConfiguration> configuration =
      HBTimeScaleClusterConfiguration::alloc()->initWithMinimalScaleIndexOfLimitingTierClusterSizesTierCount(0.5, 1,
                                                                                                             sizes, 3);
  EXPECT_EQ(configuration->tierCount(), 3u);
  EXPECT_EQ(configuration->indexOfLimitingTier(), 1u);
  EXPECT_EQ(configuration->clusterSizeAtTierIndex(1), 6);
  EXPECT_EQ(configuration->clusterSizeAtTierIndex(3), 0);
  EXPECT_EQ(configuration->description(), u"Minimal scale 0.5 for cluster sizes:1 6 2 "_qs);
}

}  // namespace
