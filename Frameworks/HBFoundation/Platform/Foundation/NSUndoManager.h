// NSUndoManager: records undo actions in nested groups and performs them as undo and redo.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

HB_STRING_CONSTANT(NSUndoManagerCheckpointNotification, "NSUndoManagerCheckpointNotification");
HB_STRING_CONSTANT(NSUndoManagerDidOpenUndoGroupNotification, "NSUndoManagerDidOpenUndoGroupNotification");
HB_STRING_CONSTANT(NSUndoManagerWillCloseUndoGroupNotification, "NSUndoManagerWillCloseUndoGroupNotification");
HB_STRING_CONSTANT(NSUndoManagerDidCloseUndoGroupNotification, "NSUndoManagerDidCloseUndoGroupNotification");
HB_STRING_CONSTANT(NSUndoManagerWillUndoChangeNotification, "NSUndoManagerWillUndoChangeNotification");
HB_STRING_CONSTANT(NSUndoManagerDidUndoChangeNotification, "NSUndoManagerDidUndoChangeNotification");
HB_STRING_CONSTANT(NSUndoManagerWillRedoChangeNotification, "NSUndoManagerWillRedoChangeNotification");
HB_STRING_CONSTANT(NSUndoManagerDidRedoChangeNotification, "NSUndoManagerDidRedoChangeNotification");

// Two stacks of top-level groups, undo and redo; a group holds actions and nested groups.
// Not thread-safe: one queue (the owner's) uses it. Its notifications go to the default
// centre with the manager as object and no user info.
//
// Groups. beginUndoGrouping/endUndoGrouping nest; closing the outermost group pushes it on
// the undo stack (the redo stack while undoing). With groupsByEvent (the default) an action
// registered outside any group opens one that closes when the current turn of the event
// loop ends (HB::scheduleAtEndOfTurn; on a thread without an event loop it stays open until
// endUndoGrouping); without it, registering outside a group raises. The
// class opens and closes every group, those by event and those of undo and redo included,
// through the virtual begin and end, so a subclass that overrides them sees them all.
//
// Registration. Every form ends in the one virtual registerUndoAction. While undoing,
// actions go to the group bound for the redo stack, while redoing to the undo stack;
// otherwise registering empties the redo stack. Nothing is recorded while registration is
// disabled. Targets are not retained (registrants remove their actions, with
// removeAllActionsWithTarget, before the target goes); arguments and handler captures are.
//
// Where the platform's documentation is silent: a group that holds no action when its
// outermost level closes is not kept (an empty group would enable Undo for nothing), and
// removeAllActionsWithTarget drops the closed groups it empties, so every group on a stack
// has something to undo and undo always announces a change. levelsOfUndo (0 = no limit)
// bounds each stack, dropping the oldest groups. An action removed while its group is being
// undone or redone does not run.
class NSUndoManager : public NSObject {
  HB_OBJECT(NSUndoManager, NSObject)
public:
  using Handler = std::function<void(Id target)>;

  // One recorded action. The handler is called with the target, retained for the call.
  struct UndoAction {
    NSObject* target = nullptr;  // held without ownership; compared by identity
    Handler handler;
  };

  // What prepareWithInvocationTarget answers: record registers the handler for the target
  // through registerUndoAction. Keeps the manager alive while the proxy lives.
  class InvocationProxy {
  public:
    InvocationProxy(const Ref<NSUndoManager>& manager, NSObject* target) : manager_(manager), target_(target) {}
    void record(Handler handler) const;
    NSObject* target() const { return target_; }

  private:
    Ref<NSUndoManager> manager_;
    NSObject* target_;  // held without ownership, as every target
  };

  Ref<NSUndoManager> init();

  // MARK: Registration

  // The selector is performed on the target through its method table, with the object as
  // argument when the selector takes one.
  void registerUndoWithTargetSelectorObject(const Id& target, SEL selector, const Id& object);
  void registerUndoWithTargetHandler(const Id& target, Handler handler);
  virtual InvocationProxy prepareWithInvocationTarget(const Id& target);
  // The one funnel of every form.
  virtual void registerUndoAction(UndoAction action);

  void disableUndoRegistration();
  void enableUndoRegistration();  // raises without a matching disable
  bool isUndoRegistrationEnabled() const { return disableCount_ == 0; }

  // MARK: Groups

  virtual void beginUndoGrouping();
  virtual void endUndoGrouping();  // raises when no group is open
  int64_t groupingLevel() const { return int64_t(open_.size()); }
  bool groupsByEvent() const { return groupsByEvent_; }
  void setGroupsByEvent(bool groupsByEvent) { groupsByEvent_ = groupsByEvent; }
  uint64_t levelsOfUndo() const { return levelsOfUndo_; }
  void setLevelsOfUndo(uint64_t levels);

  // MARK: Undo and redo

  // Undo: actions on the undo stack, or in the open top-level group.
  virtual bool canUndo();
  virtual bool canRedo();
  // Closes the open top-level group first (raises when groups are nested deeper), then
  // undoNestedGroup.
  virtual void undo();
  // Undoes the last closed top-level group; raises while a group is open.
  virtual void undoNestedGroup();
  // Closes the open top-level group first, as undo does; raises while undoing.
  virtual void redo();
  bool isUndoing() const { return isUndoing_; }
  bool isRedoing() const { return isRedoing_; }

  virtual void removeAllActions();  // both stacks and open groups; registration enabled again
  virtual void removeAllActionsWithTarget(const Id& target);

  // MARK: Action names and menu titles

  // Names the open top-level group, else the last group on the undo stack; a null name does
  // nothing, an empty one removes the name.
  virtual void setActionName(const QString& actionName);
  QString undoActionName() const;  // "" when there is none
  QString redoActionName() const;  // "" when there is none
  // The menu title of the next undo ("Undo", "Undo Move"); a null string when there is
  // nothing to undo. Likewise for redo.
  virtual QString undoMenuItemTitle();
  virtual QString redoMenuItemTitle();
  // "Undo" for an empty name, else "Undo <name>"; likewise "Redo".
  virtual QString undoMenuTitleForUndoActionName(const QString& actionName);
  virtual QString redoMenuTitleForUndoActionName(const QString& actionName);

  // MARK: NSUndoManager(HBExtensions)

  // Empties the redo stack, leaving the undo stack as it was.
  void clearRedoList();

protected:
  NSUndoManager();            // out of line: the groups are defined in the .cpp
  ~NSUndoManager() override;

private:
  struct Group;
  using GroupStack = std::deque<std::unique_ptr<Group>>;  // oldest first

  static bool removeTarget(Group& group, const NSObject* target);
  static void neutralizeTarget(Group& group, const NSObject* target);
  static void runReversed(Group& group);
  void post(const QString& name);
  void closeByEventGroup(uint64_t serial);
  void perform(std::unique_ptr<Group> group, bool undoing);
  void pushBounded(GroupStack& stack, std::unique_ptr<Group> group);
  Group* namedGroup() const;

  GroupStack undoStack_, redoStack_;
  std::vector<std::unique_ptr<Group>> open_;  // the open groups, outermost first
  std::vector<Group*> performing_;            // groups popped from a stack whose actions run now
  uint64_t nextSerial_ = 1;                   // identifies outermost groups (by-event closing)
  uint64_t levelsOfUndo_ = 0;
  int64_t disableCount_ = 0;
  bool groupsByEvent_ = true;
  bool isUndoing_ = false;
  bool isRedoing_ = false;
};
