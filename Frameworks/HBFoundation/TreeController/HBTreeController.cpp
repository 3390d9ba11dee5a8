// HBTreeController: configuration, life cycle, the node registry, orphans, children and parents.
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBObserverDependency.h"
#include "HBFoundation/DebugOptions/HBFoundationDebugGroup.h"
#include "HBFoundation/GCD/HBDispatchObserver.h"
#include "HBFoundation/Logging/HBLog.h"
#include "HBFoundation/TreeController/HBGroup.h"
#include "HBFoundation/TreeController/HBGrouping.h"
#include "HBFoundation/TreeController/HBGroupingTier.h"
#include "HBFoundation/TreeController/HBTreeControllerDelegate.h"
#include "HBFoundation/TreeController/HBTreeNode.h"
#include "HBFoundation/TreeController/HBTreeNodeRepresentedObjectObservers.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/RunLoop/NSTimer.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"

HB_PROTOCOL(HBTreeControllerDelegate, "HBTreeControllerDelegate");

HB_IMPLEMENT_CLASS(HBTreeController, NSObject) {
  HB_METHOD(b, "discardOrphanedNodes", HBTreeController, discardOrphanedNodes);
  HB_METHOD(b, "orphanDisposalTimerFired:", HBTreeController, orphanDisposalTimerFired);
  HB_METHOD(b, "flushGroupsWithNotification", HBTreeController, flushGroupsWithNotification);
  HB_METHOD(b, "groupedValuesDidChange:", HBTreeController, groupedValuesDidChange);
}

Ref<HBTreeController> HBTreeController::init() {
  if (!super::init()) return nullptr;
  _nodesForObjects = std::make_unique<IdentityMap<NSObject, Ref<HBTreeNode>>>(1);
  _orphanedNodes = NSMutableSet::set();
  _locale = NSLocale::currentLocale();
  // The groups' class belongs to the grouping; nil until that class is part of the build.
  _groupClass = Id(HBGroup::classObject());
  _minimumOrphanedNodeLifeTime = 5.0;
  _allowsMultipleSelection = true;
  _allowsEmptySelection = true;
  didActivate();
  return this;
}

HBTreeController::HBTreeController() = default;
HBTreeController::~HBTreeController() = default;

// MARK: Configuration

Ref<NSArray> HBTreeController::rootObjects() const { return _rootObjects; }
Ref<NSSet> HBTreeController::rootObjectsSet() const { return _rootObjectsSet; }
Ref<HBManagedObjectContext> HBTreeController::managedObjectContext() const { return _managedObjectContext; }
Ref<NSLocale> HBTreeController::locale() const { return _locale; }
Ref<HBTreeNode> HBTreeController::directRootNode() const { return _rootNode; }
Ref<NSArray> HBTreeController::sortDescriptors() const { return _sortDescriptors; }
Ref<NSDictionary> HBTreeController::classesBySortKeyPath() const { return _classesBySortKeyPath; }
Ref<NSPredicate> HBTreeController::filterPredicate() const { return _filterPredicate; }

ProtoRef<HBTreeControllerDelegate> HBTreeController::delegate() const {
  return ProtoRef<HBTreeControllerDelegate>(Id(_delegate.lock()));
}

