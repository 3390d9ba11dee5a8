// HBTreeController(ChildNodes): flushing child lists, change notifications, coalescing and enumeration.
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/TreeController/HBTreeControllerDelegate.h"
#include "HBFoundation/TreeController/HBTreeNode.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"

// MARK: Flushing

void HBTreeController::flushForReorderingNotifyDelegate(bool forReordering, bool notify) {
  const bool somethingShown =
      NS::count(topLevelObjects()) > 0 || (_rootNode && NS::count(_rootNode->directRawChildNodes()) > 0);
  if (!_isDisposed && notify && somethingShown) {
    willChangeChildNodesOfNodesForReordering(nullptr, forReordering);
    rootNode()->flushRawChildNodes();
    didChangeChildNodesOfNodesForReordering(nullptr, forReordering);
    return;
  }
  if (_rootNode) _rootNode->flushRawChildNodes();
}

void HBTreeController::flushChildNodesOfNodesNotifyDelegate(const Id& nodes, bool notify) {
  const Ref<NSSet> toNotify = notify ? nodesToNotifyWhenChangingChildNodesOfNodes(nodes) : nullptr;
  const bool notifies = NS::count(toNotify) > 0;
  if (notifies) willChangeChildNodesOfNodesForReordering(toNotify, false);
  for (const Id& node : NS::enumerable(nodes)) node.as<HBTreeNode>()->flushRawChildNodes();
  if (notifies) didChangeChildNodesOfNodesForReordering(toNotify, false);
}

Ref<NSSet> HBTreeController::nodesToNotifyWhenChangingChildNodesOfNodes(const Id& nodes) {
  const Ref<NSMutableSet> result = NSMutableSet::set();
  for (const Id& element : NS::enumerable(nodes)) {
    const Ref<HBTreeNode> node = element.as<HBTreeNode>();
    if (!node) continue;
    Ref<HBTreeNode> start;
    switch (node->directPresence()) {
      case HBTreeNodePresencePresent:
      case HBTreeNodePresencePresentForDescendants:
        start = node;
        break;
      case HBTreeNodePresenceAbsent:
        if (const Ref<HBTreeNode> parent = node->rawParentNode()) start = parent->knownPresentAncestorNode();
        break;
      case HBTreeNodePresenceUnknown:
        break;
    }
    // A node shown only for its descendants changes its parent's list as well.
    for (Ref<HBTreeNode> added = start; added;) {
      result->addObject(added);
      if (added->directPresence() != HBTreeNodePresencePresentForDescendants) break;
      const Ref<HBTreeNode> parent = added->rawParentNode();
      added = parent ? parent->knownPresentAncestorNode() : nullptr;
    }
  }
  return result;
}

// MARK: Notifications

void HBTreeController::willChangeChildNodesOfNodesForReordering(const Ref<NSSet>& nodes, bool forReordering) {
  if (_delegateRespondsToWillChangeChildNodesOfNode) {
    if (const ProtoRef<HBTreeControllerDelegate> told = delegate()) {
      told->treeControllerWillChangeChildNodesOfNodesForReordering(this, nodes, forReordering);
    }
  }
  invalidateSelection();
}

void HBTreeController::didChangeChildNodesOfNodesForReordering(const Ref<NSSet>& nodes, bool forReordering) {
  if (_delegateRespondsToDidChangeChildNodesOfNode) {
    if (const ProtoRef<HBTreeControllerDelegate> told = delegate()) {
      told->treeControllerDidChangeChildNodesOfNodesForReordering(this, nodes, forReordering);
    }
  }
  if (_delegateRespondsToCoalescedDidChangeChildNodesOfNodes)
    addToCoalescedNotification(nodes, forReordering);
}

