// HBGroup: members and their first leaf, cumulation of member values with caching under
// observer dependencies, membership, moving objects into groups, equality and forwarding.
#include "HBFoundation/TreeController/HBGroup.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBObserverDependency.h"
#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/TreeController/HBGrouping.h"
#include "HBFoundation/TreeController/HBGroupingTier.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

#include <QHash>

#include <cfloat>
#include <mutex>
#include <unordered_map>

HB_IMPLEMENT_CLASS(HBGroup, NSObject) {
  b.adopts(HBValueTypeContexting::protocolObject());
  b.property("groupingTier", &HBGroup::groupingTier, &HBGroup::setGroupingTier);
  b.property("hierarchyObject", &HBGroup::hierarchyObject);
  b.property("groupStartValue", &HBGroup::groupStartValue, &HBGroup::setGroupStartValue);
  b.property("groupEndValue", &HBGroup::groupEndValue, &HBGroup::setGroupEndValue);
  b.property("groupStartValueInUnitOfTierStartValue", &HBGroup::groupStartValueInUnitOfTierStartValue);
  b.property("groupEndValueInUnitOfTierStartValue", &HBGroup::groupEndValueInUnitOfTierStartValue);
  HB_METHOD(b, "groupStartValueValueType", HBGroup, groupStartValueValueType);
  HB_METHOD(b, "groupEndValueValueType", HBGroup, groupEndValueValueType);
  HB_METHOD(b, "flushDerivedValuesForObserver:", HBGroup, flushDerivedValuesForObserver);
  HB_METHOD(b, "debugTitle", HBGroup, debugTitle);
}

HBGroup::HBGroup() = default;
HBGroup::~HBGroup() = default;

// MARK: Initialisers

Ref<HBGroup> HBGroup::initWithGroupingTierManagedObjectContext(const Ref<HBGroupingTier>& groupingTier,
                                                               const Ref<HBManagedObjectContext>& managedObjectContext) {
  if (!super::init()) return nullptr;
  groupingTier_ = groupingTier;
  managedObjectContext_ = managedObjectContext;
  groupChildren_ = NSArray::array();
  return this;
}

Ref<HBGroup> HBGroup::initWithHierarchyObjectManagedObjectContext(
    const Id& hierarchyObject, const Ref<HBManagedObjectContext>& managedObjectContext) {
  if (!super::init()) return nullptr;
  hierarchyObject_ = hierarchyObject;
  managedObjectContext_ = managedObjectContext;
  groupChildren_ = NSArray::array();
  return this;
}

void HBGroup::dealloc() {
  disposeDerivedValueObservers();
  super::dealloc();
}

// MARK: Data

void HBGroup::setGroupingTier(const Ref<HBGroupingTier>& groupingTier) {
  HB_KVO_SCOPE("groupingTier");
  groupingTier_ = groupingTier;
}

void HBGroup::setGroupStartValue(const Id& value) {
  if (NS::isEqual(value, groupStartValue_)) return;
  {
    HB_KVO_SCOPE("groupStartValue");
    groupStartValue_ = value;
  }
  fireDerivedValueObservers();
}

void HBGroup::setGroupEndValue(const Id& value) {
  if (NS::isEqual(value, groupEndValue_)) return;
  {
    HB_KVO_SCOPE("groupEndValue");
    groupEndValue_ = value;
  }
  fireDerivedValueObservers();
}

void HBGroup::setGroupChildren(const Ref<NSArray>& groupChildren) {
  const Ref<NSArray> children = groupChildren ? groupChildren->copy().as<NSArray>() : NSArray::array();
  if (children == groupChildren_ || NS::isEqual(children, groupChildren_)) return;
  {
    HB_KVO_SCOPE("groupChildren");
    groupChildren_ = children;
    _firstLeaf = nullptr;
  }
  fireDerivedValueObservers();
}

