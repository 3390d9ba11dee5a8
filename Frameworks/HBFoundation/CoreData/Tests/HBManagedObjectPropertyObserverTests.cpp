// HBManagedObjectPropertyObserver on its own: the block runs at once with 0, then with 1 once
// per root change group in which anything it read last time changed; nothing after dispose or
// once the observer or its context is gone.
#include "HBFoundation/CoreData/HBManagedObjectPropertyObserver.h"

#include "HBFoundation/CoreData/Tests/DerivedPropertiesFixture.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace DerivedTesting {
namespace {

class PropertyObserverTest : public DerivedPropertiesTest {
protected:
  // Without undo, no root undo group opens change groups of its own: the groups are the test's.
  void SetUp() override {
    DerivedPropertiesTest::SetUp();
    context->setUndoManager(nullptr);
  }

  // Starts an observer whose block records its update state, then performs the reads.
  Ref<HBManagedObjectPropertyObserver> observe(std::function<void()> reads) {
    const Ref<HBManagedObjectPropertyObserver> observer =
        HBManagedObjectPropertyObserver::observerWithManagedObjectContext(context);
    observer->startObservingWithUpdateBlock([this, reads = std::move(reads)](uint64_t state) {
      states.push_back(state);
      reads();
    });
    return observer;
  }

  std::vector<uint64_t> states;
};

TEST_F(PropertyObserverTest, RunsAtOnceWithZeroThenWithOneWhenTheRootGroupCloses) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  std::vector<double> seen;
  const Ref<HBManagedObjectPropertyObserver> observer = observe([&] { seen.push_back(activity->duration()); });
  EXPECT_EQ(states, (std::vector<uint64_t>{0}));
  EXPECT_EQ(observer->updateState(), 0u);

  context->openChangeGroup();
  activity->setDuration(2);
  activity->setDuration(3);
  // Neither a nested group closing (moment 1) nor processing changes reaches the moment.
  context->openChangeGroup();
  context->closeChangeGroup();
  context->processPendingChanges();
  EXPECT_EQ(states, (std::vector<uint64_t>{0}));
  context->closeChangeGroup();
  EXPECT_EQ(states, (std::vector<uint64_t>{0, 1}));
  EXPECT_EQ(seen, (std::vector<double>{1, 3}));  // the settled value, no intermediate one
  EXPECT_EQ(observer->updateState(), 1u);

  // Every later call also gets 1.
  context->openChangeGroup();
  activity->setDuration(4);
  context->closeChangeGroup();
  EXPECT_EQ(states, (std::vector<uint64_t>{0, 1, 1}));
  observer->dispose();
}

TEST_F(PropertyObserverTest, AChangeOutsideAGroupIsSeenOnTheNextTurnOfTheQueue) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  const Ref<HBManagedObjectPropertyObserver> observer = observe([&] { activity->duration(); });
  ASSERT_FALSE(context->isInChangeGroup());
  activity->setDuration(2);
  EXPECT_TRUE(context->isInChangeGroup());  // the queued call opened an implicit group
  EXPECT_EQ(states, (std::vector<uint64_t>{0}));
  EXPECT_TRUE(HB::Testing::runMainLoopUntil([&] { return states.size() == 2; }));
  EXPECT_FALSE(context->isInChangeGroup());
  observer->dispose();
}

