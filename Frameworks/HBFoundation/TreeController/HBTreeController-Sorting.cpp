// HBTreeController(Sorting): sort descriptors, sorting child nodes and suspending re-sorting.
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/TreeController/HBSortDescriptor.h"
#include "HBFoundation/TreeController/HBTreeNode.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"

namespace {

// Nodes compare through their represented objects.
const auto representedObjectOfNode = [](const Id& node) -> Id {
  return node.as<HBTreeNode>()->representedObject();
};

}  // namespace

void HBTreeController::setSortDescriptors(const Ref<NSArray>& sortDescriptors) {
  if (NS::isEqual(_sortDescriptors, sortDescriptors)) return;
  updateClassesBySortKeyPathWithSortDescriptors(sortDescriptors);
  _sortDescriptors = sortDescriptors ? sortDescriptors->copy().as<NSArray>() : nullptr;
  enumerateRegisteredNodesUsingBlock([](const Ref<HBTreeNode>& node) {
    if (node->isInRawTree()) node->setNeedsReSort(true);
  });
  if (_rootNode) _rootNode->setNeedsReSort(true);
  updateSortKeyPathsObserving();
  flushForReorderingNotifyDelegate(true, true);
}

void HBTreeController::updateClassesBySortKeyPathWithSortDescriptors(const Ref<NSArray>& sortDescriptors) {
  const Ref<NSMutableDictionary> classesByKeyPath = NSMutableDictionary::dictionary();
  for (const Id& element : NS::enumerable(sortDescriptors)) {
    const Ref<HBSortDescriptor> descriptor = element.as<HBSortDescriptor>();
    if (!descriptor) continue;
    const QString keyPath = descriptor->keyPath();
    Ref<NSMutableSet> classes = classesByKeyPath->objectForKey(keyPath).as<NSMutableSet>();
    if (!classes) {
      classes = NSMutableSet::set();
      classesByKeyPath->setObjectForKey(classes, keyPath);
    }
    // A descriptor without classes adds none: the key path then applies to every class.
    if (descriptor->objectClasses()) classes->unionSet(descriptor->objectClasses());
  }
  _classesBySortKeyPath = classesByKeyPath->copy().as<NSDictionary>();
}

Ref<NSArray> HBTreeController::nodesBySortingNodes(const Ref<NSArray>& nodes) {
  if (!nodes) return nullptr;
  return nodes->sortedArrayUsingDescriptorsLocaleMapping(_sortDescriptors, _locale, representedObjectOfNode);
}

void HBTreeController::sortNodes(const Ref<NSMutableArray>& nodes) {
  if (nodes) nodes->sortUsingDescriptorsLocaleMapping(_sortDescriptors, _locale, representedObjectOfNode);
}

void HBTreeController::markNodesNeedingResortNotifyDelegate(const Id& nodes, bool notify) {
  if (_isDisposed) return;
  if (!isResortingEnabled()) {
    if (!_cumulatedNodesNeedingResort) _cumulatedNodesNeedingResort = NSMutableSet::set();
    for (const Id& node : NS::enumerable(nodes)) _cumulatedNodesNeedingResort->addObject(node);
    return;
  }
  const Ref<NSSet> toNotify = notify ? nodesToNotifyWhenChangingChildNodesOfNodes(nodes) : nullptr;
  const bool notifies = NS::count(toNotify) > 0;
  if (notifies) willChangeChildNodesOfNodesForReordering(toNotify, true);
  for (const Id& element : NS::enumerable(nodes)) {
    const Ref<HBTreeNode> node = element.as<HBTreeNode>();
    node->flushSortingAndFiltering();
    node->setNeedsReSort(true);
  }
  if (notifies) didChangeChildNodesOfNodesForReordering(toNotify, true);
}

void HBTreeController::enableResorting() {
  HBAssert(_disableResortingCount > 0, "enableResorting without disableResorting");
  if (--_disableResortingCount > 0) return;
  const Ref<NSMutableSet> collected = _cumulatedNodesNeedingResort;
  _cumulatedNodesNeedingResort = nullptr;
  if (NS::count(collected) > 0) markNodesNeedingResortNotifyDelegate(collected, true);
}
