// HBTreeController: the data side of an outline: represented objects as a tree of nodes,
// sorted, filtered and observed.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class HBDispatchObserver;
class HBDynamicDependency;
class HBGroup;
class HBGrouping;
class HBGroupingTier;
class HBManagedObjectContext;
class HBTreeControllerDelegate;
class HBTreeNode;
class HBTreeNodeRepresentedObjectObservers;
class NSArray;
class NSClass;
class NSDictionary;
class NSLocale;
class NSMutableArray;
class NSMutableSet;
class NSPredicate;
class NSSet;
class NSTimer;

// How a filter arranges passing and failing nodes.
enum HBTreeFilterMode : int32_t {
  HBTreeFilterModeShowNonMatchingHierarchy = 0,  // failing ancestors of passing nodes stay shown
  HBTreeFilterModeHideNonMatchingHierarchy = 1,  // passing nodes under their nearest shown ancestor
  HBTreeFilterModeFlat = 2,                      // every passing node under the root node
};

// Presents represented objects (managed objects or any key-value coding objects) as a tree of
// HBTreeNode: children through key paths or the delegate, exactly one node per object, child
// lists built lazily and cached per node, sorted by HBSortDescriptors, filtered by a predicate.
// It draws nothing. It observes the objects (with a managed object context through recorded
// dependencies, else through key-value observers), drops the affected child lists and tells
// its delegate before and after, and once more coalesced. Nodes leaving the tree wait as
// orphans for the minimum life time, so an object that comes back gets its old node.
//
// Owner's thread only (in practice the main thread); no locks. Holds its nodes strongly and
// they hold it: dispose() ends the cycle and must be called by the owner.
//
// States: active (made so) ⇄ inactive (willDeactivate / didActivate; orphans are only
// collected while inactive) → disposed (dispose, once; then no notification reaches the
// delegate, flushes notify nobody and nodes leaving the tree are not orphaned).
class HBTreeController : public NSObject {
  HB_OBJECT(HBTreeController, NSObject)
 public:
  Ref<HBTreeController> init();

  // MARK: Configuration (HBTreeController.cpp)
  ProtoRef<HBTreeControllerDelegate> delegate() const;
  void setDelegate(const Id& delegate);  // held weakly; its answered operations probed now
  Id rootObject() const { return _rootObject; }
  void setRootObject(const Id& rootObject);
  Ref<NSArray> rootObjects() const;
  void setRootObjects(const Ref<NSArray>& rootObjects);
  Ref<NSSet> rootObjectsSet() const;
  void setRootObjectsSet(const Ref<NSSet>& rootObjectsSet);
  // The groups when grouped, else the set, the list or the single object; nil without.
  Id topLevelObjects();
  Id topLevelObjectsWithoutGroupings() const;
  QString childrenKeyPath() const;  // any one of childrenKeyPaths
  void setChildrenKeyPath(const QString& keyPath);
  Ref<NSSet> childrenKeyPaths() const;  // empty when none is stored
  void setChildrenKeyPaths(const Ref<NSSet>& keyPaths);
  QString parentKeyPath() const { return _parentKeyPath; }
  void setParentKeyPath(const QString& keyPath) { _parentKeyPath = keyPath; }
  Ref<HBManagedObjectContext> managedObjectContext() const;
  void setManagedObjectContext(const Ref<HBManagedObjectContext>& context);
  Ref<NSLocale> locale() const;
  void setLocale(const Ref<NSLocale>& locale);  // used by the next sort; no rebuild
  double minimumOrphanedNodeLifeTime() const { return _minimumOrphanedNodeLifeTime; }
  // Seconds; a running disposal timer is moved to fire the new life time from now.
  void setMinimumOrphanedNodeLifeTime(double lifeTime);
  Id groupClass() const { return _groupClass; }
  void didActivate();
  void willDeactivate();
  bool isActive() const { return _isActive; }
  // Once; later calls do nothing.
  virtual void dispose();
  bool isDisposed() const { return _isDisposed; }

