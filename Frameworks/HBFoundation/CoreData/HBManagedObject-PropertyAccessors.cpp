// HBManagedObject(PropertyAccessors): accessors made at run time from the entity's property
// definitions, and the property operations built on them.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObject-Internal.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"
#include "HBFoundation/CoreData/HBPropertyDefinition.h"
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/ValueTypes/HBUncalculatedValueMarker.h"

#include <initializer_list>

// MARK: The resolution table by name

namespace HB::detail {

namespace {

constexpr QStringView kDirectPrefix = u"direct";
constexpr QStringView kSetDirectPrefix = u"setDirect";
constexpr QStringView kSetPrefix = u"set";
constexpr QStringView kObjectSuffix = u"Object:";

}  // namespace

std::vector<AccessorCandidate> accessorCandidatesForSelectorName(const QString& name) {
  std::vector<AccessorCandidate> rows;
  const qsizetype colons = name.count(u':');
  if (colons == 0) {
    if (name.isEmpty()) return rows;
    rows.push_back({AccessorKind::Getter, name});
    if (name.size() > kDirectPrefix.size() && name.startsWith(kDirectPrefix)) {
      rows.push_back({AccessorKind::DirectGetter, name.mid(kDirectPrefix.size())});
    }
    return rows;
  }
  if (colons != 1 || !name.endsWith(u':')) return rows;
  const QString base = name.chopped(1);
  if (base.size() > kSetDirectPrefix.size() && base.startsWith(kSetDirectPrefix)) {
    rows.push_back({AccessorKind::DirectSetter, base.mid(kSetDirectPrefix.size())});
  }
  // Reached also after a failed "setDirect" row, so that a property such as "directory"
  // (setter "setDirectory:") still gets its setter.
  if (base.size() > kSetPrefix.size() && base.startsWith(kSetPrefix)) {
    rows.push_back({AccessorKind::Setter, base.mid(kSetPrefix.size())});
  }
  // Single-object relationship mutators (add<Key>Object:) are left to the platform.
  if (name.endsWith(kObjectSuffix)) return rows;
  const std::initializer_list<std::pair<QStringView, AccessorKind>> mutators = {
      {u"addDirect", AccessorKind::Adder},
      {u"removeDirect", AccessorKind::Remover},
      {u"add", AccessorKind::Adder},
      {u"remove", AccessorKind::Remover},
  };
  for (const auto& [prefix, kind] : mutators) {
    if (base.size() > prefix.size() && base.startsWith(prefix)) rows.push_back({kind, base.mid(prefix.size())});
  }
  return rows;
}

std::vector<QString> accessorLookupKeys(const QString& rest) {
  const QString lowered = stringWithLowercaseFirstLetter(rest);
  if (lowered == rest) return {rest};
  return {lowered, rest};
}

}  // namespace HB::detail

// MARK: Resolution

