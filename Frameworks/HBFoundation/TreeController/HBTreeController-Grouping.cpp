// HBTreeController(Grouping): the grouping, the group class, independent groupings and their groups.
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/TreeController/HBGroup.h"
#include "HBFoundation/TreeController/HBGrouping.h"
#include "HBFoundation/TreeController/HBGroupingTier.h"
#include "HBFoundation/TreeController/HBTreeNode.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

Ref<HBGrouping> HBTreeController::grouping() const { return _grouping; }

void HBTreeController::setGrouping(const Ref<HBGrouping>& grouping) {
  if (_grouping == grouping || NS::isEqual(_grouping, grouping)) return;
  willChangeChildNodesOfNodesForReordering(nullptr, true);
  _grouping = grouping;
  if (isFilteringEnabled()) flushAllFiltering();
  flushGroups();
  if (_rootNode) _rootNode->flushRawChildNodes();
  didChangeChildNodesOfNodesForReordering(nullptr, true);
}

void HBTreeController::setGroupClass(const Id& groupClass) {
  HBAssert(!groupClass || dynamic_cast<NSClass*>(groupClass.get()), "setGroupClass needs a class, not %@", groupClass);
  _groupClass = groupClass;
}

Ref<NSArray> HBTreeController::independentGroupings() const { return _independentGroupings; }

void HBTreeController::setIndependentGroupings(const Ref<NSArray>& groupings) {
  _independentGroupings = groupings ? groupings->copy().as<NSArray>() : nullptr;
}

Ref<NSArray> HBTreeController::groups() {
  if (_needsUpdateOfGroups) updateGroups();
  return _groups;
}

Ref<NSArray> HBTreeController::independentGroups() {
  if (_needsUpdateOfGroups) updateGroups();
  return _independentGroups;
}

void HBTreeController::flushGroupsWithNotification() {
  willChangeChildNodesOfNodesForReordering(nullptr, true);
  flushGroups();
  if (_rootNode) _rootNode->flushRawChildNodes();
  didChangeChildNodesOfNodesForReordering(nullptr, true);
}

void HBTreeController::enumerateChildNodesOfIndependentGroupsUsingBlock(
    HB::FunctionRef<void(const Ref<HBTreeNode>&, uint32_t, bool&)> block) {
  const Ref<NSArray> roots = independentGroups();
  uint32_t index = 0;
  for (const Id& root : NS::enumerable(roots)) {
    const Ref<HBGroup> rootGroup = root.as<HBGroup>();
    for (const Id& member : NS::enumerable(rootGroup ? rootGroup->groupChildren() : nullptr)) {
      // A group whose tier was claimed by no grouping any more belongs to a configuration
      // that is being replaced.
      const Ref<HBGroup> group = member.as<HBGroup>();
      if (group && group->groupingTier() && !group->groupingTier()->grouping()) continue;
      const Ref<HBTreeNode> node = nodeForObjectCreateIfNone(member, true);
      if (!node) continue;  // an object being deleted
      bool stop = false;
      block(node, index, stop);
      if (stop) return;
    }
    ++index;
  }
}
