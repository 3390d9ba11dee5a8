// NSUndoManager: the group stacks, by-event groups, undo and redo, removal and names.
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"

#include "HBFoundation/Platform/Foundation/HBEndOfTurn.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>

HB_IMPLEMENT_CLASS(NSUndoManager, NSObject) {}

// One group: its actions and closed nested groups in registration order. A closed group on
// a stack or inside another always holds at least one action somewhere (empty ones are not
// kept), so "has entries" means "has something to undo".
struct NSUndoManager::Group {
  struct Entry {
    UndoAction action;             // when group is null
    std::unique_ptr<Group> group;  // a closed nested group
  };
  std::vector<Entry> entries;
  QString actionName;          // null: none
  uint64_t serial = 0;         // outermost groups only
  bool openedByEvent = false;  // opened by a registration outside any group
};

// Removes the target's actions and the nested groups that become empty; true when the group
// changed.
bool NSUndoManager::removeTarget(Group& group, const NSObject* target) {
  const size_t before = group.entries.size();
  std::erase_if(group.entries, [target](Group::Entry& entry) {
    if (!entry.group) return entry.action.target == target;
    removeTarget(*entry.group, target);
    return entry.group->entries.empty();
  });
  return group.entries.size() != before;
}

// A group being performed is walked by index while its actions run, so its entries are
// emptied in place, never erased. A null target keeps the entry from running.
void NSUndoManager::neutralizeTarget(Group& group, const NSObject* target) {
  for (Group::Entry& entry : group.entries) {
    if (entry.group) {
      neutralizeTarget(*entry.group, target);
    } else if (!target || entry.action.target == target) {
      entry.action = {};
    }
  }
}

void NSUndoManager::runReversed(Group& group) {
  for (size_t i = group.entries.size(); i-- > 0;) {
    Group::Entry& entry = group.entries[i];
    if (entry.group) {
      runReversed(*entry.group);
    } else if (entry.action.target) {
      // Copies, so a handler that removes actions (its own included) runs to its end.
      const Id target(entry.action.target);
      const Handler handler = entry.action.handler;
      handler(target);
    }
  }
}

NSUndoManager::NSUndoManager() = default;
NSUndoManager::~NSUndoManager() = default;

Ref<NSUndoManager> NSUndoManager::init() { return this; }

// MARK: Registration

void NSUndoManager::InvocationProxy::record(Handler handler) const {
  manager_->registerUndoAction({target_, std::move(handler)});
}

void NSUndoManager::registerUndoWithTargetSelectorObject(const Id& target, SEL selector, const Id& object) {
  HBAssert(selector, "an undo action needs a selector");
  registerUndoAction({target.get(), [selector, object](Id receiver) {
                        if (selector->colonCount == 0) {
                          receiver->perform<void>(selector);
                        } else {
                          receiver->perform<void>(selector, object);
                        }
                      }});
}

void NSUndoManager::registerUndoWithTargetHandler(const Id& target, Handler handler) {
  registerUndoAction({target.get(), std::move(handler)});
}

NSUndoManager::InvocationProxy NSUndoManager::prepareWithInvocationTarget(const Id& target) {
  HBAssert(target, "an undo target must not be nil");
  return InvocationProxy(this, target.get());
}

void NSUndoManager::registerUndoAction(UndoAction action) {
  HBAssert(action.target && action.handler, "an undo action needs a target and a handler");
  if (!isUndoRegistrationEnabled()) return;
  if (open_.empty()) {
    if (!groupsByEvent_) {
      NSException::raise(NSInternalInconsistencyException,
                         QStringLiteral("undo registration needs an open undo group when not grouping by event"));
    }
    beginUndoGrouping();
    HBAssert(open_.size() == 1, "beginUndoGrouping must open one group");
    open_.front()->openedByEvent = true;
    const uint64_t serial = open_.front()->serial;
    // Without an event loop on this thread the group stays open until endUndoGrouping.
    HB::scheduleAtEndOfTurn([weak = WeakRef<NSUndoManager>(this), serial] {
      if (const Ref<NSUndoManager> manager = weak.lock()) manager->closeByEventGroup(serial);
    });
  }
  if (!isUndoing_ && !isRedoing_) redoStack_.clear();
  open_.back()->entries.push_back({std::move(action), nullptr});
}