void HBTreeController::setDelegate(const Id& delegate) {
  if (_delegate.lock() == delegate) return;
  flush();  // told to the old delegate
  _delegate = WeakRef<NSObject>(delegate);
  const auto answers = [&](const char* selector) {
    return delegate && delegate->respondsToSelector(NSSelectorFromString(QString::fromUtf8(selector)));
  };
  _delegateRespondsToRepresentedObjectIsLeaf = answers("treeController:representedObjectIsLeaf:");
  _delegateRespondsToChildrenKeyPathForRepresentedObject =
      answers("treeController:childrenKeyPathForRepresentedObject:");
  _delegateRespondsToChildrenOfRepresentedObject = answers("treeController:childrenOfRepresentedObject:");
  _delegateRespondsToParentKeyPathForRepresentedObject =
      answers("treeController:parentKeyPathForRepresentedObject:");
  _delegateRespondsToParentOfRepresentedObject = answers("treeController:parentOfRepresentedObject:");
  _delegateRespondsToWillChangeChildNodesOfNode =
      answers("treeController:willChangeChildNodesOfNodes:forReordering:");
  _delegateRespondsToDidChangeChildNodesOfNode =
      answers("treeController:didChangeChildNodesOfNodes:forReordering:");
  _delegateRespondsToCoalescedDidChangeChildNodesOfNodes =
      answers("treeController:coalescedDidChangeChildNodesOfNodes:forReordering:");
  _delegateRespondsToSelectionChange =
      answers("treeController:selectionWillChange:") && answers("treeController:selectionDidChange:");
  _delegateRespondsToNodeToBeReusedForRepresentedObjectInOrphanedNodes =
      answers("treeController:nodeToBeReusedForRepresentedObject:inOrphanedNodes:");
  _delegateRespondsToIsObjectUnfilterable = answers("treeController:isObjectUnfilterable:");
  _delegateRespondsToDoesNodeRequireUnfilteredParent =
      answers("treeController:doesNodeRequireUnfilteredParent:");
  // A delegate that does not adopt the protocol can answer nothing.
  if (!delegate || !dynamic_cast<HBTreeControllerDelegate*>(delegate.get())) {
    _delegateRespondsToRepresentedObjectIsLeaf = _delegateRespondsToChildrenKeyPathForRepresentedObject =
        false;
    _delegateRespondsToChildrenOfRepresentedObject = _delegateRespondsToParentKeyPathForRepresentedObject =
        false;
    _delegateRespondsToParentOfRepresentedObject = _delegateRespondsToWillChangeChildNodesOfNode = false;
    _delegateRespondsToDidChangeChildNodesOfNode = _delegateRespondsToCoalescedDidChangeChildNodesOfNodes =
        false;
    _delegateRespondsToSelectionChange =
        _delegateRespondsToNodeToBeReusedForRepresentedObjectInOrphanedNodes = false;
    _delegateRespondsToIsObjectUnfilterable = _delegateRespondsToDoesNodeRequireUnfilteredParent = false;
  }
  updateTreeStructureObserving();
}

void HBTreeController::rootObjectsDidChange() {
  flush();
  flushGroups();
}

void HBTreeController::setRootObject(const Id& rootObject) {
  if (NS::isEqual(_rootObject, rootObject)) return;
  _rootObject = rootObject;
  _rootObjects = nullptr;
  _rootObjectsSet = nullptr;
  rootObjectsDidChange();
}

void HBTreeController::setRootObjects(const Ref<NSArray>& rootObjects) {
  if (NS::isEqual(_rootObjects, rootObjects)) return;
  _rootObjects = rootObjects ? rootObjects->copy().as<NSArray>() : nullptr;
  _rootObject = nullptr;
  _rootObjectsSet = nullptr;
  rootObjectsDidChange();
}

void HBTreeController::setRootObjectsSet(const Ref<NSSet>& rootObjectsSet) {
  if (NS::isEqual(_rootObjectsSet, rootObjectsSet)) return;
  _rootObjectsSet = rootObjectsSet ? rootObjectsSet->copy().as<NSSet>() : nullptr;
  _rootObject = nullptr;
  _rootObjects = nullptr;
  rootObjectsDidChange();
}

Id HBTreeController::topLevelObjects() {
  if (isGrouped()) return groups();
  return topLevelObjectsWithoutGroupings();
}

Id HBTreeController::topLevelObjectsWithoutGroupings() const {
  if (_rootObjectsSet) return _rootObjectsSet;
  if (_rootObjects) return _rootObjects;
  return _rootObject;
}

QString HBTreeController::childrenKeyPath() const {
  return _childrenKeyPaths ? Boxing<QString>::unbox(_childrenKeyPaths->anyObject()) : QString();
}

void HBTreeController::setChildrenKeyPath(const QString& keyPath) {
  setChildrenKeyPaths(keyPath.isNull() ? NSSet::set() : NSSet::setWithObject(Id(keyPath)));
}

Ref<NSSet> HBTreeController::childrenKeyPaths() const {
  return _childrenKeyPaths ? _childrenKeyPaths : NSSet::set();
}

void HBTreeController::setChildrenKeyPaths(const Ref<NSSet>& keyPaths) {
  if (NS::isEqual(_childrenKeyPaths, keyPaths)) return;
  _childrenKeyPaths = keyPaths ? keyPaths->copy().as<NSSet>() : nullptr;
  flush();
  updateTreeStructureObserving();
}

void HBTreeController::setManagedObjectContext(const Ref<HBManagedObjectContext>& context) {
  if (_managedObjectContext == context) return;
  disposeObservers();
  discardOrphanedNodes();
  _managedObjectContext = context;
  if (context) {
    ensureManagedObjectDeletionObserver();
  } else {
    allocateKVOObservers();
  }
  updateTreeStructureObserving();
  updateSortKeyPathsObserving();
  updateFilterKeyPathsObserving();
}

