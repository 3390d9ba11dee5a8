// HBTreeNode(Filtering): own and descendant filter states, filtered child lists and their flushing.
#include "HBFoundation/TreeController/HBTreeNode.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"

HBTreeNodeFilterState HBTreeNode::filterState() {
  if (_filterState != HBTreeNodeFilterStateUnknown) return _filterState;
  if (!_treeController || !_treeController->filterPredicate() || _treeController->isGrouped() ||
      isRootNode()) {
    _filterState = HBTreeNodeFilterStatePasses;
  } else {
    _filterState =
        matchesFilterPredicateWithObservation() ? HBTreeNodeFilterStatePasses : HBTreeNodeFilterStateFails;
  }
  return _filterState;
}

bool HBTreeNode::matchesFilterPredicateWithObservation() {
  const Ref<HBManagedObjectContext> context = _treeController->managedObjectContext();
  if (!context) return matchesFilterPredicate();
  bool matches = false;
  context->withObserverSelectorCachePerformAccess(Id(this), HB_SEL("flushFilterStateAndNotify"),
                                                  &_observationForFilterPredicate,
                                                  [&] { matches = matchesFilterPredicate(); });
  return matches;
}

bool HBTreeNode::matchesFilterPredicate() {
  if (!isParentRequirementFulfilled()) return false;
  return _treeController->evaluateFilterPredicateForNode(this) ||
         _treeController->isObjectUnfilterable(_representedObject);
}

bool HBTreeNode::isParentRequirementFulfilled() {
  if (!_treeController->doesNodeRequireUnfilteredParent(this)) return true;
  const Ref<HBTreeNode> parent = rawParentNode();
  switch (_treeController->filterMode()) {
    case HBTreeFilterModeShowNonMatchingHierarchy:
    case HBTreeFilterModeHideNonMatchingHierarchy:
      return parent && parent->filterState() == HBTreeNodeFilterStatePasses;
    case HBTreeFilterModeFlat:
      return parent && parent->isRootNode();
  }
  return false;  // other modes know no parent that fulfils it
}

HBTreeNodeFilterState HBTreeNode::descendantFilterState() {
  if (_descendantFilterState != HBTreeNodeFilterStateUnknown) return _descendantFilterState;
  const Ref<NSArray> children = rawChildNodes();
  const bool anyPasses = children && children->any([](const Id& element) {
    const Ref<HBTreeNode> child = element.as<HBTreeNode>();
    return child->filterState() == HBTreeNodeFilterStatePasses ||
           child->descendantFilterState() == HBTreeNodeFilterStatePasses;
  });
  _descendantFilterState = anyPasses ? HBTreeNodeFilterStatePasses : HBTreeNodeFilterStateFails;
  return _descendantFilterState;
}

Ref<NSArray> HBTreeNode::filteredUnsortedChildNodes() {
  const Ref<NSMutableArray> result = NSMutableArray::array();
  switch (_treeController->filterMode()) {
    case HBTreeFilterModeShowNonMatchingHierarchy: {
      for (const Id& element : NS::enumerable(rawChildNodes())) {
        const Ref<HBTreeNode> child = element.as<HBTreeNode>();
        if (child->filterState() == HBTreeNodeFilterStatePasses ||
            child->descendantFilterState() == HBTreeNodeFilterStatePasses) {
          result->addObject(child);
        }
      }
      return result;
    }
    case HBTreeFilterModeHideNonMatchingHierarchy:
      enumerateTreeDepthFirstWithChildrenAccessorBeforeChildrenAfterChildren(
          [](const Id& node) -> Id { return node.as<HBTreeNode>()->rawChildNodes(); },
          [&](const Id& element, bool& skipChildren, bool&) {
            const Ref<HBTreeNode> node = element.as<HBTreeNode>();
            if (node.get() == this) return;
            if (node->filterState() == HBTreeNodeFilterStatePasses) {
              result->addObject(node);
              skipChildren = true;
            } else if (node->descendantFilterState() != HBTreeNodeFilterStatePasses) {
              skipChildren = true;
            }
          },
          [](const Id&, bool&) {});
      return result;
    case HBTreeFilterModeFlat:
      if (!isRootNode()) return nullptr;
      enumerateRawNodesUsingBlock([&](const Ref<HBTreeNode>& node, bool&) {
        if (node.get() != this && node->filterState() == HBTreeNodeFilterStatePasses) result->addObject(node);
      });
      return result;
  }
  return nullptr;
}

void HBTreeNode::flushFilterState() {
  if (_filterState == HBTreeNodeFilterStateUnknown) return;
  _filterState = HBTreeNodeFilterStateUnknown;
  // Shown for its descendants in mode 0 whatever its own state: its presence cannot change.
  const bool presenceKept = _descendantFilterState == HBTreeNodeFilterStatePasses && _treeController &&
                            _treeController->filterPredicate() &&
                            _treeController->filterMode() == HBTreeFilterModeShowNonMatchingHierarchy;
  if (!presenceKept) precenceDidBecomeUnknown();
  if (const Ref<HBTreeNode> parent = rawParentNode()) parent->flushDescendantFilterState();
}

void HBTreeNode::flushDescendantFilterState() {
  if (_descendantFilterState == HBTreeNodeFilterStateUnknown) return;
  _descendantFilterState = HBTreeNodeFilterStateUnknown;
  if (_filterState != HBTreeNodeFilterStatePasses) precenceDidBecomeUnknown();
  if (const Ref<HBTreeNode> parent = rawParentNode()) parent->flushDescendantFilterState();
}

void HBTreeNode::precenceDidBecomeUnknown() {
  flushSortingAndFiltering();
  const Ref<HBTreeNode> parent = rawParentNode();
  if (!parent) return;
  if (const Ref<HBTreeNode> ancestor = parent->knownPresentAncestorNode())
    ancestor->flushSortingAndFiltering();
}

void HBTreeNode::flushFilterStateAndNotify() {
  if (_treeController) _treeController->flushFilterStateOfNodeAndNotifyDelegate(this);
}