Id HBGroup::firstLeaf() {
  // Only a found leaf is cached: a group of empty subgroups finds one once they fill.
  if (_firstLeaf) return _firstLeaf;
  for (const Id& member : groupChildren_->enumerable()) {
    if (const Ref<HBGroup> group = member.as<HBGroup>()) {
      if (const Id leaf = group->firstLeaf()) {
        _firstLeaf = leaf;
        break;
      }
    } else {
      _firstLeaf = member;
      break;
    }
  }
  return _firstLeaf;
}

Id HBGroup::groupStartValueInUnitOfTierStartValue() {
  if (!groupStartValue_ || !groupingTier_) return nullptr;
  return groupingTier_->valueByConvertingValueToUnitOfStartValue(groupStartValue_);
}

Id HBGroup::groupEndValueInUnitOfTierStartValue() {
  if (!groupEndValue_ || !groupingTier_) return nullptr;
  return groupingTier_->valueByConvertingValueToUnitOfStartValue(groupEndValue_);
}

NSClass* HBGroup::groupingObjectClass() const {
  if (!groupingTier_) return nullptr;
  const Ref<HBGrouping> grouping = groupingTier_->grouping();
  return grouping ? grouping->objectClass() : nullptr;
}

NSClass* HBGroup::groupChildrenClass() {
  if (NSClass* cls = groupingObjectClass()) return cls;
  const Id leaf = firstLeaf();
  return leaf ? leaf->class_() : nullptr;
}

Ref<HBValueType> HBGroup::groupStartValueValueType() { return groupingTier_ ? groupingTier_->valueType() : nullptr; }

Ref<HBValueType> HBGroup::groupEndValueValueType() { return groupStartValueValueType(); }

ProtoRef<HBValueTypeContext> HBGroup::valueTypeContext() {
  return groupingTier_ ? groupingTier_->valueTypeContext() : ProtoRef<HBValueTypeContext>();
}

// MARK: Key-value coding

Ref<NSSet> HBGroup::nonCumulatingPropertyKeys() {
  static const Ref<NSSet>* keys = new Ref<NSSet>(NSSet::of(
      {Id(u"groupStartValue"_qs), Id(u"groupEndValue"_qs), Id(u"groupStartValueInUnitOfTierStartValue"_qs),
       Id(u"groupEndValueInUnitOfTierStartValue"_qs), Id(u"groupingTier"_qs)}));
  return *keys;
}

bool HBGroup::isNonCumulatingKey(const QString& key) {
  const Ref<NSSet> keys = nonCumulatingPropertyKeys();
  return keys && keys->containsObject(Id(key));
}

Id HBGroup::valueForKey(const QString& key) {
  if (isNonCumulatingKey(key)) return super::valueForKey(key);
  return cumulatedValueForKeyPath(key);
}

Id HBGroup::valueForKeyPath(const QString& keyPath) {
  if (isNonCumulatingKey(HB::firstKeyPathSegment(keyPath))) return super::valueForKeyPath(keyPath);
  return cumulatedValueForKeyPath(keyPath);
}

Id HBGroup::valueForUndefinedKey(const QString& key) { return cumulatedValueForKeyPath(key); }

// MARK: Value types and presentation

Ref<HBValueType> HBGroup::valueTypeOfMemberForKeyPath(const Id& member, const QString& keyPath) {
  if (!member) return nullptr;
  if (const Ref<HBGroup> group = member.as<HBGroup>()) return group->valueTypeForKeyPath(keyPath);
  return member->valueTypeForKeyPath(keyPath);
}

Ref<HBValueType> HBGroup::valueTypeForKey(const QString& key) {
  if (isNonCumulatingKey(key)) return super::valueTypeForKey(key);
  return valueTypeForKeyPath(key);
}

Ref<HBValueType> HBGroup::valueTypeForKeyPath(const QString& keyPath) {
  const QString first = HB::firstKeyPathSegment(keyPath);
  if (isNonCumulatingKey(first)) {
    return first == keyPath ? super::valueTypeForKey(keyPath) : super::valueTypeForKeyPath(keyPath);
  }
  if (const Id member = groupChildren_->firstObject()) return valueTypeOfMemberForKeyPath(member, keyPath);
  NSClass* cls = groupingObjectClass();
  return cls ? cls->classMethods().valueTypeForKey(keyPath) : nullptr;
}

