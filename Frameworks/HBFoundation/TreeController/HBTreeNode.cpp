// HBTreeNode: life cycle, the raw tree, the shown tree and presence.
#include "HBFoundation/TreeController/HBTreeNode.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBObserverDependency.h"
#include "HBFoundation/TreeController/HBGroup.h"
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"

HB_IMPLEMENT_CLASS(HBTreeNode, NSObject) {
  // Selectors of the context dependencies recorded while building, sorting and filtering.
  HB_METHOD(b, "flushChildNodesAndNotify", HBTreeNode, flushChildNodesAndNotify);
  HB_METHOD(b, "markNeedingResortAndNotify", HBTreeNode, markNeedingResortAndNotify);
  HB_METHOD(b, "flushFilterStateAndNotify", HBTreeNode, flushFilterStateAndNotify);
  b.property("representedObject", &HBTreeNode::representedObject);
  b.property("childNodes", &HBTreeNode::childNodes);
}

HBTreeNode::HBTreeNode() = default;
HBTreeNode::~HBTreeNode() = default;

// MARK: Life cycle and identity

Ref<HBTreeNode> HBTreeNode::initWithTreeControllerIsClientOwnedRepresentedObject(
    const Ref<HBTreeController>& treeController, bool isClientOwned, const Id& representedObject) {
  if (!super::init()) return nullptr;
  _treeController = treeController;
  _isClientOwned = isClientOwned;
  _representedObject = representedObject;
  if (!isClientOwned && representedObject && treeController) {
    treeController->addNodeWithRepresentedObject(this, representedObject);
  }
  return this;
}

void HBTreeNode::setRepresentedObject(const Id& representedObject) {
  if (_isClientOwned) {
    _representedObject = representedObject;
  } else {
    if (_representedObject && _treeController)
      _treeController->removeNodeForRepresentedObject(this, _representedObject);
    _representedObject = representedObject;
    if (representedObject && _treeController)
      _treeController->addNodeWithRepresentedObject(this, representedObject);
  }
  didChangeRepresentedObject();
}

bool HBTreeNode::isRootNode() const {
  return _treeController && _treeController->directRootNode().get() == this;
}

void HBTreeNode::disposeObservationCache(Ref<HBDynamicDependency>& cache) {
  if (const Ref<HBObserverDependency> dependency = cache.as<HBObserverDependency>()) dependency->dispose();
  cache = nullptr;
}

void HBTreeNode::dispose() {
  if (!_isClientOwned && _representedObject && _treeController) {
    _treeController->removeNodeForRepresentedObject(this, _representedObject);
  }
  _representedObject = nullptr;
  disposeObservationCache(_sortObservation);
  disposeObservationCache(_rawChildNodesObservation);
  disposeObservationCache(_observationForFilterPredicate);
  _rawChildNodes = nullptr;
  _childNodes = nullptr;
  _isInRawTree = false;
}

void HBTreeNode::didAddToTreeWithChangedParent(bool) {
  if (_treeController) _treeController->didAddNodeToTree(this);
}

void HBTreeNode::willRemoveFromTree() {
  if (_treeController) _treeController->willRemoveNodeFromTree(this);
}

bool HBTreeNode::isSelectable() { return representsGroupChildOfIndependentGroups() || isPresent(); }

bool HBTreeNode::ensureSelectable() {
  if (representsGroupChildOfIndependentGroups()) return true;
  validateParentChain();
  return isSelectable();
}

// MARK: Raw tree

Ref<NSArray> HBTreeNode::rawChildNodes() {
  if (_rawChildNodes || !_treeController) return _rawChildNodes;
  std::vector<bool> changedParent;
  const Ref<NSArray> nodes = connectAndObserveRawChildNodesReturningWithChangedParent(changedParent);
  _rawChildNodes = nodes;
  // Told after the list is stored, so that a child reacting to its arrival sees its siblings.
  for (uint64_t i = 0; i < nodes->count(); ++i) {
    nodes->objectAtIndex(i).as<HBTreeNode>()->didAddToTreeWithChangedParent(changedParent[i]);
  }
  return _rawChildNodes;
}

