// NSUndoManager: groups (nested and by event), undo and redo between the stacks, levels,
// disabled registration, removal by target, names and titles, and the notifications.
#include "HBFoundation/Platform/Foundation/HBEndOfTurn.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A value whose setters register their own inverse, as model objects do: undoing a change
// registers the redo, redoing registers the undo.
class TestDocument : public NSObject {
  HB_OBJECT(TestDocument, NSObject)
public:
  Ref<TestDocument> initWithUndoManager(NSUndoManager* undoManager) {
    undoManager_ = undoManager;
    return this;
  }
  int64_t value = 0;
  QStringList* trace = nullptr;  // when set, every change appends "old->new"

  void setValue(Ref<NSNumber> number) {  // the selector form
    undoManager_->registerUndoWithTargetSelectorObject(this, HB_SEL("setValue:"), NS::box(value));
    change(number->longLongValue());
  }
  void setValueByHandler(int64_t newValue) {
    const int64_t old = value;
    undoManager_->registerUndoWithTargetHandler(this, [old](Id target) {
      target.as<TestDocument>()->setValueByHandler(old);
    });
    change(newValue);
  }
  void setValueByProxy(int64_t newValue) {
    const int64_t old = value;
    undoManager_->prepareWithInvocationTarget(this).record([old](Id target) {
      target.as<TestDocument>()->setValueByProxy(old);
    });
    change(newValue);
  }

protected:
  TestDocument() = default;

private:
  void change(int64_t newValue) {
    if (trace) trace->append(QStringLiteral("%1->%2").arg(value).arg(newValue));
    value = newValue;
  }
  NSUndoManager* undoManager_ = nullptr;  // held without ownership; the test owns both
};

HB_IMPLEMENT_CLASS(TestDocument, NSObject) {
  HB_METHOD(b, "setValue:", TestDocument, setValue);
}

// The undo manager's notifications, by short name ("DidOpenUndoGroup").
class NotificationRecorder {
public:
  explicit NotificationRecorder(const Ref<NSUndoManager>& manager) {
    token_ = NSNotificationCenter::defaultCenter()->addObserverForNameObjectUsingBlock(
        QString(), manager, [this](Ref<NSNotification> n) {
          names.append(n->name().mid(13).chopped(12));  // "NSUndoManager" … "Notification"
        });
  }
  QStringList names;

private:
  Id token_;
};

class NSUndoManagerTest : public testing::Test {
protected:
  NSUndoManagerTest() {
    undo->setGroupsByEvent(false);
    doc = TestDocument::alloc()->initWithUndoManager(undo.get());
  }
  void setInGroup(int64_t value, const QString& name = QString()) {
    undo->beginUndoGrouping();
    doc->setValue(NSNumber::numberWithLongLong(value));
    undo->setActionName(name);
    undo->endUndoGrouping();
  }
  Ref<NSUndoManager> undo = NSUndoManager::alloc()->init();
  Ref<TestDocument> doc;
};

TEST_F(NSUndoManagerTest, UndoAndRedoWalkTheStacksInEveryRegistrationForm) {
  struct Form {
    const char* name;
    void (*set)(TestDocument*, int64_t);
  };
  const Form forms[] = {
      {"Selector", [](TestDocument* d, int64_t v) { d->setValue(NSNumber::numberWithLongLong(v)); }},
      {"Handler", [](TestDocument* d, int64_t v) { d->setValueByHandler(v); }},
      {"Proxy", [](TestDocument* d, int64_t v) { d->setValueByProxy(v); }},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    undo->removeAllActions();
    doc->value = 0;
    for (int64_t v : {1, 2}) {
      undo->beginUndoGrouping();
      form.set(doc.get(), v);
      undo->endUndoGrouping();
    }
    EXPECT_TRUE(undo->canUndo());
    EXPECT_FALSE(undo->canRedo());
    undo->undo();
    EXPECT_EQ(doc->value, 1);
    EXPECT_TRUE(undo->canRedo());
    undo->undo();
    EXPECT_EQ(doc->value, 0);
    EXPECT_FALSE(undo->canUndo());
    undo->redo();
    undo->redo();
    EXPECT_EQ(doc->value, 2);
    EXPECT_FALSE(undo->canRedo());
    undo->undo();
    EXPECT_EQ(doc->value, 1);
  }
}

