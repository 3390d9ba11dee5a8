// HBIntervalTree: red-black insertion and removal keeping maxHigh, and the pruned overlap walk.
#include "HBFoundation/TimeScale/HBIntervalTree.h"

#include "HBFoundation/Collections/HBInlineVector.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QProcess>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <limits>

HB_IMPLEMENT_CLASS(HBIntervalTree, NSObject) {
  b.property("allObjects", &HBIntervalTree::allObjects);
}

// One entry of the explicit stack of an overlap walk. Entry 0 is a placeholder without a node.
struct HBIntervalTreeRecursionNode {
  HBIntervalTreeNode* node;  // the node from which the walk went down to the left
  uint64_t parentIndex;      // the entry that was current when this one was pushed
  bool searchRight;          // an overlap was found below, so node's right subtree must be searched
};
static_assert(sizeof(HBIntervalTreeRecursionNode) == 24);

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

double largestOf(double a, double b, double c) { return std::max(a, std::max(b, c)); }

}  // namespace

Ref<HBIntervalTree> HBIntervalTree::init() {
  if (!super::init()) return nullptr;
  _nilNode = HBIntervalTreeNode::alloc()->initWithObjectLowValueHighValue(nullptr, -kLargest, -kLargest);
  _nilNode->leftNode_ = _nilNode;  // a cycle, broken in dealloc()
  _nilNode->rightNode_ = _nilNode;
  _nilNode->parentNode_ = _nilNode.get();
  _rootNode = HBIntervalTreeNode::alloc()->initWithObjectLowValueHighValue(nullptr, kLargest, kLargest);
  _rootNode->leftNode_ = _nilNode;
  _rootNode->rightNode_ = _nilNode;
  _rootNode->parentNode_ = _nilNode.get();
  return this;
}

void HBIntervalTree::dealloc() {
  if (_nilNode) {
    _nilNode->leftNode_ = nullptr;
    _nilNode->rightNode_ = nullptr;
  }
  super::dealloc();
}

// MARK: Adding

Ref<HBIntervalTreeNode> HBIntervalTree::addObjectForIntervalWithLowValueHighValue(const Id& object, double low,
                                                                                 double high) {
  if (_enumerationCount != 0) {
    NSException::raise(NSInternalInconsistencyException,
                       u"Trying to mutate interval tree by adding object during enumeration."_qs);
  }
  HBAssert(object, "an interval tree stores objects, not nil");
  // Also refuses a not-a-number end: it would compare false everywhere and spoil the maxHigh
  // of every node above it, so that other intervals went missing from queries.
  HBAssert(low <= high, "interval [%f, %f] needs ends with low not above high", low, high);

  const Ref<HBIntervalTreeNode> node = HBIntervalTreeNode::alloc()->initWithObjectLowValueHighValue(object, low, high);
  insertNode(node.get());
  updateMaxHighForNodeAndAncestors(node->parentNode_);

  // The published insertion repair; the root sentinel is black, so the loop stops below it.
  HBIntervalTreeNode* x = node.get();
  x->isRed_ = true;
  while (x->parentNode_->isRed_) {
    HBIntervalTreeNode* parent = x->parentNode_;
    HBIntervalTreeNode* grandparent = parent->parentNode_;  // real: a red parent is never the top node
    if (parent == grandparent->leftNode_.get()) {
      HBIntervalTreeNode* uncle = grandparent->rightNode_.get();
      if (uncle->isRed_) {
        parent->isRed_ = false;
        uncle->isRed_ = false;
        grandparent->isRed_ = true;
        x = grandparent;
        continue;
      }
      if (x == parent->rightNode_.get()) {
        x = parent;
        rotateNodeToLeft(x);
      }
      x->parentNode_->isRed_ = false;
      x->parentNode_->parentNode_->isRed_ = true;
      rotateNodeToRight(x->parentNode_->parentNode_);
    } else {
      HBIntervalTreeNode* uncle = grandparent->leftNode_.get();
      if (uncle->isRed_) {
        parent->isRed_ = false;
        uncle->isRed_ = false;
        grandparent->isRed_ = true;
        x = grandparent;
        continue;
      }
      if (x == parent->leftNode_.get()) {
        x = parent;
        rotateNodeToRight(x);
      }
      x->parentNode_->isRed_ = false;
      x->parentNode_->parentNode_->isRed_ = true;
      rotateNodeToLeft(x->parentNode_->parentNode_);
    }
  }
  _rootNode->leftNode_->isRed_ = false;
  return node;
}