uint64_t HBGroup::presentationModeForKeyDescription(const QString&, Id*) { return 0; }

uint64_t HBGroup::presentationModeForKeyPathDescription(const QString&, Id*) { return 0; }

// MARK: Cumulation

Id HBGroup::cumulatedValueForKeyPath(const QString& keyPath) {
  return calculateDerivedValueForKeyPathUsingBlock(keyPath, [&] { return uncachedCumulatedValueForKeyPath(keyPath); });
}

Id HBGroup::uncachedCumulatedValueForKeyPath(const QString& keyPath) {
  if (NS::count(groupChildren_) == 0) return nullptr;
  const Id leaf = firstLeaf();
  if (!leaf || !leaf->supportsValueForKeyPath(keyPath)) return nullptr;
  const Ref<HBValueType> valueType = valueTypeForKeyPath(keyPath);
  const int32_t mode = valueType ? valueType->valueCumulationMode() : HBValueCumulationModeNone;
  switch (mode) {
    case HBValueCumulationModeSum:
    case HBValueCumulationModeMinimum:
    case HBValueCumulationModeMaximum:
      return cumulateValuesForKeyPathMode(keyPath, mode);
    default:
      // Not cumulated: a hierarchy group shows its object's value, the root group its context's,
      // a tier group nothing.
      return hierarchyObject_ ? hierarchyObject_->valueForKeyPathDefaultIfUnsupported(keyPath, nullptr) : nullptr;
  }
}

Id HBGroup::minValueForKeyPath(const QString& keyPath) {
  return cumulateValuesForKeyPathMode(keyPath, HBValueCumulationModeMinimum);
}

Id HBGroup::maxValueForKeyPath(const QString& keyPath) {
  return cumulateValuesForKeyPathMode(keyPath, HBValueCumulationModeMaximum);
}

Id HBGroup::sumValueForKeyPath(const QString& keyPath) {
  return cumulateValuesForKeyPathMode(keyPath, HBValueCumulationModeSum);
}

Id HBGroup::valueOfMemberForKeyPath(const Id& member, const QString& keyPath) {
  if (const Ref<HBGroup> group = member.as<HBGroup>()) return group->cumulatedValueForKeyPath(keyPath);
  // Members of a mixed hierarchy may lack the key: they have no value rather than raising.
  return member->valueForKeyPathDefaultIfUnsupported(keyPath, nullptr);
}

Id HBGroup::cumulateValuesForKeyPathMode(const QString& keyPath, int32_t mode) {
  const Ref<HBValueType> referenceType = valueTypeOfMemberForKeyPath(groupChildren_->firstObject(), keyPath);
  if (!referenceType) return nullptr;
  const ProtoRef<HBValueTypeContext> context = valueTypeContext();
  double best = mode == HBValueCumulationModeMinimum ? DBL_MAX : -DBL_MAX;
  Id bestValue;  // minimum or maximum; for a sum the largest member value, the unit reference
  double sum = 0;
  bool anyValue = false;
  for (const Id& member : groupChildren_->enumerable()) {
    const Ref<HBValueType> memberType = valueTypeOfMemberForKeyPath(member, keyPath);
    if (!memberType || memberType->class_() != referenceType->class_()) return nullptr;
    const Id value = valueOfMemberForKeyPath(member, keyPath);
    if (!value) continue;
    const double x = memberType->numberForValueReferenceRangeStartEndContext(value, nullptr, nullptr, context);
    switch (mode) {
      case HBValueCumulationModeMinimum:
        if (x < best) best = x, bestValue = value;
        break;
      case HBValueCumulationModeMaximum:
        if (x > best) best = x, bestValue = value;
        break;
      default:
        sum += x;
        if (!anyValue || x > best) best = x, bestValue = value;
        break;
    }
    anyValue = true;
  }
  if (mode != HBValueCumulationModeSum) return bestValue;
  if (!anyValue) return nullptr;
  const Id total = referenceType->valueForNumberReferenceRangeStartEndContext(sum, nullptr, nullptr, context);
  if (!total) return nullptr;
  return referenceType->valueByConvertingValueToUnitOfReferenceValueContext(total, bestValue, context);
}