TEST_F(NSUndoManagerTest, NestedGroupsUndoAsOneInReverseOrder) {
  QStringList trace;
  doc->trace = &trace;
  undo->beginUndoGrouping();
  doc->setValue(NSNumber::numberWithLongLong(1));
  undo->beginUndoGrouping();
  EXPECT_EQ(undo->groupingLevel(), 2);
  doc->setValue(NSNumber::numberWithLongLong(2));
  undo->endUndoGrouping();
  doc->setValue(NSNumber::numberWithLongLong(3));
  undo->endUndoGrouping();
  EXPECT_EQ(undo->groupingLevel(), 0);

  trace.clear();
  undo->undo();
  EXPECT_EQ(trace, (QStringList{u"3->2"_qs, u"2->1"_qs, u"1->0"_qs}));
  EXPECT_FALSE(undo->canUndo());
  trace.clear();
  undo->redo();  // the redo group was built in undo order, so redo replays the original order
  EXPECT_EQ(trace, (QStringList{u"0->1"_qs, u"1->2"_qs, u"2->3"_qs}));
}

TEST_F(NSUndoManagerTest, RegistrationsDuringUndoGoToRedoAndANewChangeClearsRedo) {
  setInGroup(1);
  setInGroup(2);
  undo->undo();
  ASSERT_TRUE(undo->canRedo());
  EXPECT_TRUE(undo->canUndo());  // the first change is still there: undo did not clear it

  setInGroup(5);  // a new change forgets what could be redone
  EXPECT_FALSE(undo->canRedo());
  undo->undo();
  undo->undo();
  EXPECT_EQ(doc->value, 0);
  EXPECT_FALSE(undo->canUndo());
}

TEST_F(NSUndoManagerTest, FlagsTellWhetherUndoOrRedoIsRunning) {
  std::vector<std::pair<bool, bool>> seen;
  undo->beginUndoGrouping();
  undo->registerUndoWithTargetHandler(doc, [&](Id target) {
    seen.emplace_back(undo->isUndoing(), undo->isRedoing());
    undo->registerUndoWithTargetHandler(target, [&](Id) { seen.emplace_back(undo->isUndoing(), undo->isRedoing()); });
  });
  undo->endUndoGrouping();
  undo->undo();
  undo->redo();
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
  EXPECT_FALSE(undo->isUndoing() || undo->isRedoing());
}

TEST_F(NSUndoManagerTest, LevelsOfUndoDropTheOldestGroups) {
  undo->setLevelsOfUndo(2);
  for (int64_t v : {1, 2, 3}) setInGroup(v);
  undo->undo();
  undo->undo();
  EXPECT_EQ(doc->value, 1);
  EXPECT_FALSE(undo->canUndo());

  // Lowering the limit trims the stacks at once: both undone groups sit on the redo stack.
  undo->setLevelsOfUndo(1);
  undo->redo();
  EXPECT_EQ(doc->value, 2);
  EXPECT_FALSE(undo->canRedo());
}

TEST_F(NSUndoManagerTest, DisabledRegistrationRecordsNothingAndCounts) {
  undo->disableUndoRegistration();
  undo->disableUndoRegistration();
  setInGroup(1);
  undo->enableUndoRegistration();
  EXPECT_FALSE(undo->isUndoRegistrationEnabled());
  setInGroup(2);
  undo->enableUndoRegistration();
  EXPECT_TRUE(undo->isUndoRegistrationEnabled());
  EXPECT_FALSE(undo->canUndo());
  EXPECT_THROW(undo->enableUndoRegistration(), HB::ExceptionBox);
}