void HBIntervalTree::insertNode(HBIntervalTreeNode* node) {
  node->leftNode_ = _nilNode;
  node->rightNode_ = _nilNode;
  HBIntervalTreeNode* parent = _rootNode.get();
  HBIntervalTreeNode* x = _rootNode->leftNode_.get();
  while (x != _nilNode.get()) {
    parent = x;
    // Equal keys go right, so nodes with equal keys stay in the order they were added.
    x = x->lowValue_ > node->lowValue_ ? x->leftNode_.get() : x->rightNode_.get();
  }
  node->parentNode_ = parent;
  if (parent == _rootNode.get() || parent->lowValue_ > node->lowValue_) {
    parent->leftNode_ = node;
  } else {
    parent->rightNode_ = node;
  }
}

void HBIntervalTree::updateMaxHighForNodeAndAncestors(HBIntervalTreeNode* node) {
  for (; node != _rootNode.get(); node = node->parentNode_) {
    node->maxHigh_ = largestOf(node->highValue_, node->leftNode_->maxHigh_, node->rightNode_->maxHigh_);
  }
}

Ref<HBIntervalTreeNode>& HBIntervalTree::linkToNode(HBIntervalTreeNode* node) {
  HBIntervalTreeNode* parent = node->parentNode_;
  return parent->leftNode_.get() == node ? parent->leftNode_ : parent->rightNode_;
}

void HBIntervalTree::rotateNodeToLeft(HBIntervalTreeNode* x) {
  const Ref<HBIntervalTreeNode> y = x->rightNode_;
  x->rightNode_ = y->leftNode_;
  if (y->leftNode_ != _nilNode) y->leftNode_->parentNode_ = x;
  y->parentNode_ = x->parentNode_;
  Ref<HBIntervalTreeNode>& link = linkToNode(x);
  Ref<HBIntervalTreeNode> movedDown = std::move(link);  // keeps x alive while it is relinked
  link = y;
  y->leftNode_ = std::move(movedDown);
  x->parentNode_ = y.get();
  x->maxHigh_ = largestOf(x->highValue_, x->leftNode_->maxHigh_, x->rightNode_->maxHigh_);
  y->maxHigh_ = largestOf(x->maxHigh_, y->rightNode_->maxHigh_, y->highValue_);
}

void HBIntervalTree::rotateNodeToRight(HBIntervalTreeNode* y) {
  const Ref<HBIntervalTreeNode> x = y->leftNode_;
  y->leftNode_ = x->rightNode_;
  if (x->rightNode_ != _nilNode) x->rightNode_->parentNode_ = y;
  x->parentNode_ = y->parentNode_;
  Ref<HBIntervalTreeNode>& link = linkToNode(y);
  Ref<HBIntervalTreeNode> movedDown = std::move(link);
  link = x;
  x->rightNode_ = std::move(movedDown);
  y->parentNode_ = x.get();
  y->maxHigh_ = largestOf(y->highValue_, y->leftNode_->maxHigh_, y->rightNode_->maxHigh_);
  x->maxHigh_ = largestOf(x->leftNode_->maxHigh_, y->maxHigh_, x->highValue_);
}

// MARK: Removing

Id HBIntervalTree::removeObjectForIntervalWithLowValueHighValue(double low, double high) {
  if (_enumerationCount != 0) {
    NSException::raise(NSInternalInconsistencyException,
                       u"Trying to mutate interval tree by removing object during enumeration."_qs);
  }
  const Ref<HBIntervalTreeNode> node = nodeForIntervalWithLowValueHighValue(low, high);
  if (!node) return nullptr;
  return deleteNode(node.get());
}

Id HBIntervalTree::deleteNode(HBIntervalTreeNode* z) {
  HBIntervalTreeNode* const nil = _nilNode.get();
  const Ref<HBIntervalTreeNode> removed = z;  // its parent's link to it goes below
  const Id object = z->object_;

  // y: the node spliced out of its place, z itself or (with two children) its successor.
  const Ref<HBIntervalTreeNode> y =
      (z->leftNode_.get() == nil || z->rightNode_.get() == nil) ? z : succeedingNode(z);
  const Ref<HBIntervalTreeNode> x = y->leftNode_.get() != nil ? y->leftNode_ : y->rightNode_;
  // x may be the leaf sentinel: its parent is written here and read by the repair below.
  x->parentNode_ = y->parentNode_;
  linkToNode(y.get()) = x;

  const bool splicedWasRed = y->isRed_;
  if (y != z) {
    // The successor takes z's place, links and colour. When it was z's right child, z's right
    // link is x by now, so x's parent becomes y, and maxHigh is recomputed from y upwards.
    y->maxHigh_ = -kLargest;
    y->leftNode_ = z->leftNode_;
    y->rightNode_ = z->rightNode_;
    y->parentNode_ = z->parentNode_;
    z->leftNode_->parentNode_ = y.get();
    z->rightNode_->parentNode_ = y.get();
    linkToNode(z) = y;
    y->isRed_ = z->isRed_;
  }
  updateMaxHighForNodeAndAncestors(x->parentNode_);
  if (!splicedWasRed) balanceNode(x.get());

  // Out of the tree: no links into it, so a node a caller still holds never dangles.
  z->leftNode_ = nullptr;
  z->rightNode_ = nullptr;
  z->parentNode_ = nullptr;
  nil->parentNode_ = nil;
  return object;
}