void HBTreeController::setLocale(const Ref<NSLocale>& locale) {
  _locale = locale ? locale->copy().as<NSLocale>() : nullptr;
}

void HBTreeController::setMinimumOrphanedNodeLifeTime(double lifeTime) {
  _minimumOrphanedNodeLifeTime = lifeTime;
  if (_orphanDisposalTimer) _orphanDisposalTimer->setFireDate(NSDate::dateWithTimeIntervalSinceNow(lifeTime));
}

void HBTreeController::didActivate() {
  _isActive = true;
  if (_orphanedNodes && _orphanedNodes->count() > 0 && !_orphanDisposalTimer) setupOrphanDisposalTimer();
}

void HBTreeController::willDeactivate() {
  _isActive = false;
  invalidateOrphanDisposalTimer();
}

void HBTreeController::dispose() {
  if (_isDisposed) return;
  _isDisposed = true;
  _delegateRespondsToWillChangeChildNodesOfNode = false;
  _delegateRespondsToDidChangeChildNodesOfNode = false;
  _delegateRespondsToCoalescedDidChangeChildNodesOfNodes = false;
  _delegateRespondsToSelectionChange = false;
  // Delayed blocks test isDisposed and do nothing; the run loop's own performs go here.
  cancelPreviousPerformRequestsWithTarget(Id(this));
  NSNotificationCenter::defaultCenter()->removeObserver(Id(this));
  disposeObservers();
  invalidateOrphanDisposalTimer();
  if (_rootNode) {
    const Ref<HBTreeNode> root = _rootNode;
    root->dispose();
    _rootNode = nullptr;
  }
  _filterPredicate = nullptr;
  _selectionPathBySelectedNodes = nullptr;
  _selectedNodes = nullptr;
  _selectedObjects = nullptr;
  _nodesWithPendingFilterStateFlush = nullptr;
  _cumulatedNodesNeedingResort = nullptr;
  _coalescedNodesWithChangedChildNodes = nullptr;
  discardOrphanedNodes();
  // Detached first, so that the nodes' unregistering finds no registry.
  const std::unique_ptr<IdentityMap<NSObject, Ref<HBTreeNode>>> registry = std::move(_nodesForObjects);
  if (registry) {
    for (auto& entry : *registry) entry.second.second->dispose();
  }
  if (_managedObjectContext) _managedObjectContext->requestDisposeDeadObservers();
}

// MARK: Nodes and objects

Ref<HBTreeNode> HBTreeController::rootNode() {
  if (_rootNode || _isDisposed) return _rootNode;
  NSClass* cls = nodeClassForObject(nullptr);
  const Ref<HBTreeNode> node = cls->createInstance().as<HBTreeNode>();
  HBAssert(node, "nodeClassForObject must answer a node class, not %@", Id(cls));
  _rootNode = node->initWithTreeControllerIsClientOwnedRepresentedObject(this, false, nullptr);
  _rootNode->setIsInRawTree(true);
  return _rootNode;
}

NSClass* HBTreeController::nodeClassForObject(const Id&) { return HBTreeNode::classObject(); }

Ref<HBTreeNode> HBTreeController::nodeForObjectCreateIfNone(const Id& object, bool createIfNone) {
  if (!object || object->isBeingDeleted()) return nullptr;
  if (_nodesForObjects) {
    const auto found = _nodesForObjects->find(object.get());
    if (found != _nodesForObjects->end()) return found->second.second;
  }
  if (_delegateRespondsToNodeToBeReusedForRepresentedObjectInOrphanedNodes) {
    if (const ProtoRef<HBTreeControllerDelegate> reuser = delegate()) {
      const Ref<HBTreeNode> reused = reuser->treeControllerNodeToBeReusedForRepresentedObjectInOrphanedNodes(
          this, object, _orphanedNodes->copy().as<NSSet>());
      if (reused) {
        if (reused->representedObject() != object) {
          _selectedObjects = nullptr;
          reused->setRepresentedObject(object);
        }
        return reused;  // leaves the orphans when it is next added to the tree
      }
    }
  }
  if (!createIfNone || _isDisposed) return nullptr;
  NSClass* cls = nodeClassForObject(object);
  const Ref<HBTreeNode> node = cls->createInstance().as<HBTreeNode>();
  HBAssert(node, "nodeClassForObject must answer a node class, not %@", Id(cls));
  return node->initWithTreeControllerIsClientOwnedRepresentedObject(this, false, object);
}

Ref<NSArray> HBTreeController::nodesForObjectsCreateIfNone(const Id& objects, bool createIfNone) {
  const Ref<NSMutableArray> nodes = NSMutableArray::array();
  for (const Id& object : NS::enumerable(objects))
    nodes->addObjectIfNotNil(nodeForObjectCreateIfNone(object, createIfNone));
  return nodes;
}

