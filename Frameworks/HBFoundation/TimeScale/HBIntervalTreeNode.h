// HBIntervalTreeNode: one closed interval of an HBIntervalTree, with its object and red-black links.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class HBIntervalTree;
class NSMutableArray;

// A node of the red-black tree ordered by low values; it also keeps the largest high value of
// its subtree (maxHigh), which lets overlap queries skip whole subtrees. Only the owning tree
// changes colours, links and maxHigh; key (= lowValue) and high (= highValue) never change.
// Children are owned; a missing child is the tree's leaf sentinel. The parent link is held
// without ownership (the parent owns this node): it is cleared when the parent goes away and
// when the node leaves its tree, so it never dangles. A removed node has no links at all.
// Same thread as its tree.
class HBIntervalTreeNode : public NSObject {
  HB_OBJECT(HBIntervalTreeNode, NSObject)
public:
  // Black, no children yet; key and lowValue are low, high, highValue and maxHigh are high.
  Ref<HBIntervalTreeNode> initWithObjectLowValueHighValue(const Id& object, double low, double high);

  const Id& object() const { return object_; }  // nil only in the sentinels
  void setObject(const Id& object) { object_ = object; }
  double lowValue() const { return lowValue_; }
  double highValue() const { return highValue_; }
  double key() const { return lowValue_; }
  double high() const { return highValue_; }
  double maxHigh() const { return maxHigh_; }
  bool isRed() const { return isRed_; }
  const Ref<HBIntervalTreeNode>& leftNode() const { return leftNode_; }
  const Ref<HBIntervalTreeNode>& rightNode() const { return rightNode_; }
  // The root sentinel above the top node; nil once the node is out of its tree.
  Ref<HBIntervalTreeNode> parentNode() const { return parentNode_; }

  // Closed intervals: [1, 2] and [2, 3] overlap.
  bool overlapsWithIntervalWithLowValueHighValue(double low, double high) const {
    return low >= lowValue_ ? low <= highValue_ : high >= lowValue_;
  }

  // In-order: the left subtree's objects, this node's object when it has one, the right
  // subtree's. nilNode is the tree's leaf sentinel, where the walk stops.
  void addObjectsInSubtreeToObjectsWithNilNode(const Ref<NSMutableArray>& objects,
                                               const Ref<HBIntervalTreeNode>& nilNode) const;

  // The subtree as Graphviz statements, one per line; nil for a sentinel (a node without object).
  QString dotRepresentation() const;

protected:
  HBIntervalTreeNode() = default;
  void dealloc() override;

private:
  friend class HBIntervalTree;

  void setRed(bool red) { isRed_ = red; }

  Id object_;
  double lowValue_ = 0;   // also the ordering key
  double highValue_ = 0;  // also high
  double maxHigh_ = 0;
  Ref<HBIntervalTreeNode> leftNode_, rightNode_;
  HBIntervalTreeNode* parentNode_ = nullptr;  // not owned: the parent owns this node (see above)
  bool isRed_ = false;
};