void HBIntervalTree::balanceNode(HBIntervalTreeNode* x) {
  // The published deletion repair. The top node is taken once: the loop ends when it reaches
  // it, and the terminating cases set x to it to leave the loop.
  HBIntervalTreeNode* const top = _rootNode->leftNode_.get();
  while (!x->isRed_ && x != top) {
    HBIntervalTreeNode* parent = x->parentNode_;
    if (x == parent->leftNode_.get()) {
      HBIntervalTreeNode* sibling = parent->rightNode_.get();
      if (sibling->isRed_) {
        sibling->isRed_ = false;
        parent->isRed_ = true;
        rotateNodeToLeft(parent);
        sibling = parent->rightNode_.get();
      }
      if (!sibling->rightNode_->isRed_ && !sibling->leftNode_->isRed_) {
        sibling->isRed_ = true;
        x = parent;
        continue;
      }
      if (!sibling->rightNode_->isRed_) {
        sibling->leftNode_->isRed_ = false;
        sibling->isRed_ = true;
        rotateNodeToRight(sibling);
        sibling = parent->rightNode_.get();
      }
      sibling->isRed_ = parent->isRed_;
      parent->isRed_ = false;
      sibling->rightNode_->isRed_ = false;
      rotateNodeToLeft(parent);
      x = top;
    } else {
      HBIntervalTreeNode* sibling = parent->leftNode_.get();
      if (sibling->isRed_) {
        sibling->isRed_ = false;
        parent->isRed_ = true;
        rotateNodeToRight(parent);
        sibling = parent->leftNode_.get();
      }
      if (!sibling->rightNode_->isRed_ && !sibling->leftNode_->isRed_) {
        sibling->isRed_ = true;
        x = parent;
        continue;
      }
      if (!sibling->leftNode_->isRed_) {
        sibling->rightNode_->isRed_ = false;
        sibling->isRed_ = true;
        rotateNodeToLeft(sibling);
        sibling = parent->leftNode_.get();
      }
      sibling->isRed_ = parent->isRed_;
      parent->isRed_ = false;
      sibling->leftNode_->isRed_ = false;
      rotateNodeToRight(parent);
      x = top;
    }
  }
  x->isRed_ = false;
}

// MARK: Finding

Ref<HBIntervalTreeNode> HBIntervalTree::nodeForIntervalWithLowValueHighValue(double low, double high) const {
  // Rotations can put a node below another with the same low value on either side, so a
  // single path misses some. Equal lows are adjacent in key order: start at the first node
  // whose low is not below the given one and go through the run of equal lows.
  HBIntervalTreeNode* const nil = _nilNode.get();
  HBIntervalTreeNode* first = nullptr;
  for (HBIntervalTreeNode* x = _rootNode->leftNode_.get(); x != nil;) {
    if (x->lowValue_ >= low) {
      first = x;
      x = x->leftNode_.get();
    } else {
      x = x->rightNode_.get();
    }
  }
  for (HBIntervalTreeNode* x = first; x && x != nil && x->lowValue_ == low; x = succeedingNode(x)) {
    if (x->highValue_ == high) return x;
  }
  return nullptr;
}

HBIntervalTreeNode* HBIntervalTree::succeedingNode(HBIntervalTreeNode* x) const {
  HBIntervalTreeNode* const nil = _nilNode.get();
  if (HBIntervalTreeNode* y = x->rightNode_.get(); y != nil) {
    while (y->leftNode_.get() != nil) y = y->leftNode_.get();
    return y;
  }
  HBIntervalTreeNode* y = x->parentNode_;
  while (x == y->rightNode_.get()) {
    x = y;
    y = y->parentNode_;
  }
  return y == _rootNode.get() ? nil : y;
}