  // MARK: Nodes and objects (HBTreeController.cpp)
  Ref<HBTreeNode> rootNode();  // made on first use
  Ref<HBTreeNode> directRootNode() const;
  // The node class for an object (nil: the root node); subclasses return their row classes.
  virtual NSClass* nodeClassForObject(const Id& object);
  // Nil for an object being deleted, even when registered.
  Ref<HBTreeNode> nodeForObjectCreateIfNone(const Id& object, bool createIfNone);
  Ref<HBTreeNode> nodeForObject(const Id& object) { return nodeForObjectCreateIfNone(object, false); }
  // In the enumerable's order, objects without a node left out.
  Ref<NSArray> nodesForObjectsCreateIfNone(const Id& objects, bool createIfNone);
  Ref<NSArray> nodesForObjects(const Id& objects) { return nodesForObjectsCreateIfNone(objects, false); }
  Ref<NSSet> nodesForObjectsSet(const Id& objects);
  Ref<NSArray> objectsForNodes(const Id& nodes);  // every node must have an object
  Ref<HBTreeNode> parentNodeForObject(const Id& object);
  Ref<HBTreeNode> nodeAtIndexPath(const std::vector<uint64_t>& indexPath);
  void addNodeWithRepresentedObject(const Ref<HBTreeNode>& node, const Id& object);
  void removeNodeForRepresentedObject(const Ref<HBTreeNode>& node, const Id& object);
  void registerOrphanedNode(const Ref<HBTreeNode>& node);
  void unregisterOrphanedNode(const Ref<HBTreeNode>& node);
  void discardOrphanedNodes();
  Ref<NSSet> orphanedNodes() const;
  // Every registered node (the root node is never registered).
  void enumerateRegisteredNodesUsingBlock(HB::FunctionRef<void(const Ref<HBTreeNode>&)> block) const;

  // MARK: Children and parents of objects (HBTreeController.cpp)
  Id childrenOfRepresentedObject(const Id& object);
  Id childrenWithoutGroupingsOfRepresentedObject(const Id& object);
  QString childrenKeyPathForRepresentedObject(const Id& object);
  QString parentKeyPathForRepresentedObject(const Id& object);
  Id parentOfRepresentedObject(const Id& object);
  bool representedObjectIsDelegatedAsLeaf(const Id& object);
  bool isGrouped() const;
  // YES when the node's children are groups, which keep the grouping's order instead of
  // being sorted: grouped, and the node's level + 1 below the number of tiers.
  bool keepsOrderOfChildNodesOfNode(const Ref<HBTreeNode>& node);

