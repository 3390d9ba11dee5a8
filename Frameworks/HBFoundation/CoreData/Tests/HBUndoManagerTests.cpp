// HBUndoManager: root-group notifications, the group opened on demand and the next-manager chain.
#include "HBFoundation/CoreData/HBUndoManager.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Records the root-group notifications of one manager with the grouping level each one saw.
class RootGroupRecorder {
public:
  explicit RootGroupRecorder(const Ref<HBUndoManager>& manager) {
    const Ref<NSNotificationCenter> center = NSNotificationCenter::defaultCenter();
    NSUndoManager* m = manager.get();
    for (const QString& name : {HBUndoManagerDidOpenRootUndoGroupNotification.string(),
                               HBUndoManagerWillCloseRootUndoGroupNotification.string()}) {
      tokens_.push_back(center->addObserverForNameObjectUsingBlock(name, manager, [this, m](Ref<NSNotification> n) {
        const QString kind = n->name() == HBUndoManagerDidOpenRootUndoGroupNotification ? u"open"_qs : u"close"_qs;
        events.append(QStringLiteral("%1@%2").arg(kind).arg(m->groupingLevel()));
      }));
    }
  }
  QStringList events;

private:
  std::vector<Id> tokens_;
};

// An undoable counter on a manager, as the tests' model object.
struct Counter {
  Ref<NSUndoManager> manager;
  Id target = Id(u"counter"_qs);
  int64_t value = 0;
  void add(int64_t amount, const QString& name = QString()) {
    value += amount;
    manager->registerUndoWithTargetHandler(target, [this, amount](Id) { add(-amount); });
    if (!name.isNull()) manager->setActionName(name);
  }
};

Ref<HBUndoManager> makeManager(bool groupsByEvent) {
  const Ref<HBUndoManager> manager = HBUndoManager::alloc()->init();
  manager->setGroupsByEvent(groupsByEvent);
  return manager;
}

TEST(HBUndoManager, NestedGroupsAnnounceTheRootOnceInsideIt) {
  const Ref<HBUndoManager> undo = makeManager(false);
  RootGroupRecorder recorder(undo);
  undo->beginUndoGrouping();
  undo->beginUndoGrouping();
  undo->endUndoGrouping();
  EXPECT_EQ(recorder.events, QStringList{u"open@1"_qs});
  undo->endUndoGrouping();
  // did-open after the platform opened the group, will-close before it closes: both at level 1.
  EXPECT_EQ(recorder.events, (QStringList{u"open@1"_qs, u"close@1"_qs}));
  EXPECT_THROW(undo->endUndoGrouping(), HB::ExceptionBox);  // unbalanced: no third notification
  EXPECT_EQ(recorder.events.size(), 2);
}

TEST(HBUndoManager, UndoAndRedoRunInsideAnnouncedRootGroups) {
  const Ref<HBUndoManager> undo = makeManager(false);
  Counter counter{undo};
  undo->beginUndoGrouping();
  counter.add(2);
  undo->endUndoGrouping();
  RootGroupRecorder recorder(undo);
  undo->undo();
  undo->redo();
  EXPECT_EQ(recorder.events, (QStringList{u"open@1"_qs, u"close@1"_qs, u"open@1"_qs, u"close@1"_qs}));
  EXPECT_EQ(counter.value, 2);
}

TEST(HBUndoManager, WithoutGroupingByEventTheFirstRegistrationOpensTheOnlyGroup) {
  struct Form {
    const char* name;
    std::function<void(Counter&)> touch;
  };
  const Form forms[] = {
      {"Handler", [](Counter& c) { c.add(1); }},
      {"Selector", [](Counter& c) { c.manager->registerUndoWithTargetSelectorObject(c.target, HB_SEL("length"), nullptr); }},
      {"Proxy", [](Counter& c) { c.manager->prepareWithInvocationTarget(c.target).record([](Id) {}); }},
      {"ActionName", [](Counter& c) { c.manager->setActionName(u"Name"_qs); }},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    const Ref<HBUndoManager> undo = makeManager(false);
    Counter counter{undo};
    RootGroupRecorder recorder(undo);
    form.touch(counter);
    form.touch(counter);
    EXPECT_EQ(undo->groupingLevel(), 1);
    EXPECT_EQ(recorder.events, QStringList{u"open@1"_qs});
    undo->endUndoGrouping();  // left to the caller
    undo->removeAllActions();
  }
}

TEST(HBUndoManager, EnsureUndoGroupOpensNothingWhenGroupingByEventOrDisabledOrOpen) {
  struct Row {
    const char* name;
    bool groupsByEvent;
    bool disabled;
    bool alreadyOpen;
    int64_t expectedLevel;
  };
  const Row rows[] = {
      {"Opens", false, false, false, 1},
      {"GroupsByEvent", true, false, false, 0},
      {"RegistrationDisabled", false, true, false, 0},
      {"AlreadyOpen", false, false, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBUndoManager> undo = makeManager(row.groupsByEvent);
    if (row.disabled) undo->disableUndoRegistration();
    if (row.alreadyOpen) undo->beginUndoGrouping();
    undo->ensureUndoGroup();
    EXPECT_EQ(undo->groupingLevel(), row.expectedLevel);
  }
}

TEST(HBUndoManager, GroupingByEventTheRootGroupIsAnnouncedAndClosedAtTheEndOfTheTurn) {
  const Ref<HBUndoManager> undo = makeManager(true);
  Counter counter{undo};
  RootGroupRecorder recorder(undo);
  counter.add(1);
  counter.add(2);
  EXPECT_EQ(recorder.events, QStringList{u"open@1"_qs});
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return undo->groupingLevel() == 0; }));
  EXPECT_EQ(recorder.events, (QStringList{u"open@1"_qs, u"close@1"_qs}));
  undo->undo();
  EXPECT_EQ(counter.value, 0);
}

TEST(HBUndoManager, FallsBackToTheNextManagerWhenItHasNothingOfItsOwn) {
  const Ref<HBUndoManager> undo = makeManager(false);
  const Ref<HBUndoManager> next = makeManager(false);
  undo->setNextUndoManager(next);
  Counter local{undo}, shared{next};
  next->beginUndoGrouping();
  shared.add(5, u"Move"_qs);
  next->endUndoGrouping();

  EXPECT_FALSE(undo->canUndoLocally());
  EXPECT_TRUE(undo->canUndo());
  EXPECT_EQ(undo->undoMenuItemTitle(), u"Undo Move"_qs);
  undo->undo();
  EXPECT_EQ(shared.value, 0);
  EXPECT_FALSE(undo->canRedoLocally());
  EXPECT_TRUE(undo->canRedo());
  EXPECT_EQ(undo->redoMenuItemTitle(), u"Redo Move"_qs);

  // Once it has its own action, the manager's own stack comes first.
  undo->beginUndoGrouping();
  local.add(1, u"Type"_qs);
  undo->endUndoGrouping();
  EXPECT_EQ(undo->undoMenuItemTitle(), u"Undo Type"_qs);
  undo->undo();
  EXPECT_EQ(local.value, 0);
  EXPECT_EQ(shared.value, 0);
  undo->redo();  // its own redo first
  EXPECT_EQ(local.value, 1);
  EXPECT_EQ(shared.value, 0);
  EXPECT_EQ(undo->redoMenuItemTitle(), u"Redo Move"_qs);  // nothing left locally: the next one's

  undo->setNextUndoManager(nullptr);
  EXPECT_FALSE(undo->canRedo());
  EXPECT_TRUE(undo->redoMenuItemTitle().isNull());  // nothing to redo: no title
}

}  // namespace
