// HBTreeController(Observation): deleted objects with a context, key-value observers without one.
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBObserverDependency.h"
#include "HBFoundation/GCD/HBDispatchKeyValueObserver.h"
#include "HBFoundation/GCD/HBDispatchNotificationObserver.h"
#include "HBFoundation/TreeController/HBTreeNode.h"
#include "HBFoundation/TreeController/HBTreeNodeRepresentedObjectObservers.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <vector>

// MARK: Deleted objects (with a context)

void HBTreeController::ensureManagedObjectDeletionObserver() {
  if (_managedObjectDeletionObserver || !_managedObjectContext) return;
  WeakRef<HBTreeController> weakSelf(this);
  _managedObjectDeletionObserver =
      NSNotificationCenter::defaultCenter()->addObserverForNameObjectDispatchQueueDispatchKindUsingBlock(
          NSManagedObjectContextObjectsDidChangeNotification.string(), Id(_managedObjectContext),
          _managedObjectContext->dispatchQueue(), HBDispatchKindSynchronous,
          [weakSelf](Ref<NSNotification> notification) {
            const Ref<HBTreeController> controller = weakSelf.lock();
            const Ref<NSDictionary> userInfo = notification->userInfo();
            const Ref<NSSet> deleted =
                userInfo ? userInfo->objectForKey(NSDeletedObjectsKey.string()).as<NSSet>() : Ref<NSSet>();
            if (!controller || controller->isDisposed() || NS::count(deleted) == 0) return;
            controller->removeDeletedObjects(deleted);
            controller->invalidateSelection();
          });
}

void HBTreeController::removeDeletedObjects(const Ref<NSSet>& deletedObjects) {
  if (_rootObject && deletedObjects->containsObject(_rootObject)) {
    setRootObject(nullptr);
  } else if (_rootObjects) {
    const Ref<NSArray> kept =
        _rootObjects->select([&](const Id& object) { return !deletedObjects->containsObject(object); });
    if (kept->count() != _rootObjects->count()) setRootObjects(kept);
  } else if (_rootObjectsSet) {
    const Ref<NSSet> kept = _rootObjectsSet->setByRemovingObjectsFromSet(deletedObjects);
    if (kept->count() != _rootObjectsSet->count()) setRootObjectsSet(kept);
  }
  for (const Id& object : deletedObjects->enumerable()) {
    if (!_nodesForObjects) return;
    const auto found = _nodesForObjects->find(object.get());
    if (found != _nodesForObjects->end()) propagateObjectDeletionToNode(found->second.second);
  }
}

void HBTreeController::propagateObjectDeletionToNode(const Ref<HBTreeNode>& node) {
  const Ref<HBTreeNode> parent = node->directRawParentNode();
  if (!_filterPredicate || _filterMode == HBTreeFilterModeShowNonMatchingHierarchy) {
    if (parent) parent->flushRawChildNodes();
    return;
  }
  switch (_filterMode) {
    case HBTreeFilterModeFlat:
      if (_rootNode) _rootNode->flushRawChildNodes();
      return;
    case HBTreeFilterModeHideNonMatchingHierarchy:
      // The deleted node may be shown under any failing ancestor up to the first passing one.
      for (Ref<HBTreeNode> current = parent; current; current = current->directRawParentNode()) {
        const bool passes = current->directFilterState() == HBTreeNodeFilterStatePasses;
        current->flushRawChildNodes();
        if (passes) break;
      }
      return;
    default:
      return;
  }
}

// MARK: Key-value observers (without a context)

bool HBTreeController::canObjectObserveKeyPathAllowedClasses(const Id& object, const QString&,
                                                             const Ref<NSSet>& allowedClasses) {
  if (NS::count(allowedClasses) == 0) return true;
  return object && allowedClasses->any([&](const Id& member) {
    const auto* cls = dynamic_cast<const NSClass*>(member.get());
    return cls && object->isKindOfClass(cls);
  });
}

