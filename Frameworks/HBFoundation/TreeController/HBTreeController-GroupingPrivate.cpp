// HBTreeController(GroupingPrivate): building the groups: collecting the objects, cutting them
// tier by tier, hierarchy groups below the last tier, and taking over groups of the last build.
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBObserverDependency.h"
#include "HBFoundation/TreeController/HBGroup.h"
#include "HBFoundation/TreeController/HBGrouping.h"
#include "HBFoundation/TreeController/HBGroupingTier.h"
#include "HBFoundation/TreeController/HBTreeNode.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCompoundPredicate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// Children met below each ancestor while hierarchy groups are made, keyed by the ancestor's
// identity; each list keeps the first-met order without duplicates.
struct HBTreeController::HierarchyChildren {
  struct Children {
    std::vector<Id> ordered;
    std::unordered_set<const NSObject*> seen;
  };
  std::unordered_map<const NSObject*, Children> byParent;  // the parents are kept alive by the caller's objects

  void add(const Id& parent, const Id& child) {
    Children& children = byParent[parent.get()];
    if (children.seen.insert(child.get()).second) children.ordered.push_back(child);
  }
  const Children* find(const Id& parent) const {
    const auto found = byParent.find(parent.get());
    return found == byParent.end() ? nullptr : &found->second;
  }
};