void NSUndoManager::closeByEventGroup(uint64_t serial) {
  if (open_.empty() || open_.front()->serial != serial) return;  // already closed (undo, explicit end)
  if (open_.size() > 1) {
    // A group opened inside it is still open; closing now would unbalance its owner's end.
    HB::scheduleAtEndOfTurn([weak = WeakRef<NSUndoManager>(this), serial] {
      if (const Ref<NSUndoManager> manager = weak.lock()) manager->closeByEventGroup(serial);
    });
    return;
  }
  endUndoGrouping();
}

void NSUndoManager::disableUndoRegistration() { ++disableCount_; }

void NSUndoManager::enableUndoRegistration() {
  if (disableCount_ == 0) {
    NSException::raise(NSInternalInconsistencyException,
                       QStringLiteral("enableUndoRegistration without a matching disableUndoRegistration"));
  }
  --disableCount_;
}

// MARK: Groups

void NSUndoManager::beginUndoGrouping() {
  const bool outermost = open_.empty();
  if (!outermost) post(NSUndoManagerCheckpointNotification);
  auto group = std::make_unique<Group>();
  if (outermost) group->serial = nextSerial_++;
  open_.push_back(std::move(group));
  post(NSUndoManagerDidOpenUndoGroupNotification);
}

void NSUndoManager::endUndoGrouping() {
  if (open_.empty()) {
    NSException::raise(NSInternalInconsistencyException,
                       QStringLiteral("endUndoGrouping without a matching beginUndoGrouping"));
  }
  post(NSUndoManagerCheckpointNotification);
  post(NSUndoManagerWillCloseUndoGroupNotification);
  std::unique_ptr<Group> group = std::move(open_.back());
  open_.pop_back();
  if (!group->entries.empty()) {
    if (!open_.empty()) {
      open_.back()->entries.push_back({{}, std::move(group)});
    } else {
      pushBounded(isUndoing_ ? redoStack_ : undoStack_, std::move(group));
    }
  }
  post(NSUndoManagerDidCloseUndoGroupNotification);
}

void NSUndoManager::setLevelsOfUndo(uint64_t levels) {
  levelsOfUndo_ = levels;
  if (levels == 0) return;
  for (GroupStack* stack : {&undoStack_, &redoStack_}) {
    while (stack->size() > levels) stack->pop_front();
  }
}

void NSUndoManager::pushBounded(GroupStack& stack, std::unique_ptr<Group> group) {
  stack.push_back(std::move(group));
  if (levelsOfUndo_ != 0 && stack.size() > levelsOfUndo_) stack.pop_front();
}

// MARK: Undo and redo

bool NSUndoManager::canUndo() {
  if (!undoStack_.empty()) return true;
  if (isUndoing_ || isRedoing_) return false;  // the open group is the one undo or redo builds
  return std::any_of(open_.begin(), open_.end(), [](const auto& group) { return !group->entries.empty(); });
}

bool NSUndoManager::canRedo() {
  post(NSUndoManagerCheckpointNotification);  // the platform checkpoints when the redo stack is checked
  return !redoStack_.empty();
}

void NSUndoManager::undo() {
  if (open_.size() > 1) {
    NSException::raise(NSInternalInconsistencyException,
                       QStringLiteral("undo was called with nested undo groups open"));
  }
  if (open_.size() == 1) endUndoGrouping();
  undoNestedGroup();
}

void NSUndoManager::undoNestedGroup() {
  if (!open_.empty()) {
    NSException::raise(NSInternalInconsistencyException,
                       QStringLiteral("undoNestedGroup was called with an undo group open"));
  }
  if (undoStack_.empty()) return;
  std::unique_ptr<Group> group = std::move(undoStack_.back());
  undoStack_.pop_back();
  perform(std::move(group), true);
}