void HBTreeController::addToCoalescedNotification(const Ref<NSSet>& nodes, bool forReordering) {
  if (!_isCoalescingTreeNotifications) {
    _coalescedNodesWithChangedChildNodes = nodes ? NSMutableSet::set() : nullptr;
    _coalescedForReordering = false;
    _isCoalescingTreeNotifications = true;
    WeakRef<HBTreeController> weakSelf(this);
    delayedPerformWithMomentRestrictionBlock(1, [weakSelf] {
      if (const Ref<HBTreeController> controller = weakSelf.lock())
        controller->sendCoalescedDidChangeChildNodesOfNodes();
    });
  }
  if (!nodes) {
    _coalescedNodesWithChangedChildNodes = nullptr;  // the whole tree
  } else if (_coalescedNodesWithChangedChildNodes) {
    _coalescedNodesWithChangedChildNodes->unionSet(nodes);
  }
  if (forReordering) _coalescedForReordering = true;
}

void HBTreeController::sendCoalescedDidChangeChildNodesOfNodes() {
  _isCoalescingTreeNotifications = false;
  const Ref<NSSet> nodes = _coalescedNodesWithChangedChildNodes
                               ? _coalescedNodesWithChangedChildNodes->copy().as<NSSet>()
                               : nullptr;
  _coalescedNodesWithChangedChildNodes = nullptr;
  const bool forReordering = _coalescedForReordering;
  _coalescedForReordering = false;
  if (!_delegateRespondsToCoalescedDidChangeChildNodesOfNodes) return;
  if (const ProtoRef<HBTreeControllerDelegate> told = delegate()) {
    told->treeControllerCoalescedDidChangeChildNodesOfNodesForReordering(this, nodes, forReordering);
  }
}

void HBTreeController::delayedPerformWithMomentRestrictionBlock(int32_t restriction,
                                                                std::function<void()> block) {
  WeakRef<HBTreeController> weakSelf(this);
  auto guarded = [weakSelf, block = std::move(block)] {
    const Ref<HBTreeController> controller = weakSelf.lock();
    if (controller && !controller->isDisposed()) block();
  };
  if (_managedObjectContext) {
    _managedObjectContext->delayedPerformWithMomentRestrictionBlock(restriction, std::move(guarded));
    return;
  }
  NSRunLoop::currentRunLoop()->performBlockAfterDelayModes(std::move(guarded), 0,
                                                           {NSDefaultRunLoopMode.string()});
}

void HBTreeController::performPendingActionsAtMoment(int32_t moment) {
  if (_managedObjectContext) _managedObjectContext->performPendingActionsAtMoment(HBPerformMoment(moment));
}

// MARK: Nodes entering and leaving the raw tree

void HBTreeController::didAddNodeToTree(const Ref<HBTreeNode>& node) {
  unregisterOrphanedNode(node);
  if (!_managedObjectContext && node->representedObject()) setupKVObservingForNode(node);
}

void HBTreeController::willRemoveNodeFromTree(const Ref<HBTreeNode>& node) {
  disposeNodeObservers(node);
  if (!_isDisposed) registerOrphanedNode(node);
}

// MARK: Enumeration

bool HBTreeController::enumerateSubTreeUsingBlock(
    const Ref<HBTreeNode>& node, HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&, bool&)> block) {
  if (!node) return true;
  bool skipDescendants = false, stop = false;
  block(node, skipDescendants, stop);
  if (stop) return false;
  if (skipDescendants) return true;
  for (const Id& child : node->childNodes()->enumerable()) {
    if (!enumerateSubTreeUsingBlock(child.as<HBTreeNode>(), block)) return false;
  }
  return true;
}

void HBTreeController::enumerateNodesStartingAtNodeUsingBlock(
    const Ref<HBTreeNode>& node, HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&, bool&)> block) {
  if (!node) return;
  if (!enumerateSubTreeUsingBlock(node, block) || node->isRootNode()) return;
  bool stopped = false;
  const auto walkFollowingSiblings = [&](const Ref<HBTreeNode>& from) {
    from->enumerateSucceedingSiblingsUsingBlock([&](const Ref<HBTreeNode>& sibling, bool& stop) {
      if (!enumerateSubTreeUsingBlock(sibling, block)) stopped = stop = true;
    });
  };
  walkFollowingSiblings(node);
  for (Ref<HBTreeNode> ancestor = node->parentNode(); ancestor && !stopped;
       ancestor = ancestor->parentNode()) {
    walkFollowingSiblings(ancestor);
  }
}