namespace {

std::vector<Ref<HBGroupingTier>> tiersOfGrouping(const Ref<HBGrouping>& grouping) {
  std::vector<Ref<HBGroupingTier>> tiers;
  for (const Id& tier : NS::enumerable(grouping ? grouping->tiers() : nullptr)) {
    if (const Ref<HBGroupingTier> groupingTier = tier.as<HBGroupingTier>()) tiers.push_back(groupingTier);
  }
  return tiers;
}

// The members of a group that are groups themselves: the candidates one level down.
Ref<NSArray> memberGroupsOfGroup(const Id& object) {
  const HBGroup* group = dynamic_cast<const HBGroup*>(object.get());
  if (!group) return nullptr;
  std::vector<Id> members;
  // A plain type check: no reference is taken for members that are not kept.
  for (const Id& member : NS::enumerable(group->groupChildren())) {
    if (dynamic_cast<const HBGroup*>(member.get())) members.push_back(member);
  }
  return NSArray::arrayWithVector(std::move(members));
}

// An uninitialised group of the configured class (HBGroup without one).
Ref<HBGroup> allocGroupOfClass(const Id& groupClass) {
  NSClass* cls = groupClass ? dynamic_cast<NSClass*>(groupClass.get()) : nullptr;
  const Ref<HBGroup> group = (cls ? cls : HBGroup::classObject())->createInstance().as<HBGroup>();
  HBAssert(group, "the group class must make HBGroups, not %@", groupClass);
  return group;
}

// Identical or equal values lie in one group whatever the tier's comparison; testing this first
// spares a comparison (a collation, for texts) between the neighbours of one group.
bool isSameValue(const Id& a, const Id& b) { return a == b || (a && b && a->isEqual(b.get())); }

// Appends the members that are not groups, depth first: the objects of a build in their order.
void addLeavesOfGroups(const Ref<NSArray>& groups, std::vector<Id>& leaves) {
  for (const Id& element : NS::enumerable(groups)) {
    if (const HBGroup* group = dynamic_cast<const HBGroup*>(element.get())) {
      addLeavesOfGroups(group->groupChildren(), leaves);
    } else {
      leaves.push_back(element);
    }
  }
}

// The objects in the order they had in the previous build, those new to it after them in their
// given order. The tiers sort stably and adaptively, so a rebuild after a few changes compares
// little more than once per object instead of sorting from scratch. The order of objects with
// equal values is not part of the result, so this changes no group.
std::vector<Id> objectsInOrderOfPreviousGroups(const std::vector<Id>& objects, const Ref<NSArray>& previousGroups) {
  std::vector<Id> previous;
  previous.reserve(objects.size());  // the last build's objects are mostly the same ones
  addLeavesOfGroups(previousGroups, previous);
  if (previous.empty()) return objects;
  // Membership by address in a sorted list: no allocation per object.
  std::vector<const NSObject*> addresses;
  addresses.reserve(objects.size());
  for (const Id& object : objects) addresses.push_back(object.get());
  std::sort(addresses.begin(), addresses.end());
  if (std::adjacent_find(addresses.begin(), addresses.end()) != addresses.end()) {
    return objects;  // an object met twice: keep the given order
  }
  std::vector<bool> isPlaced(addresses.size());
  const auto place = [&](const NSObject* address) {
    const auto found = std::lower_bound(addresses.begin(), addresses.end(), address);
    if (found == addresses.end() || *found != address) return false;
    const size_t index = size_t(found - addresses.begin());
    if (isPlaced[index]) return false;
    isPlaced[index] = true;
    return true;
  };
  std::vector<Id> ordered;
  ordered.reserve(objects.size());
  for (Id& object : previous) {
    if (place(object.get())) ordered.push_back(std::move(object));
  }
  for (const Id& object : objects) {
    if (place(object.get())) ordered.push_back(object);
  }
  return ordered;
}

// A stable sort that finds the ascending runs first: one pass for sorted input, a few merges
// for input sorted but for a few elements, a plain stable sort for input without order.
template <class T, class Less>
void sortStablyByRuns(std::vector<T>& items, Less less) {
  const size_t n = items.size();
  std::vector<size_t> runStarts{0};
  for (size_t i = 1; i < n; ++i) {
    if (less(items[i], items[i - 1])) runStarts.push_back(i);
  }
  if (runStarts.size() == 1) return;
  if (runStarts.size() > 8 && runStarts.size() > n / 32) {
    std::stable_sort(items.begin(), items.end(), less);
    return;
  }
  std::vector<T> merged(n);
  while (runStarts.size() > 1) {
    std::vector<size_t> mergedStarts;
    for (size_t r = 0; r < runStarts.size(); r += 2) {
      const size_t begin = runStarts[r];
      const size_t middle = r + 1 < runStarts.size() ? runStarts[r + 1] : n;
      const size_t end = r + 2 < runStarts.size() ? runStarts[r + 2] : n;
      // std::merge takes equal elements from the first run first: the sort stays stable.
      std::merge(std::make_move_iterator(items.begin() + begin), std::make_move_iterator(items.begin() + middle),
                 std::make_move_iterator(items.begin() + middle), std::make_move_iterator(items.begin() + end),
                 merged.begin() + begin, less);
      mergedStarts.push_back(begin);
    }
    items.swap(merged);
    runStarts = std::move(mergedStarts);
  }
}

}  // namespace

// MARK: Updating and flushing

void HBTreeController::updateGroups() {
  _needsUpdateOfGroups = false;
  if (!_grouping) {
    _groups = nullptr;
    updateIndependentGroups();
    return;
  }
  const Ref<HBGrouping> grouping = _grouping;
  if (!_managedObjectContext) {
    _groups = groupsForGroupingObjectsGroupsToReuse(grouping, objectsToGroup(), _groups);
    updateIndependentGroups();
    return;
  }
  // Everything read while grouping (children, parents, the predicates) is recorded, and a change
  // of any of it flushes the groups with notification. The tier values are read apart, each
  // object's under its own dependency, so that a change tells which object's values to read again.
  std::vector<Id> objects;
  const Ref<HBManagedObjectContext> context = _managedObjectContext;
  context->withObserverSelectorCachePerformAccess(Id(this), HB_SEL("flushGroupsWithNotification"),
                                                  &_groupingChangeObservation, [&] { objects = objectsToGroup(); });
  prepareGroupedValuesOfObjects(objects);
  context->withObserverSelectorCachePerformAccess(Id(this), HB_SEL("flushGroupsWithNotification"),
                                                  &_groupingChangeObservation, [&] {
                                                    _groups = groupsForGroupingObjectsGroupsToReuse(grouping, objects,
                                                                                                    _groups);
                                                    updateIndependentGroups();
                                                  });
}

