// HBTreeControllerDelegate: what a tree controller asks of and tells its delegate.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QString>

#include <cstdint>

class HBTreeController;
class HBTreeNode;
class NSSet;

// How far a change of a tree controller's selection reaches.
enum HBSelectionChangeLevel : int32_t {
  HBSelectionChangeLevelHidden = 1,   // only nodes that are not shown lose the selection
  HBSelectionChangeLevelVisible = 2,  // the shown selection changes
};

// Every operation is optional: a delegate registers the ones it answers with HB_METHOD under
// the selector named beside it, and the controller probes them once, when the delegate is set.
// The defaults here are what the controller assumes for an unanswered operation; they are
// never called for an unregistered selector. Nodes arguments: nil means the whole tree.
class HBTreeControllerDelegate {
  HB_PROTOCOL_DECLARE()
 public:
  virtual ~HBTreeControllerDelegate() = default;

  // "treeController:representedObjectIsLeaf:": YES gives the object's node no child nodes.
  virtual bool treeControllerRepresentedObjectIsLeaf(const Ref<HBTreeController>&, const Id&) {
    return false;
  }
  // "treeController:childrenKeyPathForRepresentedObject:"
  virtual QString treeControllerChildrenKeyPathForRepresentedObject(const Ref<HBTreeController>&, const Id&) {
    return QString();
  }
  // "treeController:childrenOfRepresentedObject:": any HBEnumerable.
  virtual Id treeControllerChildrenOfRepresentedObject(const Ref<HBTreeController>&, const Id&) {
    return nullptr;
  }
  // "treeController:parentKeyPathForRepresentedObject:"
  virtual QString treeControllerParentKeyPathForRepresentedObject(const Ref<HBTreeController>&, const Id&) {
    return QString();
  }
  // "treeController:parentOfRepresentedObject:"
  virtual Id treeControllerParentOfRepresentedObject(const Ref<HBTreeController>&, const Id&) {
    return nullptr;
  }
  // "treeController:willChangeChildNodesOfNodes:forReordering:"
  virtual void treeControllerWillChangeChildNodesOfNodesForReordering(const Ref<HBTreeController>&,
                                                                      const Ref<NSSet>&, bool) {}
  // "treeController:didChangeChildNodesOfNodes:forReordering:"
  virtual void treeControllerDidChangeChildNodesOfNodesForReordering(const Ref<HBTreeController>&,
                                                                     const Ref<NSSet>&, bool) {}
  // "treeController:coalescedDidChangeChildNodesOfNodes:forReordering:": the union since the
  // last one, at most once per pending-action moment or run-loop turn.
  virtual void treeControllerCoalescedDidChangeChildNodesOfNodesForReordering(const Ref<HBTreeController>&,
                                                                              const Ref<NSSet>&, bool) {}
  // "treeController:selectionWillChange:" and "treeController:selectionDidChange:"; both must
  // be answered, else neither is sent. A change that starts by deselecting a hidden node is
  // announced with Hidden and, once a shown node is involved, again with Visible; the
  // did-change carries the final level and comes once.
  virtual void treeControllerSelectionWillChange(const Ref<HBTreeController>&, HBSelectionChangeLevel) {}
  virtual void treeControllerSelectionDidChange(const Ref<HBTreeController>&, HBSelectionChangeLevel) {}
  // "treeController:isObjectUnfilterable:": YES lets the object pass every filter.
  virtual bool treeControllerIsObjectUnfilterable(const Ref<HBTreeController>&, const Id&) { return false; }
  // "treeController:doesNodeRequireUnfilteredParent:"
  virtual bool treeControllerDoesNodeRequireUnfilteredParent(const Ref<HBTreeController>&,
                                                             const Ref<HBTreeNode>&) {
    return false;
  }
  // "treeController:nodeToBeReusedForRepresentedObject:inOrphanedNodes:": one of the orphans
  // to take for an object without a node, or nil for a new node.
  virtual Ref<HBTreeNode> treeControllerNodeToBeReusedForRepresentedObjectInOrphanedNodes(
      const Ref<HBTreeController>&, const Id&, const Ref<NSSet>&) {
    return nullptr;
  }
};