void NSUndoManager::redo() {
  if (isUndoing_) NSException::raise(NSInternalInconsistencyException, QStringLiteral("redo was called while undoing"));
  if (open_.size() > 1) {
    NSException::raise(NSInternalInconsistencyException,
                       QStringLiteral("redo was called with nested undo groups open"));
  }
  if (open_.size() == 1) endUndoGrouping();
  if (redoStack_.empty()) return;
  std::unique_ptr<Group> group = std::move(redoStack_.back());
  redoStack_.pop_back();
  perform(std::move(group), false);
}

void NSUndoManager::perform(std::unique_ptr<Group> group, bool undoing) {
  post(NSUndoManagerCheckpointNotification);
  post(undoing ? NSUndoManagerWillUndoChangeNotification : NSUndoManagerWillRedoChangeNotification);
  bool& flag = undoing ? isUndoing_ : isRedoing_;
  flag = true;
  // The actions register into this group, which lands on the other stack when it closes.
  beginUndoGrouping();
  open_.front()->actionName = group->actionName;
  performing_.push_back(group.get());
  try {
    runReversed(*group);
  } catch (...) {
    performing_.pop_back();
    if (!open_.empty()) endUndoGrouping();
    flag = false;
    throw;
  }
  performing_.pop_back();
  endUndoGrouping();
  flag = false;
  post(undoing ? NSUndoManagerDidUndoChangeNotification : NSUndoManagerDidRedoChangeNotification);
}

void NSUndoManager::removeAllActions() {
  undoStack_.clear();
  redoStack_.clear();
  for (const auto& group : open_) {
    group->entries.clear();
  }
  for (Group* group : performing_) neutralizeTarget(*group, nullptr);
  disableCount_ = 0;
}

void NSUndoManager::removeAllActionsWithTarget(const Id& target) {
  const NSObject* t = target.get();
  if (!t) return;
  for (GroupStack* stack : {&undoStack_, &redoStack_}) {
    std::erase_if(*stack, [t](const std::unique_ptr<Group>& group) {
      return removeTarget(*group, t) && group->entries.empty();
    });
  }
  for (const auto& group : open_) removeTarget(*group, t);
  for (Group* group : performing_) neutralizeTarget(*group, t);
}

// MARK: Action names and menu titles

NSUndoManager::Group* NSUndoManager::namedGroup() const {
  if (!open_.empty()) return open_.front().get();
  if (!undoStack_.empty()) return undoStack_.back().get();
  return nullptr;
}

void NSUndoManager::setActionName(const QString& actionName) {
  if (actionName.isNull()) return;
  if (Group* group = namedGroup()) group->actionName = actionName;
}

QString NSUndoManager::undoActionName() const {
  const Group* group = nullptr;
  if (!open_.empty() && !isUndoing_ && !isRedoing_ && !open_.front()->entries.empty()) {
    group = open_.front().get();
  } else if (!undoStack_.empty()) {
    group = undoStack_.back().get();
  }
  return group && !group->actionName.isNull() ? group->actionName : QStringLiteral("");
}

QString NSUndoManager::redoActionName() const {
  if (redoStack_.empty() || redoStack_.back()->actionName.isNull()) return QStringLiteral("");
  return redoStack_.back()->actionName;
}

QString NSUndoManager::undoMenuItemTitle() {
  if (!canUndo()) return QString();
  return undoMenuTitleForUndoActionName(undoActionName());
}

QString NSUndoManager::redoMenuItemTitle() {
  if (redoStack_.empty()) return QString();  // not canRedo(), which posts a checkpoint
  return redoMenuTitleForUndoActionName(redoActionName());
}

QString NSUndoManager::undoMenuTitleForUndoActionName(const QString& actionName) {
  if (actionName.isEmpty()) return QStringLiteral("Undo");
  return NS::stringWithFormat(QStringLiteral("Undo %@"), actionName);
}

QString NSUndoManager::redoMenuTitleForUndoActionName(const QString& actionName) {
  if (actionName.isEmpty()) return QStringLiteral("Redo");
  return NS::stringWithFormat(QStringLiteral("Redo %@"), actionName);
}

void NSUndoManager::post(const QString& name) {
  NSNotificationCenter::defaultCenter()->postNotificationNameObject(name, this);
}