void HBTreeController::prepareGroupedValuesOfObjects(const std::vector<Id>& objects) {
  std::vector<Ref<HBGroupingTier>> tiers = tiersOfGrouping(_grouping);
  for (const Id& grouping : NS::enumerable(_independentGroupings)) {
    const std::vector<Ref<HBGroupingTier>> more = tiersOfGrouping(grouping.as<HBGrouping>());
    tiers.insert(tiers.end(), more.begin(), more.end());
  }
  if (!_groupedValuesByObject) _groupedValuesByObject = std::make_unique<IdentityMap<NSObject, GroupedValues>>(objects.size());
  IdentityMap<NSObject, GroupedValues>& valuesByObject = *_groupedValuesByObject;
  const uint64_t generation = ++_groupedValuesGeneration;
  for (const Id& object : objects) {
    const auto [found, isNew] = valuesByObject.try_emplace(object.get());
    if (isNew) found->second.first = object;
    GroupedValues& entry = found->second.second;
    entry.generation = generation;
    bool isComplete = entry.isValid && entry.values.size() == tiers.size();
    for (size_t t = 0; isComplete && t < tiers.size(); ++t) isComplete = entry.values[t].first == tiers[t];
    if (isComplete) continue;
    entry.values.clear();
    _managedObjectContext->withObserverSelectorCachePerformAccess(
        Id(this), HB_SEL("groupedValuesDidChange:"), &entry.observation, [&] {
          for (const Ref<HBGroupingTier>& tier : tiers) entry.values.emplace_back(tier, tier->groupedValueOfObject(object));
        });
    if (const Ref<HBObserverDependency> dependency = entry.observation.as<HBObserverDependency>())
      dependency->setRepresentedObject(object);
    entry.isValid = true;
  }
  // Objects no longer grouped take their dependencies with them.
  if (valuesByObject.size() <= objects.size()) return;
  for (auto it = valuesByObject.begin(); it != valuesByObject.end();) {
    if (it->second.second.generation == generation) {
      ++it;
      continue;
    }
    if (const Ref<HBObserverDependency> dependency = it->second.second.observation.as<HBObserverDependency>())
      dependency->dispose();
    it = valuesByObject.erase(it);
  }
}

Id HBTreeController::groupedValueOfObjectForGroupingTier(const Id& object, const Ref<HBGroupingTier>& tier) {
  if (_groupedValuesByObject) {
    const auto found = _groupedValuesByObject->find(object.get());
    if (found != _groupedValuesByObject->end() && found->second.second.isValid) {
      for (const auto& [valueTier, value] : found->second.second.values) {
        if (valueTier == tier) return value;
      }
    }
  }
  return tier->groupedValueOfObject(object);  // an object the build did not prepare
}

void HBTreeController::groupedValuesDidChange(const Id& dependency) {
  const Ref<HBObserverDependency> observation = dependency.as<HBObserverDependency>();
  const Id object = observation ? observation->representedObject() : Id();
  if (_groupedValuesByObject && object) {
    const auto found = _groupedValuesByObject->find(object.get());
    if (found != _groupedValuesByObject->end()) found->second.second.isValid = false;
  }
  flushGroupsWithNotification();
}

void HBTreeController::disposeGroupedValues() {
  const std::unique_ptr<IdentityMap<NSObject, GroupedValues>> values = std::move(_groupedValuesByObject);
  if (!values) return;
  for (auto& [key, entry] : *values) {
    if (const Ref<HBObserverDependency> dependency = entry.second.observation.as<HBObserverDependency>())
      dependency->dispose();
  }
}

