// Observers kept by their owner: delivery on the chosen queue with each dispatch kind,
// disabling, dispose (also racing a poster on another thread), several key paths and objects,
// and the deferred observer's batches.
#include "HBFoundation/GCD/HBDeferredDispatchKeyValueObserver.h"
#include "HBFoundation/GCD/HBDispatchGroup.h"
#include "HBFoundation/GCD/HBDispatchKeyValueObserver.h"
#include "HBFoundation/GCD/HBDispatchNotificationObserver.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

class ObservedItem : public NSObject {
  HB_OBJECT(ObservedItem, NSObject)
public:
  Ref<ObservedItem> init() { return super::init() ? this : nullptr; }
  HB_PROPERTY(int64_t, "count", count, setCount)
  HB_PROPERTY(QString, "name", name, setName)

protected:
  ObservedItem() = default;
};

HB_IMPLEMENT_CLASS(ObservedItem, NSObject) {
  b.property("count", &ObservedItem::count, &ObservedItem::setCount);
  b.property("name", &ObservedItem::name, &ObservedItem::setName);
}

// Counts its own dispose calls, to show that freeing an observer disposes it once.
class CountingKeyValueObserver : public HBDispatchKeyValueObserver {
  HB_OBJECT(CountingKeyValueObserver, HBDispatchKeyValueObserver)
public:
  static inline std::atomic<int> disposeCalls{0};
  void dispose() override {
    ++disposeCalls;
    super::dispose();
  }

protected:
  CountingKeyValueObserver() = default;
};

HB_IMPLEMENT_CLASS(CountingKeyValueObserver, HBDispatchKeyValueObserver) {}

const QString kPing = u"HBDispatchObserverTestsPing"_qs;

ProtoRef<HBDispatchQueueing> queueing(const Ref<HBSerialDispatchQueue>& queue) {
  return ProtoRef<HBDispatchQueueing>(queue);
}

// Runs every block the queue had before this call.
void flush(const Ref<HBSerialDispatchQueue>& queue) { queue->synchronouslyDispatchBlock([] {}); }

// Keeps a queue busy until open(), so that what is dispatched asynchronously onto it waits.
struct Gate {
  Ref<HBDispatchGroup> group = HBDispatchGroup::alloc()->init();
  explicit Gate(const Ref<HBSerialDispatchQueue>& queue) {
    group->enter();
    queue->asynchronouslyDispatchBlock([group = group] { group->waitForCompletionWithTimeoutUseWallTime(10, false); });
  }
  void open() { group->leave(); }
};

// One observed source, a notification or a key-value change, behind one interface, so that
// the behaviour both observer kinds share is tested once for each.
struct Source {
  const char* name;
  // Makes the observer; the block receives what identifies the event (the notification's
  // object or the changed value).
  std::function<ProtoRef<HBObserving>(const ProtoRef<HBDispatchQueueing>&, HBDispatchKind, std::function<void(Id)>)>
      observe;
  std::function<void(int64_t)> trigger;  // causes one event carrying the number
};

struct Fixture {
  Ref<NSNotificationCenter> center = NSNotificationCenter::alloc()->init();
  Ref<ObservedItem> item = ObservedItem::alloc()->init();

  Source notifications() {
    return {"Notification",
            [center = center](const ProtoRef<HBDispatchQueueing>& queue, HBDispatchKind kind,
                              std::function<void(Id)> block) {
              return ProtoRef<HBObserving>(center->addObserverForNameObjectDispatchQueueDispatchKindUsingBlock(
                  kPing, Id(), queue, kind, [block](Ref<NSNotification> n) { block(n->object()); }));
            },
            [center = center](int64_t value) { center->postNotificationNameObject(kPing, NSNumber::numberWithLongLong(value)); }};
  }

  Source keyValueChanges() {
    return {"KeyValue",
            [item = item](const ProtoRef<HBDispatchQueueing>& queue, HBDispatchKind kind, std::function<void(Id)> block) {
              return ProtoRef<HBObserving>(item->addObserverForKeyPathsOptionsDispatchQueueDispatchKindUsingBlock(
                  Id(u"count"_qs), NSKeyValueObservingOptionNew, queue, kind,
                  [block](const QString&, const Id&, const Ref<NSDictionary>& change) {
                    block(change->objectForKey(NSKeyValueChangeNewKey));
                  }));
            },
            [item = item](int64_t value) { item->setCount(value); }};
  }
};