// MARK: Derived-value caching

Id HBGroup::calculateDerivedValueForKeyPathUsingBlock(const QString& keyPath, HB::FunctionRef<Id()> block) {
  if (!managedObjectContext_) return block();
  recordCurrentReadersOfKeyPath(keyPath);
  Id result;
  bool computed = false;
  performAccessForDerivedValueWithKeyPathUsingBlock(keyPath, [&] {
    const Id cached = _derivedValueByKeyPath ? _derivedValueByKeyPath->objectForKey(Id(keyPath)) : Id();
    if (cached) {
      result = NS::isNull(cached) ? Id() : cached;
      return;
    }
    result = block();
    computed = true;
  });
  if (computed) {
    if (!_derivedValueByKeyPath) _derivedValueByKeyPath = NSMutableDictionary::dictionary();
    _derivedValueByKeyPath->setObjectForKey(result ? result : Id(NSNull::null()), Id(keyPath));
  }
  return result;
}

void HBGroup::performAccessForDerivedValueWithKeyPathUsingBlock(const QString& keyPath,
                                                                HB::FunctionRef<void()> block) {
  if (!managedObjectContext_) {
    block();
    return;
  }
  if (!_derivedValueObserverByKeyPath) _derivedValueObserverByKeyPath = NSMutableDictionary::dictionary();
  Ref<HBDynamicDependency> dependency = _derivedValueObserverByKeyPath->objectForKey(Id(keyPath)).as<HBDynamicDependency>();
  if (!dependency) {
    // The dependency the context would make, given its key path before anything can fire it.
    const Ref<HBObserverDependency> made =
        HBObserverDependency::alloc()->initWithObserverSelector(Id(this), HB_SEL("flushDerivedValuesForObserver:"));
    made->setRepresentedObject(Id(keyPath));
    _derivedValueObserverByKeyPath->setObjectForKey(made, Id(keyPath));
    dependency = made;
  }
  managedObjectContext_->withObserverSelectorCachePerformAccess(Id(this), HB_SEL("flushDerivedValuesForObserver:"),
                                                                 &dependency, [&] { block(); });
}

// A cached value is read without reading the members' properties again, so an access that
// reads it (a parent group computing its own value, a view) would not learn of their changes.
// Such readers are kept per key path and fired when the value is dropped.
void HBGroup::recordCurrentReadersOfKeyPath(const QString& keyPath) {
  managedObjectContext_->enumerateCurrentlyPerformingObserverCachesUsingBlock([&](HBDynamicDependency* reader) {
    if (!_readersByKeyPath) _readersByKeyPath = NSMutableDictionary::dictionary();
    Ref<NSMutableArray> readers = _readersByKeyPath->objectForKey(Id(keyPath)).as<NSMutableArray>();
    if (!readers) {
      readers = NSMutableArray::array();
      _readersByKeyPath->setObjectForKey(readers, Id(keyPath));
    }
    if (!readers->containsObjectIdenticalTo(Id(reader))) readers->addObject(Id(reader));
  });
}

void HBGroup::flushDerivedValuesForObserver(const Id& dependency) {
  const Ref<HBObserverDependency> observer = dependency.as<HBObserverDependency>();
  const Id keyPath = observer ? observer->representedObject() : Id();
  if (!keyPath) return;
  if (_derivedValueByKeyPath) _derivedValueByKeyPath->removeObjectForKey(keyPath);
  const Ref<NSArray> readers = _readersByKeyPath ? _readersByKeyPath->objectForKey(keyPath).as<NSArray>() : nullptr;
  if (!readers) return;
  // Removed before firing: readers that read again while fired register anew.
  _readersByKeyPath->removeObjectForKey(keyPath);
  for (const Id& reader : readers->vector()) {
    if (const Ref<HBDynamicDependency> fired = reader.as<HBDynamicDependency>()) fired->fire();
  }
}