Ref<NSSet> HBTreeController::nodesForObjectsSet(const Id& objects) {
  const Ref<NSMutableSet> nodes = NSMutableSet::set();
  for (const Id& object : NS::enumerable(objects)) {
    if (const Ref<HBTreeNode> node = nodeForObject(object)) nodes->addObject(node);
  }
  return nodes;
}

Ref<NSArray> HBTreeController::objectsForNodes(const Id& nodes) {
  const Ref<NSMutableArray> objects = NSMutableArray::array();
  for (const Id& element : NS::enumerable(nodes)) {
    const Id object = element.as<HBTreeNode>() ? element.as<HBTreeNode>()->representedObject() : Id();
    HBAssert(object, "objectsForNodes needs nodes with represented objects, not %@", element);
    objects->addObject(object);
  }
  return objects;
}

Ref<HBTreeNode> HBTreeController::parentNodeForObject(const Id& object) {
  if (!object) return nullptr;
  if ((_rootObject && _rootObject == object) ||
      (_rootObjectsSet && _rootObjectsSet->containsObject(object)) ||
      (_rootObjects && _rootObjects->containsObjectIdenticalTo(object))) {
    return rootNode();
  }
  const Id parent = parentOfRepresentedObject(object);
  return parent ? nodeForObjectCreateIfNone(parent, true) : nullptr;
}

Ref<HBTreeNode> HBTreeController::nodeAtIndexPath(const std::vector<uint64_t>& indexPath) {
  Ref<HBTreeNode> node = rootNode();
  for (uint64_t index : indexPath) {
    if (!node) return nullptr;
    const Ref<NSArray> children = node->childNodes();
    if (index >= children->count()) return nullptr;
    node = children->objectAtIndex(index).as<HBTreeNode>();
  }
  return node;
}

void HBTreeController::addNodeWithRepresentedObject(const Ref<HBTreeNode>& node, const Id& object) {
  if (!_nodesForObjects || !node || !object) return;
  (*_nodesForObjects)[object.get()] = {object, node};
}

void HBTreeController::removeNodeForRepresentedObject(const Ref<HBTreeNode>& node, const Id& object) {
  if (!_nodesForObjects || !object) return;
  const auto found = _nodesForObjects->find(object.get());
  // Only the node registered for the object may remove the entry.
  if (found != _nodesForObjects->end() && found->second.second == node) _nodesForObjects->erase(found);
}

void HBTreeController::enumerateRegisteredNodesUsingBlock(
    HB::FunctionRef<void(const Ref<HBTreeNode>&)> block) const {
  if (!_nodesForObjects) return;
  std::vector<Ref<HBTreeNode>> nodes;  // a snapshot: the block may change the registry
  nodes.reserve(_nodesForObjects->size());
  for (const auto& entry : *_nodesForObjects) nodes.push_back(entry.second.second);
  for (const Ref<HBTreeNode>& node : nodes) block(node);
}

// MARK: Orphans

Ref<NSSet> HBTreeController::orphanedNodes() const {
  return _orphanedNodes ? _orphanedNodes->copy().as<NSSet>() : NSSet::set();
}

void HBTreeController::traceOrphanation(const char* event, const Id& detail) const {
  if (!HBTreeControllerTraceOrphanation.load(std::memory_order_relaxed)) return;
  HBLog(u"%@ %s: %@ (%lu orphans)"_qs, Id(const_cast<HBTreeController*>(this)), event, detail,
        static_cast<unsigned long>(_orphanedNodes ? _orphanedNodes->count() : 0));
}

void HBTreeController::registerOrphanedNode(const Ref<HBTreeNode>& node) {
  if (!node || !_orphanedNodes) return;
  _orphanedNodes->addObject(node);
  traceOrphanation("registered orphan", node);
  if (!_isActive) return;  // an inactive controller only collects
  if (!_orphanDisposalTimer) {
    setupOrphanDisposalTimer();
  } else {
    _orphanDisposalTimer->setFireDate(NSDate::dateWithTimeIntervalSinceNow(_minimumOrphanedNodeLifeTime));
  }
}

void HBTreeController::unregisterOrphanedNode(const Ref<HBTreeNode>& node) {
  if (!node || !_orphanedNodes || !_orphanedNodes->containsObject(node)) return;
  _orphanedNodes->removeObject(node);
  traceOrphanation("unregistered orphan", node);
  if (_orphanedNodes->count() == 0) invalidateOrphanDisposalTimer();
}