int64_t numberValue(const Id& value) {
  const Ref<NSNumber> number = value.as<NSNumber>();
  return number ? number->longLongValue() : -1;
}

// MARK: Dispatch kinds

struct KindRow {
  const char* name;
  HBDispatchKind kind;
  bool triggerOnQueue;       // the event happens inside a block of the delivery queue
  bool deliveredBeforeReturn;  // the block ran before the triggering call returned
};

class HBDispatchObserverKinds : public testing::TestWithParam<std::tuple<KindRow, bool>> {};

TEST_P(HBDispatchObserverKinds, DeliverOnTheQueueWaitingOnlyWhenTheKindSaysSo) {
  const auto& [row, useNotifications] = GetParam();
  Fixture fixture;
  const Source source = useNotifications ? fixture.notifications() : fixture.keyValueChanges();
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"delivery"_qs);
  const Ref<HBDispatchGroup> delivered = HBDispatchGroup::alloc()->init();
  delivered->enter();
  std::atomic<bool> ran{false}, onQueue{false};
  std::atomic<int64_t> value{0};
  const ProtoRef<HBObserving> observer = source.observe(queueing(queue), row.kind, [&](Id payload) {
    onQueue = queue->isCurrentDispatchQueue();
    value = numberValue(payload);
    ran = true;
    delivered->leave();
  });

  bool ranBeforeReturn = false;
  if (row.triggerOnQueue) {
    queue->synchronouslyDispatchBlock([&] {
      source.trigger(7);
      ranBeforeReturn = ran;
    });
  } else if (row.deliveredBeforeReturn) {
    source.trigger(7);
    ranBeforeReturn = ran;
  } else {
    // A busy queue makes "not yet" certain for the asynchronous cases.
    Gate gate(queue);
    source.trigger(7);
    ranBeforeReturn = ran;
    gate.open();
  }

  EXPECT_EQ(ranBeforeReturn, row.deliveredBeforeReturn);
  ASSERT_TRUE(delivered->waitForCompletionWithTimeoutUseWallTime(10, false));
  EXPECT_TRUE(onQueue);
  EXPECT_EQ(value, 7);
  observer->dispose();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HBDispatchObserverKinds,
    testing::Combine(testing::Values(KindRow{"SynchronousFromOutside", HBDispatchKindSynchronous, false, true},
                                     KindRow{"SynchronousFromTheQueueRunsInline", HBDispatchKindSynchronous, true, true},
                                     KindRow{"AsynchronousFromOutside", HBDispatchKindAsynchronous, false, false},
                                     KindRow{"AsynchronousFromTheQueue", HBDispatchKindAsynchronous, true, false},
                                     KindRow{"DynamicFromOutside", HBDispatchKindDynamic, false, false},
                                     KindRow{"DynamicFromTheQueueRunsInline", HBDispatchKindDynamic, true, true}),
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<KindRow, bool>>& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Notification" : "KeyValue");
    });

TEST(HBDispatchObserver, NilQueueDeliversOnTheMainThread) {
  Fixture fixture;
  for (const Source& source : {fixture.notifications(), fixture.keyValueChanges()}) {
    SCOPED_TRACE(source.name);
    std::atomic<bool> ran{false}, onMain{false};
    const ProtoRef<HBObserving> observer = source.observe(nullptr, HBDispatchKindAsynchronous, [&](Id) {
      onMain = NSThread::isMainThread();
      ran = true;
    });
    std::thread poster([&] { source.trigger(1); });
    poster.join();
    ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onMain);
    observer->dispose();
  }
}

TEST(HBDispatchObserver, UnknownKindDeliversNothing) {
  Fixture fixture;
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"delivery"_qs);
  int calls = 0;
  const ProtoRef<HBObserving> observer =
      fixture.notifications().observe(queueing(queue), HBDispatchKind(7), [&](Id) { ++calls; });
  fixture.notifications().trigger(1);
  flush(queue);
  EXPECT_EQ(calls, 0);
  observer->dispose();
}

// MARK: Disabling and dispose