void HBGroup::fireDerivedValueObservers() {
  if (_derivedValueObserverByKeyPath) {
    // A snapshot: a flush may run code that reads the group again.
    std::vector<Id> dependencies;
    for (const Id& key : _derivedValueObserverByKeyPath->allKeys()->enumerable()) {
      dependencies.push_back(_derivedValueObserverByKeyPath->objectForKey(key));
    }
    for (const Id& dependency : dependencies) {
      if (const Ref<HBDynamicDependency> fired = dependency.as<HBDynamicDependency>()) fired->fire();
    }
  }
  if (_derivedValueByKeyPath) _derivedValueByKeyPath->removeAllObjects();
}

void HBGroup::disposeDerivedValueObservers() {
  if (_derivedValueObserverByKeyPath) {
    for (const Id& key : _derivedValueObserverByKeyPath->allKeys()->enumerable()) {
      if (const Ref<HBObserverDependency> observer =
              _derivedValueObserverByKeyPath->objectForKey(key).as<HBObserverDependency>()) {
        observer->dispose();
      }
    }
    _derivedValueObserverByKeyPath->removeAllObjects();
  }
  if (_derivedValueByKeyPath) _derivedValueByKeyPath->removeAllObjects();
  if (_readersByKeyPath) _readersByKeyPath->removeAllObjects();
}

// MARK: Membership

bool HBGroup::containsValue(const Id& value) {
  if (!groupingTier_) return false;
  if (groupingTier_->interval()) {
    return NS::isEqual(groupingTier_->intervalStartValueForValue(value), groupStartValue_);
  }
  return groupingTier_->compareValueWithValue(value, groupStartValue_) == NSOrderedSame;
}

bool HBGroup::doesContainObject(const Id& object) { return groupChildren_->containsObject(object); }

bool HBGroup::doGroupsContainObject(const Ref<NSArray>& groups, const Id& object) {
  if (!groups) return false;
  return groups->any([&](const Id& element) {
    const Ref<HBGroup> group = element.as<HBGroup>();
    return group && group->doesContainObject(object);
  });
}

// MARK: Moving objects into the group

Id HBGroup::adjustmentValue() { return groupStartValueInUnitOfTierStartValue(); }

QString HBGroup::adjustmentValueString() {
  const Ref<HBValueType> valueType = groupStartValueValueType();
  if (!valueType) return QString();
  const Ref<NSFormatter> formatter = valueType->formatterForContext(valueTypeContext());
  return formatter ? formatter->stringForObjectValue(adjustmentValue()) : QString();
}

bool HBGroup::canAdjustValueOfObjectReason(const Id& object, uint64_t* reason) {
  uint64_t why = 0;
  NSClass* cls = groupingObjectClass();
  if (cls && !(object && object->isKindOfClass(cls))) {
    why = HBGroupAdjustmentReasonWrongClass;
  } else if (groupingTier_) {
    // The value lives on the resolved object: that is where it is read and set.
    const Id target = groupingTier_->resolvedObjectForObject(object);
    const bool editable = target && !groupingTier_->isReadOnly() &&
                          (target->presentationModeForKeyPathDescription(groupingTier_->keyPath(), nullptr) & 1);
    if (!editable) why |= HBGroupAdjustmentReasonNotEditable;
    if (containsValue(groupingTier_->groupedValueOfObject(object))) why |= HBGroupAdjustmentReasonAlreadyInGroup;
  }
  if (reason) *reason = why;
  return why == 0;
}

