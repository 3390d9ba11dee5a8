// NSNotificationCenter: matching, delivery order, weak observers, removal while delivering and
// posting from another thread.
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class TestListener : public NSObject {
  HB_OBJECT(TestListener, NSObject)
public:
  Ref<TestListener> initWithTagLog(const QString& tag, QStringList* log) {
    tag_ = tag;
    log_ = log;
    return this;
  }
  // Reached by selector.
  void handleNotification(Ref<NSNotification> notification) { log_->append(tag_ + u":"_qs + notification->name()); }
  // Reached as a member-function pointer.
  void memberNotification(Ref<NSNotification> notification) { handleNotification(notification); }

protected:
  TestListener() = default;

private:
  QString tag_;
  QStringList* log_ = nullptr;  // owned by the test
};

HB_IMPLEMENT_CLASS(TestListener, NSObject) {
  HB_METHOD(b, "handleNotification:", TestListener, handleNotification);
}

// One observer object with several registrations, each recording which one it is.
class TestRecorder : public NSObject {
  HB_OBJECT(TestRecorder, NSObject)
public:
  void onNameNSenderA(Ref<NSNotification>) { seen.append(u"N/A"_qs); }
  void onNameN(Ref<NSNotification>) { seen.append(u"N/any"_qs); }
  void onNameMSenderA(Ref<NSNotification>) { seen.append(u"M/A"_qs); }
  void onAnything(Ref<NSNotification>) { seen.append(u"any/any"_qs); }
  QStringList seen;

protected:
  TestRecorder() = default;
};

HB_IMPLEMENT_CLASS(TestRecorder, NSObject) {}

Ref<TestListener> listener(const QString& tag, QStringList* log) { return TestListener::alloc()->initWithTagLog(tag, log); }

class NSNotificationCenterTest : public testing::Test {
protected:
  Ref<NSNotificationCenter> center = NSNotificationCenter::alloc()->init();
  QStringList log;
  Id senderA = Id(u"A"_qs);
  Id senderB = Id(u"B"_qs);
};

TEST_F(NSNotificationCenterTest, DeliversInRegistrationOrderAcrossFormsAndNameFilters) {
  const auto one = listener(u"one"_qs, &log), two = listener(u"two"_qs, &log), three = listener(u"three"_qs, &log);
  center->addObserverSelectorNameObject(one, HB_SEL("handleNotification:"), u"N"_qs, nullptr);
  center->addObserverMemberNameObject(two.get(), &TestListener::memberNotification, QString(), nullptr);
  const Id token = center->addObserverForNameObjectUsingBlock(
      u"N"_qs, nullptr, [this](Ref<NSNotification> n) { log.append(u"block:"_qs + n->name()); });
  center->addObserverSelectorNameObject(three, HB_SEL("handleNotification:"), QString(), nullptr);

  center->postNotificationNameObject(u"N"_qs, nullptr);
  center->postNotificationNameObject(u"Other"_qs, nullptr);
  EXPECT_EQ(log, (QStringList{u"one:N"_qs, u"two:N"_qs, u"block:N"_qs, u"three:N"_qs, u"two:Other"_qs,
                              u"three:Other"_qs}));
}

