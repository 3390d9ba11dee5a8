// HBTreeNode(Navigation): parents, siblings, levels, enumeration, tree order and descriptions.
#include "HBFoundation/TreeController/HBTreeNode.h"

#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <vector>

namespace {

bool enumerableContains(const Id& nodes, const Ref<HBTreeNode>& node) {
  return nodes && node && nodes->enumerable_containsObject(node);
}

// Depth first over the lists `children` gives; YES when the block stopped.
bool enumerateDepthFirst(const Ref<HBTreeNode>& node,
                         HB::FunctionRef<Ref<NSArray>(const Ref<HBTreeNode>&)> children,
                         HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block) {
  bool stop = false;
  block(node, stop);
  if (stop) return true;
  for (const Id& child : NS::enumerable(children(node))) {
    if (enumerateDepthFirst(child.as<HBTreeNode>(), children, block)) return true;
  }
  return false;
}

}  // namespace

int64_t HBTreeNode::level() {
  if (!isPresent()) return -1;
  int64_t level = -1;
  for (Ref<HBTreeNode> node = parentNode(); node; node = node->parentNode()) ++level;
  return level;
}

bool HBTreeNode::isAncestorOfNode(const Ref<HBTreeNode>& node) {
  for (Ref<HBTreeNode> current = node; current; current = current->parentNode()) {
    if (current.get() == this) return true;
  }
  return false;
}

void HBTreeNode::enumerateAncestorsUsingBlock(HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block) {
  bool stop = false;
  for (Ref<HBTreeNode> node = parentNode(); node && !stop; node = node->parentNode()) block(node, stop);
}

Ref<HBTreeNode> HBTreeNode::nearestAncestorNodeInNodes(const Id& nodes) {
  for (Ref<HBTreeNode> node = parentNode(); node; node = node->parentNode()) {
    if (enumerableContains(nodes, node)) return node;
  }
  return nullptr;
}

Ref<NSSet> HBTreeNode::topLevelNodesOfNodes(const Id& nodes) {
  const Ref<NSMutableSet> result = NSMutableSet::set();
  for (const Id& element : NS::enumerable(nodes)) {
    const Ref<HBTreeNode> node = element.as<HBTreeNode>();
    if (node && !node->hasAncestorNodeInNodes(nodes)) result->addObject(node);
  }
  return result;
}

Ref<NSSet> HBTreeNode::descendantNodesInNodes(const Id& nodes) {
  const Ref<NSMutableSet> result = NSMutableSet::set();
  for (const Id& element : NS::enumerable(nodes)) {
    const Ref<HBTreeNode> node = element.as<HBTreeNode>();
    if (node && node.get() != this && isAncestorOfNode(node)) result->addObject(node);
  }
  return result;
}

bool HBTreeNode::hasDescendantNodesInNodes(const Id& nodes) {
  for (const Id& element : NS::enumerable(nodes)) {
    const Ref<HBTreeNode> node = element.as<HBTreeNode>();
    if (node && node.get() != this && isAncestorOfNode(node)) return true;
  }
  return false;
}

Ref<NSSet> HBTreeNode::descendantNodes() {
  if (childNodes()->count() == 0) return nullptr;
  const Ref<NSMutableSet> result = NSMutableSet::set();
  enumerateNodesUsingBlock([&](const Ref<HBTreeNode>& node, bool&) {
    if (node.get() != this) result->addObject(node);
  });
  return result;
}

Ref<HBTreeNode> HBTreeNode::precedingSibling() {
  const Ref<HBTreeNode> parent = parentNode();
  if (!parent) return nullptr;
  const Ref<NSArray> siblings = parent->childNodes();
  const uint64_t index = siblings->indexOfObjectIdenticalTo(Id(this));
  if (index == NSArray::kNotFound || index == 0) return nullptr;
  return siblings->objectAtIndex(index - 1).as<HBTreeNode>();
}

Ref<HBTreeNode> HBTreeNode::succeedingSibling() {
  const Ref<HBTreeNode> parent = parentNode();
  if (!parent) return nullptr;
  const Ref<NSArray> siblings = parent->childNodes();
  const uint64_t index = siblings->indexOfObjectIdenticalTo(Id(this));
  if (index == NSArray::kNotFound || index + 1 >= siblings->count()) return nullptr;
  return siblings->objectAtIndex(index + 1).as<HBTreeNode>();
}

void HBTreeNode::enumerateSucceedingSiblingsUsingBlock(
    HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block) {
  const Ref<HBTreeNode> parent = parentNode();
  if (!parent) return;
  const Ref<NSArray> siblings = parent->childNodes();
  const uint64_t index = siblings->indexOfObjectIdenticalTo(Id(this));
  if (index == NSArray::kNotFound) return;
  bool stop = false;
  for (uint64_t i = index + 1; i < siblings->count() && !stop; ++i)
    block(siblings->objectAtIndex(i).as<HBTreeNode>(), stop);
}

void HBTreeNode::enumeratePreceedingSiblingsUsingBlock(
    HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block) {
  const Ref<HBTreeNode> parent = parentNode();
  if (!parent) return;
  const Ref<NSArray> siblings = parent->childNodes();
  const uint64_t index = siblings->indexOfObjectIdenticalTo(Id(this));
  if (index == NSArray::kNotFound) return;
  bool stop = false;
  for (uint64_t i = index; i > 0 && !stop; --i) block(siblings->objectAtIndex(i - 1).as<HBTreeNode>(), stop);
}