bool HBGroup::canAdjustValuesOfObjectToGroupsReasons(const Id& object, const Ref<NSArray>& groups,
                                                     Ref<NSArray>* reasons) {
  std::vector<Id> collected;
  bool anyCanTake = false;
  bool anyRefuses = false;
  for (const Id& element : NS::enumerable(groups)) {
    const Ref<HBGroup> group = element.as<HBGroup>();
    uint64_t reason = 0;
    if (group) group->canAdjustValueOfObjectReason(object, &reason);
    collected.push_back(NSNumber::numberWithUnsignedLongLong(reason));
    anyCanTake = anyCanTake || reason == 0;
    anyRefuses = anyRefuses || reason == HBGroupAdjustmentReasonNotEditable;
  }
  const bool answer = anyCanTake && !anyRefuses;
  if (!answer && reasons) *reasons = NSArray::arrayWithVector(std::move(collected));
  return answer;
}

namespace {

// The platform's validateValue:forKeyPath:error: — the last key validated on the value of the
// rest of the path. A nil on the way answers NO without an error.
bool validateValueForKeyPath(const Id& object, Id& value, const QString& keyPath, Ref<NSError>* error) {
  const qsizetype dot = keyPath.lastIndexOf(u'.');
  const Id holder = dot < 0 ? object : object->valueForKeyPath(keyPath.left(dot));
  if (!holder) return false;
  return holder->validateValueForKeyError(value, keyPath.mid(dot + 1), error);
}

}  // namespace

bool HBGroup::adjustValueOfObjectError(const Id& object, Ref<NSError>* error) {
  if (!groupingTier_) return false;  // hierarchy and root groups hold no value to give
  const QString keyPath = groupingTier_->keyPath();
  const Id target = groupingTier_->resolvedObjectForObject(object);
  if (!target) return false;
  if (groupingTier_->isReadOnly()) {
    if (error) {
      *error = NSError::errorWithDomainCodeFormat(NSCocoaErrorDomain, NSKeyValueValidationError,
                                                   u"The value of “%@” cannot be changed."_qs, keyPath);
    }
    return false;
  }
  Id description;
  if (!(target->presentationModeForKeyPathDescription(keyPath, &description) & 1)) {
    if (error) {
      if (const Ref<NSError> reason = description.as<NSError>()) {
        *error = reason;
      } else {
        // A plain text reason still reaches the caller as an error.
        *error = NSError::errorWithDomainCodeFormat(
            NSCocoaErrorDomain, NSKeyValueValidationError, u"%@"_qs,
            description ? description->description() : u"The value of “%@” cannot be changed."_qs.arg(keyPath));
      }
    }
    return false;
  }
  if (containsValue(target->valueForKeyPath(keyPath))) return true;
  Id value = adjustmentValue();
  if (!validateValueForKeyPath(target, value, keyPath, error)) return false;
  target->setValueForKeyPath(value, keyPath);
  return true;
}

bool HBGroup::adjustValuesOfObjectToGroupsError(const Id& object, const Ref<NSArray>& groups, Ref<NSError>* error) {
  for (const Id& element : NS::enumerable(groups)) {
    const Ref<HBGroup> group = element.as<HBGroup>();
    if (!group || !group->adjustValueOfObjectError(object, error)) return false;
  }
  return true;
}

// MARK: Equality

bool HBGroup::isEqual(const NSObject* other) const {
  const auto* group = dynamic_cast<const HBGroup*>(other);
  if (!group) return false;
  if (group == this) return true;
  return hierarchyObject_ == group->hierarchyObject_ && NS::isEqual(groupingTier_, group->groupingTier_) &&
         NS::isEqual(groupStartValue_, group->groupStartValue_) && NS::isEqual(groupEndValue_, group->groupEndValue_);
}

uint64_t HBGroup::hash() const {
  uint64_t h = 17;
  for (const uint64_t field : {NS::hash(groupingTier_), NS::hash(hierarchyObject_), NS::hash(groupStartValue_),
                               NS::hash(groupEndValue_)}) {
    h = h * 37 + field;
  }
  return h;
}