void HBTreeController::flushGroups() {
  _needsUpdateOfGroups = true;
  if (!_isDisposed) registerOrphanedIndependentGroupNodes();  // a disposed controller keeps no orphans
}

int64_t HBTreeController::numberOfGroupingTiers() const {
  if (!_grouping) return 0;
  // The root group is one more level of groups in the grouping's order.
  return int64_t(NS::count(_grouping->tiers())) + (hasRootGroup() ? 1 : 0);
}

bool HBTreeController::keepsOrderOfChildNodesOfNode(const Ref<HBTreeNode>& node) {
  return isGrouped() && node->level() + 1 < numberOfGroupingTiers();
}

// MARK: Objects to group

Ref<NSPredicate> HBTreeController::resolvedPredicateForGrouping() const {
  const Ref<NSPredicate> groupingPredicate = _grouping ? _grouping->filterPredicate() : nullptr;
  if (_filterPredicate && groupingPredicate) {
    return NSCompoundPredicate::andPredicateWithSubpredicates({_filterPredicate, groupingPredicate});
  }
  return _filterPredicate ? _filterPredicate : groupingPredicate;
}

std::vector<Id> HBTreeController::objectsToGroup() {
  std::vector<Id> objects;
  recursivelyAddChildrenOfRepresentedObjectMatchingPredicateToObjects(nullptr, resolvedPredicateForGrouping(),
                                                                      objects);
  return objects;
}

void HBTreeController::recursivelyAddChildrenOfRepresentedObjectMatchingPredicateToObjects(
    const Id& object, const Ref<NSPredicate>& predicate, std::vector<Id>& objects) {
  const Id children = childrenWithoutGroupingsOfRepresentedObject(object);
  for (const Id& child : NS::enumerable(children)) {
    if (!predicate || predicate->evaluateWithObject(child)) objects.push_back(child);
    // A failing object's descendants may still match.
    recursivelyAddChildrenOfRepresentedObjectMatchingPredicateToObjects(child, predicate, objects);
  }
}

// MARK: Root groups

Ref<HBGroup> HBTreeController::newRootGroupForGrouping(const Ref<HBGrouping>& grouping) {
  const std::vector<Ref<HBGroupingTier>> tiers = tiersOfGrouping(grouping);
  const Id context = tiers.empty() ? Id() : tiers.back()->valueTypeContext().object();
  return allocGroupOfClass(_groupClass)->initWithHierarchyObjectManagedObjectContext(context, _managedObjectContext);
}

Ref<NSArray> HBTreeController::groupsForGroupingObjectsGroupsToReuse(const Ref<HBGrouping>& grouping,
                                                                     const std::vector<Id>& objects,
                                                                     const Ref<NSArray>& groupsToReuse) {
  Ref<HBGroup> root;
  Ref<NSArray> candidates = groupsToReuse;
  if (hasRootGroup() && NS::count(groupsToReuse) == 1) {
    root = groupsToReuse->firstObject().as<HBGroup>();
    // The previous root's tier groups are the candidates for the new ones, so that their
    // identity survives the rebuild as it does without a root group.
    candidates = memberGroupsOfGroup(root);
  }
  if (!root) root = newRootGroupForGrouping(grouping);
  root->setGroupChildren(NSArray::arrayWithVector(objectsInOrderOfPreviousGroups(objects, groupsToReuse)));
  applyGroupingTiersToGroupGroupsToReuseMaintainingHierarchy(tiersOfGrouping(grouping), root, candidates,
                                                             grouping->maintainsHierarchy());
  return hasRootGroup() ? NSArray::arrayWithObject(root) : root->groupChildren();
}

