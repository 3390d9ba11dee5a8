// HBUndoManager: the undo manager of managed object contexts: root-group notifications, a group
// opened on demand and a next undo manager to fall back on.
#pragma once

#include "HBFoundation/Platform/Foundation/NSUndoManager.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"

#include <QString>

#include <cstdint>

// Posted on the default centre with the manager as object and no user info.
HB_STRING_CONSTANT(HBUndoManagerDidOpenRootUndoGroupNotification, "HBUndoManagerDidOpenRootUndoGroupNotification");
HB_STRING_CONSTANT(HBUndoManagerWillCloseRootUndoGroupNotification,
                   "HBUndoManagerWillCloseRootUndoGroupNotification");

// Announces its outermost undo group: did-open right after the group opened, will-close just
// before it closes, so observers (the context opening and closing its root change group) run
// inside the group both times. Every group passes through here, those opened by event and
// those of undo and redo included.
//
// A manager that does not group by event (a private-queue context's) opens a group by itself
// on the first registration outside any group; closing it is left to the caller's
// endUndoGrouping. With a next undo manager, undo, redo and their menu titles fall to it
// whenever this manager has nothing of its own.
//
// Used on the queue of the context that owns it; the notifications are delivered there,
// synchronously.
class HBUndoManager : public NSUndoManager {
  HB_OBJECT(HBUndoManager, NSUndoManager)
public:
  Ref<HBUndoManager> init();

  // This manager's own stacks, without the next manager.
  bool canUndoLocally();
  bool canRedoLocally();
  bool canUndo() override;  // locally, or the next manager can
  bool canRedo() override;
  void undo() override;
  void redo() override;
  QString undoMenuItemTitle() override;
  QString redoMenuItemTitle() override;

  void beginUndoGrouping() override;
  void endUndoGrouping() override;
  // Opens a group when the manager does not group by event, registration is enabled and no
  // group is open.
  void ensureUndoGroup();

  void registerUndoAction(UndoAction action) override;
  InvocationProxy prepareWithInvocationTarget(const Id& target) override;
  void setActionName(const QString& actionName) override;

  Ref<NSUndoManager> nextUndoManager() const { return nextUndoManager_; }
  void setNextUndoManager(const Ref<NSUndoManager>& nextUndoManager) { nextUndoManager_ = nextUndoManager; }

protected:
  HBUndoManager() = default;

private:
  uint64_t groupingLevel_ = 0;  // own count of the groups opened and closed through this class
  Ref<NSUndoManager> nextUndoManager_;
};