Ref<HBTreeNodeRepresentedObjectObservers> HBTreeController::observersForNode(
    const Ref<HBTreeNode>& node) const {
  if (!_treeNodeObserversByNode || !node) return nullptr;
  const auto found = _treeNodeObserversByNode->find(node.get());
  return found == _treeNodeObserversByNode->end() ? nullptr : found->second.second;
}

void HBTreeController::setupKVObservingForNode(const Ref<HBTreeNode>& node) {
  if (_managedObjectContext || _isDisposed) return;
  if (!_treeNodeObserversByNode) {
    _treeNodeObserversByNode =
        std::make_unique<IdentityMap<HBTreeNode, Ref<HBTreeNodeRepresentedObjectObservers>>>();
  }
  disposeNodeObservers(node);  // a node re-entering keeps no stale holder
  const Ref<HBTreeNodeRepresentedObjectObservers> observers = HBTreeNodeRepresentedObjectObservers::alloc();
  (*_treeNodeObserversByNode)[node.get()] = {node, observers};
  updateTreeStructureObserversForNode(observers, node);
  updateSortKeyPathsObserversForNode(observers, node);
  updateFilterKeyPathsObserversForNode(observers, node);
}

void HBTreeController::disposeNodeObservers(const Ref<HBTreeNode>& node) {
  if (!_treeNodeObserversByNode) return;
  const auto found = _treeNodeObserversByNode->find(node.get());
  if (found == _treeNodeObserversByNode->end()) return;
  const Ref<HBTreeNodeRepresentedObjectObservers> observers = found->second.second;
  _treeNodeObserversByNode->erase(found);
  observers->dispose();
}

namespace {

// A key-value observer of the object's key paths, delivered synchronously on the main queue.
Ref<HBDispatchObserver> observe(const Id& object, const Id& keyPaths,
                                NSObject::HBKeyValueObserverBlock block) {
  return NSObject::observeKeyPathsOfObjectsOptionsDispatchQueueDispatchKindUsingBlock(
      keyPaths, object, NSKeyValueObservingOptions(0), nullptr, HBDispatchKindSynchronous, std::move(block));
}

}  // namespace

void HBTreeController::updateTreeStructureObserversForNode(
    const Ref<HBTreeNodeRepresentedObjectObservers>& observers, const Ref<HBTreeNode>& node) {
  const Id object = node->representedObject();
  const QString keyPath = object ? childrenKeyPathForRepresentedObject(object) : QString();
  if (keyPath.isEmpty()) {
    observers->setTreeStructureObserver(nullptr);
    return;
  }
  WeakRef<HBTreeController> weakSelf(this);
  WeakRef<HBTreeNode> weakNode(node);
  observers->setTreeStructureObserver(observe(
      object, Id(keyPath), [weakSelf, weakNode](const QString&, const Id& changed, const Ref<NSDictionary>&) {
        const Ref<HBTreeController> controller = weakSelf.lock();
        const Ref<HBTreeNode> changedNode = weakNode.lock();
        if (!controller || !changedNode) return;
        // Reading the children may fill them (a lazily filled relationship): not a change.
        if (controller->_representedObjectGettingChildrenOf == changed) return;
        controller->flushChildNodesOfNodesNotifyDelegate(Id(changedNode), true);
      }));
}

void HBTreeController::updateSortKeyPathsObserversForNode(
    const Ref<HBTreeNodeRepresentedObjectObservers>& observers, const Ref<HBTreeNode>& node) {
  const Id object = node->representedObject();
  const Ref<NSMutableArray> keyPaths = NSMutableArray::array();
  if (object && _classesBySortKeyPath) {
    _classesBySortKeyPath->enumerateKeysAndObjectsUsingBlock(
        [&](const Id& keyPath, const Id& classes, bool&) {
          const QString path = Boxing<QString>::unbox(keyPath);
          if (!path.isEmpty() && canObjectObserveKeyPathAllowedClasses(object, path, classes.as<NSSet>())) {
            keyPaths->addObject(keyPath);
          }
        });
  }
  // No key path applies any more: an observer of the old ones would only re-sort for nothing.
  if (keyPaths->count() == 0) {
    observers->setSortKeyPathsObserver(nullptr);
    return;
  }
  WeakRef<HBTreeController> weakSelf(this);
  WeakRef<HBTreeNode> weakNode(node);
  observers->setSortKeyPathsObserver(
      observe(object, keyPaths, [weakSelf, weakNode](const QString&, const Id&, const Ref<NSDictionary>&) {
        const Ref<HBTreeController> controller = weakSelf.lock();
        const Ref<HBTreeNode> changedNode = weakNode.lock();
        if (!controller || !changedNode) return;
        if (const Ref<HBTreeNode> parent = changedNode->parentNode()) {
          controller->markNodesNeedingResortNotifyDelegate(Id(parent), true);
        }
      }));
}

