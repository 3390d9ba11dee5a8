// HBTreeNodeRepresentedObjectObservers: the key-value observers a tree controller keeps for one node.
#pragma once

#include "HBFoundation/GCD/HBDispatchObserver.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

// Holds the observers of one node's represented object for a controller without a managed
// object context: children key path, the sort key paths that apply to the object and the
// filter key paths. Each setter disposes of the previous observer before storing another;
// storing the same one again does nothing. The controller owns the holder and disposes of it
// when the node leaves the raw tree. Owner's thread only.
class HBTreeNodeRepresentedObjectObservers : public NSObject {
  HB_OBJECT(HBTreeNodeRepresentedObjectObservers, NSObject)
 public:
  Ref<HBDispatchObserver> treeStructureObserver() const { return treeStructureObserver_; }
  void setTreeStructureObserver(const Ref<HBDispatchObserver>& observer);
  Ref<HBDispatchObserver> sortKeyPathsObserver() const { return sortKeyPathsObserver_; }
  void setSortKeyPathsObserver(const Ref<HBDispatchObserver>& observer);
  Ref<HBDispatchObserver> filterKeyPathsObserver() const { return filterKeyPathsObserver_; }
  void setFilterKeyPathsObserver(const Ref<HBDispatchObserver>& observer);
  // Disposes of all three and clears them.
  void dispose();

 protected:
  HBTreeNodeRepresentedObjectObservers() = default;
  ~HBTreeNodeRepresentedObjectObservers() override;

 private:
  static void replace(Ref<HBDispatchObserver>& slot, const Ref<HBDispatchObserver>& observer);

  Ref<HBDispatchObserver> treeStructureObserver_;
  Ref<HBDispatchObserver> sortKeyPathsObserver_;
  Ref<HBDispatchObserver> filterKeyPathsObserver_;
};