namespace {

using HB::detail::AccessorKind;

HBManagedObject* managedObject(NSObject* receiver) { return static_cast<HBManagedObject*>(receiver); }

template <class Definition>
Ref<Definition> definitionIn(const Ref<NSDictionary>& table, const QString& key) {
  return table ? table->objectForKey(key).as<Definition>() : nullptr;
}

void addGetter(NSClass* cls, SEL selector, std::function<Id(HBManagedObject*)> body) {
  cls->addMethod(selector, {0, [body = std::move(body)](NSObject* o, std::span<const Id>) {
                              return body(managedObject(o));
                            }});
}

void addOneArgument(NSClass* cls, SEL selector, std::function<void(HBManagedObject*, const Id&)> body) {
  cls->addMethod(selector, {1, [body = std::move(body)](NSObject* o, std::span<const Id> args) {
                              body(managedObject(o), args[0]);
                              return Id();
                            }});
}

void registerPersistentGetter(NSClass* cls, SEL selector, const Ref<HBPersistentPropertyDefinition>& property) {
  addGetter(cls, selector, [property](HBManagedObject* o) { return o->persistentValueForProperty(property.get()); });
}

void registerPersistentSetter(NSClass* cls, SEL selector, const Ref<HBPersistentPropertyDefinition>& property) {
  addOneArgument(cls, selector, [property](HBManagedObject* o, const Id& value) {
    o->setPersistentValueForProperty(value, property.get());
  });
}

void registerDerivedGetter(NSClass* cls, SEL selector, const Ref<HBDerivedPropertyDefinition>& property) {
  addGetter(cls, selector, [property](HBManagedObject* o) { return o->derivedValueForProperty(property.get()); });
}

void registerAlternativeDerivedGetter(NSClass* cls, SEL selector, const Ref<HBDerivedPropertyDefinition>& property) {
  addGetter(cls, selector,
            [property](HBManagedObject* o) { return o->directDerivedValueForProperty(property.get()); });
}

bool registerDerivedAlternativeSetter(NSClass* cls, SEL selector, const Ref<HBDerivedPropertyDefinition>& property) {
  // Only a derived property the class declares may be set directly.
  if (!cls->propertyWithName(property->name())) return false;
  addOneArgument(cls, selector, [property](HBManagedObject* o, const Id& value) {
    o->setDirectDerivedValueForProperty(value, property.get());
  });
  return true;
}

bool registerRelationshipMutator(NSClass* cls, SEL selector, const Ref<HBPersistentPropertyDefinition>& property,
                                 NSKeyValueSetMutationKind mutation) {
  const auto* relationship = dynamic_cast<HBPersistentRelationshipDefinition*>(property.get());
  // A to-one's primitive value is no set: adding to it would break the object.
  if (!relationship || !relationship->isToMany()) return false;
  addOneArgument(cls, selector, [property, mutation](HBManagedObject* o, const Id& objects) {
    o->changePersistentRelationshipWithSetMutationUsingObjects(property.get(), mutation, objects.as<NSSet>());
  });
  return true;
}

// Installs the accessor of one row for the definition found, or answers false.
bool installAccessor(NSClass* cls, SEL selector, AccessorKind kind, const Ref<HBPropertyDefinition>& found,
                     const Ref<NSDictionary>& persistentTable) {
  const Ref<HBPersistentPropertyDefinition> persistent = found.as<HBPersistentPropertyDefinition>();
  const Ref<HBDerivedPropertyDefinition> derived = found.as<HBDerivedPropertyDefinition>();
  switch (kind) {
    case AccessorKind::Getter:
    case AccessorKind::DirectGetter:
      if (persistent) {
        registerPersistentGetter(cls, selector, persistent);
        return true;
      }
      if (derived) {
        if (kind == AccessorKind::Getter) {
          registerDerivedGetter(cls, selector, derived);
        } else {
          registerAlternativeDerivedGetter(cls, selector, derived);
        }
        return true;
      }
      return false;
    case AccessorKind::DirectSetter:
      if (persistent) {
        registerPersistentSetter(cls, selector, persistent);
        return true;
      }
      return derived && registerDerivedAlternativeSetter(cls, selector, derived);
    case AccessorKind::Setter:
      if (!persistent || !persistentTable) return false;
      registerPersistentSetter(cls, selector, persistent);
      return true;
    case AccessorKind::Adder:
      return persistent && registerRelationshipMutator(cls, selector, persistent, NSKeyValueUnionSetMutation);
    case AccessorKind::Remover:
      return persistent && registerRelationshipMutator(cls, selector, persistent, NSKeyValueMinusSetMutation);
  }
  return false;
}

}  // namespace