Ref<NSArray> HBTreeNode::connectAndObserveRawChildNodesReturningWithChangedParent(
    std::vector<bool>& changedParent) {
  const Ref<HBManagedObjectContext> context = _treeController->managedObjectContext();
  if (!context) return connectRawChildNodesReturningWithChangedParent(changedParent);
  Ref<NSArray> nodes;
  context->withObserverSelectorCachePerformAccess(
      Id(this), HB_SEL("flushChildNodesAndNotify"), &_rawChildNodesObservation,
      [&] { nodes = connectRawChildNodesReturningWithChangedParent(changedParent); });
  return nodes;
}

Ref<NSArray> HBTreeNode::connectRawChildNodesReturningWithChangedParent(std::vector<bool>& changedParent) {
  changedParent.clear();
  const Ref<HBTreeController> controller = _treeController;
  if (!isRootNode() && controller->representedObjectIsDelegatedAsLeaf(_representedObject))
    return NSArray::array();
  const Id children = controller->childrenOfRepresentedObject(_representedObject);
  if (NS::count(children) == 0) return NSArray::array();
  const Ref<NSMutableArray> nodes = NSMutableArray::arrayWithCapacity(NS::count(children));
  for (const Id& child : NS::enumerable(children)) {
    const Ref<HBTreeNode> node = controller->nodeForObjectCreateIfNone(child, true);
    if (!node) continue;  // an object being deleted
    changedParent.push_back(node->directRawParentNode().get() != this);
    node->setDirectRawParentNode(this);
    node->setIsInRawTree(true);
    nodes->addObject(node);
  }
  return nodes;
}

void HBTreeNode::flushRawChildNodes() {
  if (!_rawChildNodes) return;
  const Ref<NSArray> children = _rawChildNodes;
  for (const Id& child : children->enumerable()) child.as<HBTreeNode>()->removeFromTree();
  _rawChildNodes = nullptr;
  if (const Ref<HBTreeNode> ancestor = knownPresentAncestorNode()) ancestor->flushSortingAndFiltering();
  flushDescendantFilterState();
}

void HBTreeNode::removeFromTree() {
  flushRawChildNodes();
  willRemoveFromTree();
  _isInRawTree = false;
}

void HBTreeNode::flushChildNodesAndNotify() {
  if (_treeController) _treeController->flushChildNodesOfNodesNotifyDelegate(Id(this), true);
}

// MARK: Shown tree

Ref<NSArray> HBTreeNode::childNodes() {
  if (!_treeController || !isPresent()) return NSArray::array();
  if (_childNodes) {
    if (_needsReSort) {
      _childNodes = sortAndObserveNodes(_childNodes);
      _needsReSort = false;
    }
    return _childNodes;
  }
  const Ref<NSArray> candidates = unsortedChildNodes();
  if (!candidates) return NSArray::array();
  _childNodes = sortAndObserveNodes(candidates);
  _needsReSort = false;
  return _childNodes;
}

Ref<NSArray> HBTreeNode::unsortedChildNodes() {
  if (_treeController->isGrouped() || !_treeController->filterPredicate()) return rawChildNodes();
  return filteredUnsortedChildNodes();
}

Ref<NSArray> HBTreeNode::sortAndObserveNodes(const Ref<NSArray>& nodes) {
  if (_treeController->keepsOrderOfChildNodesOfNode(this)) return nodes;  // groups, in the grouping's order
  const Ref<HBManagedObjectContext> context = _treeController->managedObjectContext();
  if (!context) return _treeController->nodesBySortingNodes(nodes);
  Ref<NSArray> sorted;
  context->withObserverSelectorCachePerformAccess(
      Id(this), HB_SEL("markNeedingResortAndNotify"), &_sortObservation,
      [&] { sorted = _treeController->nodesBySortingNodes(nodes); });
  return sorted;
}