TEST_F(NSNotificationCenterTest, MatchesByNameAndSender) {
  struct Row {
    const char* name;
    QString registeredName;  // null: every name
    bool registeredForA;     // else every sender
    QString postedName;
    int sender;  // 0 nil, 1 A, 2 B
    bool delivered;
  };
  const Row rows[] = {
      {"SameNameAnySender", u"N"_qs, false, u"N"_qs, 2, true},
      {"OtherName", u"N"_qs, false, u"M"_qs, 1, false},
      {"SameSender", u"N"_qs, true, u"N"_qs, 1, true},
      {"OtherSender", u"N"_qs, true, u"N"_qs, 2, false},
      {"NilSenderDoesNotMatchAGivenOne", u"N"_qs, true, u"N"_qs, 0, false},
      {"AnyNameSameSender", QString(), true, u"M"_qs, 1, true},
      {"AnyNameOtherSender", QString(), true, u"M"_qs, 2, false},
      {"AnyNameAnySender", QString(), false, u"M"_qs, 0, true},
      {"EmptyNameIsAName", u""_qs, false, u"M"_qs, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSNotificationCenter> c = NSNotificationCenter::alloc()->init();
    int calls = 0;
    const Id token = c->addObserverForNameObjectUsingBlock(row.registeredName, row.registeredForA ? senderA : nullptr,
                                                           [&](Ref<NSNotification>) { ++calls; });
    const Id senders[] = {nullptr, senderA, senderB};
    c->postNotificationNameObject(row.postedName, senders[row.sender]);
    EXPECT_EQ(calls, row.delivered ? 1 : 0);
  }
}

TEST_F(NSNotificationCenterTest, NotificationCarriesNameObjectAndACopyOfTheUserInfo) {
  Ref<NSNotification> received;
  const Id token =
      center->addObserverForNameObjectUsingBlock(u"N"_qs, nullptr, [&](Ref<NSNotification> n) { received = n; });
  const Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
  info->setObjectForKey(Id(u"v"_qs), Id(u"k"_qs));
  center->postNotificationNameObjectUserInfo(u"N"_qs, senderA, info);
  info->setObjectForKey(Id(u"changed"_qs), Id(u"k"_qs));
  ASSERT_TRUE(received);
  EXPECT_EQ(received->name(), u"N"_qs);
  EXPECT_EQ(received->object(), senderA);
  EXPECT_EQ(NS::unbox<QString>(received->userInfo()->objectForKey(u"k"_qs)), u"v"_qs);
}

TEST_F(NSNotificationCenterTest, DeadObserversAreSkippedAndTheirBlocksReleased) {
  WeakRef<NSObject> captured;
  Id token;
  {
    const Ref<TestListener> gone = listener(u"gone"_qs, &log);
    center->addObserverSelectorNameObject(gone, HB_SEL("handleNotification:"), u"N"_qs, nullptr);
    center->addObserverMemberNameObject(gone.get(), &TestListener::memberNotification, u"N"_qs, nullptr);
    const Id box = Id(QStringLiteral("captured by the block"));
    captured = WeakRef<NSObject>(box.get());
    token = center->addObserverForNameObjectUsingBlock(u"N"_qs, nullptr, [this, box](Ref<NSNotification>) {
      log.append(u"block"_qs);
    });
  }
  const auto stays = listener(u"stays"_qs, &log);
  center->addObserverSelectorNameObject(stays, HB_SEL("handleNotification:"), u"N"_qs, nullptr);

  center->postNotificationNameObject(u"N"_qs, nullptr);
  EXPECT_EQ(log, (QStringList{u"block"_qs, u"stays:N"_qs}));

  // The token owns the block: letting it go ends the registration and frees the captures.
  EXPECT_TRUE(captured.lock());
  token.reset();
  EXPECT_FALSE(captured.lock());
  log.clear();
  center->postNotificationNameObject(u"N"_qs, nullptr);
  EXPECT_EQ(log, QStringList{u"stays:N"_qs});
}

TEST_F(NSNotificationCenterTest, RemovalDuringDeliveryStopsLaterObserversAdditionsWaitForTheNextPost) {
  const auto second = listener(u"second"_qs, &log);
  const auto added = listener(u"added"_qs, &log);
  bool first = true;
  const Id token = center->addObserverForNameObjectUsingBlock(u"N"_qs, nullptr, [&](Ref<NSNotification>) {
    log.append(u"remover"_qs);
    if (!first) return;
    first = false;
    center->removeObserver(second);
    center->addObserverSelectorNameObject(added, HB_SEL("handleNotification:"), u"N"_qs, nullptr);
  });
  center->addObserverSelectorNameObject(second, HB_SEL("handleNotification:"), u"N"_qs, nullptr);

  center->postNotificationNameObject(u"N"_qs, nullptr);
  EXPECT_EQ(log, QStringList{u"remover"_qs});
  center->postNotificationNameObject(u"N"_qs, nullptr);
  EXPECT_EQ(log, (QStringList{u"remover"_qs, u"remover"_qs, u"added:N"_qs}));
}

TEST_F(NSNotificationCenterTest, RemovingAnObserverByNameAndSender) {
  struct Row {
    const char* name;
    QString removedName;  // null: every name
    bool removedForA;     // else every sender
    QStringList remaining;
  };
  const Row rows[] = {
      {"Everything", QString(), false, {}},
      {"OneName", u"N"_qs, false, {u"M/A"_qs, u"any/any"_qs}},
      {"OneSender", QString(), true, {u"N/any"_qs, u"any/any"_qs}},
      {"NameAndSender", u"N"_qs, true, {u"N/any"_qs, u"M/A"_qs, u"any/any"_qs}},
      {"UnknownName", u"X"_qs, false, {u"N/A"_qs, u"N/any"_qs, u"M/A"_qs, u"any/any"_qs}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSNotificationCenter> c = NSNotificationCenter::alloc()->init();
    const Ref<TestRecorder> recorder = TestRecorder::alloc();
    c->addObserverMemberNameObject(recorder.get(), &TestRecorder::onNameNSenderA, u"N"_qs, senderA);
    c->addObserverMemberNameObject(recorder.get(), &TestRecorder::onNameN, u"N"_qs, nullptr);
    c->addObserverMemberNameObject(recorder.get(), &TestRecorder::onNameMSenderA, u"M"_qs, senderA);
    c->addObserverMemberNameObject(recorder.get(), &TestRecorder::onAnything, QString(), nullptr);
    c->removeObserverNameObject(recorder, row.removedName, row.removedForA ? senderA : nullptr);

    // Between them these two posts reach every registration.
    c->postNotificationNameObject(u"N"_qs, senderA);
    c->postNotificationNameObject(u"M"_qs, senderA);
    recorder->seen.removeDuplicates();
    recorder->seen.sort();
    QStringList expected = row.remaining;
    expected.sort();
    EXPECT_EQ(recorder->seen, expected);
  }
}

TEST_F(NSNotificationCenterTest, RegisteringAMissingSelectorIsAProgrammingError) {
  const auto target = listener(u"t"_qs, &log);
  EXPECT_THROW(center->addObserverSelectorNameObject(target, HB_SEL("noSuchMethod:"), u"N"_qs, nullptr),
               HB::ExceptionBox);
}

TEST_F(NSNotificationCenterTest, PostingFromAnotherThreadDeliversOnThatThread) {
  std::thread::id deliveredOn;
  const Id token = center->addObserverForNameObjectUsingBlock(
      u"N"_qs, nullptr, [&](Ref<NSNotification>) { deliveredOn = std::this_thread::get_id(); });
  std::thread poster([&] { center->postNotificationNameObject(u"N"_qs, nullptr); });
  const std::thread::id posterId = poster.get_id();
  poster.join();
  EXPECT_EQ(deliveredOn, posterId);
}

TEST_F(NSNotificationCenterTest, ConcurrentRegistrationRemovalAndPostingKeepEveryLiveObserver) {
  // A steady observer must see every post while other threads churn registrations.
  std::atomic<int> steadyCalls{0};
  const Id steady = center->addObserverForNameObjectUsingBlock(u"N"_qs, nullptr,
                                                               [&](Ref<NSNotification>) { steadyCalls++; });
  constexpr int kPostsPerThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kPostsPerThread; ++i) center->postNotificationNameObject(u"N"_qs, nullptr);
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < kPostsPerThread; ++i) {
      Id churn = center->addObserverForNameObjectUsingBlock(u"N"_qs, nullptr, [](Ref<NSNotification>) {});
      if (i % 2) center->removeObserver(churn);
    }
  });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(steadyCalls.load(), 2 * kPostsPerThread);
}

TEST(NSNotificationCenterDefault, IsOneSharedCentre) {
  EXPECT_EQ(NSNotificationCenter::defaultCenter(), NSNotificationCenter::defaultCenter());
}

}  // namespace
