// HBTreeController(Filtering): the filter predicate and mode, suspending filtering, flushing filter states.
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/TreeController/HBTreeControllerDelegate.h"
#include "HBFoundation/TreeController/HBTreeNode.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSComparisonPredicate.h"
#include "HBFoundation/Platform/Foundation/NSCompoundPredicate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExpression.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"

namespace {

void addKeyPathOfExpression(const Ref<NSExpression>& expression, const Ref<NSMutableSet>& keyPaths) {
  if (expression && expression->expressionType() == NSKeyPathExpressionType &&
      !expression->keyPath().isEmpty()) {
    keyPaths->addObject(Id(expression->keyPath()));
  }
}

// The key paths the predicate reads: a comparison those of its two expressions, a compound
// the union of its parts, any other predicate none.
void addKeyPathsOfPredicate(const Ref<NSPredicate>& predicate, const Ref<NSMutableSet>& keyPaths) {
  if (const Ref<NSComparisonPredicate> comparison = predicate.as<NSComparisonPredicate>()) {
    addKeyPathOfExpression(comparison->leftExpression(), keyPaths);
    addKeyPathOfExpression(comparison->rightExpression(), keyPaths);
  } else if (const Ref<NSCompoundPredicate> compound = predicate.as<NSCompoundPredicate>()) {
    for (const Ref<NSPredicate>& part : compound->subpredicates()) addKeyPathsOfPredicate(part, keyPaths);
  }
}

}  // namespace

void HBTreeController::setFilterPredicate(const Ref<NSPredicate>& predicate) {
  if (NS::isEqual(_filterPredicate, predicate)) return;
  willChangeChildNodesOfNodesForReordering(nullptr, true);
  const Ref<NSPredicate> stored = predicate ? predicate->copy().as<NSPredicate>() : nullptr;
  const Ref<NSMutableSet> keyPaths = NSMutableSet::set();
  addKeyPathsOfPredicate(stored, keyPaths);
  // Stored before the states are flushed, so that the flushes see the new filter.
  _filterPredicate = stored;
  _filterKeyPaths = keyPaths->copy().as<NSSet>();
  if (isFilteringEnabled()) flushAllFiltering();
  if (isGrouped()) {
    flushGroups();
    if (_rootNode) _rootNode->flushRawChildNodes();
  }
  updateFilterKeyPathsObserving();
  didChangeChildNodesOfNodesForReordering(nullptr, true);
}

void HBTreeController::setFilterMode(HBTreeFilterMode mode) {
  if (_filterMode == mode) return;
  willChangeChildNodesOfNodesForReordering(nullptr, true);
  _filterMode = mode;
  if (isFilteringEnabled()) flushAllFiltering();
  if (isGrouped()) {
    flushGroups();
    if (_rootNode) _rootNode->flushRawChildNodes();
  }
  updateFilterKeyPathsObserving();
  didChangeChildNodesOfNodesForReordering(nullptr, true);
}

bool HBTreeController::isFilteringInFlatMode() const {
  return _filterPredicate && _filterMode == HBTreeFilterModeFlat && isFilteringEnabled();
}

void HBTreeController::enableFiltering() {
  HBAssert(_disableFilteringCount > 0, "enableFiltering without disableFiltering");
  if (--_disableFilteringCount == 0) performPendingFilterStateFlushes();
}

void HBTreeController::flushFilterStateOfNodeAndNotifyDelegate(const Ref<HBTreeNode>& node) {
  if (_isDisposed || !node) return;
  if (isFilteringEnabled()) {
    doFlushFilterStateOfNodesNotifyDelegate(Id(node), true);
    return;
  }
  if (!_nodesWithPendingFilterStateFlush) _nodesWithPendingFilterStateFlush = NSMutableSet::set();
  _nodesWithPendingFilterStateFlush->addObject(node);
}

void HBTreeController::performPendingFilterStateFlushes() {
  const Ref<NSMutableSet> pending = _nodesWithPendingFilterStateFlush;
  _nodesWithPendingFilterStateFlush = nullptr;
  if (NS::count(pending) > 0) doFlushFilterStateOfNodesNotifyDelegate(pending, true);
}

void HBTreeController::doFlushFilterStateOfNodesNotifyDelegate(const Id& nodes, bool notify) {
  const Ref<NSSet> toNotify = notify ? nodesToNotifyWhenFlushingFilterStateOfNodes(nodes) : nullptr;
  const bool notifies = NS::count(toNotify) > 0;
  if (notifies) willChangeChildNodesOfNodesForReordering(toNotify, true);
  for (const Id& node : NS::enumerable(nodes)) node.as<HBTreeNode>()->flushFilterState();
  if (notifies) didChangeChildNodesOfNodesForReordering(toNotify, true);
}

Ref<NSSet> HBTreeController::nodesToNotifyWhenFlushingFilterStateOfNodes(const Id& nodes) {
  const Ref<NSMutableSet> result = NSMutableSet::set();
  for (const Id& element : NS::enumerable(nodes)) {
    const Ref<HBTreeNode> parent =
        element.as<HBTreeNode>() ? element.as<HBTreeNode>()->rawParentNode() : nullptr;
    for (Ref<HBTreeNode> added = parent ? parent->knownPresentAncestorNode() : nullptr; added;) {
      result->addObject(added);
      if (added->directPresence() != HBTreeNodePresencePresentForDescendants) break;
      const Ref<HBTreeNode> above = added->rawParentNode();
      added = above ? above->knownPresentAncestorNode() : nullptr;
    }
  }
  return result;
}

void HBTreeController::flushAllFiltering() {
  enumerateRegisteredNodesUsingBlock([](const Ref<HBTreeNode>& node) {
    node->flushFilterState();
    node->flushDescendantFilterState();
  });
  if (_rootNode) {
    _rootNode->flushFilterState();
    _rootNode->flushDescendantFilterState();
    _rootNode->flushSortingAndFiltering();
  }
}

void HBTreeController::reapplyFilter() {
  willChangeChildNodesOfNodesForReordering(nullptr, true);
  updateFilterKeyPathsObserving();
  flushAllFiltering();
  didChangeChildNodesOfNodesForReordering(nullptr, true);
}

bool HBTreeController::evaluateFilterPredicateForNode(const Ref<HBTreeNode>& node) {
  return _filterPredicate && _filterPredicate->evaluateWithObject(node->representedObject());
}

bool HBTreeController::isObjectUnfilterable(const Id& object) {
  if (!_delegateRespondsToIsObjectUnfilterable) return false;
  const ProtoRef<HBTreeControllerDelegate> answering = delegate();
  return answering && answering->treeControllerIsObjectUnfilterable(this, object);
}

bool HBTreeController::doesNodeRequireUnfilteredParent(const Ref<HBTreeNode>& node) {
  if (!_delegateRespondsToDoesNodeRequireUnfilteredParent) return false;
  const ProtoRef<HBTreeControllerDelegate> answering = delegate();
  return answering && answering->treeControllerDoesNodeRequireUnfilteredParent(this, node);
}