// Which changes reach an observer that read the activity's duration and title, the other
// activity's duration and a derived value of the other.
TEST_F(PropertyObserverTest, AnyChangeOfWhatWasReadCallsOncePerGroup) {
  struct Case {
    const char* name;
    std::function<void(DerivedActivity* activity, DerivedActivity* other)> change;
    size_t calls;
  };
  const std::vector<Case> cases = {
      {"duration", [](DerivedActivity* a, DerivedActivity*) { a->setDuration(5); }, 1},
      {"title", [](DerivedActivity* a, DerivedActivity*) { a->setValueForKey(Id(u"t"_qs), u"title"_qs); }, 1},
      {"the other's duration", [](DerivedActivity*, DerivedActivity* o) { o->setDuration(7); }, 1},
      {"everything, twice",
       [](DerivedActivity* a, DerivedActivity* o) {
         for (int i = 0; i < 2; ++i) {
           a->setDuration(5 + i);
           a->setValueForKey(Id(QString::number(i)), u"title"_qs);
           o->setDuration(7 + i);
         }
       },
       1},
      {"not read: the other's title",
       [](DerivedActivity*, DerivedActivity* o) { o->setValueForKey(Id(u"t"_qs), u"title"_qs); }, 0},
      {"set to the same value", [](DerivedActivity* a, DerivedActivity*) { a->setDuration(1); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    states.clear();
    const Ref<DerivedActivity> activity = insertActivity(1);
    const Ref<DerivedActivity> other = insertActivity(2);
    std::vector<double> doubled;
    const Ref<HBManagedObjectPropertyObserver> observer = observe([&] {
      activity->duration();
      activity->valueForKey(u"title"_qs);
      doubled.push_back(readNumber(other, u"doubled"_qs));
    });
    context->openChangeGroup();
    c.change(activity.get(), other.get());
    context->closeChangeGroup();
    EXPECT_EQ(states.size(), 1 + c.calls);
    if (c.calls) EXPECT_EQ(doubled.back(), other->duration() * 2);  // read through the derived value
    observer->dispose();
  }
}

// A change fires only the registrations of the property that changed: one the latest call did
// not renew stays until it fires once more, and is gone after that.
TEST_F(PropertyObserverTest, WhatOnlyAnEarlierCallReadCallsOnceMore) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  bool readTitle = true;
  const Ref<HBManagedObjectPropertyObserver> observer = observe([&] {
    activity->duration();
    if (readTitle) activity->valueForKey(u"title"_qs);
  });
  readTitle = false;
  const auto change = [&](const std::function<void()>& body) {
    context->openChangeGroup();
    body();
    context->closeChangeGroup();
  };
  change([&] { activity->setDuration(2); });
  ASSERT_EQ(states.size(), 2u);
  change([&] { activity->setValueForKey(Id(u"t"_qs), u"title"_qs); });  // read by the first call only
  EXPECT_EQ(states.size(), 3u);
  change([&] { activity->setValueForKey(Id(u"u"_qs), u"title"_qs); });
  EXPECT_EQ(states.size(), 3u);
  change([&] { activity->setDuration(3); });
  EXPECT_EQ(states.size(), 4u);
  observer->dispose();
}

// A change that happened before the observer let go calls nothing at the moment.
TEST_F(PropertyObserverTest, NothingRunsOnceTheObserverOrItsContextLetsGo) {
  struct Case {
    const char* name;
    std::function<void(Ref<HBManagedObjectPropertyObserver>& observer, HBManagedObjectContext* context)> letGo;
  };
  const std::vector<Case> cases = {
      {"disposed", [](Ref<HBManagedObjectPropertyObserver>& o, HBManagedObjectContext*) { o->dispose(); }},
      {"disposed twice",
       [](Ref<HBManagedObjectPropertyObserver>& o, HBManagedObjectContext*) {
         o->dispose();
         o->dispose();
       }},
      {"released without dispose", [](Ref<HBManagedObjectPropertyObserver>& o, HBManagedObjectContext*) { o = nullptr; }},
      {"context disposed", [](Ref<HBManagedObjectPropertyObserver>&, HBManagedObjectContext* c) { c->dispose(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    states.clear();
    context->dispose();
    context = HBManagedObjectTesting::newContext(coordinator);
    context->setUndoManager(nullptr);
    const Ref<DerivedActivity> activity = insertActivity(1);
    Ref<HBManagedObjectPropertyObserver> observer = observe([&] { activity->duration(); });
    context->openChangeGroup();
    activity->setDuration(2);
    c.letGo(observer, context.get());
    context->closeChangeGroup();
    activity->setDuration(3);  // and no later change either
    context->openChangeGroup();
    context->closeChangeGroup();
    EXPECT_EQ(states, (std::vector<uint64_t>{0}));
    if (observer) observer->dispose();
  }
}

TEST_F(PropertyObserverTest, DisposingInsideTheBlockEndsTheCalls) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  Ref<HBManagedObjectPropertyObserver> observer;
  observer = observe([&] {
    activity->duration();
    if (states.size() == 2) observer->dispose();
  });
  for (double duration : {2.0, 3.0}) {
    context->openChangeGroup();
    activity->setDuration(duration);
    context->closeChangeGroup();
  }
  EXPECT_EQ(states, (std::vector<uint64_t>{0, 1}));
}

// A released observer leaves a dead dependency, which the context's sweep removes.
TEST_F(PropertyObserverTest, TheDependencyOfAReleasedObserverIsSweptAway) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  Ref<HBManagedObjectPropertyObserver> observer = observe([&] { activity->duration(); });
  const auto index = size_t(property(u"duration"_qs)->propertyIndex());
  ASSERT_LT(index, activity->dynamicDependencies().size());
  EXPECT_EQ(activity->dynamicDependencies()[index].size(), 1u);
  observer = nullptr;
  context->disposeDeadObservers();
  EXPECT_TRUE(activity->dynamicDependencies().empty() || activity->dynamicDependencies()[index].empty());
}

}  // namespace
}  // namespace DerivedTesting
