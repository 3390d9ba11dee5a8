// HBUndoManager: root-group notifications, the group opened on demand and the next-manager chain.
#include "HBFoundation/CoreData/HBUndoManager.h"

#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBUndoManager, NSUndoManager) {
  b.property("nextUndoManager", &HBUndoManager::nextUndoManager, &HBUndoManager::setNextUndoManager);
}

Ref<HBUndoManager> HBUndoManager::init() {
  if (!super::init()) return nullptr;
  return this;
}

bool HBUndoManager::canUndoLocally() { return super::canUndo(); }

bool HBUndoManager::canRedoLocally() { return super::canRedo(); }

bool HBUndoManager::canUndo() { return canUndoLocally() || (nextUndoManager_ && nextUndoManager_->canUndo()); }

bool HBUndoManager::canRedo() { return canRedoLocally() || (nextUndoManager_ && nextUndoManager_->canRedo()); }

void HBUndoManager::undo() {
  if (nextUndoManager_ && !canUndoLocally()) {
    nextUndoManager_->undo();
    return;
  }
  super::undo();
}

void HBUndoManager::redo() {
  if (nextUndoManager_ && !canRedoLocally()) {
    nextUndoManager_->redo();
    return;
  }
  super::redo();
}

QString HBUndoManager::undoMenuItemTitle() {
  if (nextUndoManager_ && !canUndoLocally()) return nextUndoManager_->undoMenuItemTitle();
  return super::undoMenuItemTitle();
}

QString HBUndoManager::redoMenuItemTitle() {
  if (nextUndoManager_ && !canRedoLocally()) return nextUndoManager_->redoMenuItemTitle();
  return super::redoMenuItemTitle();
}

void HBUndoManager::beginUndoGrouping() {
  const bool opensRoot = groupingLevel_ == 0;
  ++groupingLevel_;
  super::beginUndoGrouping();
  if (opensRoot) {
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(HBUndoManagerDidOpenRootUndoGroupNotification,
                                                                      this);
  }
}

void HBUndoManager::endUndoGrouping() {
  // An end without a begin is left to the platform's end, which raises; the count must not
  // wrap around first.
  if (groupingLevel_ == 0) {
    super::endUndoGrouping();
    return;
  }
  if (groupingLevel_ == 1) {
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(HBUndoManagerWillCloseRootUndoGroupNotification,
                                                                      this);
  }
  --groupingLevel_;
  super::endUndoGrouping();
}

void HBUndoManager::ensureUndoGroup() {
  if (!groupsByEvent() && isUndoRegistrationEnabled() && groupingLevel() == 0) beginUndoGrouping();
}

void HBUndoManager::registerUndoAction(UndoAction action) {
  ensureUndoGroup();
  super::registerUndoAction(std::move(action));
}

NSUndoManager::InvocationProxy HBUndoManager::prepareWithInvocationTarget(const Id& target) {
  ensureUndoGroup();
  return super::prepareWithInvocationTarget(target);
}

void HBUndoManager::setActionName(const QString& actionName) {
  ensureUndoGroup();
  super::setActionName(actionName);
}