TEST_F(NSUndoManagerTest, MisuseRaises) {
  EXPECT_THROW(undo->endUndoGrouping(), HB::ExceptionBox);
  // Without grouping by event an action needs an open group.
  EXPECT_THROW(undo->registerUndoWithTargetHandler(doc, [](Id) {}), HB::ExceptionBox);
  undo->beginUndoGrouping();
  undo->beginUndoGrouping();
  EXPECT_THROW(undo->undo(), HB::ExceptionBox);
  EXPECT_THROW(undo->undoNestedGroup(), HB::ExceptionBox);
  EXPECT_THROW(undo->redo(), HB::ExceptionBox);
}

TEST_F(NSUndoManagerTest, UndoClosesAnOpenTopLevelGroupFirst) {
  undo->beginUndoGrouping();
  doc->setValue(NSNumber::numberWithLongLong(4));
  EXPECT_TRUE(undo->canUndo());  // the open group has something to undo
  undo->undo();
  EXPECT_EQ(undo->groupingLevel(), 0);
  EXPECT_EQ(doc->value, 0);
}

TEST_F(NSUndoManagerTest, ActionNamesAndMenuTitles) {
  // Nothing to undo or redo: no title at all.
  EXPECT_TRUE(undo->undoMenuItemTitle().isNull());
  EXPECT_TRUE(undo->redoMenuItemTitle().isNull());
  setInGroup(1, u"Typing"_qs);
  EXPECT_TRUE(undo->redoMenuItemTitle().isNull());
  setInGroup(2, u"Move"_qs);
  EXPECT_EQ(undo->undoActionName(), u"Move"_qs);
  EXPECT_EQ(undo->undoMenuItemTitle(), u"Undo Move"_qs);
  undo->undo();
  EXPECT_EQ(undo->undoMenuItemTitle(), u"Undo Typing"_qs);
  EXPECT_EQ(undo->redoActionName(), u"Move"_qs);  // the name travels with the group
  EXPECT_EQ(undo->redoMenuItemTitle(), u"Redo Move"_qs);
  undo->redo();
  EXPECT_EQ(undo->undoMenuItemTitle(), u"Undo Move"_qs);

  // Without an open group the name goes to the last group; null changes nothing, "" clears.
  undo->setActionName(QString());
  EXPECT_EQ(undo->undoActionName(), u"Move"_qs);
  undo->setActionName(u""_qs);
  EXPECT_EQ(undo->undoActionName(), u""_qs);
  EXPECT_EQ(undo->undoMenuItemTitle(), u"Undo"_qs);
  EXPECT_EQ(undo->undoMenuTitleForUndoActionName(u"Paste"_qs), u"Undo Paste"_qs);
  EXPECT_EQ(undo->redoMenuTitleForUndoActionName(u""_qs), u"Redo"_qs);
  undo->undo();
  undo->undo();
  EXPECT_TRUE(undo->undoMenuItemTitle().isNull());
  EXPECT_EQ(undo->redoMenuItemTitle(), u"Redo Typing"_qs);
}

TEST_F(NSUndoManagerTest, RemovingATargetsActionsDropsTheGroupsItEmpties) {
  const Ref<TestDocument> other = TestDocument::alloc()->initWithUndoManager(undo.get());
  setInGroup(1);  // doc only
  undo->beginUndoGrouping();  // both
  doc->setValue(NSNumber::numberWithLongLong(2));
  other->setValue(NSNumber::numberWithLongLong(7));
  undo->endUndoGrouping();
  undo->beginUndoGrouping();  // doc only, in a nested group
  undo->beginUndoGrouping();
  doc->setValue(NSNumber::numberWithLongLong(3));
  undo->endUndoGrouping();
  undo->endUndoGrouping();

  undo->removeAllActionsWithTarget(doc);
  EXPECT_TRUE(undo->canUndo());
  NotificationRecorder recorder(undo);
  undo->undo();  // the mixed group, with only other's action left
  EXPECT_EQ(other->value, 0);
  EXPECT_EQ(doc->value, 3);
  EXPECT_TRUE(recorder.names.contains(u"DidUndoChange"_qs));
  EXPECT_FALSE(undo->canUndo());
}