Ref<HBGroup> HBTreeController::groupForGroupingObjectsGroupToReuse(const Ref<HBGrouping>& grouping,
                                                                   const std::vector<Id>& objects,
                                                                   const Ref<HBGroup>& groupToReuse) {
  const Ref<HBGroup> root = newRootGroupForGrouping(grouping);
  root->setGroupChildren(NSArray::arrayWithVector(
      objectsInOrderOfPreviousGroups(objects, groupToReuse ? NSArray::arrayWithObject(groupToReuse) : nullptr)));
  // The previous root's tier groups are offered, not the previous root itself, whose missing
  // tier would refuse every candidate.
  applyGroupingTiersToGroupGroupsToReuseMaintainingHierarchy(tiersOfGrouping(grouping), root,
                                                             memberGroupsOfGroup(groupToReuse),
                                                             grouping->maintainsHierarchy());
  return root;
}

// MARK: Tiers

void HBTreeController::applyGroupingTiersToGroupGroupsToReuseMaintainingHierarchy(
    const std::vector<Ref<HBGroupingTier>>& tiers, const Ref<HBGroup>& group, const Ref<NSArray>& groupsToReuse,
    bool maintainsHierarchy) {
  if (tiers.empty()) return;  // a grouping without tiers leaves the objects flat
  const std::vector<Ref<HBGroupingTier>> remaining(tiers.begin() + 1, tiers.end());
  // Taken before the new groups are made: taking a group over replaces its members. Only a
  // further tier or hierarchy groups look at them, so the last tier of a flat grouping skips
  // this pass over every grouped object.
  std::vector<Ref<NSArray>> candidatesBelow;
  if (!remaining.empty() || maintainsHierarchy) {
    candidatesBelow.reserve(NS::count(groupsToReuse));
    for (const Id& old : NS::enumerable(groupsToReuse)) candidatesBelow.push_back(memberGroupsOfGroup(old));
  }
  const auto candidatesAt = [&](uint64_t k) { return k < candidatesBelow.size() ? candidatesBelow[k] : nullptr; };

  const Ref<NSArray> newGroups = groupsForGroupingTierObjectsGroupsToReuse(tiers.front(), group->groupChildren(),
                                                                           groupsToReuse);
  if (!remaining.empty()) {
    for (uint64_t k = 0; k < newGroups->count(); ++k) {
      applyGroupingTiersToGroupGroupsToReuseMaintainingHierarchy(remaining, newGroups->objectAtIndex(k).as<HBGroup>(),
                                                                 candidatesAt(k), maintainsHierarchy);
    }
  }
  group->setGroupChildren(newGroups);
  if (remaining.empty() && maintainsHierarchy) {
    for (uint64_t k = 0; k < newGroups->count(); ++k) {
      addHierarchyGroupsForGroupGroupsToReuse(newGroups->objectAtIndex(k).as<HBGroup>(), candidatesAt(k));
    }
  }
}

Ref<NSArray> HBTreeController::groupsForGroupingTierObjectsGroupsToReuse(const Ref<HBGroupingTier>& tier,
                                                                         const Ref<NSArray>& objects,
                                                                         const Ref<NSArray>& groupsToReuse) {
  // Each value is read once, not once per comparison.
  ObjectsWithValues sorted;
  sorted.reserve(NS::count(objects));
  for (const Id& object : NS::enumerable(objects)) sorted.emplace_back(object, groupedValueOfObjectForGroupingTier(object, tier));
  sortStablyByRuns(sorted, [&](const std::pair<Id, Id>& a, const std::pair<Id, Id>& b) {
    return !isSameValue(a.second, b.second) && tier->compareValueWithValue(a.second, b.second) == NSOrderedAscending;
  });
  if (tier->mode() == HBGroupingTierModeInterval) {
    return groupsWithIntervalForGroupingTierSortedObjectsGroupsToReuse(tier, sorted, groupsToReuse);
  }
  std::vector<Id> presetValues;
  if (tier->mode() == HBGroupingTierModeEachPossibleValue && tier->valueType()) {
    Ref<HBValueGroup> values;
    tier->valueType()->presetValuesModeForContextObjectOptionsValues(tier->valueTypeContext(), nullptr, nullptr,
                                                                    &values);
    if (values) presetValues = values->deepValues()->vector();
    std::stable_sort(presetValues.begin(), presetValues.end(), [&](const Id& a, const Id& b) {
      return tier->compareValueWithValue(a, b) == NSOrderedAscending;
    });
  }
  return groupsWithEachValueForGroupingTierSortedObjectsSortedPresetValuesGroupsToReuse(tier, sorted, presetValues,
                                                                                       groupsToReuse);
}

