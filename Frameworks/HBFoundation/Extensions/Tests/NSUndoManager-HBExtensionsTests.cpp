// NSUndoManager(HBExtensions): clearRedoList empties the redo stack and nothing else, whether
// the manager groups by event or opens its groups on demand.
#include "HBFoundation/CoreData/HBUndoManager.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Kind {
  const char* name;
  Ref<NSUndoManager> (*make)();
};

class ClearRedoList : public testing::TestWithParam<Kind> {
protected:
  void SetUp() override { undo = GetParam().make(); }
  // One closed, named group that changes value by amount.
  void change(int64_t amount, const QString& name) {
    undo->beginUndoGrouping();
    add(amount);
    undo->setActionName(name);
    undo->endUndoGrouping();
  }
  void add(int64_t amount) {
    value += amount;
    undo->registerUndoWithTargetHandler(target, [this, amount](Id) { add(-amount); });
  }
  // Lets a by-event group close and closes a group opened on demand, as their owners do.
  void finishTurn() {
    ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return undo->groupingLevel() <= 1; }));
    if (!undo->groupsByEvent() && undo->groupingLevel() == 1) undo->endUndoGrouping();
    ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return undo->groupingLevel() == 0; }));
  }

  Ref<NSUndoManager> undo;
  Id target = Id(u"value"_qs);
  int64_t value = 0;
};

TEST_P(ClearRedoList, WithNothingToRedoLeavesTheUndoStackAlone) {
  change(1, u"One"_qs);
  undo->clearRedoList();
  EXPECT_EQ(undo->groupingLevel(), 0);  // no group opened for nothing
  EXPECT_EQ(undo->undoActionName(), u"One"_qs);
  undo->undo();
  EXPECT_EQ(value, 0);
}

TEST_P(ClearRedoList, EmptiesTheRedoStackAndAddsNoUndoAction) {
  change(1, u"One"_qs);
  change(2, u"Two"_qs);
  undo->undo();
  ASSERT_TRUE(undo->canRedo());
  undo->clearRedoList();
  EXPECT_FALSE(undo->canRedo());
  finishTurn();
  EXPECT_EQ(undo->undoActionName(), u"One"_qs);
  undo->undo();
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(undo->canUndo());  // the throw-away action left no group behind
}

INSTANTIATE_TEST_SUITE_P(
    Managers, ClearRedoList,
    testing::Values(Kind{"PlatformByEvent", [] { return NSUndoManager::alloc()->init(); }},
                    Kind{"HBOnDemand",
                         [] {
                           const Ref<HBUndoManager> m = HBUndoManager::alloc()->init();
                           m->setGroupsByEvent(false);
                           return Ref<NSUndoManager>(m);
                         }}),
    [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

}  // namespace