TEST(HBDispatchObserver, EventsWhileDisabledAreDroppedForGood) {
  Fixture fixture;
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"delivery"_qs);
  for (const Source& source : {fixture.notifications(), fixture.keyValueChanges()}) {
    SCOPED_TRACE(source.name);
    std::vector<int64_t> seen;
    const ProtoRef<HBObserving> observer =
        source.observe(queueing(queue), HBDispatchKindSynchronous, [&](Id payload) { seen.push_back(numberValue(payload)); });
    observer->disable();
    observer->disable();
    source.trigger(1);
    observer->enable();
    EXPECT_TRUE(observer->isDisabled());  // one disable is still open
    source.trigger(2);
    observer->enable();
    EXPECT_FALSE(observer->isDisabled());
    flush(queue);
    EXPECT_TRUE(seen.empty());
    source.trigger(3);
    EXPECT_EQ(seen, std::vector<int64_t>{3});
    observer->dispose();
  }
}

TEST(HBDispatchObserver, DisposeBeforeAQueuedDeliveryRunsCallsNothing) {
  Fixture fixture;
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"delivery"_qs);
  for (const Source& source : {fixture.notifications(), fixture.keyValueChanges()}) {
    SCOPED_TRACE(source.name);
    std::atomic<int> calls{0};
    const ProtoRef<HBObserving> observer = source.observe(queueing(queue), HBDispatchKindAsynchronous, [&](Id) { ++calls; });
    {
      Gate gate(queue);
      source.trigger(1);
      source.trigger(2);
      observer->dispose();
      gate.open();
    }
    flush(queue);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(observer->isDisposed());
    source.trigger(3);  // nothing is registered any more
    flush(queue);
    EXPECT_EQ(calls, 0);
  }
}

TEST(HBDispatchObserver, DisposeLetsGoOfTheQueueAndTheBlock) {
  Fixture fixture;
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"delivery"_qs);
  const Ref<HBDispatchNotificationObserver> observer = fixture.center->addObserverForNameObjectDispatchQueueSynchronouslyUsingBlock(
      kPing, Id(), queueing(queue), false, [](Ref<NSNotification>) {});
  EXPECT_EQ(observer->dispatchKind(), HBDispatchKindAsynchronous);
  EXPECT_EQ(observer->dispatchQueue().object(), Id(queue));
  EXPECT_EQ(observer->internalQueue()->label(), u"HBDispatchObserver_internal"_qs);
  EXPECT_FALSE(observer->isDisposed());
  observer->dispose();
  EXPECT_TRUE(observer->isDisposed());
  EXPECT_FALSE(observer->dispatchQueue());
  EXPECT_FALSE(observer->observerBlock());
  EXPECT_EQ(observer->notificationCenter(), fixture.center);
}

// A poster on another thread keeps posting while the main thread disposes: once dispose has
// returned, at most the one delivery that had already read the block may still finish.
TEST(HBDispatchObserver, DisposeWhilePostingFromAnotherThreadEndsDelivery) {
  Fixture fixture;
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"delivery"_qs);
  std::atomic<int> calls{0};
  std::atomic<int> posts{0};
  std::atomic<bool> stop{false};
  const Ref<HBDispatchNotificationObserver> observer = fixture.center->addObserverForNameObjectDispatchQueueSynchronouslyUsingBlock(
      kPing, Id(), queueing(queue), true, [&](Ref<NSNotification>) { ++calls; });
  std::thread poster([&] {
    while (!stop) {
      fixture.center->postNotificationNameObject(kPing, Id());
      ++posts;
    }
  });
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return calls >= 20; }));
  observer->dispose();
  const int callsAtDispose = calls;
  const int postsAtDispose = posts;
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return posts >= postsAtDispose + 200; }));
  stop = true;
  poster.join();
  flush(queue);
  EXPECT_LE(calls, callsAtDispose + 1);
}

TEST(HBDispatchObserver, BlockMayDisposeItsOwnObserver) {
  Fixture fixture;
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"delivery"_qs);
  for (const Source& source : {fixture.notifications(), fixture.keyValueChanges()}) {
    SCOPED_TRACE(source.name);
    int calls = 0;
    ProtoRef<HBObserving> observer;
    observer = source.observe(queueing(queue), HBDispatchKindSynchronous, [&](Id) {
      ++calls;
      observer->dispose();
    });
    source.trigger(1);
    source.trigger(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(observer->isDisposed());
  }
}

