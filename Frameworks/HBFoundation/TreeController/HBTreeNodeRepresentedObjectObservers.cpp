// HBTreeNodeRepresentedObjectObservers: replacing and disposing of one node's observers.
#include "HBFoundation/TreeController/HBTreeNodeRepresentedObjectObservers.h"

#include "HBFoundation/GCD/HBDispatchObserver.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBTreeNodeRepresentedObjectObservers, NSObject) {}

HBTreeNodeRepresentedObjectObservers::~HBTreeNodeRepresentedObjectObservers() = default;

void HBTreeNodeRepresentedObjectObservers::replace(Ref<HBDispatchObserver>& slot,
                                                   const Ref<HBDispatchObserver>& observer) {
  if (slot == observer) return;
  if (slot) slot->dispose();
  slot = observer;
}

void HBTreeNodeRepresentedObjectObservers::setTreeStructureObserver(const Ref<HBDispatchObserver>& observer) {
  replace(treeStructureObserver_, observer);
}

void HBTreeNodeRepresentedObjectObservers::setSortKeyPathsObserver(const Ref<HBDispatchObserver>& observer) {
  replace(sortKeyPathsObserver_, observer);
}

void HBTreeNodeRepresentedObjectObservers::setFilterKeyPathsObserver(
    const Ref<HBDispatchObserver>& observer) {
  replace(filterKeyPathsObserver_, observer);
}

void HBTreeNodeRepresentedObjectObservers::dispose() {
  replace(treeStructureObserver_, nullptr);
  replace(sortKeyPathsObserver_, nullptr);
  replace(filterKeyPathsObserver_, nullptr);
}
