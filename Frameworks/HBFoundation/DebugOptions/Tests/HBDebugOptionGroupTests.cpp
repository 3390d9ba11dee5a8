// HBDebugOptionGroup: declaring operations, option lookup, sub-groups and class-level observation.
#include "HBFoundation/DebugOptions/HBDebugOptionGroup.h"

#include "HBFoundation/DebugOptions/HBDebugOptionSubGroup.h"
#include "HBFoundation/DebugOptions/HBDebugSwitch.h"
#include "HBFoundation/DebugOptions/HBDebugSwitchOption.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTemporaryDefaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

HB_DEBUG_SWITCH(TestGroupAlpha, false);
HB_DEBUG_SWITCH(TestGroupBeta, false);
int argumentOperationRuns = 0;

// Declares Alpha in its own table, Beta through a category, and an operation with an
// argument that must not run.
class TestOptionGroup : public HBDebugOptionGroup {
  HB_OBJECT(TestOptionGroup, HBDebugOptionGroup)
public:
  void createOptionTestGroupAlpha() {
    addOptionWithPropertyName(
        HBDebugSwitchOption::alloc()->initWithTitleToolTipBooleanTargetDefaultValueDefaultsKeySuffixObserveUserDefaults(
            u"Alpha"_qs, u""_qs, &TestGroupAlpha, false, u"TestGroupAlpha"_qs, false),
        u"TestGroupAlpha"_qs);
  }
  void createOptionWithArgument(const Id&) { ++argumentOperationRuns; }

protected:
  TestOptionGroup() = default;
};

HB_IMPLEMENT_CLASS(TestOptionGroup, HBDebugOptionGroup) {
  HB_METHOD(b, "createOptionTestGroupAlpha", TestOptionGroup, createOptionTestGroupAlpha);
  HB_METHOD(b, "createOptionWithArgument:", TestOptionGroup, createOptionWithArgument);
}

HB_ON_LOAD {
  meta<TestOptionGroup>().addDeclaringOperation(u"TestGroupBeta"_qs, [](HBDebugOptionGroup* group) {
    group->addOptionWithPropertyName(
        HBDebugSwitchOption::alloc()->initWithTitleToolTipBooleanTargetDefaultValueDefaultsKeySuffixObserveUserDefaults(
            u"Beta"_qs, u""_qs, &TestGroupBeta, true, u"TestGroupBeta"_qs, false),
        u"TestGroupBeta"_qs);
  });
}

// Inherits TestOptionGroup's declaring operations, which it must not run.
class TestDerivedOptionGroup : public TestOptionGroup {
  HB_OBJECT(TestDerivedOptionGroup, TestOptionGroup)
protected:
  TestDerivedOptionGroup() = default;
};
HB_IMPLEMENT_CLASS(TestDerivedOptionGroup, TestOptionGroup) {}

class TestEmptyOptionGroup : public HBDebugOptionGroup {
  HB_OBJECT(TestEmptyOptionGroup, HBDebugOptionGroup)
protected:
  TestEmptyOptionGroup() = default;
};
HB_IMPLEMENT_CLASS(TestEmptyOptionGroup, HBDebugOptionGroup) {}

class TestGroupObserver : public NSObject {
  HB_OBJECT(TestGroupObserver, NSObject)
public:
  struct Call {
    QString keyPath;
    Id object;
    Ref<NSDictionary> change;
    void* context;
  };
  std::vector<Call> calls;
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object,
                                                   const Ref<NSDictionary>& change, void* context) override {
    calls.push_back({keyPath, object, change, context});
  }

protected:
  TestGroupObserver() = default;
};
HB_IMPLEMENT_CLASS(TestGroupObserver, NSObject) {}

Ref<HBDebugOptionGroup> makeGroup(NSClass* cls) {
  return cls->createInstance().as<HBDebugOptionGroup>()->initWithUserDefaultsSuiteName(QString());
}

QStringList titlesOf(const Ref<HBDebugOptionGroup>& group) {
  QStringList titles;
  const Ref<NSMutableArray> options = group->options();
  for (const Id& option : options->enumerable()) titles << option.as<HBDebugOption>()->title();
  return titles;
}

class HBDebugOptionGroupTest : public testing::Test {
protected:
  void TearDown() override {
    TestGroupAlpha = false;
    TestGroupBeta = false;
  }
};

TEST_F(HBDebugOptionGroupTest, RunsOnlyTheArgumentlessDeclaringOperationsOfItsOwnClass) {
  argumentOperationRuns = 0;
  QStringList titles = titlesOf(makeGroup(TestOptionGroup::classObject()));
  titles.sort();
  EXPECT_EQ(titles, (QStringList{u"Alpha"_qs, u"Beta"_qs}));
  EXPECT_EQ(argumentOperationRuns, 0);
  EXPECT_TRUE(TestGroupBeta.load());  // its default was written when it was made

  EXPECT_EQ(makeGroup(TestDerivedOptionGroup::classObject())->options()->count(), 0u);
  EXPECT_EQ(makeGroup(TestEmptyOptionGroup::classObject())->options()->count(), 0u);
}