TEST(HBDispatchObserver, DisposingTwiceOrNilIsHarmless) {
  Fixture fixture;
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"delivery"_qs);
  for (const Source& source : {fixture.notifications(), fixture.keyValueChanges()}) {
    SCOPED_TRACE(source.name);
    const ProtoRef<HBObserving> observer = source.observe(queueing(queue), HBDispatchKindSynchronous, [](Id) {});
    // A second removal of a key-value registration would raise NSRangeException.
    EXPECT_EQ(HB::Testing::raisedName([&] {
                observer->dispose();
                observer->dispose();
              }),
              QString());
    EXPECT_TRUE(observer->isDisposed());
  }
  EXPECT_EQ(HB::Testing::raisedName([] { HBDisposeObserver(nullptr); }), QString());
}

TEST(HBDispatchObserver, FreeingAnObserverDisposesItOnce) {
  Fixture fixture;
  CountingKeyValueObserver::disposeCalls = 0;
  {
    const Ref<CountingKeyValueObserver> observer =
        CountingKeyValueObserver::alloc()->initWithDispatchQueueObserverBlockDispatchKindObservedObjectsKeyPathsOptions(
            nullptr, [](const QString&, const Id&, const Ref<NSDictionary>&) {}, HBDispatchKindSynchronous,
            fixture.item, Id(u"count"_qs), NSKeyValueObservingOptions(0)).as<CountingKeyValueObserver>();
    ASSERT_TRUE(observer);
  }
  EXPECT_EQ(CountingKeyValueObserver::disposeCalls, 1);
  // The registration went with it; a new observer of the same key path sees the change.
  int calls = 0;
  const Ref<HBDispatchKeyValueObserver> next = fixture.item->addObserverForKeyPathOptionsDispatchQueueSynchronouslyUsingBlock(
      u"count"_qs, NSKeyValueObservingOptions(0), HBDispatchQueue::mainQueue(), true,
      [&](const QString&, const Id&, const Ref<NSDictionary>&) { ++calls; });
  fixture.item->setCount(4);
  EXPECT_EQ(calls, 1);
  next->dispose();
}

// MARK: Several key paths and objects

TEST(HBDispatchKeyValueObserver, ObservesEveryKeyPathOfEveryObject) {
  const Ref<ObservedItem> first = ObservedItem::alloc()->init();
  const Ref<ObservedItem> second = ObservedItem::alloc()->init();
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"delivery"_qs);
  std::vector<std::pair<QString, Id>> seen;
  const Ref<HBDispatchKeyValueObserver> observer = NSObject::observeKeyPathsOfObjectsOptionsDispatchQueueSynchronouslyUsingBlock(
      NSArray::of({u"count"_qs, u"name"_qs}), NSArray::of({first, second}), NSKeyValueObservingOptionNew, queueing(queue),
      true, [&](const QString& keyPath, const Id& object, const Ref<NSDictionary>&) { seen.emplace_back(keyPath, object); });
  ASSERT_TRUE(observer);
  first->setCount(1);
  second->setName(u"b"_qs);
  first->setName(u"a"_qs);
  second->setCount(2);
  const std::vector<std::pair<QString, Id>> expected = {
      {u"count"_qs, first}, {u"name"_qs, second}, {u"name"_qs, first}, {u"count"_qs, second}};
  EXPECT_EQ(seen, expected);
  observer->dispose();
  first->setCount(3);
  second->setName(u"c"_qs);
  EXPECT_EQ(seen.size(), expected.size());
}

TEST(HBDispatchKeyValueObserver, ClassFactoryAnswersNilForNothingToObserve) {
  const Ref<ObservedItem> item = ObservedItem::alloc()->init();
  const auto block = [](const QString&, const Id&, const Ref<NSDictionary>&) {};
  struct Row {
    const char* name;
    Id keyPaths;
    Id objects;
  };
  const Row rows[] = {
      {"NoKeyPaths", NSArray::array(), item},
      {"NilKeyPaths", Id(), item},
      {"NoObjects", Id(u"count"_qs), NSArray::array()},
      {"NilObjects", Id(u"count"_qs), Id()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(NSObject::observeKeyPathsOfObjectsOptionsDispatchQueueDispatchKindUsingBlock(
        row.keyPaths, row.objects, NSKeyValueObservingOptions(0), nullptr, HBDispatchKindSynchronous, block));
  }
}

TEST(HBDispatchKeyValueObserver, AsynchronousDeliveryKeepsTheChangeOfItsMoment) {
  const Ref<ObservedItem> item = ObservedItem::alloc()->init();
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"delivery"_qs);
  std::vector<std::pair<int64_t, int64_t>> seen;  // old, new
  const Ref<HBDispatchKeyValueObserver> observer = item->addObserverForKeyPathOptionsDispatchQueueSynchronouslyUsingBlock(
      u"count"_qs, NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld, queueing(queue), false,
      [&](const QString&, const Id&, const Ref<NSDictionary>& change) {
        seen.emplace_back(numberValue(change->objectForKey(NSKeyValueChangeOldKey)),
                          numberValue(change->objectForKey(NSKeyValueChangeNewKey)));
      });
  {
    Gate gate(queue);
    item->setCount(1);
    item->setCount(2);
    gate.open();
  }
  flush(queue);
  const std::vector<std::pair<int64_t, int64_t>> expected = {{0, 1}, {1, 2}};
  EXPECT_EQ(seen, expected);
  observer->dispose();
}

