// HBManagedObject(LastValues): last values of properties (the values at the start of the
// change cycle, kept by the context) and whether a value changed in the cycle.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBPropertyDefinition.h"

namespace {

bool differ(const Id& a, const Id& b) { return a != b && !NS::isEqual(a, b); }

}  // namespace

Id HBManagedObject::lastValueForProperty(HBPropertyDefinition* property) {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context) return valueForProperty(property);
  // The getters answer last values while the context is in last-value mode.
  Id value;
  context->performWithUsingLastValues([&] { value = valueForProperty(property); });
  return value;
}

Id HBManagedObject::lastValueForKey(const QString& key) {
  if (HBPropertyDefinition* property = propertyForKey(key)) {
    return isKeepingLastValues() ? lastValueForProperty(property) : valueForProperty(property);
  }
  return valueForKey(key);
}

void HBManagedObject::setLastValueForPeristentProperty(const Id& value, HBPropertyDefinition* property) {
  if (const Ref<HBManagedObjectContext> context = hbManagedObjectContext()) {
    context->rememberLastValueForObjectAndPropertyOverwriteExisting(value, this, property, true);
  }
}

bool HBManagedObject::wasValueForPropertyModifiedInCycleValueLastValue(HBPropertyDefinition* property, Id* value,
                                                                       Id* lastValue) {
  if (!isKeepingLastValues()) return false;
  const Id current = valueForProperty(property);
  const Id last = lastValueForProperty(property);
  if (value) *value = current;
  if (lastValue) *lastValue = last;
  return differ(current, last);
}

bool HBManagedObject::wasValueForKeyModifiedInCycleValueLastValue(const QString& key, Id* value, Id* lastValue) {
  if (!isKeepingLastValues()) return false;
  bool modified = false;
  if (HBPropertyDefinition* property = propertyForKey(key)) {
    modified = wasValueForPropertyModifiedInCycleValueLastValue(property, value, lastValue);
  } else {
    const Id current = valueForKey(key);
    const Id last = lastValueForKey(key);
    if (value) *value = current;
    if (lastValue) *lastValue = last;
    modified = differ(current, last);
  }
  // Observers recorded now must run again after the cycle, when the last values are gone.
  if (modified) {
    if (const Ref<HBManagedObjectContext> context = hbManagedObjectContext()) {
      context->registerCurrentWasValueModifiedDependency();
    }
  }
  return modified;
}

bool HBManagedObject::wasValueForKeyPathModifiedInCycleValueLastValue(const QString& keyPath, Id* value,
                                                                       Id* lastValue) {
  const qsizetype dot = keyPath.indexOf(u'.');
  if (dot < 0) return wasValueForKeyModifiedInCycleValueLastValue(keyPath, value, lastValue);
  const QString first = keyPath.left(dot);
  HBPropertyDefinition* property = propertyForKey(first);
  if (!property) return false;
  if (wasValueForKeyModifiedInCycleValueLastValue(first, value, lastValue)) return true;
  const Ref<HBManagedObject> next = valueForProperty(property).as<HBManagedObject>();
  return next && next->wasValueForKeyPathModifiedInCycleValueLastValue(keyPath.mid(dot + 1), value, lastValue);
}