TEST_F(HBDebugOptionGroupTest, BindsOptionsToItsClassAndFindsThemByTitle) {
  const Ref<HBDebugOptionGroup> group = makeGroup(TestOptionGroup::classObject());
  const Ref<HBDebugOption> alpha = group->optionWithTitle(u"Alpha"_qs);
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->groupClass(), TestOptionGroup::classObject());
  EXPECT_EQ(alpha->propertyName(), u"TestGroupAlpha"_qs);
  EXPECT_FALSE(group->optionWithTitle(u"Gamma"_qs));

  group->sortOptionsUsingComparator([](const Id& a, const Id& b) {
    return b.as<HBDebugOption>()->title().compare(a.as<HBDebugOption>()->title()) < 0 ? NSOrderedAscending
                                                                                       : NSOrderedDescending;
  });
  EXPECT_EQ(titlesOf(group), (QStringList{u"Beta"_qs, u"Alpha"_qs}));
}

TEST_F(HBDebugOptionGroupTest, SubGroupPassesStateThrough) {
  HB::Testing::HBTemporaryDefaults defaults;
  defaults->setBoolForKey(true, u"DebugOption TestGroupAlpha"_qs);
  defaults->setBoolForKey(false, u"DebugOption TestGroupBeta"_qs);
  const Ref<HBDebugOptionSubGroup> sub =
      HBDebugOptionSubGroup::alloc()->initWithTitleToolTipSubGroupUserDefaultsSuiteName(
          u"Tests"_qs, u""_qs, TestOptionGroup::classObject(), QString());
  ASSERT_TRUE(sub->subGroup()->isKindOfClass(TestOptionGroup::classObject()));
  sub->loadStateFromUserDefaults(defaults.defaults());
  EXPECT_TRUE(TestGroupAlpha.load());
  EXPECT_FALSE(TestGroupBeta.load());

  sub->removeStateFromUserDefaults(defaults.defaults());
  EXPECT_FALSE(defaults->objectForKey(u"DebugOption TestGroupAlpha"_qs));
  EXPECT_FALSE(defaults->objectForKey(u"DebugOption TestGroupBeta"_qs));
  EXPECT_TRUE(TestGroupAlpha.load());
}

TEST_F(HBDebugOptionGroupTest, ClassLevelObserversHearTheirClassAndKeyOnly) {
  const Ref<HBDebugOptionGroup> group = makeGroup(TestOptionGroup::classObject());
  const Ref<TestGroupObserver> observer = TestGroupObserver::alloc();
  int context = 0;
  meta<TestOptionGroup>().addObserverForKeyPathOptionsContext(observer.get(), u"TestGroupAlpha"_qs,
                                                             NSKeyValueObservingOptionNew, &context);

  // The same key on another group class, and another key on this one, reach nobody.
  meta<TestEmptyOptionGroup>().didChangeValueForKey(u"TestGroupAlpha"_qs);
  group->optionWithTitle(u"Beta"_qs).as<HBDebugSwitchOption>()->setCurrentValue(false);
  EXPECT_TRUE(observer->calls.empty());

  group->optionWithTitle(u"Alpha"_qs).as<HBDebugSwitchOption>()->setCurrentValue(true);
  ASSERT_EQ(observer->calls.size(), 1u);
  const TestGroupObserver::Call& call = observer->calls[0];
  EXPECT_EQ(call.keyPath, u"TestGroupAlpha"_qs);
  EXPECT_EQ(call.object.get(), TestOptionGroup::classObject());
  EXPECT_EQ(call.context, &context);
  EXPECT_EQ(call.change->count(), 1u);
  EXPECT_EQ(call.change->objectForKey(u"kind"_qs).as<NSNumber>()->longLongValue(), 1);

  // Another context does not remove it; the registered one does.
  meta<TestOptionGroup>().removeObserverForKeyPathContext(observer.get(), u"TestGroupAlpha"_qs, nullptr);
  group->optionWithTitle(u"Alpha"_qs).as<HBDebugSwitchOption>()->setCurrentValue(false);
  EXPECT_EQ(observer->calls.size(), 2u);
  meta<TestOptionGroup>().removeObserverForKeyPathContext(observer.get(), u"TestGroupAlpha"_qs, &context);
  group->optionWithTitle(u"Alpha"_qs).as<HBDebugSwitchOption>()->setCurrentValue(true);
  EXPECT_EQ(observer->calls.size(), 2u);
}

TEST_F(HBDebugOptionGroupTest, AnObserverThatWentIsNotCalled) {
  const Ref<HBDebugOptionGroup> group = makeGroup(TestOptionGroup::classObject());
  {
    const Ref<TestGroupObserver> observer = TestGroupObserver::alloc();
    meta<TestOptionGroup>().addObserverForKeyPathOptionsContext(observer.get(), u"TestGroupAlpha"_qs,
                                                               NSKeyValueObservingOptions(0), nullptr);
  }
  group->optionWithTitle(u"Alpha"_qs).as<HBDebugSwitchOption>()->setCurrentValue(true);
  EXPECT_TRUE(TestGroupAlpha.load());
}

}  // namespace