// MARK: Deferred observer

struct DeferredFixture {
  Ref<ObservedItem> items[3] = {ObservedItem::alloc()->init(), ObservedItem::alloc()->init(), ObservedItem::alloc()->init()};
  Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"delivery"_qs);
  std::vector<std::pair<Ref<NSSet>, Ref<NSSet>>> batches;  // key paths, objects
  Ref<HBDeferredDispatchKeyValueObserver> observer = NSObject::deferredObserveKeyPathsOfObjectsDispatchQueueUsingBlock(
      NSArray::of({u"count"_qs, u"name"_qs}), NSArray::of({items[0], items[1], items[2]}), queueing(queue),
      [this](const Ref<NSSet>& keyPaths, const Ref<NSSet>& objects) { batches.emplace_back(keyPaths, objects); });

  // Five changes in one turn of the delivery queue.
  void changeAll() {
    queue->synchronouslyDispatchBlock([&] {
      items[0]->setCount(1);
      items[1]->setName(u"b"_qs);
      items[2]->setCount(2);
      items[0]->setName(u"a"_qs);
      items[2]->setCount(3);
    });
  }
  ~DeferredFixture() { observer->dispose(); }
};

TEST(HBDeferredDispatchKeyValueObserver, ChangesOfOneTurnArriveAsOneBatch) {
  DeferredFixture fixture;
  EXPECT_EQ(fixture.observer->momentRestriction(), 1);
  fixture.changeAll();
  flush(fixture.queue);
  ASSERT_EQ(fixture.batches.size(), 1u);
  EXPECT_TRUE(NS::isEqual(fixture.batches[0].first, NSSet::of({u"count"_qs, u"name"_qs})));
  EXPECT_TRUE(NS::isEqual(fixture.batches[0].second,
                          NSSet::of({fixture.items[0], fixture.items[1], fixture.items[2]})));
  // The next change starts a new batch.
  fixture.queue->synchronouslyDispatchBlock([&] { fixture.items[1]->setCount(9); });
  flush(fixture.queue);
  ASSERT_EQ(fixture.batches.size(), 2u);
  EXPECT_TRUE(NS::isEqual(fixture.batches[1].first, NSSet::of({u"count"_qs})));
  EXPECT_TRUE(NS::isEqual(fixture.batches[1].second, NSSet::of({fixture.items[1]})));
}

TEST(HBDeferredDispatchKeyValueObserver, FilterChoosesWhatIsCollected) {
  DeferredFixture fixture;
  fixture.observer->setFilterBlock([](const QString& keyPath, const Id&) { return keyPath == u"name"_qs; });
  fixture.queue->synchronouslyDispatchBlock([&] { fixture.items[0]->setCount(5); });
  flush(fixture.queue);
  flush(fixture.queue);
  EXPECT_TRUE(fixture.batches.empty());  // refused: neither collected nor scheduled
  fixture.changeAll();
  flush(fixture.queue);
  ASSERT_EQ(fixture.batches.size(), 1u);
  EXPECT_TRUE(NS::isEqual(fixture.batches[0].first, NSSet::of({u"name"_qs})));
  EXPECT_TRUE(NS::isEqual(fixture.batches[0].second, NSSet::of({fixture.items[0], fixture.items[1]})));
}

TEST(HBDeferredDispatchKeyValueObserver, DisposedWhileADeliveryIsPendingCallsNothing) {
  DeferredFixture fixture;
  fixture.queue->synchronouslyDispatchBlock([&] {
    fixture.items[0]->setCount(1);
    fixture.observer->dispose();
  });
  flush(fixture.queue);
  EXPECT_TRUE(fixture.batches.empty());
  EXPECT_TRUE(fixture.observer->isDisposed());
}

}  // namespace