HBIntervalTreeNode* HBIntervalTree::precedingNode(HBIntervalTreeNode* x) const {
  HBIntervalTreeNode* const nil = _nilNode.get();
  if (HBIntervalTreeNode* y = x->leftNode_.get(); y != nil) {
    while (y->rightNode_.get() != nil) y = y->rightNode_.get();
    return y;
  }
  HBIntervalTreeNode* y = x->parentNode_;
  while (x == y->leftNode_.get()) {
    if (y == _rootNode.get()) return nil;
    x = y;
    y = y->parentNode_;
  }
  return y;
}

Ref<HBIntervalTreeNode> HBIntervalTree::nodePrecedingNode(const Ref<HBIntervalTreeNode>& node) const {
  HBAssert(node && node->parentNode_, "nodePrecedingNode needs a node of the tree");
  return precedingNode(node.get());
}

Ref<HBIntervalTreeNode> HBIntervalTree::nodeSucceedingNode(const Ref<HBIntervalTreeNode>& node) const {
  HBAssert(node && node->parentNode_, "nodeSucceedingNode needs a node of the tree");
  return succeedingNode(node.get());
}

Ref<NSArray> HBIntervalTree::allObjects() const {
  const Ref<NSMutableArray> objects = NSMutableArray::array();
  if (_rootNode->leftNode_ != _nilNode) _rootNode->leftNode_->addObjectsInSubtreeToObjectsWithNilNode(objects, _nilNode);
  return objects;
}

// MARK: Overlap queries

void HBIntervalTree::enumerateNodesInIntervalWithLowValueHighValueUsingBlock(
    double low, double high, HB::FunctionRef<void(const Ref<HBIntervalTreeNode>& node, bool& stop)> block) {
  HBAssert(block, "enumerating an interval tree needs a block");
  const Ref<HBIntervalTree> keepAlive = this;  // the block may drop the last other reference
  ++_enumerationCount;
  const HB::ScopeExit done([this] { --_enumerationCount; });

  HBIntervalTreeNode* const nil = _nilNode.get();
  HBFoundation::inline_vector<HBIntervalTreeRecursionNode, 32> stack;
  stack.push_back({nullptr, 0, false});
  uint64_t currentParent = 0;
  // The walk holds the link to the current node, not the node, so the block gets a reference
  // without a retain per node. No link changes while the count is up.
  const Ref<HBIntervalTreeNode>* link = &_rootNode->leftNode_;
  bool stop = false;
  while (link->get() != nil) {
    HBIntervalTreeNode* node = link->get();
    if (node->overlapsWithIntervalWithLowValueHighValue(low, high)) {
      block(*link, stop);
      if (stop) return;
      stack[currentParent].searchRight = true;
    }
    // The sentinel's maxHigh (the lowest double) reaches a query from -infinity; an empty left
    // subtree must not count as one that holds an interval, or the right one would be skipped.
    if (node->leftNode_.get() != nil && node->leftNode_->maxHigh_ >= low) {
      stack.push_back({node, currentParent, false});
      currentParent = stack.size() - 1;
      link = &node->leftNode_;
    } else {
      link = &node->rightNode_;
    }
    // Back up to the nearest node whose right subtree may still overlap. A left subtree that
    // reached low without overlapping holds an interval starting after high, and everything
    // to its right starts no earlier, so that right subtree is skipped.
    while (link->get() == nil && stack.size() > 1) {
      const HBIntervalTreeRecursionNode entry = stack.back();
      stack.pop_back();
      if (entry.searchRight) {
        link = &entry.node->rightNode_;
        currentParent = entry.parentIndex;
        stack[currentParent].searchRight = true;
      }
    }
  }
}

Ref<NSSet> HBIntervalTree::nodesInIntervalWithLowValueHighValue(double low, double high) {
  const Ref<NSMutableSet> nodes = NSMutableSet::set();
  enumerateNodesInIntervalWithLowValueHighValueUsingBlock(
      low, high, [&](const Ref<HBIntervalTreeNode>& node, bool&) { nodes->addObject(node); });
  return nodes;
}

Ref<NSSet> HBIntervalTree::objectsInIntervalWithLowValueHighValue(double low, double high) {
  const Ref<NSMutableSet> objects = NSMutableSet::set();
  enumerateNodesInIntervalWithLowValueHighValueUsingBlock(low, high, [&](const Ref<HBIntervalTreeNode>& node, bool&) {
    if (node->object()) objects->addObject(node->object());  // a caller may have set it to nil
  });
  return objects;
}

