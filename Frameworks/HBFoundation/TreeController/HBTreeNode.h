// HBTreeNode: one node of a tree controller: its object, raw and shown child lists, navigation.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>

class HBDynamicDependency;
class HBTreeController;
class NSArray;
class NSSet;

// Whether and why a node is shown.
enum HBTreeNodePresence : int32_t {
  HBTreeNodePresenceUnknown = 0,                // only directPresence answers it
  HBTreeNodePresenceAbsent = 1,                 // outside the raw tree, or filtered out
  HBTreeNodePresencePresent = 2,                // passes the filter (always without filter or when grouped)
  HBTreeNodePresencePresentForDescendants = 3,  // shown only for a passing raw descendant (filter mode 0)
};

// Own filter state, and (passes: some raw descendant passes) the descendant filter state.
enum HBTreeNodeFilterState : int32_t {
  HBTreeNodeFilterStateUnknown = 0,
  HBTreeNodeFilterStatePasses = 1,
  HBTreeNodeFilterStateFails = 2,
};

// A node stands for one represented object (the root node for none) and keeps two trees: the
// raw tree as the controller's children sources give it, and the shown tree (the raw tree
// filtered, each list sorted). Both lists are built lazily and cached; changes drop only the
// lists they touch. Owner's thread only (in practice the main thread).
//
// Ownership: a parent holds its raw and shown children strongly, a child its raw parent
// weakly; the node holds its controller strongly and the controller its nodes (registry, root
// node, orphans). The cycles end through dispose(), which the controller sends to every node it
// held at its own disposal and to orphans whose life time ended.
//
// States: made outside the raw tree (the root node is put in at once) → in the raw tree while
// a parent's raw list holds it (isInRawTree) → outside again when that parent flushes, keeping
// its object, registry entry, selection flag and filter states until reused or disposed →
// disposed: no object, no lists, no observations.
//
// Invariants: (1) _childNodes is nil or matches the raw children, filter and sort, except for
// its order while _needsReSort is set. (2) A node outside the raw tree has no raw list.
// (3) A registered node (not client-owned, with an object) is its controller's only node for
// that object. Equality and hash are identity, and copy answers the node itself, so nodes
// serve as dictionary keys.
class HBTreeNode : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBTreeNode, NSObject)
 public:
  // Registers itself with the controller unless client-owned or without an object.
  Ref<HBTreeNode> initWithTreeControllerIsClientOwnedRepresentedObject(
      const Ref<HBTreeController>& treeController, bool isClientOwned, const Id& representedObject);

  // MARK: Life cycle and identity (HBTreeNode.cpp)
  Id representedObject() const { return _representedObject; }
  // Moves the registry entry (unless client-owned), then didChangeRepresentedObject.
  void setRepresentedObject(const Id& representedObject);
  Ref<HBTreeController> treeController() const { return _treeController; }
  bool isClientOwned() const { return _isClientOwned; }
  bool isRootNode() const;
  bool isInRawTree() const { return _isInRawTree; }
  void setIsInRawTree(bool isInRawTree) { _isInRawTree = isInRawTree; }
  Ref<HBTreeNode> directRawParentNode() const { return _directRawParentNode.lock(); }
  void setDirectRawParentNode(const Ref<HBTreeNode>& parent) { _directRawParentNode = parent; }
  bool needsReSort() const { return _needsReSort; }
  void setNeedsReSort(bool needsReSort) { _needsReSort = needsReSort; }
  bool isSelected() const { return _isSelected; }
  // Hooks subclasses override.
  virtual void dispose();
  virtual void didChangeRepresentedObject() {}
  // Right after the parent built its raw list; changedParent: the direct raw parent was
  // another node or none before. Tells the controller didAddNodeToTree.
  virtual void didAddToTreeWithChangedParent(bool changedParent);
  // Leaving the raw tree, after the own children left, before isInRawTree becomes NO.
  virtual void willRemoveFromTree();
  virtual bool isSelectable();
  virtual bool ensureSelectable();
  virtual void setIsSelected(bool isSelected) { _isSelected = isSelected; }
  virtual void changeSelectionState(bool isSelected) { setIsSelected(isSelected); }

  // MARK: Raw tree (HBTreeNode.cpp)
  // Builds the raw list when none is built (recording dependencies with a context).
  Ref<NSArray> rawChildNodes();
  Ref<NSArray> directRawChildNodes() const { return _rawChildNodes; }
  Ref<NSArray> connectAndObserveRawChildNodesReturningWithChangedParent(std::vector<bool>& changedParent);
  Ref<NSArray> connectRawChildNodesReturningWithChangedParent(std::vector<bool>& changedParent);
  // Takes every raw child out of the tree, bottom-up, and drops the list.
  void flushRawChildNodes();
  void removeFromTree();
  void flushChildNodesAndNotify();  // the context dependency's selector

  // MARK: Shown tree (HBTreeNode.cpp)
  // Filtered and sorted; empty (not cached) for an absent node.
  Ref<NSArray> childNodes();
  Ref<NSArray> unsortedChildNodes();
  Ref<NSArray> sortAndObserveNodes(const Ref<NSArray>& nodes);
  // Drops the cached shown list with key-value notification of "childNodes"; nothing without one.
  void flushSortingAndFiltering();
  void markNeedingResortAndNotify();  // the context dependency's selector

  // MARK: Presence and present parents (HBTreeNode.cpp)
  HBTreeNodePresence presence();
  bool isPresent() { return presence() != HBTreeNodePresenceAbsent; }
  // From the stored states only; never computes.
  HBTreeNodePresence directPresence() const;
  Ref<HBTreeNode> rawParentNode() const { return _isInRawTree ? _directRawParentNode.lock() : nullptr; }
  Ref<HBTreeNode> parentNode();
  Ref<HBTreeNode> nearestPresentRawParentNode();
  Ref<HBTreeNode> nearestPresentAncestor();
  // Whose shown list a change touches, without computing filter states; nil when unknown.
  Ref<HBTreeNode> knownPresentAncestorNode();
  bool validateParentChain();
  bool doValidateParentChain();
  bool representsGroupChildOfIndependentGroups();

  // MARK: HBTreeNode(Filtering) (HBTreeNode-Filtering.cpp)
  HBTreeNodeFilterState filterState();
  HBTreeNodeFilterState directFilterState() const { return _filterState; }
  HBTreeNodeFilterState descendantFilterState();
  HBTreeNodeFilterState directDescendantFilterState() const { return _descendantFilterState; }
  bool matchesFilterPredicateWithObservation();
  bool matchesFilterPredicate();
  bool isParentRequirementFulfilled();
  Ref<NSArray> filteredUnsortedChildNodes();
  void flushFilterState();
  void flushDescendantFilterState();
  void precenceDidBecomeUnknown();
  void flushFilterStateAndNotify();  // the context dependency's selector

  // MARK: Navigation and enumeration (HBTreeNode-Navigation.cpp)
  // Shown tree: −1 for the root node and for an absent node, 0 for top-level nodes.
  int64_t level();
  bool isAncestorOfNode(const Ref<HBTreeNode>& node);  // YES for the node itself; NO for nil
  void enumerateAncestorsUsingBlock(HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block);
  Ref<HBTreeNode> nearestAncestorNodeInNodes(const Id& nodes);
  bool hasAncestorNodeInNodes(const Id& nodes) { return bool(nearestAncestorNodeInNodes(nodes)); }
  static Ref<NSSet> topLevelNodesOfNodes(const Id& nodes);
  Ref<NSSet> descendantNodesInNodes(const Id& nodes);
  bool hasDescendantNodesInNodes(const Id& nodes);
  Ref<NSSet> descendantNodes();  // nil for a node without shown children
  Ref<HBTreeNode> precedingSibling();
  Ref<HBTreeNode> succeedingSibling();
  void enumerateSucceedingSiblingsUsingBlock(HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block);
  void enumeratePreceedingSiblingsUsingBlock(HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block);
  // Depth first, this node included; YES when the block stopped.
  bool enumerateNodesUsingBlock(HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block);
  bool enumerateRawNodesUsingBlock(HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block);
  bool enumerateDirectRawNodesUsingBlock(HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block);
  // Order in the shown tree; both nodes must be in the raw tree (asserted).
  virtual NSComparisonResult compareTreeLocation(const Ref<HBTreeNode>& other);

  // MARK: Descriptions (HBTreeNode-Navigation.cpp)
  QString description() const override;
  QString descriptionWithKeyPath(const QString& keyPath);
  void fillDescriptionLevelKeyPath(QString& description, int64_t level, const QString& keyPath);
  QString directPresenceString() const;
  QString directFilterStateString() const;
  QString directDescendantFilterStateString() const;
  QString dumpSubtreePresenceStates();

  Id copyWithZone(void*) const override { return Id(const_cast<HBTreeNode*>(this)); }

 protected:
  HBTreeNode();
  ~HBTreeNode() override;

 private:
  void disposeObservationCache(Ref<HBDynamicDependency>& cache);

  Ref<HBDynamicDependency> _rawChildNodesObservation;  // HBObserverDependency; with a context only
  Ref<HBDynamicDependency> _sortObservation;
  Ref<HBDynamicDependency> _observationForFilterPredicate;
  Ref<NSArray> _childNodes;  // shown list; nil: not computed
  bool _isInRawTree = false;
  bool _isClientOwned = false;  // made by a client; never registered
  bool _isSelected = false;
  bool _needsReSort = false;
  HBTreeNodeFilterState _filterState = HBTreeNodeFilterStateUnknown;
  HBTreeNodeFilterState _descendantFilterState = HBTreeNodeFilterStateUnknown;
  Ref<NSArray> _rawChildNodes;  // nil: not built
  Ref<HBTreeController> _treeController;
  Id _representedObject;                     // nil for the root node
  WeakRef<HBTreeNode> _directRawParentNode;  // the node whose raw list last took this one in
};