bool HBManagedObject::ClassMethods::resolveInstanceMethod(SEL selector) {
  NSClass* cls = self();
  // Accessors stay with the class that resolved them and serve its subclasses: installed on
  // the base class, one entity's definitions would serve every entity of the system.
  const Ref<HBEntityDescription> entity =
      cls == HBManagedObject::classObject() ? nullptr : HBEntityDescription::entityForClass(cls);
  if (entity) {
    const Ref<NSDictionary> all = entity->allPropertyDefinitionsByName();
    const Ref<NSDictionary> persistent = entity->persistentPropertyDefinitionsByName();
    for (const auto& row : HB::detail::accessorCandidatesForSelectorName(NSStringFromSelector(selector))) {
      // Setters, adders and removers of the last rows look among persistent properties only.
      const bool persistentOnly = row.kind == AccessorKind::Setter || row.kind == AccessorKind::Adder ||
                                  row.kind == AccessorKind::Remover;
      const Ref<NSDictionary>& table = persistentOnly ? persistent : all;
      const std::vector<QString> keys =
          row.kind == AccessorKind::Getter ? std::vector<QString>{row.rest} : HB::detail::accessorLookupKeys(row.rest);
      for (const QString& key : keys) {
        const Ref<HBPropertyDefinition> found = definitionIn<HBPropertyDefinition>(table, key);
        if (found && installAccessor(cls, selector, row.kind, found, persistent)) return true;
      }
    }
  }
  return NSManagedObject::ClassMethods::resolveInstanceMethod(selector);
}

// MARK: Lookups and access through definitions

HBPropertyDefinition* HBManagedObject::propertyForKey(const QString& key) const {
  return _entity ? _entity->propertyForKey(key).get() : nullptr;  // the entity keeps it alive
}

HBPersistentPropertyDefinition* HBManagedObject::persistentPropertyForKey(const QString& key) const {
  return _entity ? definitionIn<HBPersistentPropertyDefinition>(_entity->persistentPropertyDefinitionsByName(), key).get()
                 : nullptr;
}

HBPropertyDefinition* HBManagedObject::propertyForKeyPath(const QString& keyPath) {
  const qsizetype dot = keyPath.indexOf(u'.');
  if (dot < 0) return propertyForKey(keyPath);
  const Ref<HBManagedObject> next = valueForKey(keyPath.left(dot)).as<HBManagedObject>();
  return next ? next->propertyForKeyPath(keyPath.mid(dot + 1)) : nullptr;
}

Id HBManagedObject::valueForProperty(HBPropertyDefinition* property) {
  return performWithArguments(property->getterSelector(), {});
}

void HBManagedObject::setValueForProperty(const Id& value, HBPropertyDefinition* property) {
  const Id arguments[1] = {value};
  performWithArguments(property->setterSelector(), arguments);
}

Id HBManagedObject::valueForKey(const QString& key) {
  // A read is a real access: the fault reports itself as it is again.
  _forceNoFaultForRemoveObserver = false;
  if (HBPropertyDefinition* property = propertyForKey(key)) {
    // Resolving here too: key-value coding reaches the same accessors as code and selectors.
    const NSMethodEntry* getter = class_()->instanceMethodForSelector(property->getterSelector());
    if (getter && getter->arity == 0) return getter->thunk(this, {});
  }
  return super::valueForKey(key);
}

void HBManagedObject::setValueForKey(const Id& value, const QString& key) {
  HBPropertyDefinition* property = propertyForKey(key);
  if (!property) {
    super::setValueForKey(value, key);
    return;
  }
  // A value the caller may still change is stored as a copy.
  const Id stored = value && dynamic_cast<const NSCopying*>(value.get()) ? value->copy() : value;
  const NSMethodEntry* setter = class_()->instanceMethodForSelector(property->setterSelector());
  if (!setter || setter->arity != 1) {
    super::setValueForKey(stored, key);
    return;
  }
  const Id arguments[1] = {stored};
  setter->thunk(this, arguments);
}