bool HBTreeController::isValueBetweenStartValueAndEndValue(const Id& value, const Id& startValue,
                                                          const Id& endValue) {
  if (!value || !startValue || !endValue) return false;
  return startValue->compare(value) != NSOrderedDescending && value->compare(endValue) == NSOrderedAscending;
}

Ref<NSArray> HBTreeController::groupsWithIntervalForGroupingTierSortedObjectsGroupsToReuse(
    const Ref<HBGroupingTier>& tier, ObjectsWithValues& sortedObjects, const Ref<NSArray>& groupsToReuse) {
  std::vector<Id> groups;
  if (sortedObjects.empty()) return NSArray::array();
  const bool ascending = tier->order() == 0;
  Id start = tier->intervalStartValueForValue(sortedObjects.front().second);
  Id end = tier->nextValueInOrderFromValue(start);
  Ref<HBGroup> current;
  std::vector<Id> members;
  uint64_t reuseIndex = 0;
  // The objects move into their groups: the list is spent by this call.
  for (auto& [object, value] : sortedObjects) {
    const Id& lower = ascending ? start : end;
    const Id& upper = ascending ? end : start;
    // A missing value fits only the interval of missing values, a present one never fits it.
    const bool fits = value ? isValueBetweenStartValueAndEndValue(value, lower, upper) : (!start || !end);
    bool intervalChanged = false;
    if (fits) {
      members.push_back(std::move(object));
    } else {
      if (current) current->setGroupChildren(NSArray::arrayWithVector(std::move(members)));
      members.clear();
      start = tier->intervalStartValueForValue(value);
      end = tier->nextValueInOrderFromValue(start);
      members.push_back(std::move(object));
      intervalChanged = true;
    }
    if (!current || intervalChanged) {
      const Id& newLower = ascending ? start : end;
      const Id& newUpper = ascending ? end : start;
      current = groupForGroupingTierStartValueInGroupsToReuseStartingAtIndex(tier, newLower, groupsToReuse,
                                                                             reuseIndex);
      current->setGroupStartValue(newLower);
      current->setGroupEndValue(newUpper);
      groups.push_back(current);
    }
  }
  if (!members.empty()) current->setGroupChildren(NSArray::arrayWithVector(std::move(members)));
  return NSArray::arrayWithVector(std::move(groups));
}

Ref<NSArray> HBTreeController::groupsWithEachValueForGroupingTierSortedObjectsSortedPresetValuesGroupsToReuse(
    const Ref<HBGroupingTier>& tier, const ObjectsWithValues& sortedObjects, const std::vector<Id>& sortedPresetValues,
    const Ref<NSArray>& groupsToReuse) {
  std::vector<Id> groups;
  Ref<HBGroup> current;
  std::vector<Id> members;
  Id previousValue;
  bool isFirst = true;
  uint64_t reuseIndex = 0;
  enumerateObjectsAndPresetValuesForGroupingTierUsingBlock(
      sortedObjects, sortedPresetValues, tier, [&](const Id& object, const Id& value) {
        if (!isFirst && !isSameValue(previousValue, value) &&
            tier->compareValueWithValue(previousValue, value) != NSOrderedSame) {
          current->setGroupChildren(NSArray::arrayWithVector(std::move(members)));
          current = nullptr;
          members.clear();
        }
        if (object) members.push_back(object);
        if (!current) {
          current = groupForGroupingTierStartValueInGroupsToReuseStartingAtIndex(tier, value, groupsToReuse,
                                                                                 reuseIndex);
          current->setGroupStartValue(value);
          current->setGroupEndValue(nullptr);
          groups.push_back(current);
        }
        previousValue = value;
        isFirst = false;
      });
  if (current) current->setGroupChildren(NSArray::arrayWithVector(std::move(members)));
  return NSArray::arrayWithVector(std::move(groups));
}