void HBTreeController::setupOrphanDisposalTimer() {
  invalidateOrphanDisposalTimer();
  _orphanDisposalTimer = NSTimer::scheduledTimerWithTimeIntervalWeakTargetSelectorUserInfoRepeats(
      _minimumOrphanedNodeLifeTime, Id(this), HB_SEL("orphanDisposalTimerFired:"), nullptr, false);
}

void HBTreeController::orphanDisposalTimerFired(const Ref<NSTimer>&) { discardOrphanedNodes(); }

void HBTreeController::invalidateOrphanDisposalTimer() {
  if (!_orphanDisposalTimer) return;
  _orphanDisposalTimer->invalidate();
  _orphanDisposalTimer = nullptr;
}

void HBTreeController::discardOrphanedNodes() {
  invalidateOrphanDisposalTimer();
  const Ref<NSMutableSet> orphans = _orphanedNodes;
  _orphanedNodes = NSMutableSet::set();
  traceOrphanation("discarding orphans", orphans);
  for (const Id& orphan : NS::enumerable(orphans)) orphan.as<HBTreeNode>()->dispose();
  traceOrphanation("discarded orphans", nullptr);
}

// MARK: Children and parents of objects

bool HBTreeController::isGrouped() const { return bool(_grouping); }

Id HBTreeController::groupChildrenOfObject(const Id& object) const {
  const Ref<HBGroup> group = object.as<HBGroup>();
  return group ? Id(group->groupChildren()) : Id();
}

Id HBTreeController::childrenOfRepresentedObject(const Id& object) {
  if (!object) return topLevelObjects();
  const Id previous = _representedObjectGettingChildrenOf;
  _representedObjectGettingChildrenOf = object;
  Id children;
  if (isGrouped()) {
    children = groupChildrenOfObject(object);
  } else if (_delegateRespondsToChildrenOfRepresentedObject && delegate()) {
    children = delegate()->treeControllerChildrenOfRepresentedObject(this, object);
  } else {
    const QString keyPath = childrenKeyPathForRepresentedObject(object);
    if (!keyPath.isEmpty()) children = object->valueForKeyPath(keyPath);
  }
  _representedObjectGettingChildrenOf = previous;
  return children;
}

Id HBTreeController::childrenWithoutGroupingsOfRepresentedObject(const Id& object) {
  if (!object) return topLevelObjectsWithoutGroupings();
  const Id previous = _representedObjectGettingChildrenOf;
  _representedObjectGettingChildrenOf = object;
  Id children;
  if (_delegateRespondsToChildrenOfRepresentedObject && delegate()) {
    if (!representedObjectIsDelegatedAsLeaf(object))
      children = delegate()->treeControllerChildrenOfRepresentedObject(this, object);
  } else {
    const QString keyPath = childrenKeyPathForRepresentedObject(object);
    if (!keyPath.isEmpty()) children = object->valueForKeyPath(keyPath);
  }
  _representedObjectGettingChildrenOf = previous;
  return children;
}

QString HBTreeController::childrenKeyPathForRepresentedObject(const Id& object) {
  if (_delegateRespondsToChildrenKeyPathForRepresentedObject && delegate()) {
    return delegate()->treeControllerChildrenKeyPathForRepresentedObject(this, object);
  }
  return childrenKeyPath();
}

QString HBTreeController::parentKeyPathForRepresentedObject(const Id& object) {
  if (_delegateRespondsToParentKeyPathForRepresentedObject && delegate()) {
    return delegate()->treeControllerParentKeyPathForRepresentedObject(this, object);
  }
  return _parentKeyPath;
}

Id HBTreeController::parentOfRepresentedObject(const Id& object) {
  if (!object) return nullptr;
  if (_delegateRespondsToParentOfRepresentedObject && delegate()) {
    return delegate()->treeControllerParentOfRepresentedObject(this, object);
  }
  const QString keyPath = parentKeyPathForRepresentedObject(object);
  return keyPath.isEmpty() ? Id() : object->valueForKeyPath(keyPath);
}

bool HBTreeController::representedObjectIsDelegatedAsLeaf(const Id& object) {
  if (!_delegateRespondsToRepresentedObjectIsLeaf) return false;
  const ProtoRef<HBTreeControllerDelegate> answering = delegate();
  return answering && answering->treeControllerRepresentedObjectIsLeaf(this, object);
}

void HBTreeController::invalidateSelection() {
  // The selection's validation lives with its category; the tree only marks it stale here.
  _isSelectionValid = false;
  _selectedNodes = nullptr;
}