Ref<NSDictionary> HBManagedObject::persistentValues() {
  const Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
  const Ref<NSArray> properties = _entity ? _entity->persistentPropertyDefinitions() : nullptr;
  for (const Id& item : NS::enumerable(Id(properties))) {
    auto* property = dynamic_cast<HBPersistentPropertyDefinition*>(item.get());
    if (!property) continue;
    Id value = valueForProperty(property);
    if (value && dynamic_cast<const NSCopying*>(value.get())) value = value->copy();
    values->setObjectForKey(value ? value : Id(NSNull::null()), property->name());
  }
  return values->copy().as<NSDictionary>();
}

// MARK: The generated accessors

Id HBManagedObject::persistentValueForProperty(HBPersistentPropertyDefinition* property) {
  // Only the context's queue writes the reference, and accessors run there.
  if (HBManagedObjectContext* context = _hbManagedObjectContext.loadUnlocked()) {
    if (context->useLastValues()) {
      Id last;
      if (context->hasRememberedLastValueForObjectAndProperty(&last, this, property)) return last;
    } else if (!property->isConstant()) {
      registerDependencyForProperty(property);
    }
  }
  const QString key = property->name();
  willAccessValueForKey(key);
  Id value = primitiveValueForProperty(property->propertyDescription().get());
  didAccessValueForKey(key);
  return value;
}

void HBManagedObject::setPersistentValueForProperty(const Id& value, HBPersistentPropertyDefinition* property) {
  if (!mayChangePropertyError(property, nullptr)) raiseAccessExceptionForKey(property->name());
  willChangePersistentPropertyToValue(property, value);
  setPrimitiveValueForProperty(value, property->propertyDescription().get());
  didChangePersistentProperty(property);
}

void HBManagedObject::changePersistentRelationshipWithSetMutationUsingObjects(
    HBPersistentPropertyDefinition* relationship, NSKeyValueSetMutationKind mutation, const Ref<NSSet>& objects) {
  if (!mayChangePropertyError(relationship, nullptr)) raiseAccessExceptionForKey(relationship->name());
  willChangePersistentRelationshipWithSetMutationUsingObjects(relationship, mutation, objects);
  const Ref<NSMutableSet> members =
      primitiveValueForProperty(relationship->propertyDescription().get()).as<NSMutableSet>();
  HBAssert(members, "to-many relationship %@ has no set", relationship->name());
  if (mutation == NSKeyValueUnionSetMutation) {
    members->unionSet(objects);
  } else {
    members->minusSet(objects);
  }
  didChangePersistentRelationshipWithSetMutationUsingObjects(relationship, mutation, objects);
}

Id HBManagedObject::derivedValueForProperty(HBDerivedPropertyDefinition* property) {
  return valueForDerivedProperty(property);
}

Id HBManagedObject::directDerivedValueForProperty(HBDerivedPropertyDefinition* property) {
  // Answers what is there: calculates nothing, registers nothing, prepares nothing.
  Id value;
  HBManagedObjectContext* context = _hbManagedObjectContext.loadUnlocked();
  if (context && context->useLastValues()) {
    context->hasRememberedLastValueForObjectAndProperty(&value, this, property);
  } else {
    value = cachedDerivedValueAtIndex(property->derivedPropertyIndex());
  }
  return value == meta<HBUncalculatedValueMarker>().marker() ? Id() : value;
}

void HBManagedObject::setDirectDerivedValueForProperty(const Id& value, HBDerivedPropertyDefinition* property) {
  HBManagedObjectContext* context = _hbManagedObjectContext.loadUnlocked();
  if (context && context->useLastValues()) {
    setLastValueForDerivedProperty(value, property);
  } else {
    setValueForDerivedProperty(value, property);
  }
}

// MARK: Change notifications

void HBManagedObject::willChangePersistentPropertyToValue(HBPersistentPropertyDefinition* property, const Id& value) {
  HBManagedObjectContext* context = _hbManagedObjectContext.loadUnlocked();
  if (context && context->isLastValuesRegistrationEnabled() && property->triggersChangeForLastValuesInObject(this)) {
    const Id old = primitiveValueForProperty(property->propertyDescription().get());
    // An equal value still notifies below, but starts no cycle of last values.
    if (!context->changeForLastValuesHasBeenRegisteredInCurrentChangeGroup() && old != value &&
        !NS::isEqual(old, value)) {
      context->registerChangeForLastValues();
    }
    context->rememberLastValueForObjectAndPropertyOverwriteExisting(old, this, property, false);
  }
  willChangeValueForKey(property->name());
}