void HBTreeController::enumerateObjectsAndPresetValuesForGroupingTierUsingBlock(
    const ObjectsWithValues& objects, const std::vector<Id>& presetValues, const Ref<HBGroupingTier>& tier,
    HB::FunctionRef<void(const Id&, const Id&)> block) {
  size_t o = 0, p = 0;
  while (o < objects.size() && p < presetValues.size()) {
    switch (tier->compareValueWithValue(objects[o].second, presetValues[p])) {
      case NSOrderedAscending:
        block(objects[o].first, objects[o].second);
        ++o;
        break;
      case NSOrderedDescending:
        block(nullptr, presetValues[p]);
        ++p;
        break;
      case NSOrderedSame:
        block(objects[o].first, objects[o].second);
        ++o;
        ++p;
        break;
    }
  }
  for (; o < objects.size(); ++o) block(objects[o].first, objects[o].second);
  for (; p < presetValues.size(); ++p) block(nullptr, presetValues[p]);
}

Ref<HBGroup> HBTreeController::groupForGroupingTierStartValueInGroupsToReuseStartingAtIndex(
    const Ref<HBGroupingTier>& tier, const Id& startValue, const Ref<NSArray>& groupsToReuse, uint64_t& index) {
  const uint64_t count = NS::count(groupsToReuse);
  const Ref<HBGroup> first = count ? groupsToReuse->objectAtIndex(0).as<HBGroup>() : nullptr;
  if (first && first->groupingTier() && first->groupingTier()->isEqualToGroupingTier(tier)) {
    for (uint64_t i = index; i < count; ++i) {
      const Ref<HBGroup> candidate = groupsToReuse->objectAtIndex(i).as<HBGroup>();
      if (!candidate) continue;
      // The candidates lie in the tier's order (the last build made them), so the search
      // compares in that order, descending tiers and the place of missing values included.
      const NSComparisonResult order = tier->compareValueWithValue(startValue, candidate->groupStartValue());
      if (order == NSOrderedSame) {
        candidate->setGroupingTier(tier);
        index = i + 1;
        return candidate;
      }
      if (order == NSOrderedAscending) {
        index = i;
        break;
      }
    }
  }
  return allocGroupOfClass(_groupClass)->initWithGroupingTierManagedObjectContext(tier, _managedObjectContext);
}

// MARK: Hierarchy groups

void HBTreeController::addHierarchyGroupsForGroupGroupsToReuse(const Ref<HBGroup>& group,
                                                               const Ref<NSArray>& groupsToReuse) {
  std::unordered_set<const NSObject*> topLevel;
  for (const Id& object : NS::enumerable(topLevelObjectsWithoutGroupings())) topLevel.insert(object.get());
  HierarchyChildren childObjectsByHierarchyObject;
  std::vector<Id> heads;
  std::unordered_set<const NSObject*> seenHeads;
  for (const Id& member : NS::enumerable(group->groupChildren())) {
    Id current = member;
    for (Id parent = parentOfRepresentedObject(current); parent && !topLevel.count(parent.get());
         parent = parentOfRepresentedObject(current)) {
      childObjectsByHierarchyObject.add(parent, current);
      current = parent;
    }
    if (seenHeads.insert(current.get()).second) heads.push_back(current);
  }
  std::vector<Id> members;
  members.reserve(heads.size());
  for (const Id& head : heads) {
    members.push_back(childObjectsByHierarchyObject.find(head)
                          ? hierarchyGroupForHierarchyObjectWithChildObjectsByHierarchyObjectGroupsToReuse(
                                head, childObjectsByHierarchyObject, groupsToReuse)
                          : head);
  }
  group->setGroupChildren(NSArray::arrayWithVector(std::move(members)));
}

