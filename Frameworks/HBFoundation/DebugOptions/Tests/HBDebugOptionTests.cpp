// HBDebugOption kinds: targets, defaults keys, loading, saving, removing and following stored values.
#include "HBFoundation/DebugOptions/HBDebugActionBlockOption.h"
#include "HBFoundation/DebugOptions/HBDebugActionWithNamedTargetOption.h"
#include "HBFoundation/DebugOptions/HBDebugEnumOption.h"
#include "HBFoundation/DebugOptions/HBDebugSwitchOption.h"
#include "HBFoundation/DebugOptions/HBDebugTextOption.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Testing/HBTemporaryDefaults.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using HB::Testing::HBTemporaryDefaults;

Ref<HBDebugSwitchOption> makeSwitch(std::atomic<bool>* target, bool defaultValue, const QString& suffix,
                                    bool observe = false) {
  return HBDebugSwitchOption::alloc()->initWithTitleToolTipBooleanTargetDefaultValueDefaultsKeySuffixObserveUserDefaults(
      u"Switch"_qs, u""_qs, target, defaultValue, suffix, observe);
}

TEST(HBDebugOption, DefaultsKeyIsThePrefixWithOneBlankAndTheName) {
  EXPECT_EQ(HBDebugOption::defaultsKeyForDebugOptionName(u"HBDisablePrefetching"_qs),
            u"DebugOption HBDisablePrefetching"_qs);
  std::atomic<bool> target{false};
  EXPECT_EQ(makeSwitch(&target, false, u"TestSwitch"_qs)->defaultsKey(), u"DebugOption TestSwitch"_qs);
  EXPECT_TRUE(makeSwitch(&target, false, QString())->defaultsKey().isNull());
}

TEST(HBDebugSwitchOption, MakingWritesTheDefaultIntoTheTarget) {
  std::atomic<bool> target{false};
  const Ref<HBDebugSwitchOption> option = makeSwitch(&target, true, u"TestSwitch"_qs);
  EXPECT_TRUE(target.load());
  EXPECT_TRUE(option->currentValue());
}