void HBManagedObject::didChangePersistentProperty(HBPersistentPropertyDefinition* property) {
  didChangeValueForKey(property->name());
}

void HBManagedObject::willChangePersistentRelationshipWithSetMutationUsingObjects(
    HBPersistentPropertyDefinition* relationship, NSKeyValueSetMutationKind mutation, const Ref<NSSet>& objects) {
  HBManagedObjectContext* context = _hbManagedObjectContext.loadUnlocked();
  if (context && context->isLastValuesRegistrationEnabled() && relationship->triggersChangeForLastValuesInObject(this)) {
    context->registerChangeForLastValues();
    // The set is changed in place below: the last value is a copy of it.
    const Id old = primitiveValueForProperty(relationship->propertyDescription().get());
    context->rememberLastValueForObjectAndPropertyOverwriteExisting(Id(NSSet::setWithSet(old.as<NSSet>())), this,
                                                                    relationship, false);
  }
  willChangeValueForKeyWithSetMutationUsingObjects(relationship->name(), mutation, objects);
}

void HBManagedObject::didChangePersistentRelationshipWithSetMutationUsingObjects(
    HBPersistentPropertyDefinition* relationship, NSKeyValueSetMutationKind mutation, const Ref<NSSet>& objects) {
  didChangeValueForKeyWithSetMutationUsingObjects(relationship->name(), mutation, objects);
}

// MARK: Presentation and permission

bool HBManagedObject::mayChangePropertyError(HBPropertyDefinition* property, Ref<NSError>* error) {
  if (!hbManagedObjectContext()) return true;
  if (const SEL selector = property->mayChangeSelector()) return HBPerformWithOutArgument<bool>(this, selector, error);
  return property->isDerived() ? property->canBeSet() : true;
}

bool HBManagedObject::mayChangeValueForKeyError(const QString& key, Ref<NSError>* error) {
  if (HBPropertyDefinition* property = propertyForKey(key)) return mayChangePropertyError(property, error);
  return super::mayChangeValueForKeyError(key, error);
}

uint64_t HBManagedObject::presentationModeForPropertyDescription(HBPropertyDefinition* property, Id* description) {
  constexpr uint64_t kEditable = 1;
  uint64_t mode = 0;
  if (const SEL selector = property->presentationModeSelector()) {
    mode = HBPerformWithOutArgument<uint64_t>(this, selector, description);
  } else {
    mode = property->isPersistent() || property->canBeSet() ? kEditable : 0;
  }
  if (mode & kEditable) {
    Ref<NSError> error;
    if (!mayChangePropertyError(property, description ? &error : nullptr)) {
      mode &= ~kEditable;
      if (description) *description = error;  // the description out serves as the error out
    }
  }
  return mode;
}

uint64_t HBManagedObject::presentationModeForKeyDescription(const QString& key, Id* description) {
  if (HBPropertyDefinition* property = propertyForKey(key)) {
    return presentationModeForPropertyDescription(property, description);
  }
  return super::presentationModeForKeyDescription(key, description);
}

void HBManagedObject::raiseAccessExceptionForKey(const QString& key) {
  const Ref<NSURL> uri = objectID() ? objectID()->URIRepresentation() : nullptr;
  if (key.isNull()) {
    NSException::raiseFormat(NSInternalInconsistencyException, QStringLiteral("Deleting object %@ is not allowed."), Id(uri));
  }
  NSException::raiseFormat(NSInternalInconsistencyException, QStringLiteral("Changing property '%@' in object %@ is not allowed."),
                           key, Id(uri));
}
