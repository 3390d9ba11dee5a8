// HBTreeController(Selection): the selected nodes, their remembered ancestor paths and lazy validation.
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/TreeController/HBTreeControllerDelegate.h"
#include "HBFoundation/TreeController/HBTreeNode.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

const QString kSelectedNodesKey = u"selectedNodes"_qs;

// The first node of the shown tree, the root node included, that can be selected.
Ref<HBTreeNode> firstSelectableShownNode(HBTreeController& controller) {
  Ref<HBTreeNode> found;
  controller.enumerateSubTreeUsingBlock(controller.rootNode(),
                                        [&](const Ref<HBTreeNode>& node, bool&, bool& stop) {
                                          if (!node->isSelectable()) return;
                                          found = node;
                                          stop = true;
                                        });
  return found;
}

}  // namespace

Ref<NSSet> HBTreeController::ClassMethods::keyPathsForValuesAffectingSelectedObjects() {
  return NSSet::setWithObject(Id(kSelectedNodesKey));
}

// MARK: Flags

void HBTreeController::setAllowsEmptySelection(bool allowsEmptySelection) {
  _allowsEmptySelection = allowsEmptySelection;
  // The current selection may be empty although it must not be any more.
  if (!allowsEmptySelection) invalidateSelection();
}

// MARK: Reading the selection

Ref<NSArray> HBTreeController::selectedNodes() {
  ensureValidSelection();
  if (!_selectedNodes) {
    _selectedNodes = _selectionPathBySelectedNodes
                         ? sortedSelectionFrom(_selectionPathBySelectedNodes->allKeys())
                         : NSArray::array();
  }
  return _selectedNodes;
}

Ref<NSArray> HBTreeController::selectedObjects() {
  ensureValidSelection();
  if (!_selectedObjects) {
    const Ref<NSMutableArray> objects = NSMutableArray::array();
    for (const Id& node : selectedNodes()->enumerable())
      objects->addObjectIfNotNil(node.as<HBTreeNode>()->representedObject());
    _selectedObjects = objects;
  }
  return _selectedObjects;
}

uint64_t HBTreeController::directSelectionCount() const {
  return _selectionPathBySelectedNodes ? _selectionPathBySelectedNodes->count() : 0;
}

void HBTreeController::directEnumerateSelectedNodesUsingBlock(
    HB::FunctionRef<void(const Ref<HBTreeNode>&, bool&)> block) const {
  if (!_selectionPathBySelectedNodes) return;
  // The keys as they are now: the block may change the selection.
  bool stop = false;
  for (const Id& node : _selectionPathBySelectedNodes->allKeys()->enumerable()) {
    block(node.as<HBTreeNode>(), stop);
    if (stop) return;
  }
}

Ref<NSArray> HBTreeController::sortedSelectionFrom(const Id& nodes) {
  std::vector<Ref<HBTreeNode>> sorted;
  for (const Id& node : NS::enumerable(nodes)) sorted.push_back(node.as<HBTreeNode>());
  // Mixing tree order with identity order is not a strict weak order, which std::sort may
  // run past the ends on; the merge sort stays inside whatever the comparator answers.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Ref<HBTreeNode>& lhs, const Ref<HBTreeNode>& rhs) {
    if (lhs->isInRawTree() && rhs->isInRawTree()) return lhs->compareTreeLocation(rhs) == NSOrderedAscending;
    return std::less<const HBTreeNode*>()(lhs.get(), rhs.get());
  });
  return NSArray::arrayWithVector(std::vector<Id>(sorted.begin(), sorted.end()));
}

// MARK: Changing the selection

Ref<NSDictionary> HBTreeController::ancestorPathByNodesForNodes(const Id& nodes) {
  const Ref<NSMutableDictionary> paths = NSMutableDictionary::dictionary();
  for (const Id& element : NS::enumerable(nodes)) {
    const Ref<HBTreeNode> node = element.as<HBTreeNode>();
    const Ref<NSMutableArray> ancestors = NSMutableArray::array();
    node->enumerateAncestorsUsingBlock(
        [&](const Ref<HBTreeNode>& ancestor, bool&) { ancestors->addObject(ancestor); });
    paths->setObjectForKey(ancestors, node);  // nodes copy as themselves: keyed by identity
  }
  return paths;
}