// What loading writes into the target for each stored value.
TEST(HBDebugSwitchOption, LoadingReadsTheStoredTruthValueOrTheDefault) {
  struct Case {
    const char* name;
    Id stored;
    bool defaultValue;
    bool expected;
  } cases[] = {
      {"nothing stored: default on", nullptr, true, true},
      {"nothing stored: default off", nullptr, false, false},
      {"stored true", NSNumber::numberWithBool(true), false, true},
      {"stored false over a default on", NSNumber::numberWithBool(false), true, false},
      {"stored text YES", NSString::stringWithString(u"YES"_qs), false, true},
      {"stored number 0", NSNumber::numberWithInt(0), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HBTemporaryDefaults defaults;
    defaults->setObjectForKey(c.stored, u"DebugOption TestSwitch"_qs);
    std::atomic<bool> target{!c.expected};
    const Ref<HBDebugSwitchOption> option = makeSwitch(&target, c.defaultValue, u"TestSwitch"_qs);
    option->loadStateFromUserDefaults(defaults.defaults());
    EXPECT_EQ(target.load(), c.expected);
  }
}

TEST(HBDebugSwitchOption, SaveStateWritesNothingBeforeLoadingAndTheValueAfter) {
  HBTemporaryDefaults defaults;
  std::atomic<bool> target{false};
  const Ref<HBDebugSwitchOption> option = makeSwitch(&target, false, u"TestSwitch"_qs);
  option->setCurrentValue(true);
  option->saveState();
  EXPECT_FALSE(defaults->objectForKey(u"DebugOption TestSwitch"_qs));

  option->loadStateFromUserDefaults(defaults.defaults());
  option->setCurrentValue(true);
  option->saveState();
  EXPECT_TRUE(defaults->boolForKey(u"DebugOption TestSwitch"_qs));
}

TEST(HBDebugSwitchOption, RemovingStateLeavesTheVariable) {
  HBTemporaryDefaults defaults;
  defaults->setBoolForKey(true, u"DebugOption TestSwitch"_qs);
  std::atomic<bool> target{false};
  const Ref<HBDebugSwitchOption> option = makeSwitch(&target, false, u"TestSwitch"_qs);
  option->loadStateFromUserDefaults(defaults.defaults());
  option->removeStateFromUserDefaults(defaults.defaults());
  EXPECT_FALSE(defaults->objectForKey(u"DebugOption TestSwitch"_qs));
  EXPECT_TRUE(target.load());
}

TEST(HBDebugSwitchOption, FollowsTheStoredDefaultOnlyWhenAsked) {
  HBTemporaryDefaults defaults;
  std::atomic<bool> following{false}, notFollowing{false};
  const Ref<HBDebugSwitchOption> a = makeSwitch(&following, false, u"Following"_qs, true);
  const Ref<HBDebugSwitchOption> b = makeSwitch(&notFollowing, false, u"NotFollowing"_qs, false);
  a->loadStateFromUserDefaults(defaults.defaults());
  b->loadStateFromUserDefaults(defaults.defaults());

  defaults->setBoolForKey(true, u"DebugOption Following"_qs);
  defaults->setBoolForKey(true, u"DebugOption NotFollowing"_qs);
  EXPECT_TRUE(following.load());
  EXPECT_FALSE(notFollowing.load());

  // Loading again does not register twice: one change, one reload, no error on removal.
  a->loadStateFromUserDefaults(defaults.defaults());
  defaults->setBoolForKey(false, u"DebugOption Following"_qs);
  EXPECT_FALSE(following.load());
}

TEST(HBDebugSwitchOption, AnOptionThatGoesStopsFollowing) {
  HBTemporaryDefaults defaults;
  std::atomic<bool> target{false};
  {
    const Ref<HBDebugSwitchOption> option = makeSwitch(&target, false, u"Following"_qs, true);
    option->loadStateFromUserDefaults(defaults.defaults());
  }
  defaults->setBoolForKey(true, u"DebugOption Following"_qs);
  EXPECT_FALSE(target.load());
}

TEST(HBDebugSwitchOption, FollowingWithoutAKeyIsRefused) {
  std::atomic<bool> target{false};
  EXPECT_EQ(HB::Testing::raisedName([&] { makeSwitch(&target, false, QString(), true); }),
            u"NSInternalInconsistencyException"_qs);
}

TEST(HBDebugSwitchOption, KeyValueAccessWrapsABooleanNumber) {
  std::atomic<bool> target{false};
  const Ref<HBDebugSwitchOption> option = makeSwitch(&target, false, u"TestSwitch"_qs);
  option->setValueForKey(NSNumber::numberWithBool(true), u"kvValue"_qs);
  EXPECT_TRUE(target.load());
  EXPECT_TRUE(option->valueForKey(u"kvValue"_qs).as<NSNumber>()->boolValue());
}

TEST(HBDebugEnumOption, KeepsTitlesAndValuesInTheOrderGiven) {
  std::atomic<int64_t> target{0};
  const Ref<HBDebugEnumOption> option =
      HBDebugEnumOption::alloc()
          ->initWithTitleToolTipAsSubMenuTargetDefaultValueDefaultsKeySuffixObserveUserDefaultsTitlesAndValues(
              u"Choice"_qs, u""_qs, true, &target, 5, u"TestChoice"_qs, false, {{u"A"_qs, 1}, {u"B"_qs, 5}});
  ASSERT_EQ(option->titles()->count(), 2u);
  EXPECT_EQ(NS::description(option->titles()->objectAtIndex(0)), u"A"_qs);
  EXPECT_EQ(NS::description(option->titles()->objectAtIndex(1)), u"B"_qs);
  EXPECT_EQ(option->values()->objectAtIndex(0).as<NSNumber>()->longLongValue(), 1);
  EXPECT_EQ(option->values()->objectAtIndex(1).as<NSNumber>()->longLongValue(), 5);
  EXPECT_TRUE(option->asSubMenu());
  EXPECT_EQ(target.load(), 5);
}

TEST(HBDebugEnumOption, LoadsConvertsSavesAndRemoves) {
  HBTemporaryDefaults defaults;
  std::atomic<int64_t> target{0};
  const Ref<HBDebugEnumOption> option =
      HBDebugEnumOption::alloc()
          ->initWithTitleToolTipAsSubMenuTargetDefaultValueDefaultsKeySuffixObserveUserDefaultsTitlesAndValues(
              u"Choice"_qs, u""_qs, false, &target, 3, u"TestChoice"_qs, false, {{u"A"_qs, 3}, {u"B"_qs, 7}});
  option->loadStateFromUserDefaults(defaults.defaults());
  EXPECT_EQ(target.load(), 3);  // nothing stored

  defaults->setObjectForKey(NSString::stringWithString(u"7"_qs), u"DebugOption TestChoice"_qs);
  option->loadStateFromUserDefaults(defaults.defaults());
  EXPECT_EQ(target.load(), 7);  // a text converts to its integer value

  option->setCurrentValue(1);
  option->saveState();
  EXPECT_EQ(defaults->integerForKey(u"DebugOption TestChoice"_qs), 1);
  EXPECT_EQ(option->kvValue().as<NSNumber>()->longLongValue(), 1);

  option->removeStateFromUserDefaults(defaults.defaults());
  EXPECT_FALSE(defaults->objectForKey(u"DebugOption TestChoice"_qs));
  EXPECT_EQ(target.load(), 1);
}

TEST(HBDebugTextOption, OnlyAStoredStringCounts) {
  HBTemporaryDefaults defaults;
  QString target = u"before"_qs;
  const Ref<HBDebugTextOption> option =
      HBDebugTextOption::alloc()->initWithTitleToolTipStringTargetDefaultsKeySuffixObserveUserDefaults(
          u"Text"_qs, u""_qs, &target, u"TestText"_qs, true);
  EXPECT_TRUE(target.isNull());

  defaults->setObjectForKey(NSString::stringWithString(u"hello"_qs), u"DebugOption TestText"_qs);
  option->loadStateFromUserDefaults(defaults.defaults());
  EXPECT_EQ(target, u"hello"_qs);

  // Following: a number written later reads as nil.
  defaults->setIntegerForKey(4, u"DebugOption TestText"_qs);
  EXPECT_TRUE(target.isNull());

  option->setCurrentValue(u"saved"_qs);
  option->saveState();
  EXPECT_EQ(defaults->stringForKey(u"DebugOption TestText"_qs), u"saved"_qs);
}

TEST(HBDebugActionBlockOption, ExecuteRunsTheBlockAndStoresNothing) {
  int runs = 0;
  const Ref<HBDebugActionBlockOption> option =
      HBDebugActionBlockOption::alloc()->initWithTitleToolTipActionBlock(u"Act"_qs, u""_qs, [&] { ++runs; });
  option->execute(nullptr);
  option->perform<void>(HB_SEL("execute:"), Id(option));
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(option->defaultsKey().isNull());
  EXPECT_FALSE(option->kvValue());
}

}  // namespace

namespace {

TEST(HBDebugActionWithNamedTargetOption, KeepsACopyOfItsValuesAndNeverFollows) {
  const Ref<NSMutableDictionary> options = NSMutableDictionary::dictionary();
  options->setObjectForKey(NSNumber::numberWithInt(1), NSString::stringWithString(u"flag"_qs));
  const Ref<HBDebugActionWithNamedTargetOption> option =
      HBDebugActionWithNamedTargetOption::alloc()->initWithTitleToolTipObservableNameKeyPathSelectorNameOptions(
          u"Reset"_qs, u""_qs, u"Store"_qs, u"cache"_qs, u"removeAllObjects"_qs, options);
  options->removeAllObjects();
  EXPECT_EQ(option->observableName(), u"Store"_qs);
  EXPECT_EQ(option->keyPath(), u"cache"_qs);
  EXPECT_EQ(option->selectorName(), u"removeAllObjects"_qs);
  EXPECT_EQ(option->options()->count(), 1u);
  EXPECT_TRUE(option->defaultsKey().isNull());
}

}  // namespace
