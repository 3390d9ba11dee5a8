// NSObject(HBExtensions): associations, defaults, HBEnumerable, key questions and the
// tolerant undefined-key handling.
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyValueCoding.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/ValueTypes/HBValueForUndefinedKeyMarker.h"

#include <utility>

namespace {

// Set by a tolerant read for its own duration on its own thread; each read saves and
// restores it, so a nested tolerant read does not clear an outer one's.
thread_local bool tSwallowsUndefinedKeys = false;

NSAssociationPolicy platformPolicy(int32_t policy) {
  switch (policy) {
    case HBAssociationPolicyRetainNonatomic: return NSAssociationRetainNonatomic;
    case HBAssociationPolicyRetain: return NSAssociationRetain;
    case HBAssociationPolicyCopyNonatomic: return NSAssociationCopyNonatomic;
    case HBAssociationPolicyCopy: return NSAssociationCopy;
    default: return NSAssociationAssign;  // assign, weak and unknown values: a zeroing weak reference
  }
}

constexpr QStringView kIsKindOfClassPrefix = u"isKindOfClass";

// "a.b.c" → ("a", "b.c"); no dot → (key, null).
std::pair<QString, QString> splitFirstKey(const QString& keyPath) {
  const qsizetype dot = keyPath.indexOf(u'.');
  if (dot < 0) return {keyPath, QString()};
  return {keyPath.left(dot), keyPath.mid(dot + 1)};
}

}  // namespace

// MARK: Associated objects

void NSObject::hb_setAssociatedObjectForKeyAssociationPolicy(const Id& object, const HBAssociationKey* key,
                                                              int32_t policy) {
  NS::setAssociatedObject(this, key, object, platformPolicy(policy));
}

void NSObject::hb_setAssociatedObjectForKeyCopy(const Id& object, const HBAssociationKey* key, bool copy) {
  hb_setAssociatedObjectForKeyAssociationPolicy(
      object, key, copy ? HBAssociationPolicyCopyNonatomic : HBAssociationPolicyRetainNonatomic);
}

Id NSObject::hb_associatedObjectForKey(const HBAssociationKey* key) {
  Id object = NS::associatedObject(this, key);
  if (!object) NS::removeAssociatedObjectIfGone(this, key);  // a weakly held object that has gone
  return object;
}

void NSObject::hb_removeAssociatedObjectForKey(const HBAssociationKey* key) {
  NS::setAssociatedObject(this, key, nullptr, NSAssociationRetainNonatomic);
}

void NSObject::hb_removeAssociatedObjects() { NS::removeAssociatedObjects(this); }

// MARK: Defaults

QString NSObject::shortDescription() {
  if (respondsToSelector(HB_SEL("debugTitle"))) return perform<QString>(HB_SEL("debugTitle"));
  return description();
}

bool NSObject::isEqualFuzzy(const Id& other) { return NS::isEqual(this, other.get()); }

Id NSObject::weakReferencableObject() { return this; }

Id NSObject::weakReferencedObject() { return this; }

bool NSObject::isBeingDeleted() { return false; }

bool NSObject::hb_isDisposed() { return false; }

// MARK: HBEnumerable

uint64_t NSObject::countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                           uint64_t length) const {
  if (state.state != 0 || length == 0) return 0;
  state.state = 1;
  buffer[0] = Id(const_cast<NSObject*>(this));
  return 1;
}

bool NSObject::enumerable_containsObject(const Id& object) { return enumerable().containsObject(object); }

// Counted from the enumeration: 1 for a single object; collections without an override of
// their own (dictionaries: their keys) count what they yield.
uint64_t NSObject::elementCount() { return enumerable().count(); }

Ref<NSSet> NSObject::asSet() {
  Ref<NSMutableSet> set = NSMutableSet::set();
  for (const Id& element : enumerable()) set->addObject(element);
  return set;
}