void HBTreeController::updateFilterKeyPathsObserversForNode(
    const Ref<HBTreeNodeRepresentedObjectObservers>& observers, const Ref<HBTreeNode>& node) {
  const Id object = node->representedObject();
  if (!object || NS::count(_filterKeyPaths) == 0) {
    observers->setFilterKeyPathsObserver(nullptr);
    return;
  }
  WeakRef<HBTreeController> weakSelf(this);
  WeakRef<HBTreeNode> weakNode(node);
  observers->setFilterKeyPathsObserver(observe(
      object, _filterKeyPaths, [weakSelf, weakNode](const QString&, const Id&, const Ref<NSDictionary>&) {
        const Ref<HBTreeController> controller = weakSelf.lock();
        const Ref<HBTreeNode> changedNode = weakNode.lock();
        if (controller && changedNode) controller->flushFilterStateOfNodeAndNotifyDelegate(changedNode);
      }));
}

namespace {

// The holders of a map, as a snapshot: the updates may change the map.
template <class Map>
std::vector<std::pair<Ref<HBTreeNode>, Ref<HBTreeNodeRepresentedObjectObservers>>> holders(const Map& map) {
  std::vector<std::pair<Ref<HBTreeNode>, Ref<HBTreeNodeRepresentedObjectObservers>>> result;
  if (!map) return result;
  for (const auto& entry : *map) result.push_back(entry.second);
  return result;
}

}  // namespace

void HBTreeController::updateTreeStructureObserving() {
  if (_managedObjectContext) return;
  for (const auto& [node, observers] : holders(_treeNodeObserversByNode))
    updateTreeStructureObserversForNode(observers, node);
}

void HBTreeController::updateSortKeyPathsObserving() {
  if (_managedObjectContext) return;
  for (const auto& [node, observers] : holders(_treeNodeObserversByNode))
    updateSortKeyPathsObserversForNode(observers, node);
}

void HBTreeController::updateFilterKeyPathsObserving() {
  if (_managedObjectContext) return;
  for (const auto& [node, observers] : holders(_treeNodeObserversByNode))
    updateFilterKeyPathsObserversForNode(observers, node);
}

void HBTreeController::allocateKVOObservers() {
  _treeNodeObserversByNode =
      std::make_unique<IdentityMap<HBTreeNode, Ref<HBTreeNodeRepresentedObjectObservers>>>();
  // Nodes in the raw tree get holders, also those a filter hides: a change of a filtered
  // property must be able to bring them back.
  enumerateRegisteredNodesUsingBlock([&](const Ref<HBTreeNode>& node) {
    if (!node->rawParentNode()) return;
    (*_treeNodeObserversByNode)[node.get()] = {node, HBTreeNodeRepresentedObjectObservers::alloc()};
  });
}

void HBTreeController::disposeGroupingChangeObservation() {
  if (const Ref<HBObserverDependency> dependency = _groupingChangeObservation.as<HBObserverDependency>()) {
    dependency->dispose();
  }
  _groupingChangeObservation = nullptr;
  disposeGroupedValues();
}

void HBTreeController::disposeObservers() {
  for (const auto& entry : holders(_treeNodeObserversByNode)) entry.second->dispose();
  _treeNodeObserversByNode = nullptr;
  disposeGroupingChangeObservation();
  if (_managedObjectDeletionObserver) {
    _managedObjectDeletionObserver->dispose();
    _managedObjectDeletionObserver = nullptr;
  }
}
