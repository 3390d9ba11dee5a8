// HBRootDebugOptionGroup: the framework's sub-groups and switches, loaded from the defaults.
#include "HBFoundation/DebugOptions/HBRootDebugOptionGroup.h"

#include "HBFoundation/DebugOptions/HBDebugActionBlockOption.h"
#include "HBFoundation/DebugOptions/HBDebugOptionSubGroup.h"
#include "HBFoundation/DebugOptions/HBDebugSwitchOption.h"
#include "HBFoundation/DebugOptions/HBFoundationDebugGroup.h"
#include "HBFoundation/DebugOptions/HBTimeScaleDebugGroup.h"
#include "HBFoundation/Errors/HBErrorComponents.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTemporaryDefaults.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TestRootObserver : public NSObject {
  HB_OBJECT(TestRootObserver, NSObject)
public:
  std::vector<std::pair<QString, int64_t>> calls;  // key path, change kind
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id&, const Ref<NSDictionary>& change,
                                                   void*) override {
    calls.push_back({keyPath, change->objectForKey(u"kind"_qs).as<NSNumber>()->longLongValue()});
  }

protected:
  TestRootObserver() = default;
};
HB_IMPLEMENT_CLASS(TestRootObserver, NSObject) {}

class HBRootDebugOptionGroupTest : public testing::Test {
protected:
  void TearDown() override {
    HBDisablePrefetching = false;
    HBErrorLogStackTraceInUserInfo = false;
  }
  Ref<HBDebugOptionGroup> subGroupNamed(const Ref<HBRootDebugOptionGroup>& root, const QString& title) {
    const Ref<HBDebugOptionSubGroup> option = root->optionWithTitle(title).as<HBDebugOptionSubGroup>();
    return option ? option->subGroup() : nullptr;
  }
  HB::Testing::HBTemporaryDefaults defaults;
};

TEST_F(HBRootDebugOptionGroupTest, HoldsOneSubGroupPerComponent) {
  const Ref<HBRootDebugOptionGroup> root =
      meta<HBRootDebugOptionGroup>().createRootGroupWithUserDefaults(defaults.defaults());
  struct Case {
    QString title;
    NSClass* groupClass;
  } cases[] = {
      {u"Foundation"_qs, HBFoundationDebugGroup::classObject()},
      {u"Analytics"_qs, NSClassFromString(u"HBAnalyticsDebugGroup"_qs)},
      {u"Time Scale"_qs, HBTimeScaleDebugGroup::classObject()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    const Ref<HBDebugOption> option = root->optionWithTitle(c.title);
    ASSERT_TRUE(option);
    EXPECT_EQ(option->propertyName(), c.groupClass->name());
    const Ref<HBDebugOptionGroup> sub = subGroupNamed(root, c.title);
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isMemberOfClass(c.groupClass));
  }
}

TEST_F(HBRootDebugOptionGroupTest, TheFoundationGroupDeclaresItsSwitchesAndActions) {
  const Ref<HBDebugOptionGroup> foundation =
      subGroupNamed(meta<HBRootDebugOptionGroup>().createRootGroupWithUserDefaults(defaults.defaults()),
                    u"Foundation"_qs);
  ASSERT_TRUE(foundation);
  for (const char* title : {"Log retries in -robustlyPerform:toURL:error", "Log TrustHandler alert presentation",
                            "Disable pre-fetching", "Add stracktrace to error userInfo",
                            "Bypass cache for colors and gradients", "Trace Orphanation"}) {
    SCOPED_TRACE(title);
    const Ref<HBDebugSwitchOption> option = foundation->optionWithTitle(QString::fromUtf8(title)).as<HBDebugSwitchOption>();
    ASSERT_TRUE(option);
    EXPECT_EQ(option->defaultsKey(), u"DebugOption "_qs + option->propertyName());
    EXPECT_FALSE(option->defaultValue());
  }
  for (const char* title : {"Raise Exception", "Raise Exception On Non-Main Thread", "Create Crash",
                            "Create Crash with information"}) {
    SCOPED_TRACE(title);
    const Ref<HBDebugOption> option = foundation->optionWithTitle(QString::fromUtf8(title));
    ASSERT_TRUE(option.as<HBDebugActionBlockOption>());
    EXPECT_TRUE(option->propertyName().isNull());
  }
  EXPECT_EQ(foundation->options()->count(), 11u);
}

TEST_F(HBRootDebugOptionGroupTest, LoadingSetsVariablesSilentlyAndChangesNotify) {
  defaults->setBoolForKey(true, u"DebugOption HBDisablePrefetching"_qs);
  defaults->setBoolForKey(true, u"DebugOption HBErrorLogStackTraceInUserInfo"_qs);
  const Ref<TestRootObserver> observer = TestRootObserver::alloc();
  meta<HBFoundationDebugGroup>().addObserverForKeyPathOptionsContext(observer.get(), u"HBDisablePrefetching"_qs,
                                                                    NSKeyValueObservingOptions(0), nullptr);
  const Ref<HBRootDebugOptionGroup> root =
      meta<HBRootDebugOptionGroup>().createRootGroupWithUserDefaults(defaults.defaults());
  EXPECT_TRUE(HBDisablePrefetching.load());
  EXPECT_TRUE(HBErrorLogStackTraceInUserInfo.load());
  EXPECT_TRUE(observer->calls.empty());

  const Ref<HBDebugSwitchOption> option =
      subGroupNamed(root, u"Foundation"_qs)->optionWithTitle(u"Disable pre-fetching"_qs).as<HBDebugSwitchOption>();
  option->setCurrentValue(false);
  EXPECT_FALSE(HBDisablePrefetching.load());
  ASSERT_EQ(observer->calls.size(), 1u);
  EXPECT_EQ(observer->calls[0], (std::pair<QString, int64_t>{u"HBDisablePrefetching"_qs, 1}));

  option->saveState();
  EXPECT_FALSE(defaults->boolForKey(u"DebugOption HBDisablePrefetching"_qs));
  meta<HBFoundationDebugGroup>().removeObserverForKeyPathContext(observer.get(), u"HBDisablePrefetching"_qs, nullptr);
}

TEST_F(HBRootDebugOptionGroupTest, RemovingStateLeavesTheVariables) {
  defaults->setBoolForKey(true, u"DebugOption HBDisablePrefetching"_qs);
  const Ref<HBRootDebugOptionGroup> root =
      meta<HBRootDebugOptionGroup>().createRootGroupWithUserDefaults(defaults.defaults());
  root->removeStateFromUserDefaults(defaults.defaults());
  EXPECT_FALSE(defaults->objectForKey(u"DebugOption HBDisablePrefetching"_qs));
  EXPECT_TRUE(HBDisablePrefetching.load());
}

TEST_F(HBRootDebugOptionGroupTest, RaiseExceptionActionRaisesOnTheCallingThread) {
  const Ref<HBDebugOptionGroup> foundation =
      subGroupNamed(meta<HBRootDebugOptionGroup>().createRootGroupWithUserDefaults(defaults.defaults()),
                    u"Foundation"_qs);
  const Ref<HBDebugActionBlockOption> action =
      foundation->optionWithTitle(u"Raise Exception"_qs).as<HBDebugActionBlockOption>();
  ASSERT_TRUE(action);
  EXPECT_EQ(HB::Testing::raisedName([&] { action->execute(nullptr); }), u"NSInternalInconsistencyException"_qs);
}

}  // namespace