uint64_t NSNull::countByEnumeratingWithStateObjectsCount(NSFastEnumerationState&, Id*, uint64_t) const { return 0; }

bool NSNull::enumerable_containsObject(const Id&) { return false; }

uint64_t NSNull::elementCount() { return 0; }

Ref<NSSet> NSNull::asSet() { return NSSet::set(); }

// MARK: Key questions

bool NSObject::mayChangeValueForKeyError(const QString& key, Ref<NSError>* error) {
  const SEL selector = HBSelectorByExtendingKey(key, "mayChange", "Error:");
  if (methodArity(selector) != 1) return true;
  return HBPerformWithOutArgument<bool>(this, selector, error);
}

bool NSObject::mayChangeValueForKeyPathError(const QString& keyPath, Ref<NSError>* error) {
  const auto [first, rest] = splitFirstKey(keyPath);
  if (rest.isNull()) return mayChangeValueForKeyError(first, error);
  const Id value = valueForKey(first);
  return value && value->mayChangeValueForKeyPathError(rest, error);
}

uint64_t NSObject::presentationModeForKeyDescription(const QString& key, Id* description) {
  Ref<NSError> error;
  if (!mayChangeValueForKeyError(key, description ? &error : nullptr)) {
    if (description) *description = error;  // the description pointer serves as the error pointer
    return 0;
  }
  const SEL selector = HBSelectorByExtendingKey(key, "presentationModeFor", "Description:");
  if (methodArity(selector) != 1) return 1;
  return HBPerformWithOutArgument<uint64_t>(this, selector, description);
}

uint64_t NSObject::presentationModeForKeyPathDescription(const QString& keyPath, Id* description) {
  const auto [first, rest] = splitFirstKey(keyPath);
  if (rest.isNull()) return presentationModeForKeyDescription(first, description);
  const Id value = valueForKey(first);
  return value ? value->presentationModeForKeyPathDescription(rest, description) : 0;
}

// MARK: Tolerant key-value access

Id NSObject::valueForUndefinedKey(const QString& key) {
  if (tSwallowsUndefinedKeys) return meta<HBValueForUndefinedKeyMarker>().marker();
  if (key.startsWith(kIsKindOfClassPrefix)) {
    const NSClass* cls = NSClassFromString(key.mid(kIsKindOfClassPrefix.size()));
    return NS::box(cls && isKindOfClass(cls));
  }
  HB::detail::raiseValueForUndefinedKey(this, key);
}

Id NSObject::valueForKeyDefaultIfUnsupported(const QString& key, const Id& defaultValue) {
  const bool outer = std::exchange(tSwallowsUndefinedKeys, true);
  HB::ScopeExit restore([outer] { tSwallowsUndefinedKeys = outer; });
  const Id value = valueForKey(key);
  return value == meta<HBValueForUndefinedKeyMarker>().marker() ? defaultValue : value;
}

Id NSObject::valueForKeyPathDefaultIfUnsupported(const QString& keyPath, const Id& defaultValue) {
  const bool outer = std::exchange(tSwallowsUndefinedKeys, true);
  HB::ScopeExit restore([outer] { tSwallowsUndefinedKeys = outer; });
  // An undefined key along the way answers the marker, a class object that again answers
  // the marker for every later key.
  const Id value = valueForKeyPath(keyPath);
  return value == meta<HBValueForUndefinedKeyMarker>().marker() ? defaultValue : value;
}

bool NSObject::supportsValueForKeyPath(const QString& keyPath) {
  const Id marker = meta<HBValueForUndefinedKeyMarker>().marker();
  return valueForKeyPathDefaultIfUnsupported(keyPath, marker) != marker;
}

bool NSObject::swallowsUndefinedKeyExceptions() { return tSwallowsUndefinedKeys; }

void NSObject::notifyKey(const QString& key) {
  willChangeValueForKey(key);
  didChangeValueForKey(key);
}