bool HBIntervalTree::containsObjectsInIntervalWithLowValueHighValue(double low, double high) {
  bool found = false;
  enumerateNodesInIntervalWithLowValueHighValueUsingBlock(low, high, [&](const Ref<HBIntervalTreeNode>&, bool& stop) {
    found = true;
    stop = true;
  });
  return found;
}

// MARK: Diagnostics

QString HBIntervalTree::dotRepresentation() const { return _rootNode->leftNode_->dotRepresentation(); }

void HBIntervalTree::showInGraphvizWithName(const QString& name) const {
  QString fileName = name;
  fileName.replace(u'/', u'_');  // the file stays inside the temporary folder
  QString path = NSTemporaryDirectory() + fileName + u".dot"_qs;
  path.remove(u' ');
  const QByteArray text = (u"digraph RBTree {\n"_qs + dotRepresentation() + u"\n}\n"_qs).toUtf8();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) return;
  // No shell: the path is one argument whatever it holds.
  QProcess::startDetached(u"xdg-open"_qs, {path});
}

bool HBIntervalTree::checkMaxHighOfNodeCurrentHighMatch(const Ref<HBIntervalTreeNode>& node, double currentHigh,
                                                       bool match) const {
  if (match) return true;
  if (!node || node == _nilNode || node == _rootNode) return false;
  return node->highValue_ == currentHigh || checkMaxHighOfNodeCurrentHighMatch(node->leftNode_, currentHigh, false) ||
         checkMaxHighOfNodeCurrentHighMatch(node->rightNode_, currentHigh, false);
}

void HBIntervalTree::checkMaxHighOfNode(const Ref<HBIntervalTreeNode>& node) const {
#if HB_DEBUG_CHECKS
  if (!node || node == _nilNode) return;
  checkMaxHighOfNode(node->leftNode_);
  HBAssert(node->maxHigh_ ==
               largestOf(node->highValue_, node->leftNode_->maxHigh_, node->rightNode_->maxHigh_),
           "maxHigh %f of [%f, %f] is not the largest high below it", node->maxHigh_, node->lowValue_,
           node->highValue_);
  HBAssert(checkMaxHighOfNodeCurrentHighMatch(node, node->maxHigh_, false),
           "no interval under [%f, %f] ends at its maxHigh %f", node->lowValue_, node->highValue_, node->maxHigh_);
  checkMaxHighOfNode(node->rightNode_);
#else
  (void)node;
#endif
}

#if HB_DEBUG_CHECKS
namespace {

// The black height of the subtree; asserts the links, the red rule and the key order on the way.
int checkedBlackHeight(const HBIntervalTreeNode* node, const HBIntervalTreeNode* nil, double& previousKey) {
  if (node == nil) return 1;
  for (const HBIntervalTreeNode* child : {node->leftNode().get(), node->rightNode().get()}) {
    HBAssert(child, "a node of the tree lacks a child link");
    HBAssert(child == nil || child->parentNode() == node, "a child's parent link does not point back");
    HBAssert(!(node->isRed() && child->isRed()), "red node [%f, %f] has a red child", node->lowValue(),
             node->highValue());
  }
  const int left = checkedBlackHeight(node->leftNode().get(), nil, previousKey);
  HBAssert(!(node->key() < previousKey), "key %f follows the larger key %f", node->key(), previousKey);
  previousKey = node->key();
  const int right = checkedBlackHeight(node->rightNode().get(), nil, previousKey);
  HBAssert(left == right, "paths below [%f, %f] pass %d and %d black nodes", node->lowValue(), node->highValue(),
           left, right);
  return left + (node->isRed() ? 0 : 1);
}

}  // namespace
#endif

void HBIntervalTree::checkAssertions() const {
#if HB_DEBUG_CHECKS
  HBAssert(_nilNode->key() == -kLargest && _nilNode->high() == -kLargest && _nilNode->maxHigh() == -kLargest &&
               !_nilNode->isRed(),
           "the leaf sentinel changed");
  HBAssert(_rootNode->key() == kLargest && _rootNode->high() == kLargest && _rootNode->maxHigh() == kLargest &&
               !_rootNode->isRed() && _rootNode->rightNode() == _nilNode,
           "the root sentinel changed");
  const Ref<HBIntervalTreeNode>& top = _rootNode->leftNode_;
  HBAssert(!top->isRed(), "the top node is red");
  HBAssert(top == _nilNode || top->parentNode_ == _rootNode.get(), "the top node's parent is not the root sentinel");
  double previousKey = -std::numeric_limits<double>::infinity();
  checkedBlackHeight(top.get(), _nilNode.get(), previousKey);
  checkMaxHighOfNode(top);
#endif
}