bool HBGroup::isEqualFuzzyToGroup(const Ref<HBGroup>& other) {
  if (!other) return false;
  if (hierarchyObject_ != other->hierarchyObject_) return false;
  const Ref<HBGroupingTier>& tier = groupingTier_;
  if (tier != other->groupingTier_ && !(tier && tier->isEqualFuzzyToGroupingTier(other->groupingTier_))) return false;
  if (tier) {
    return tier->compareValueWithValue(groupStartValue_, other->groupStartValue_) == NSOrderedSame &&
           tier->compareValueWithValue(groupEndValue_, other->groupEndValue_) == NSOrderedSame;
  }
  return NS::isEqual(groupStartValue_, other->groupStartValue_) && NS::isEqual(groupEndValue_, other->groupEndValue_);
}

bool HBGroup::isEqualFuzzy(const Id& other) {
  const Ref<HBGroup> group = other.as<HBGroup>();
  return group && isEqualFuzzyToGroup(group);
}

Ref<HBGroup> HBGroup::findSimilarChildGroup(const Ref<HBGroup>& group) {
  if (!group) return nullptr;
  for (const Id& member : groupChildren_->enumerable()) {
    const Ref<HBGroup> child = member.as<HBGroup>();
    if (!child) return nullptr;  // subgroups come first; the objects below end them
    if (group->isEqualFuzzyToGroup(child)) return child;
  }
  return nullptr;
}

// MARK: Forwarding

namespace {

// One entry per forwarded selector for the process: it answers the selector name's cumulated
// value. Entries are never removed, so the pointers handed out stay valid.
const NSMethodEntry* forwardingEntryForSelector(SEL selector) {
  static std::mutex mutex;
  static auto* entries = new std::unordered_map<SEL, NSMethodEntry>();
  const std::lock_guard<std::mutex> lock(mutex);
  auto found = entries->find(selector);
  if (found == entries->end()) {
    NSMethodEntry entry{0, [selector](NSObject* receiver, std::span<const Id>) -> Id {
                          auto* group = dynamic_cast<HBGroup*>(receiver);
                          return group ? group->cumulatedValueForKeyPath(NSStringFromSelector(selector)) : Id();
                        }};
    found = entries->emplace(selector, std::move(entry)).first;
  }
  return &found->second;
}

}  // namespace

const NSMethodEntry* HBGroup::methodEntryForSelector(SEL selector) const {
  if (const NSMethodEntry* own = super::methodEntryForSelector(selector)) return own;
  if (!selector || selector->colonCount != 0) return nullptr;
  // The first-leaf cache is not part of the group's value.
  const Id leaf = const_cast<HBGroup*>(this)->firstLeaf();
  if (!leaf || !leaf->respondsToSelector(selector)) return nullptr;
  return forwardingEntryForSelector(selector);
}

bool HBGroup::conformsToProtocol(const NSProtocol* protocol) {
  if (class_()->conformsToProtocol(protocol)) return true;
  const Id leaf = firstLeaf();
  return leaf && leaf->class_()->conformsToProtocol(protocol);
}

// MARK: Texts

namespace {

QString shortDescriptionOf(const Id& value) { return value ? value->shortDescription() : u"(null)"_qs; }

}  // namespace

QString HBGroup::description() const {
  QString text = NS::stringWithFormat(u"%@<%p>"_qs, className(), static_cast<const void*>(this));
  if (groupingTier_ && !groupingTier_->title().isEmpty()) {
    text += NS::stringWithFormat(u" “%@”"_qs, groupingTier_->title());
  }
  text += NS::stringWithFormat(u" from %@ to %@"_qs, shortDescriptionOf(groupStartValue_),
                               shortDescriptionOf(groupEndValue_));
  return text;
}

QString HBGroup::debugTitle() {
  if (groupingTier_ && !groupingTier_->title().isEmpty()) {
    return NS::stringWithFormat(u"%@ “%@” from %@"_qs, className(), groupingTier_->title(),
                                shortDescriptionOf(groupStartValue_));
  }
  return description();
}