void HBTreeNode::flushSortingAndFiltering() {
  if (!_childNodes) return;
  willChangeValueForKey(u"childNodes"_qs);
  _childNodes = nullptr;
  didChangeValueForKey(u"childNodes"_qs);
}

void HBTreeNode::markNeedingResortAndNotify() {
  if (_treeController) _treeController->markNodesNeedingResortNotifyDelegate(Id(this), true);
}

// MARK: Presence and present parents

HBTreeNodePresence HBTreeNode::presence() {
  if (!_isInRawTree) return HBTreeNodePresenceAbsent;
  if (filterState() == HBTreeNodeFilterStatePasses) return HBTreeNodePresencePresent;
  if (_treeController->filterMode() == HBTreeFilterModeShowNonMatchingHierarchy &&
      descendantFilterState() == HBTreeNodeFilterStatePasses) {
    return HBTreeNodePresencePresentForDescendants;
  }
  return HBTreeNodePresenceAbsent;
}

HBTreeNodePresence HBTreeNode::directPresence() const {
  if (!_isInRawTree) return HBTreeNodePresenceAbsent;
  if (_filterState == HBTreeNodeFilterStatePasses) return HBTreeNodePresencePresent;
  if (_filterState == HBTreeNodeFilterStateUnknown) return HBTreeNodePresenceUnknown;
  if (!_treeController || _treeController->filterMode() != HBTreeFilterModeShowNonMatchingHierarchy) {
    return HBTreeNodePresenceAbsent;
  }
  if (_descendantFilterState == HBTreeNodeFilterStatePasses) return HBTreeNodePresencePresentForDescendants;
  if (_descendantFilterState == HBTreeNodeFilterStateUnknown) return HBTreeNodePresenceUnknown;
  return HBTreeNodePresenceAbsent;
}

Ref<HBTreeNode> HBTreeNode::parentNode() {
  if (!isPresent()) return nullptr;
  return nearestPresentRawParentNode();
}

Ref<HBTreeNode> HBTreeNode::nearestPresentRawParentNode() {
  if (_treeController->isGrouped()) return rawParentNode();
  if (_treeController->isFilteringInFlatMode()) {
    if (isRootNode() || !rawParentNode()) return nullptr;
    return _treeController->rootNode();
  }
  for (Ref<HBTreeNode> node = rawParentNode(); node; node = node->rawParentNode()) {
    if (node->presence() != HBTreeNodePresenceAbsent) return node;
  }
  return nullptr;
}

Ref<HBTreeNode> HBTreeNode::nearestPresentAncestor() {
  return isPresent() ? Ref<HBTreeNode>(this) : nearestPresentRawParentNode();
}

Ref<HBTreeNode> HBTreeNode::knownPresentAncestorNode() {
  if (!_treeController) return nullptr;
  if (_treeController->isGrouped()) return this;
  if (_treeController->isFilteringInFlatMode()) return _isInRawTree ? _treeController->rootNode() : nullptr;
  Ref<HBTreeNode> node = this;
  while (node && node->directPresence() == HBTreeNodePresenceAbsent) node = node->rawParentNode();
  if (!node || node->directPresence() == HBTreeNodePresenceUnknown) return nullptr;
  return node;
}

bool HBTreeNode::validateParentChain() { return doValidateParentChain(); }

bool HBTreeNode::doValidateParentChain() {
  if (_isInRawTree) return true;
  if (!_treeController) return false;
  const Ref<HBTreeNode> parent = _treeController->parentNodeForObject(_representedObject);
  if (!parent || !parent->validateParentChain()) return false;
  parent->rawChildNodes();
  return _isInRawTree;
}

bool HBTreeNode::representsGroupChildOfIndependentGroups() {
  if (!_treeController) return false;
  const Ref<NSArray> independentGroups = _treeController->independentGroups();
  return NS::count(independentGroups) > 0 && HBGroup::doGroupsContainObject(independentGroups, _representedObject);
}