  // MARK: Change handling (HBTreeController-ChildNodes.cpp)
  void flush() { flushForReorderingNotifyDelegate(false, true); }
  void flushForReorderingNotifyDelegate(bool forReordering, bool notify);
  void flushChildNodesOfNodesNotifyDelegate(const Id& nodes, bool notify);
  // The nodes whose shown lists change when the given nodes' lists change.
  Ref<NSSet> nodesToNotifyWhenChangingChildNodesOfNodes(const Id& nodes);
  void willChangeChildNodesOfNodesForReordering(const Ref<NSSet>& nodes, bool forReordering);
  void didChangeChildNodesOfNodesForReordering(const Ref<NSSet>& nodes, bool forReordering);
  void sendCoalescedDidChangeChildNodesOfNodes();
  // With a context at its next pending-action moment the restriction allows, else on the next
  // turn of the current run loop; nothing once the controller is disposed.
  void delayedPerformWithMomentRestrictionBlock(int32_t restriction, std::function<void()> block);
  void performPendingActionsAtMoment(int32_t moment);
  // Called by every node as it enters or leaves the raw tree.
  virtual void didAddNodeToTree(const Ref<HBTreeNode>& node);
  virtual void willRemoveNodeFromTree(const Ref<HBTreeNode>& node);
  // Depth first through childNodes: block(node, skipDescendants, stop); NO when stopped.
  bool enumerateSubTreeUsingBlock(const Ref<HBTreeNode>& node,
                                  HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&, bool&)> block);
  // Outline order from the node to the end of the tree.
  void enumerateNodesStartingAtNodeUsingBlock(
      const Ref<HBTreeNode>& node, HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&, bool&)> block);

  // MARK: HBTreeController(Selection) (HBTreeController-Selection.cpp)
  // Each selected node keeps the path of its ancestors as they were when it was selected, so
  // the selection survives rebuilds, filter changes and moves: after a change of child lists
  // it is validated lazily, re-attaching nodes along their paths and dropping those that
  // cannot be shown any more. The delegate hears of every change before and after, with an
  // HBSelectionChangeLevel; key-value observable under "selectedNodes" and "selectedObjects".
  struct ClassMethods : NSObject::ClassMethods {
    Ref<NSSet> keyPathsForValuesAffectingSelectedObjects();  // "selectedNodes"
  };
  bool allowsEmptySelection() const { return _allowsEmptySelection; }
  // NO keeps a selectable node selected whenever one exists (validated on the next read).
  void setAllowsEmptySelection(bool allowsEmptySelection);
  // Kept for the clients, which enforce it; the controller accepts any number of nodes.
  bool allowsMultipleSelection() const { return _allowsMultipleSelection; }
  void setAllowsMultipleSelection(bool allows) { _allowsMultipleSelection = allows; }
  // Validated first (unless a change is in progress); in tree order; cached.
  Ref<NSArray> selectedNodes();
  // The represented objects of selectedNodes, nodes without one left out; cached.
  Ref<NSArray> selectedObjects();
  // Any HBEnumerable of nodes; those that are not selectable are left out. Subclasses
  // override it to refuse a selection and call this one otherwise.
  virtual void setSelectionToNodes(const Id& nodes);
  // Any HBEnumerable of objects; their nodes are made and made reachable as needed, objects
  // whose nodes cannot be made selectable are left out.
  void setSelectionToObjects(const Id& objects);
  // Node → array of its shown ancestors, parent first, root node last.
  Ref<NSDictionary> ancestorPathByNodesForNodes(const Id& nodes);
  // Called by every will-change of child lists: the next read re-validates; when a selected-
  // node list had been handed out, validation is also queued for the next pending-action
  // moment (or run-loop turn).
  void invalidateSelection();
  void ensureValidSelection();  // validateSelection when invalid and no change is in progress
  virtual void validateSelection();
  bool isSelectionValid() const { return _isSelectionValid; }
  // Tree order for nodes in the raw tree, else a fixed order by identity. Subclasses prepare
  // their rows first.
  virtual Ref<NSArray> sortedSelectionFrom(const Id& nodes);
  // The kept selection, without validation (so no notification can result).
  uint64_t directSelectionCount() const;
  void directEnumerateSelectedNodesUsingBlock(
      HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block) const;

  // MARK: HBTreeController(Sorting) (HBTreeController-Sorting.cpp)
  Ref<NSArray> sortDescriptors() const;
  void setSortDescriptors(const Ref<NSArray>& sortDescriptors);
  void updateClassesBySortKeyPathWithSortDescriptors(const Ref<NSArray>& sortDescriptors);
  Ref<NSDictionary> classesBySortKeyPath() const;
  Ref<NSArray> nodesBySortingNodes(const Ref<NSArray>& nodes);
  void sortNodes(const Ref<NSMutableArray>& nodes);
  void markNodesNeedingResortNotifyDelegate(const Id& nodes, bool notify);
  void disableResorting() { ++_disableResortingCount; }
  void enableResorting();
  bool isResortingEnabled() const { return _disableResortingCount == 0; }

  // MARK: HBTreeController(Filtering) (HBTreeController-Filtering.cpp)
  Ref<NSPredicate> filterPredicate() const;
  void setFilterPredicate(const Ref<NSPredicate>& predicate);
  HBTreeFilterMode filterMode() const { return HBTreeFilterMode(_filterMode); }
  void setFilterMode(HBTreeFilterMode mode);
  bool isFilteringInFlatMode() const;
  void disableFiltering() { ++_disableFilteringCount; }
  void enableFiltering();
  bool isFilteringEnabled() const { return _disableFilteringCount == 0; }
  void flushFilterStateOfNodeAndNotifyDelegate(const Ref<HBTreeNode>& node);
  void performPendingFilterStateFlushes();
  void doFlushFilterStateOfNodesNotifyDelegate(const Id& nodes, bool notify);
  Ref<NSSet> nodesToNotifyWhenFlushingFilterStateOfNodes(const Id& nodes);
  void flushAllFiltering();
  void reapplyFilter();
  bool evaluateFilterPredicateForNode(const Ref<HBTreeNode>& node);
  bool isObjectUnfilterable(const Id& object);
  bool doesNodeRequireUnfilteredParent(const Ref<HBTreeNode>& node);

  // MARK: HBTreeController(Grouping) (HBTreeController-Grouping.cpp)
  Ref<HBGrouping> grouping() const;
  // Nothing for an identical or equal grouping; else the whole tree changes, notified as a
  // reordering.
  void setGrouping(const Ref<HBGrouping>& grouping);
  void setGroupClass(const Id& groupClass);  // an HBGroup subclass; applies to groups made later
  // YES: the main grouping's groups hang below one root group, the single top-level object.
  virtual bool hasRootGroup() const { return false; }
  Ref<NSArray> independentGroupings() const;
  // Does not flush: set the grouping or call flushGroupsWithNotification afterwards.
  void setIndependentGroupings(const Ref<NSArray>& groupings);
  Ref<NSArray> groups();             // rebuilt when dirty; nil without grouping
  Ref<NSArray> independentGroups();  // one root group per independent grouping; nil without
  // The whole tree changes: called when something read while grouping changes.
  void flushGroupsWithNotification();
  // block(node of a member, index of its independent group, stop) for each member of each
  // independent root group, skipping members whose tier lost its grouping.
  void enumerateChildNodesOfIndependentGroupsUsingBlock(
      HB::FunctionRef<void(const Ref<HBTreeNode>&, uint32_t, bool&)> block);

  // MARK: HBTreeController(Observation) (HBTreeController-Observation.cpp)
  void ensureManagedObjectDeletionObserver();
  void removeDeletedObjects(const Ref<NSSet>& deletedObjects);
  void propagateObjectDeletionToNode(const Ref<HBTreeNode>& node);
  void setupKVObservingForNode(const Ref<HBTreeNode>& node);
  void updateTreeStructureObserversForNode(const Ref<HBTreeNodeRepresentedObjectObservers>& observers,
                                           const Ref<HBTreeNode>& node);
  void updateSortKeyPathsObserversForNode(const Ref<HBTreeNodeRepresentedObjectObservers>& observers,
                                          const Ref<HBTreeNode>& node);
  void updateFilterKeyPathsObserversForNode(const Ref<HBTreeNodeRepresentedObjectObservers>& observers,
                                            const Ref<HBTreeNode>& node);
  void updateTreeStructureObserving();
  void updateSortKeyPathsObserving();
  void updateFilterKeyPathsObserving();
  void allocateKVOObservers();
  void disposeObservers();
  // YES for an empty set of classes, else when the object is a kind of one; the key path is
  // not consulted.
  static bool canObjectObserveKeyPathAllowedClasses(const Id& object, const QString& keyPath,
                                                    const Ref<NSSet>& allowedClasses);
  // The observer holder of a node in the raw tree; nil with a context.
  Ref<HBTreeNodeRepresentedObjectObservers> observersForNode(const Ref<HBTreeNode>& node) const;

 protected:
  HBTreeController();
  ~HBTreeController() override;

 private:
  // Objects keyed by identity, keys kept alive beside their values.
  template <class K, class V>
  using IdentityMap = std::unordered_map<const K*, std::pair<Ref<K>, V>>;

  // MARK: HBTreeController(GroupingPrivate) (HBTreeController-GroupingPrivate.cpp)
  // Objects with their grouped values, sorted by a tier.
  using ObjectsWithValues = std::vector<std::pair<Id, Id>>;
  struct HierarchyChildren;  // parent → its children in first-met order, by identity
  void updateGroups();
  // Marks the groups dirty and orphans the nodes of the independent groups' members; the old
  // groups stay as candidates for reuse.
  void flushGroups();
  std::vector<Id> objectsToGroup();  // depth-first pre-order of the underlying tree
  Ref<NSPredicate> resolvedPredicateForGrouping() const;
  void recursivelyAddChildrenOfRepresentedObjectMatchingPredicateToObjects(const Id& object,
                                                                         const Ref<NSPredicate>& predicate,
                                                                         std::vector<Id>& objects);
  Ref<NSArray> groupsForGroupingObjectsGroupsToReuse(const Ref<HBGrouping>& grouping, const std::vector<Id>& objects,
                                                     const Ref<NSArray>& groupsToReuse);
  Ref<HBGroup> groupForGroupingObjectsGroupToReuse(const Ref<HBGrouping>& grouping, const std::vector<Id>& objects,
                                                   const Ref<HBGroup>& groupToReuse);
  Ref<HBGroup> newRootGroupForGrouping(const Ref<HBGrouping>& grouping);
  void applyGroupingTiersToGroupGroupsToReuseMaintainingHierarchy(const std::vector<Ref<HBGroupingTier>>& tiers,
                                                                  const Ref<HBGroup>& group,
                                                                  const Ref<NSArray>& groupsToReuse,
                                                                  bool maintainsHierarchy);
  Ref<NSArray> groupsForGroupingTierObjectsGroupsToReuse(const Ref<HBGroupingTier>& tier, const Ref<NSArray>& objects,
                                                         const Ref<NSArray>& groupsToReuse);
  Ref<NSArray> groupsWithIntervalForGroupingTierSortedObjectsGroupsToReuse(const Ref<HBGroupingTier>& tier,
                                                                           ObjectsWithValues& sortedObjects,  // spent
                                                                           const Ref<NSArray>& groupsToReuse);
  Ref<NSArray> groupsWithEachValueForGroupingTierSortedObjectsSortedPresetValuesGroupsToReuse(
      const Ref<HBGroupingTier>& tier, const ObjectsWithValues& sortedObjects, const std::vector<Id>& sortedPresetValues,
      const Ref<NSArray>& groupsToReuse);
  // Merged walk in the tier's order: block(object or nil for a preset value, value).
  void enumerateObjectsAndPresetValuesForGroupingTierUsingBlock(const ObjectsWithValues& objects,
                                                                const std::vector<Id>& presetValues,
                                                                const Ref<HBGroupingTier>& tier,
                                                                HB::FunctionRef<void(const Id&, const Id&)> block);
  static bool isValueBetweenStartValueAndEndValue(const Id& value, const Id& startValue, const Id& endValue);
  // A candidate with the start value, searched from `index` on (which moves past a match), or a
  // new tier group.
  Ref<HBGroup> groupForGroupingTierStartValueInGroupsToReuseStartingAtIndex(const Ref<HBGroupingTier>& tier,
                                                                            const Id& startValue,
                                                                            const Ref<NSArray>& groupsToReuse,
                                                                            uint64_t& index);
  void addHierarchyGroupsForGroupGroupsToReuse(const Ref<HBGroup>& group, const Ref<NSArray>& groupsToReuse);
  Id hierarchyGroupForHierarchyObjectWithChildObjectsByHierarchyObjectGroupsToReuse(
      const Id& hierarchyObject, const HierarchyChildren& childObjectsByHierarchyObject,
      const Ref<NSArray>& groupsToReuse);
  Ref<HBGroup> groupForHierarchyObjectInGroupsToReuse(const Id& hierarchyObject, const Ref<NSArray>& groupsToReuse);
  // With a context, the tier values of each grouped object are read once, under a dependency of
  // the object's own, and kept until something read for them changes (groupedValuesDidChange:
  // then drops them and flushes the groups): a rebuild reads only the values that changed.
  struct GroupedValues {
    Ref<HBDynamicDependency> observation;  // represents the object
    // Tiers held, not their addresses: a freed tier's address may come back as another tier.
    std::vector<std::pair<Ref<HBGroupingTier>, Id>> values;
    bool isValid = false;
    uint64_t generation = 0;  // of the last build that grouped the object
  };
  void prepareGroupedValuesOfObjects(const std::vector<Id>& objects);
  Id groupedValueOfObjectForGroupingTier(const Id& object, const Ref<HBGroupingTier>& tier);
  void groupedValuesDidChange(const Id& dependency);
  void disposeGroupedValues();
  void updateIndependentGroups();
  void registerOrphanedIndependentGroupNodes();
  void unregisterOrphanedIndependentGroupNodes();
  Id groupChildrenOfObject(const Id& object) const;  // an HBGroup's members
  int64_t numberOfGroupingTiers() const;
  void disposeGroupingChangeObservation();

  void setupOrphanDisposalTimer();
  void orphanDisposalTimerFired(const Ref<NSTimer>& timer);
  void invalidateOrphanDisposalTimer();
  void traceOrphanation(const char* event, const Id& detail) const;
  void rootObjectsDidChange();
  void addToCoalescedNotification(const Ref<NSSet>& nodes, bool forReordering);
  void disposeNodeObservers(const Ref<HBTreeNode>& node);

  WeakRef<NSObject> _delegate;  // an HBTreeControllerDelegate
  Ref<HBManagedObjectContext> _managedObjectContext;
  Ref<HBDispatchObserver> _managedObjectDeletionObserver;  // only with a context
  // Object → node, keys held strongly and compared by identity; null once detached by dispose.
  std::unique_ptr<IdentityMap<NSObject, Ref<HBTreeNode>>> _nodesForObjects;
  Ref<NSPredicate> _filterPredicate;
  int32_t _filterMode = 0;
  Ref<NSSet> _filterKeyPaths;
  Ref<NSMutableSet> _nodesWithPendingFilterStateFlush;
  Ref<HBGrouping> _grouping;
  Id _groupClass;  // class object of the groups made; HBGroup by default
  Ref<HBDynamicDependency> _groupingChangeObservation;
  Ref<NSArray> _independentGroupings;
  Ref<NSArray> _independentGroups;
  Ref<NSArray> _groups;
  std::unique_ptr<IdentityMap<NSObject, GroupedValues>> _groupedValuesByObject;  // with a context only
  uint64_t _groupedValuesGeneration = 0;
  Ref<NSMutableSet> _cumulatedNodesNeedingResort;  // made on first use
  Id _representedObjectGettingChildrenOf;
  Ref<NSDictionary> _selectionPathBySelectedNodes;
  Ref<NSArray> _selectedNodes;
  Ref<NSArray> _selectedObjects;
  uint32_t _disableFilteringCount = 0;
  uint32_t _disableResortingCount = 0;
  Ref<NSMutableSet> _coalescedNodesWithChangedChildNodes;  // nil: the whole tree
  bool _coalescedForReordering = false;
  bool _isCoalescingTreeNotifications = false;
  bool _allowsMultipleSelection = false;
  bool _allowsEmptySelection = false;
  bool _isInSelectionChange = false;
  bool _isSelectionValid = false;
  bool _needsUpdateOfGroups = false;
  bool _delegateRespondsToRepresentedObjectIsLeaf = false;
  bool _delegateRespondsToChildrenKeyPathForRepresentedObject = false;
  bool _delegateRespondsToChildrenOfRepresentedObject = false;
  bool _delegateRespondsToParentKeyPathForRepresentedObject = false;
  bool _delegateRespondsToParentOfRepresentedObject = false;
  // The four notification flags lie together; dispose clears them together.
  bool _delegateRespondsToWillChangeChildNodesOfNode = false;
  bool _delegateRespondsToDidChangeChildNodesOfNode = false;
  bool _delegateRespondsToCoalescedDidChangeChildNodesOfNodes = false;
  bool _delegateRespondsToSelectionChange = false;
  bool _delegateRespondsToNodeToBeReusedForRepresentedObjectInOrphanedNodes = false;
  bool _delegateRespondsToIsObjectUnfilterable = false;
  bool _delegateRespondsToDoesNodeRequireUnfilteredParent = false;
  Ref<HBTreeNode> _rootNode;
  // Node → observer holder; only without a context (null with one).
  std::unique_ptr<IdentityMap<HBTreeNode, Ref<HBTreeNodeRepresentedObjectObservers>>>
      _treeNodeObserversByNode;
  Ref<NSDictionary> _classesBySortKeyPath;  // key path → set of classes (empty: all)
  Ref<NSMutableSet> _orphanedNodes;
  Ref<NSTimer> _orphanDisposalTimer;
  bool _isDisposed = false;
  bool _isActive = false;
  Ref<NSSet> _childrenKeyPaths;
  double _minimumOrphanedNodeLifeTime = 5.0;
  Id _rootObject;
  Ref<NSArray> _rootObjects;
  Ref<NSSet> _rootObjectsSet;
  QString _parentKeyPath;
  Ref<NSArray> _sortDescriptors;
  Ref<NSLocale> _locale;
};