Id HBTreeController::hierarchyGroupForHierarchyObjectWithChildObjectsByHierarchyObjectGroupsToReuse(
    const Id& hierarchyObject, const HierarchyChildren& childObjectsByHierarchyObject,
    const Ref<NSArray>& groupsToReuse) {
  const HierarchyChildren::Children* children = childObjectsByHierarchyObject.find(hierarchyObject);
  if (!children) return nullptr;
  Ref<HBGroup> group = groupForHierarchyObjectInGroupsToReuse(hierarchyObject, groupsToReuse);
  if (!group) {
    group = allocGroupOfClass(_groupClass)->initWithHierarchyObjectManagedObjectContext(hierarchyObject,
                                                                                       _managedObjectContext);
  }
  const Ref<NSArray> candidatesBelow = memberGroupsOfGroup(group);
  std::vector<Id> members;
  members.reserve(children->ordered.size());
  for (const Id& child : children->ordered) {
    members.push_back(childObjectsByHierarchyObject.find(child)
                          ? hierarchyGroupForHierarchyObjectWithChildObjectsByHierarchyObjectGroupsToReuse(
                                child, childObjectsByHierarchyObject, candidatesBelow)
                          : child);
  }
  group->setGroupChildren(NSArray::arrayWithVector(std::move(members)));
  return group;
}

Ref<HBGroup> HBTreeController::groupForHierarchyObjectInGroupsToReuse(const Id& hierarchyObject,
                                                                     const Ref<NSArray>& groupsToReuse) {
  for (const Id& candidate : NS::enumerable(groupsToReuse)) {
    const Ref<HBGroup> group = candidate.as<HBGroup>();
    if (group && group->hierarchyObject() == hierarchyObject) return group;
  }
  return nullptr;
}

// MARK: Independent groups

void HBTreeController::updateIndependentGroups() {
  if (NS::count(_independentGroupings) == 0) {
    _independentGroups = nullptr;
    return;
  }
  const Ref<NSArray> previous = _independentGroups;
  std::vector<Id> roots;
  uint64_t k = 0;
  for (const Id& element : NS::enumerable(_independentGroupings)) {
    const Ref<HBGrouping> grouping = element.as<HBGrouping>();
    const Ref<HBGroup> groupToReuse = k < NS::count(previous) ? previous->objectAtIndex(k).as<HBGroup>() : nullptr;
    ++k;
    if (!grouping) continue;
    roots.push_back(groupForGroupingObjectsGroupToReuse(grouping, objectsToGroup(), groupToReuse));
  }
  _independentGroups = NSArray::arrayWithVector(std::move(roots));
  unregisterOrphanedIndependentGroupNodes();
}

void HBTreeController::registerOrphanedIndependentGroupNodes() {
  for (const Id& root : NS::enumerable(_independentGroups)) {
    const Ref<HBGroup> rootGroup = root.as<HBGroup>();
    for (const Id& member : NS::enumerable(rootGroup ? rootGroup->groupChildren() : nullptr)) {
      // A node the main tree shows is no orphan: disposing of it would break that tree.
      const Ref<HBTreeNode> node = nodeForObject(member);
      if (node && !node->isInRawTree()) registerOrphanedNode(node);
    }
  }
}

void HBTreeController::unregisterOrphanedIndependentGroupNodes() {
  for (const Id& root : NS::enumerable(_independentGroups)) {
    const Ref<HBGroup> rootGroup = root.as<HBGroup>();
    for (const Id& member : NS::enumerable(rootGroup ? rootGroup->groupChildren() : nullptr)) {
      if (const Ref<HBTreeNode> node = nodeForObjectCreateIfNone(member, true)) unregisterOrphanedNode(node);
    }
  }
}