void HBTreeController::setSelectionToNodes(const Id& nodes) {
  // A disposed controller's nodes are gone and nobody may hear of selection changes.
  if (_isDisposed) return;
  const Ref<NSMutableSet> selection = NSMutableSet::set();
  for (const Id& element : NS::enumerable(nodes)) {
    const Ref<HBTreeNode> node = element.as<HBTreeNode>();
    if (node && node->isSelectable()) selection->addObject(node);
  }
  // A refused empty selection keeps the previous one.
  if (selection->count() == 0 && !_allowsEmptySelection && firstSelectableShownNode(*this)) return;

  const auto tellWillChange = [this](HBSelectionChangeLevel level) {
    if (!_delegateRespondsToSelectionChange) return;
    if (const ProtoRef<HBTreeControllerDelegate> told = delegate())
      told->treeControllerSelectionWillChange(this, level);
  };
  // 0: nothing changed yet; then the highest HBSelectionChangeLevel announced.
  int32_t level = 0;
  if (_selectionPathBySelectedNodes) {
    for (const Id& element : _selectionPathBySelectedNodes->allKeys()->enumerable()) {
      const Ref<HBTreeNode> node = element.as<HBTreeNode>();
      if (selection->containsObject(node)) continue;
      if (level == 0) {
        _isInSelectionChange = true;
        tellWillChange(HBSelectionChangeLevelHidden);
        willChangeValueForKey(kSelectedNodesKey);
        level = HBSelectionChangeLevelHidden;
      }
      if (level <= HBSelectionChangeLevelHidden && node->isPresent()) {
        level = HBSelectionChangeLevelVisible;
        tellWillChange(HBSelectionChangeLevelVisible);
      }
      node->setIsSelected(false);
    }
  }
  for (const Id& element : selection->enumerable()) {
    const Ref<HBTreeNode> node = element.as<HBTreeNode>();
    if (node->isSelected()) continue;
    if (level <= HBSelectionChangeLevelHidden) {
      _isInSelectionChange = true;
      tellWillChange(HBSelectionChangeLevelVisible);
      if (level == 0) willChangeValueForKey(kSelectedNodesKey);
    }
    node->setIsSelected(true);
    level = HBSelectionChangeLevelVisible;
  }
  // Nothing changed: nothing is sent and the remembered paths stay as they were.
  if (level == 0) return;

  _selectedNodes = nullptr;
  _selectedObjects = nullptr;
  _selectionPathBySelectedNodes = ancestorPathByNodesForNodes(selection);
  _isInSelectionChange = false;
  if (_delegateRespondsToSelectionChange) {
    if (const ProtoRef<HBTreeControllerDelegate> told = delegate())
      told->treeControllerSelectionDidChange(this, HBSelectionChangeLevel(level));
  }
  didChangeValueForKey(kSelectedNodesKey);
}

void HBTreeController::setSelectionToObjects(const Id& objects) {
  const Ref<NSMutableArray> nodes = NSMutableArray::array();
  for (const Id& object : NS::enumerable(objects)) {
    const Ref<HBTreeNode> node = nodeForObjectCreateIfNone(object, true);
    if (node && node->ensureSelectable()) nodes->addObject(node);
  }
  setSelectionToNodes(nodes);
}

// MARK: Validation

void HBTreeController::invalidateSelection() {
  if (!_isSelectionValid) return;
  _isSelectionValid = false;
  // Whoever was handed a list hears of drops without reading again.
  if (_selectedNodes) {
    WeakRef<HBTreeController> weakSelf(this);
    delayedPerformWithMomentRestrictionBlock(1, [weakSelf] {
      if (const Ref<HBTreeController> controller = weakSelf.lock()) controller->ensureValidSelection();
    });
  }
  // The changed lists may have moved selected nodes: the next read sorts them again.
  _selectedNodes = nullptr;
  _selectedObjects = nullptr;
}

void HBTreeController::ensureValidSelection() {
  if (!_isSelectionValid && !_isInSelectionChange) validateSelection();
}

void HBTreeController::validateSelection() {
  groups();  // brings pending group updates in first
  _isSelectionValid = true;
  const Ref<NSDictionary> current = _selectionPathBySelectedNodes;
  Ref<NSMutableDictionary> reduced;
  if (current) {
    for (const Id& element : current->allKeys()->enumerable()) {
      const Ref<HBTreeNode> node = element.as<HBTreeNode>();
      if (node->isSelectable()) continue;
      // Rebuilding the remembered ancestors' lists from the top takes the node back in when
      // its object is still a child there.
      const Ref<NSArray> path = current->objectForKey(element).as<NSArray>();
      for (uint64_t index = NS::count(path); index > 0; --index) {
        const Ref<HBTreeNode> ancestor = path->objectAtIndex(index - 1).as<HBTreeNode>();
        if (ancestor->isInRawTree()) ancestor->rawChildNodes();
      }
      if (node->isSelectable()) continue;
      if (!reduced) reduced = NSMutableDictionary::dictionaryWithDictionary(current);
      reduced->removeObjectForKey(element);
    }
  }
  const Ref<NSDictionary> kept = reduced ? Ref<NSDictionary>(reduced) : current;
  Id nodes = kept ? Id(kept->allKeys()) : Id();
  // Never selected counts as empty: a controller that must not be empty gets a selection.
  if (NS::count(kept) == 0 && !_allowsEmptySelection) {
    if (const Ref<HBTreeNode> first = firstSelectableShownNode(*this)) nodes = NSArray::of({first});
  }
  if (nodes) setSelectionToNodes(nodes);
}
