// HBIntervalTree: objects kept under closed intervals of doubles, found fast by overlap with a range.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/TimeScale/HBIntervalTreeNode.h"

#include <QString>

#include <cstdint>

class NSArray;
class NSSet;

// A red-black tree ordered by low values whose nodes also keep the largest high value of their
// subtree, so an overlap query takes time proportional to the height plus the nodes reported.
// Intervals are closed (touching ends overlap). The same object or the same interval may be
// stored several times, each under its own node; nodes with equal low values keep the order in
// which they were added.
//
// Invariants after every addition and removal:
//  (1) in-order traversal lists the nodes by non-decreasing key;
//  (2) the top node is black, a red node has black children, and every path from a node down
//      to the leaf sentinel passes the same number of black nodes;
//  (3) every real node's maxHigh is the largest of its high and its children's maxHigh (the
//      leaf sentinel counting as the lowest double).
//
// Structure: the root sentinel (key, high, maxHigh +largest double) has the top node as its
// left child; every leaf points to the leaf sentinel (key, high, maxHigh -largest double),
// which holds itself as both children until the tree goes. The tree owns both sentinels.
//
// One thread, no locks. While an overlap enumeration runs (also from inside its block), adding
// and removing raise NSInternalInconsistencyException and leave the tree unchanged.
class HBIntervalTree : public NSObject {
  HB_OBJECT(HBIntervalTree, NSObject)
public:
  Ref<HBIntervalTree> init();  // empty, with its two sentinels

  // object not nil, low not above high, neither not-a-number (else HBAssert raises). Returns
  // the node made for it.
  Ref<HBIntervalTreeNode> addObjectForIntervalWithLowValueHighValue(const Id& object, double low, double high);
  // The object of a removed node with exactly this interval (the earliest added among equals);
  // nil, and nothing changes, when no node has it.
  Id removeObjectForIntervalWithLowValueHighValue(double low, double high);

  // Calls block once for every node overlapping [low, high] until it sets stop. The order is
  // the walk's (a node before its left subtree, that before its right one), not key order.
  void enumerateNodesInIntervalWithLowValueHighValueUsingBlock(
      double low, double high, HB::FunctionRef<void(const Ref<HBIntervalTreeNode>& node, bool& stop)> block);
  Ref<NSSet> nodesInIntervalWithLowValueHighValue(double low, double high);
  // An object stored under several overlapping intervals is listed once.
  Ref<NSSet> objectsInIntervalWithLowValueHighValue(double low, double high);
  bool containsObjectsInIntervalWithLowValueHighValue(double low, double high);  // stops at the first

  // A node with exactly these low and high values, or nil.
  Ref<HBIntervalTreeNode> nodeForIntervalWithLowValueHighValue(double low, double high) const;
  // The neighbours in key order of a node of this tree; the leaf sentinel when there is none.
  Ref<HBIntervalTreeNode> nodePrecedingNode(const Ref<HBIntervalTreeNode>& node) const;
  Ref<HBIntervalTreeNode> nodeSucceedingNode(const Ref<HBIntervalTreeNode>& node) const;

  Ref<NSArray> allObjects() const;  // in key order

  // The sentinels, for walking the tree's nodes from outside (the top node is rootNode's left).
  const Ref<HBIntervalTreeNode>& rootNode() const { return _rootNode; }
  const Ref<HBIntervalTreeNode>& nilNode() const { return _nilNode; }

  // MARK: Diagnostics
  QString dotRepresentation() const;  // the top node's; nil when empty
  // Writes "digraph RBTree {…}" to <temporary folder>/<name>.dot (blanks removed from the path,
  // a "/" in the name becomes "_") and opens it in the desktop's viewer for that type.
  void showInGraphvizWithName(const QString& name) const;
  // True when match is, or some node of the subtree has high equal to currentHigh.
  bool checkMaxHighOfNodeCurrentHighMatch(const Ref<HBIntervalTreeNode>& node, double currentHigh,
                                          bool match) const;
  // Builds with HB_DEBUG_CHECKS assert invariants (1) to (3) and the sentinels' values; other
  // builds check nothing. O(n log n): for tests and debugging only.
  void checkAssertions() const;
  void checkMaxHighOfNode(const Ref<HBIntervalTreeNode>& node) const;  // invariant (3) for the subtree

protected:
  HBIntervalTree() = default;
  void dealloc() override;

private:
  // Steps of adding and removing, as in the published red-black algorithms.
  void insertNode(HBIntervalTreeNode* node);
  Id deleteNode(HBIntervalTreeNode* node);
  void balanceNode(HBIntervalTreeNode* node);
  void rotateNodeToLeft(HBIntervalTreeNode* node);
  void rotateNodeToRight(HBIntervalTreeNode* node);
  void updateMaxHighForNodeAndAncestors(HBIntervalTreeNode* node);

  HBIntervalTreeNode* succeedingNode(HBIntervalTreeNode* node) const;
  HBIntervalTreeNode* precedingNode(HBIntervalTreeNode* node) const;
  // The owning link of a node in its parent (the root sentinel's left link for the top node).
  static Ref<HBIntervalTreeNode>& linkToNode(HBIntervalTreeNode* node);

  Ref<HBIntervalTreeNode> _rootNode;  // root sentinel
  Ref<HBIntervalTreeNode> _nilNode;   // leaf sentinel
  uint64_t _enumerationCount = 0;     // overlap enumerations running
};