TEST_F(NSUndoManagerTest, AnActionRemovedWhileItsGroupIsUndoneDoesNotRun) {
  const Ref<TestDocument> other = TestDocument::alloc()->initWithUndoManager(undo.get());
  undo->beginUndoGrouping();
  other->setValue(NSNumber::numberWithLongLong(7));
  undo->registerUndoWithTargetHandler(doc, [&](Id) { undo->removeAllActionsWithTarget(other); });
  undo->endUndoGrouping();
  undo->undo();  // reverse order: the handler runs first and removes other's action
  EXPECT_EQ(other->value, 7);
}

TEST_F(NSUndoManagerTest, TargetsAreNotRetainedArgumentsAre) {
  const uint32_t before = doc->retainCount();
  Id argument = Id(QStringLiteral("kept by the action"));
  const WeakRef<NSObject> weakArgument(argument.get());
  undo->beginUndoGrouping();
  undo->registerUndoWithTargetSelectorObject(doc, HB_SEL("setValue:"), NS::box(int64_t(1)));
  undo->registerUndoWithTargetHandler(doc, [argument](Id) {});
  undo->endUndoGrouping();
  EXPECT_EQ(doc->retainCount(), before);
  argument.reset();
  EXPECT_TRUE(weakArgument.lock());
  undo->removeAllActionsWithTarget(doc);
  EXPECT_FALSE(weakArgument.lock());
}

TEST_F(NSUndoManagerTest, RemoveAllActionsEmptiesEverythingAndEnablesRegistration) {
  setInGroup(1);
  setInGroup(2);
  undo->undo();
  undo->disableUndoRegistration();
  undo->removeAllActions();
  EXPECT_FALSE(undo->canUndo());
  EXPECT_FALSE(undo->canRedo());
  EXPECT_TRUE(undo->isUndoRegistrationEnabled());
}

TEST_F(NSUndoManagerTest, PostsThePlatformsNotificationsInOrder) {
  NotificationRecorder recorder(undo);
  undo->beginUndoGrouping();
  undo->beginUndoGrouping();
  doc->setValue(NSNumber::numberWithLongLong(1));
  undo->endUndoGrouping();
  undo->endUndoGrouping();
  EXPECT_EQ(recorder.names, (QStringList{u"DidOpenUndoGroup"_qs, u"Checkpoint"_qs, u"DidOpenUndoGroup"_qs,
                                          u"Checkpoint"_qs, u"WillCloseUndoGroup"_qs, u"DidCloseUndoGroup"_qs,
                                          u"Checkpoint"_qs, u"WillCloseUndoGroup"_qs, u"DidCloseUndoGroup"_qs}));
  recorder.names.clear();
  undo->undo();
  EXPECT_EQ(recorder.names,
            (QStringList{u"Checkpoint"_qs, u"WillUndoChange"_qs, u"DidOpenUndoGroup"_qs, u"Checkpoint"_qs,
                         u"WillCloseUndoGroup"_qs, u"DidCloseUndoGroup"_qs, u"DidUndoChange"_qs}));
  recorder.names.clear();
  undo->redo();
  EXPECT_EQ(recorder.names.first(), u"Checkpoint"_qs);
  EXPECT_EQ(recorder.names[1], u"WillRedoChange"_qs);
  EXPECT_EQ(recorder.names.last(), u"DidRedoChange"_qs);
  EXPECT_EQ(NSUndoManagerCheckpointNotification.string(), u"NSUndoManagerCheckpointNotification"_qs);
}

TEST_F(NSUndoManagerTest, AnEmptyGroupLeavesNothingToUndo) {
  undo->beginUndoGrouping();
  undo->setActionName(u"Nothing"_qs);
  undo->endUndoGrouping();
  EXPECT_FALSE(undo->canUndo());
  NotificationRecorder recorder(undo);
  undo->undo();
  EXPECT_FALSE(recorder.names.contains(u"WillUndoChange"_qs));
  EXPECT_FALSE(recorder.names.contains(u"DidUndoChange"_qs));
}

// MARK: Grouping by event