bool HBTreeNode::enumerateNodesUsingBlock(HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block) {
  return enumerateDepthFirst(
      this, [](const Ref<HBTreeNode>& node) { return node->childNodes(); }, block);
}

bool HBTreeNode::enumerateRawNodesUsingBlock(HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block) {
  return enumerateDepthFirst(
      this, [](const Ref<HBTreeNode>& node) { return node->rawChildNodes(); }, block);
}

bool HBTreeNode::enumerateDirectRawNodesUsingBlock(
    HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block) {
  return enumerateDepthFirst(
      this, [](const Ref<HBTreeNode>& node) { return node->directRawChildNodes(); }, block);
}

NSComparisonResult HBTreeNode::compareTreeLocation(const Ref<HBTreeNode>& other) {
  HBAssert(other && _isInRawTree && other->isInRawTree(),
           "Cannot compare tree location of nodes which are not both in the tree");
  if (other.get() == this) return NSOrderedSame;
  const auto depth = [](Ref<HBTreeNode> node) {
    int64_t depth = 0;
    for (; node; node = node->parentNode()) ++depth;
    return depth;
  };
  Ref<HBTreeNode> mine = this, theirs = other;
  int64_t myDepth = depth(mine), theirDepth = depth(theirs);
  const bool thisIsDeeper = myDepth > theirDepth;
  while (myDepth > theirDepth) mine = mine->parentNode(), --myDepth;
  while (theirDepth > myDepth) theirs = theirs->parentNode(), --theirDepth;
  if (mine == theirs) return thisIsDeeper ? NSOrderedDescending : NSOrderedAscending;
  // Outside the contract (a node that is not present): answer something that terminates.
  while (mine && theirs && mine->parentNode() != theirs->parentNode()) {
    mine = mine->parentNode();
    theirs = theirs->parentNode();
  }
  if (!mine || !theirs || !mine->parentNode()) return NSOrderedSame;
  for (const Id& child : mine->parentNode()->childNodes()->enumerable()) {
    if (child == Id(mine)) return NSOrderedAscending;
    if (child == Id(theirs)) return NSOrderedDescending;
  }
  return NSOrderedSame;
}

// MARK: Descriptions

QString HBTreeNode::description() const {
  if (isRootNode()) {
    return NS::stringWithFormat(u"%@, root node of %@"_qs, class_()->name(),
                                _treeController->shortDescription());
  }
  QString text = NS::stringWithFormat(u"%@<%p>"_qs, class_()->name(), static_cast<const void*>(this));
  if (_isSelected) text += u" (selected)"_qs;
  if (_representedObject) text += NS::stringWithFormat(u" for %@"_qs, _representedObject->shortDescription());
  return text;
}

QString HBTreeNode::descriptionWithKeyPath(const QString& keyPath) {
  QString text;
  fillDescriptionLevelKeyPath(text, 0, keyPath);
  return text;
}

void HBTreeNode::fillDescriptionLevelKeyPath(QString& description, int64_t level, const QString& keyPath) {
  const Id value =
      _representedObject && !keyPath.isEmpty() ? _representedObject->valueForKeyPath(keyPath) : Id();
  description += QString(int(level * 3), u' ');
  description += NS::stringWithFormat(u"%@ %@\n"_qs, this->description(), value);
  for (const Id& child : childNodes()->enumerable()) {
    child.as<HBTreeNode>()->fillDescriptionLevelKeyPath(description, level + 1, keyPath);
  }
}

QString HBTreeNode::directPresenceString() const {
  switch (directPresence()) {
    case HBTreeNodePresenceAbsent:
      return u"0"_qs;
    case HBTreeNodePresencePresent:
      return u"1"_qs;
    case HBTreeNodePresencePresentForDescendants:
      return u"(1)"_qs;
    case HBTreeNodePresenceUnknown:
      break;
  }
  return u"-"_qs;
}

namespace {

QString filterStateString(HBTreeNodeFilterState state) {
  if (state == HBTreeNodeFilterStatePasses) return u"1"_qs;
  if (state == HBTreeNodeFilterStateFails) return u"0"_qs;
  return u"-"_qs;
}

}  // namespace

QString HBTreeNode::directFilterStateString() const { return filterStateString(_filterState); }

QString HBTreeNode::directDescendantFilterStateString() const {
  return filterStateString(_descendantFilterState);
}

// One line per node of the built raw subtree: indentation by depth, presence, own and
// descendant filter state, then the node.
QString HBTreeNode::dumpSubtreePresenceStates() {
  QString text;
  std::vector<const HBTreeNode*> path;
  enumerateDirectRawNodesUsingBlock([&](const Ref<HBTreeNode>& node, bool&) {
    while (!path.empty() && node->directRawParentNode().get() != path.back()) path.pop_back();
    text += QString(int(path.size() * 3), u' ');
    text += NS::stringWithFormat(u"%@ %@/%@ %@\n"_qs, node->directPresenceString(),
                                 node->directFilterStateString(), node->directDescendantFilterStateString(),
                                 node->description());
    path.push_back(node.get());
  });
  return text;
}