// Counts the groups it sees opened and closed through the virtual begin and end.
class TestCountingUndoManager : public NSUndoManager {
  HB_OBJECT(TestCountingUndoManager, NSUndoManager)
public:
  void beginUndoGrouping() override {
    ++begins;
    super::beginUndoGrouping();
  }
  void endUndoGrouping() override {
    ++ends;
    super::endUndoGrouping();
  }
  int begins = 0, ends = 0;

protected:
  TestCountingUndoManager() = default;
};

HB_IMPLEMENT_CLASS(TestCountingUndoManager, NSUndoManager) {}

TEST(NSUndoManagerByEvent, RegistrationsOfOneTurnFormOneGroupClosedWhenTheTurnEnds) {
  const Ref<TestCountingUndoManager> undo = TestCountingUndoManager::alloc();
  ASSERT_TRUE(undo->groupsByEvent());
  const Ref<TestDocument> doc = TestDocument::alloc()->initWithUndoManager(undo.get());
  doc->setValue(NSNumber::numberWithLongLong(1));
  doc->setValue(NSNumber::numberWithLongLong(2));
  EXPECT_EQ(undo->groupingLevel(), 1);
  EXPECT_EQ(undo->begins, 1);
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return undo->groupingLevel() == 0; }));
  EXPECT_EQ(undo->ends, 1);  // the subclass saw the by-event group close

  doc->setValue(NSNumber::numberWithLongLong(3));  // a later turn: a group of its own
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return undo->groupingLevel() == 0; }));
  undo->undo();
  EXPECT_EQ(doc->value, 2);
  undo->undo();
  EXPECT_EQ(doc->value, 0);
  // Undo's own groups went through the virtual begin and end too.
  EXPECT_EQ(undo->begins, 4);
  EXPECT_EQ(undo->ends, 4);
}

TEST(NSUndoManagerByEvent, AGroupClosedBeforeTheTurnEndsIsNotClosedAgain) {
  const Ref<TestCountingUndoManager> undo = TestCountingUndoManager::alloc();
  const Ref<TestDocument> doc = TestDocument::alloc()->initWithUndoManager(undo.get());
  doc->setValue(NSNumber::numberWithLongLong(1));
  undo->undo();  // closes the by-event group itself
  undo->beginUndoGrouping();  // a group of the caller's, still open at the end of the turn
  bool turnEnded = false;
  HB::scheduleAtEndOfTurn([&] { turnEnded = true; });
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return turnEnded; }));
  EXPECT_EQ(undo->groupingLevel(), 1);
  undo->endUndoGrouping();
}

TEST(NSUndoManagerByEvent, ANestedGroupStillOpenDelaysTheClose) {
  const Ref<TestCountingUndoManager> undo = TestCountingUndoManager::alloc();
  const Ref<TestDocument> doc = TestDocument::alloc()->initWithUndoManager(undo.get());
  doc->setValue(NSNumber::numberWithLongLong(1));
  undo->beginUndoGrouping();
  bool turnEnded = false;
  HB::scheduleAtEndOfTurn([&] { turnEnded = true; });
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return turnEnded; }));
  EXPECT_EQ(undo->groupingLevel(), 2);
  undo->endUndoGrouping();
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return undo->groupingLevel() == 0; }));
  EXPECT_TRUE(undo->canUndo());
}

TEST(NSUndoManagerByEvent, AManagerGoneBeforeTheTurnEndsIsLeftAlone) {
  WeakRef<NSUndoManager> weak;
  {
    const Ref<NSUndoManager> undo = NSUndoManager::alloc()->init();
    weak = WeakRef<NSUndoManager>(undo.get());
    const Ref<TestDocument> doc = TestDocument::alloc()->initWithUndoManager(undo.get());
    doc->setValue(NSNumber::numberWithLongLong(1));
  }
  EXPECT_FALSE(weak.lock());
  bool turnEnded = false;
  HB::scheduleAtEndOfTurn([&] { turnEnded = true; });
  EXPECT_TRUE(HB::Testing::runMainLoopUntil([&] { return turnEnded; }));
}

}  // namespace
