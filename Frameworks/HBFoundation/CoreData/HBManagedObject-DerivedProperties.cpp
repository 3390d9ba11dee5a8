// HBManagedObject(DerivedProperties): calculating, caching, flushing and observing derived values.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/AccessPreparerCall.h"
#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBDerivedPropertyDependency.h"
#include "HBFoundation/CoreData/HBDerivedPropertyInstance.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObject-DerivedProperties-Internal.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBPropertyCalculationStep.h"
#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/ValueTypes/HBDirectlySetValueMarker.h"
#include "HBFoundation/ValueTypes/HBReentrantCalculationValueMarker.h"
#include "HBFoundation/ValueTypes/HBUncalculatedValueMarker.h"

#include <QByteArray>
#include <QStringList>

#include <set>
#include <utility>
#include <vector>

#if HB_HAS_STATIC_PROBES
// The probes' semaphores, raised by a tracer while attached (see the internal header).
extern "C" {
__extension__ unsigned short HBFoundation_calculateValueForDerivedProperty_semaphore
    __attribute__((unused)) __attribute__((section(".probes")));
__extension__ unsigned short HBFoundation_flushDerivedProperty_semaphore __attribute__((unused))
__attribute__((section(".probes")));
}
#endif

namespace {

NSObject* uncalculatedMarker() { return HBUncalculatedValueMarker::classObject(); }
NSObject* reentrantMarker() { return HBReentrantCalculationValueMarker::classObject(); }
NSObject* directlySetMarker() { return HBDirectlySetValueMarker::classObject(); }

bool differs(const Id& a, const Id& b) { return a != b && !NS::isEqual(a, b); }

// A copy when the value can be copied (so a mutable result cannot change under the cache).
Id copiedValue(const Id& value) { return dynamic_cast<const NSCopying*>(value.get()) ? value->copy() : value; }

// Fires a probe with the property's and the object's class name and the object's address; the
// strings are built only when a tracer listens.
void fireProbe([[maybe_unused]] bool calculate, [[maybe_unused]] HBManagedObject* object,
               [[maybe_unused]] HBDerivedPropertyDefinition* property) {
#if HB_HAS_STATIC_PROBES
  if (calculate ? HB_PROBE_ENABLED(calculateValueForDerivedProperty) : HB_PROBE_ENABLED(flushDerivedProperty)) {
    const QByteArray name = property->name().toUtf8();
    const QByteArray className = object->className().toUtf8();
    if (calculate) {
      HB_PROBE3(calculateValueForDerivedProperty, name.constData(), className.constData(), object);
    } else {
      HB_PROBE3(flushDerivedProperty, name.constData(), className.constData(), object);
    }
  }
#endif
}

// The enumerable form of a step's access preparers: nil, the one member, an immutable array of
// the inline members, or (beyond them) a mutable array of all members.
Id enumerableForm(const HB::InlineIDSet<10>& preparers) {
  if (preparers.empty()) return nullptr;
  std::vector<Id> members;
  preparers.enumerate([&](NSObject* member) { members.emplace_back(member); });
  if (members.size() == 1) return members.front();
  if (!preparers.hasOverflow()) return NSArray::arrayWithVector(std::move(members));
  const Ref<NSMutableArray> all = NSMutableArray::arrayWithCapacity(members.size());
  for (const Id& member : members) all->addObject(member);
  return all;
}

// Reads the derived property through the object's getter when one is installed, so that a
// getter a subclass wrote itself runs too.
Id readThroughGetter(HBManagedObject* object, HBDerivedPropertyDefinition* property) {
  const SEL getter = property->getterSelector();
  if (getter && object->respondsToSelector(getter)) return object->perform(getter);
  return object->valueForDerivedProperty(property);
}

HBDerivedPropertyDefinition* derivedDefinitionForKey(HBManagedObject* object, const QString& key) {
  HBEntityDescription* entity = object->hbEntity();
  if (!entity) return nullptr;
  return dynamic_cast<HBDerivedPropertyDefinition*>(entity->propertyForKey(key).get());
}

}  // namespace

// MARK: Access preparers

AccessPreparerCall::AccessPreparerCall(HBDerivedPropertyDependency* dependency, HBManagedObject* object,
                                       HBManagedObjectContext* context)
    : context(context), dependency(dependency), object(object) {
  if (!context) return;
  previous = context->currentAccessPreparerCall();
  if (previous) {
    if (previous->depth >= kMaximumDepth) {
      // Not linked yet: the report leaves the context's chain as it was.
      HB::detail::assertionFailed(__func__, __FILE__, __LINE__,
                                  NS::stringWithFormat(QStringLiteral("Deep recursion in access preparation: %@"),
                                                       chainDescription(this)));
    }
    depth = previous->depth + 1;
  }
  context->setCurrentAccessPreparerCall(this);
}

AccessPreparerCall::~AccessPreparerCall() {
  if (context) context->setCurrentAccessPreparerCall(previous);
}

QString AccessPreparerCall::chainDescription(const AccessPreparerCall* innermost) {
  std::vector<std::pair<HBDerivedPropertyDefinition*, HBManagedObject*>> pairs;
  std::set<std::pair<HBDerivedPropertyDefinition*, HBManagedObject*>> seen;
  for (const AccessPreparerCall* call = innermost; call; call = call->previous) {
    const auto pair = std::make_pair(call->dependency ? call->dependency->property() : nullptr, call->object);
    pairs.push_back(pair);
    if (!seen.insert(pair).second) break;
  }
  QStringList entries;
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    HBManagedObject* object = it->second;
    QString entry = NS::stringWithFormat(QStringLiteral("%@<%p>.%@"), object ? object->className() : QStringLiteral("nil"),
                                         static_cast<const void*>(object), it->first ? it->first->name() : QString());
    if (object && object->supportsValueForKeyPath(QStringLiteral("parentActivity_"))) {
      const Id parent = object->valueForKeyPath(QStringLiteral("parentActivity_"));
      entry += NS::stringWithFormat(QStringLiteral(" (parent:<%p>)"), static_cast<const void*>(parent.get()));
    }
    entries.append(entry);
  }
  return entries.join(QStringLiteral(" -> "));
}

void HB::detail::callAccesPreparersForObject(const Id& preparers, HBManagedObject* object) {
  const Ref<HBManagedObjectContext> context = object->hbManagedObjectContext();
  const auto prepare = [&] {
    for (const Id& preparer : NS::enumerable(preparers)) {
      auto* dependency = static_cast<HBDerivedPropertyDependency*>(preparer.get());
      const Id objects = dependency->objects();
      for (const Id& member : NS::enumerable(objects)) {
        auto* prepared = dynamic_cast<HBManagedObject*>(member.get());
        if (!prepared || prepared->isBeingDeleted() || !prepared->hbManagedObjectContext()) continue;
        AccessPreparerCall call(dependency, prepared, context.get());
        readThroughGetter(prepared, dependency->property());
      }
    }
  };
  if (context) {
    context->performWithoutPropertyAccessRegistration(prepare);
  } else {
    prepare();
  }
}

// MARK: Instances

void HBManagedObject::ensureDerivedPropertyInstances() {
  if (!_derivedPropertyInstances.empty()) return;
  HBEntityDescription* entity = hbEntity();
  if (!entity) return;
  // Sized once: pointers to instances stay valid until the instances are freed.
  _derivedPropertyInstances.resize(NS::count(entity->derivedPropertyDefinitions()));
}

Id HBManagedObject::cachedDerivedValueAtIndex(uint64_t index) const {
  return index < _derivedPropertyInstances.size() ? _derivedPropertyInstances[index].value : nullptr;
}

bool HBManagedObject::isDerivedValueForDerivedPropertyCalculated(HBDerivedPropertyDefinition* property) const {
  const uint64_t index = property->derivedPropertyIndex();
  return index < _derivedPropertyInstances.size() && _derivedPropertyInstances[index].isValid();
}

bool HBManagedObject::isDerivedValueForKeyCalculated(const QString& key) {
  HBDerivedPropertyDefinition* property = derivedDefinitionForKey(this, key);
  return property && isDerivedValueForDerivedPropertyCalculated(property);
}

// MARK: Reading

Id HBManagedObject::valueForDerivedProperty(HBDerivedPropertyDefinition* property) {
  const uint64_t index = property->derivedPropertyIndex();
  // Preparers first, whether or not the value is valid: one of them may flush it.
  if (index < _derivedPropertyInstances.size()) {
    if (HBDerivedPropertyDependency* dependency = _derivedPropertyInstances[index].dependency()) {
      if (const Id preparers = dependency->accessPreparers()) HB::detail::callAccesPreparersForObject(preparers, this);
    }
  }
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (context && context->useLastValues()) {
    // The values at the start of the change cycle; nothing is registered in this mode.
    Id last;
    if (context->hasRememberedLastValueForObjectAndProperty(&last, this, property)) {
      return last.get() == uncalculatedMarker() ? calculateLastValueForDerivedProperty(property) : last;
    }
    if (!isDerivedValueForDerivedPropertyCalculated(property)) return calculateLastValueForDerivedProperty(property);
    return _derivedPropertyInstances[index].value;
  }
  Id value = isDerivedValueForDerivedPropertyCalculated(property) ? _derivedPropertyInstances[index].value
                                                                   : calculateValueForDerivedProperty(property);
  registerDependencyForProperty(property);
  return value;
}

void HBManagedObject::registerDependencyForProperty(HBPropertyDefinition* property) {
  if (property->isConstant()) return;
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context) return;
  HBPropertyCalculationStep* step = context->currentCalculationStep();
  if (!step || step->accessRegistrationSuspensionCount != 0) return;
  if (!step->accessPreparerRegistration) {
    if (_dynamicDependencies.empty()) {
      HBEntityDescription* entity = hbEntity();
      _dynamicDependencies.resize(NS::count(entity->allPropertyDefinitionsByName()));
    }
    const auto propertyIndex = size_t(property->propertyIndex());
    // Indexes are kept equal for a name across subentities, so a sibling's numbering can leave
    // gaps: grow rather than write beyond the end.
    if (propertyIndex >= _dynamicDependencies.size()) _dynamicDependencies.resize(propertyIndex + 1);
    HB::InlineIDSet<6>& dependents = _dynamicDependencies[propertyIndex];
    for (const Ref<HBDynamicDependency>& dependency : step->dependencyStack) dependents.insert(dependency.get());
  }
  if (!property->isDerived()) return;
  auto* derived = static_cast<HBDerivedPropertyDefinition*>(property);
  ensureDerivedPropertyInstances();
  HBDerivedPropertyInstance& instance = _derivedPropertyInstances[derived->derivedPropertyIndex()];
  if (derived->usesDelayedFlushing() || step->accessPreparerRegistration) {
    step->accessPreparers.insert(instance.ensureDependency(this, derived));
  } else if (HBDerivedPropertyDependency* dependency = instance.dependency()) {
    // A calculation reaching this property reaches the delayed ones it reached itself.
    for (const Id& preparer : NS::enumerable(dependency->accessPreparers())) step->accessPreparers.insert(preparer.get());
  }
}

void HBManagedObject::willAccessValueForStandardPropertyWithKey(const QString& key) {
  HBEntityDescription* entity = hbEntity();
  if (!entity) return;
  const Ref<HBPropertyDefinition> property = entity->allPropertyDefinitionsByName()->objectForKey(key).as<HBPropertyDefinition>();
  if (property) registerDependencyForProperty(property.get());
}

Ref<HBDerivedPropertyDependency> HBManagedObject::currentDerivedPropertInstance() {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  HBPropertyCalculationStep* step = context ? context->currentCalculationStep() : nullptr;
  if (!step) return nullptr;
  for (const Ref<HBDynamicDependency>& dependency : step->dependencyStack) {
    if (!dependency->isObserverDependency()) return Ref<HBDynamicDependency>(dependency).as<HBDerivedPropertyDependency>();
  }
  return nullptr;
}

void HBManagedObject::derivedPropertyCalculatorWillCalculateObjects(const Id& objects) {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context || context->useLastValues()) return;
  HBPropertyCalculationStep* step = context->currentCalculationStep();
  if (!step || step->dependencyStack.empty()) return;
  const Ref<HBDerivedPropertyDependency> dependency = Ref<HBDynamicDependency>(step->dependencyStack.front()).as<HBDerivedPropertyDependency>();
  if (dependency) dependency->setObjects(objects ? objects->copy() : nullptr);
}

// MARK: Calculating

Id HBManagedObject::valueForCalculatingDerivedProperty(HBDerivedPropertyDefinition* property) {
  const SEL calculate = property->calculateSelector();
  return calculate ? perform(calculate) : nullptr;
}

Id HBManagedObject::calculateValueForDerivedProperty(HBDerivedPropertyDefinition* property) {
  if (isFault() && !isBeingDeleted()) willAccessValueForKey(QString());
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context) return nullptr;
  ensureDerivedPropertyInstances();
  const uint64_t index = property->derivedPropertyIndex();
  HBAssert(index < _derivedPropertyInstances.size(), "%@ is not a derived property of %@", property->name(), className());
  HBDerivedPropertyInstance* instance = &_derivedPropertyInstances[index];
  if (instance->isValid()) return instance->value;
  if (instance->isCalculating()) return Id(reentrantMarker());

  instance->setCalculating(true);
  // The calculation may free the instances (the object turning into a fault): find the
  // instance again before touching it.
  const auto currentInstance = [&]() -> HBDerivedPropertyInstance* {
    return index < _derivedPropertyInstances.size() ? &_derivedPropertyInstances[index] : nullptr;
  };
  HB::ScopeExit clearCalculating([&] {
    if (HBDerivedPropertyInstance* current = currentInstance()) current->setCalculating(false);
  });
  if (isBeingDeleted()) return instance->value;
  if (isKeepingLastValues() && context->isLastValuesRegistrationEnabled())
    context->rememberLastValueForObjectAndPropertyOverwriteExisting(Id(uncalculatedMarker()), this, property, false);
  fireProbe(true, this, property);

  const Ref<HBDerivedPropertyDependency> dependency = instance->ensureDependency(this, property);
  Id newValue;
  {
    HBPropertyCalculationStep step(instance, dependency.get(), context.get());
    const Ref<NSSet> savedKeys = _isUsingSavedDerivedValues ? keysOfDerivedValuesForSaving() : nullptr;
    if (savedKeys && savedKeys->containsObject(property->name())) {
      newValue = savedDerivedPropertyValueForKey(property->name());
    } else {
      newValue = valueForCalculatingDerivedProperty(property);
      dependency->setAccessPreparers(enumerableForm(step.accessPreparers));
    }
  }
  instance = currentInstance();
  if (!instance) return newValue.get() == uncalculatedMarker() ? nullptr : newValue;
  if (newValue.get() == uncalculatedMarker()) return nullptr;

  instance->setValid(true);
  Id result = newValue.get() == directlySetMarker() ? instance->value : copiedValue(newValue);
  if (!property->usesDelayedFlushing()) {
    instance->value = result;
  } else if (differs(result, instance->value)) {
    // Only a changed value flushes what was calculated from the old one.
    instance->value = result;
    fireDynamicDependenciesForProperty(property);
  }
  return result;
}

void HBManagedObject::updateAndFlushIfChangedDerivedProperty(HBDerivedPropertyDefinition* property) {
  if (_derivedPropertyInstances.empty() || isDerivedValueForDerivedPropertyCalculated(property)) return;
  calculateValueForDerivedProperty(property);
}

// MARK: Flushing

void HBManagedObject::flushDerivedProperty(HBDerivedPropertyDefinition* property) {
  const uint64_t index = property->derivedPropertyIndex();
  if (index >= _derivedPropertyInstances.size() || !_derivedPropertyInstances[index].isValid()) return;
  fireProbe(false, this, property);
  HBDerivedPropertyInstance& instance = _derivedPropertyInstances[index];
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (context && isKeepingLastValues() && context->isLastValuesRegistrationEnabled())
    context->rememberLastValueForObjectAndPropertyOverwriteExisting(instance.value, this, property, false);
  // The cached value stays: it is the previous value for change notification and what
  // delayed flushing compares the recalculated value with.
  instance.setValid(false);
  const Ref<HBDerivedPropertyDependency> dependency = instance.dependency();
  if (dependency) dependency->setAccessPreparers(nullptr);
  registerKVNotificationIfNeededForProperty(property);
  didFlushDerivedProperty(property);
  if (!property->usesDelayedFlushing()) {
    fireDynamicDependenciesForProperty(property);
  } else if (context && dependency) {
    // Dependents are fired at the delayed flushing, and only when the value changed.
    context->requestDelayedFlushingForDependency(dependency.get());
  }
}

void HBManagedObject::didFlushDerivedProperty(HBDerivedPropertyDefinition* property) {
  if (const SEL didFlush = property->didFlushSelector()) perform(didFlush);
}

void HBManagedObject::requestDelayedFlushingForKey(const QString& key) {
  if (_derivedPropertyInstances.empty()) return;
  HBDerivedPropertyDefinition* property = derivedDefinitionForKey(this, key);
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!property || !context) return;
  HBDerivedPropertyInstance& instance = _derivedPropertyInstances[property->derivedPropertyIndex()];
  context->requestDelayedFlushingForDependency(instance.ensureDependency(this, property));
}

// MARK: Setting directly

void HBManagedObject::setValueForDerivedProperty(const Id& value, HBDerivedPropertyDefinition* property) {
  // Compare with a current value, not with one waiting for its delayed flushing.
  if (property->usesDelayedFlushing()) valueForDerivedProperty(property);
  ensureDerivedPropertyInstances();
  const uint64_t index = property->derivedPropertyIndex();
  if (index >= _derivedPropertyInstances.size()) return;  // no entity: nothing to keep it in
  HBDerivedPropertyInstance& instance = _derivedPropertyInstances[index];
  const bool wasValid = instance.isValid();
  instance.setValid(true);
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (context) context->suspendPropertyAccessRegistration();
  HB::ScopeExit resume([&] {
    if (context) context->resumePropertyAccessRegistration();
  });
  if (wasValid && !differs(value, instance.value)) return;
  if (context && isKeepingLastValues() && context->isLastValuesRegistrationEnabled()) {
    context->rememberLastValueForObjectAndPropertyOverwriteExisting(wasValid ? instance.value : Id(uncalculatedMarker()),
                                                                    this, property, false);
  }
  if (wasValid) registerKVNotificationIfNeededForProperty(property);
  instance.value = copiedValue(value);
  if (wasValid || property->usesDelayedFlushing()) fireDynamicDependenciesForProperty(property);
}

// MARK: Last values

Id HBManagedObject::calculateLastValueForDerivedProperty(HBDerivedPropertyDefinition* property) {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context) return nullptr;
  ensureDerivedPropertyInstances();
  const uint64_t index = property->derivedPropertyIndex();
  if (index >= _derivedPropertyInstances.size()) return nullptr;
  if (_derivedPropertyInstances[index].isCalculating()) return Id(reentrantMarker());
  _derivedPropertyInstances[index].setCalculating(true);
  HB::ScopeExit clearCalculating([&] {
    if (index < _derivedPropertyInstances.size()) _derivedPropertyInstances[index].setCalculating(false);
  });

  Id value;
  const Ref<NSSet> restoredKeys = _isUsingSavedDerivedValues ? keysOfDerivedValuesForRestoring() : nullptr;
  if (restoredKeys && restoredKeys->containsObject(property->name())) {
    value = savedDerivedPropertyValueForKey(property->name());
  } else if (const SEL calculate = property->calculateSelector()) {
    value = perform(calculate);  // reads inside see last values
    if (value.get() == directlySetMarker()) {
      Id last;
      if (!context->hasRememberedLastValueForObjectAndProperty(&last, this, property) || last.get() == uncalculatedMarker())
        return nullptr;
      return last;
    }
  } else {
    context->setUseLastValues(false);
    HB::ScopeExit restore([&] { context->setUseLastValues(true); });
    value = valueForDerivedProperty(property);
  }
  context->rememberLastValueForObjectAndPropertyOverwriteExisting(value, this, property, true);
  return value;
}

void HBManagedObject::setLastValueForDerivedProperty(const Id& value, HBDerivedPropertyDefinition* property) {
  if (!isKeepingLastValues()) return;
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context) return;
  if (property->usesDelayedFlushing()) valueForDerivedProperty(property);
  context->rememberLastValueForObjectAndPropertyOverwriteExisting(value, this, property, true);
}

void HBManagedObject::flushRememberedLastDerivedPropertyValues() {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  HBEntityDescription* entity = hbEntity();
  if (!context || !entity) return;
  const Ref<NSArray> properties = entity->derivedPropertyDefinitions();
  for (const Id& property : NS::enumerable(properties)) {
    context->rememberLastValueForObjectAndPropertyOverwriteExisting(Id(uncalculatedMarker()), this,
                                                                    static_cast<HBPropertyDefinition*>(property.get()), true);
  }
}

// MARK: Key-value observation

namespace {

// The derived properties whose observation counts a registration for the key path changes:
// the one named by its first segment, or those the entity lists as affected by a key that
// names no property.
std::vector<HBPropertyDefinition*> observedDerivedProperties(HBManagedObject* object, const QString& keyPath) {
  std::vector<HBPropertyDefinition*> properties;
  HBEntityDescription* entity = object->hbEntity();
  if (!entity) return properties;
  const QString key = HB::firstKeyPathSegment(keyPath);
  const Ref<HBPropertyDefinition> property = entity->allPropertyDefinitionsByName()->objectForKey(key).as<HBPropertyDefinition>();
  if (property) {
    if (property->isDerived()) properties.push_back(property.get());
    return properties;
  }
  const Id affected = entity->derivedPropertiesDirectlyAffectedByNonPropertyKey(key);
  for (const Id& derived : NS::enumerable(affected)) properties.push_back(static_cast<HBPropertyDefinition*>(derived.get()));
  return properties;
}

}  // namespace

bool HBManagedObject::ClassMethods::automaticallyNotifiesObserversForKey(const QString& key) {
  if (const Ref<HBEntityDescription> entity = HBEntityDescription::entityForClass(self())) {
    const Ref<NSDictionary> derived = entity->derivedPropertyDefinitionsByName();
    if (derived && derived->objectForKey(key)) return false;
  }
  return NSManagedObject::ClassMethods::automaticallyNotifiesObserversForKey(key);
}

void HBManagedObject::addObserverForKeyPathOptionsContext(NSObject* observer, const QString& keyPath,
                                                          NSKeyValueObservingOptions options, void* context) {
  if (hbManagedObjectContext()) {
    for (HBPropertyDefinition* property : observedDerivedProperties(this, keyPath)) registerObservationForProperty(property);
  }
  super::addObserverForKeyPathOptionsContext(observer, keyPath, options, context);
}

void HBManagedObject::removeObserverForKeyPath(NSObject* observer, const QString& keyPath) {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context) return doRemoveObserverForKeyPath(observer, keyPath, nullptr, false);
  // The observer is held without ownership: the removal runs before this call returns when
  // it is made on the context's queue.
  const Ref<HBManagedObject> self(this);
  context->dynamicallyDispatchBlock([self, observer, keyPath] { self->doRemoveObserverForKeyPath(observer, keyPath, nullptr, false); });
}

void HBManagedObject::removeObserverForKeyPathContext(NSObject* observer, const QString& keyPath, void* observationContext) {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context) return doRemoveObserverForKeyPath(observer, keyPath, observationContext, true);
  const Ref<HBManagedObject> self(this);
  context->dynamicallyDispatchBlock([self, observer, keyPath, observationContext] {
    self->doRemoveObserverForKeyPath(observer, keyPath, observationContext, true);
  });
}

void HBManagedObject::doRemoveObserverForKeyPath(NSObject* observer, const QString& keyPath, void* context,
                                                 bool matchContext) {
  {
    // Reaching the rest of the path must not fire this object's fault just to let go of it.
    if (keyPath.contains(u'.')) _forceNoFaultForRemoveObserver = true;
    HB::ScopeExit clear([&] { _forceNoFaultForRemoveObserver = false; });
    if (matchContext) {
      super::removeObserverForKeyPathContext(observer, keyPath, context);
    } else {
      super::removeObserverForKeyPath(observer, keyPath);
    }
  }
  for (HBPropertyDefinition* property : observedDerivedProperties(this, keyPath)) unregisterObservationForProperty(property);
}

bool HBManagedObject::isFault() const {
  if (_forceNoFaultForRemoveObserver) {
    _forceNoFaultForRemoveObserver = false;
    return false;
  }
  return super::isFault();
}

void HBManagedObject::registerObservationForProperty(HBPropertyDefinition* property) {
  if (!_observationCountsByPropertyPointer)
    _observationCountsByPropertyPointer = std::make_unique<std::map<HBPropertyDefinition*, uint32_t>>();
  ++(*_observationCountsByPropertyPointer)[property];
}

void HBManagedObject::unregisterObservationForProperty(HBPropertyDefinition* property) {
  if (!_observationCountsByPropertyPointer) return;
  const auto it = _observationCountsByPropertyPointer->find(property);
  if (it == _observationCountsByPropertyPointer->end()) return;
  if (--it->second == 0) _observationCountsByPropertyPointer->erase(it);
}

uint32_t HBManagedObject::registeredObservationsForDerivedProperty(HBPropertyDefinition* property) const {
  if (!_observationCountsByPropertyPointer) return 0;
  const auto it = _observationCountsByPropertyPointer->find(property);
  return it == _observationCountsByPropertyPointer->end() ? 0 : it->second;
}

uint32_t HBManagedObject::registeredObservationsForDerivedPropertyKey(const QString& key) {
  HBDerivedPropertyDefinition* property = derivedDefinitionForKey(this, key);
  return property ? registeredObservationsForDerivedProperty(property) : 0;
}

void HBManagedObject::registerKVNotificationIfNeededForProperty(HBPropertyDefinition* property) {
  if (isBeingDeleted() || !registeredObservationsForDerivedProperty(property)) return;
  if (const Ref<HBManagedObjectContext> context = hbManagedObjectContext())
    context->registerKVNotificationForObjectProperty(this, property);
}

void HBManagedObject::notifyObservedPropertyPreviousValue(HBPropertyDefinition* property, const Id& previousValue) {
  const QString key = property->name();
  if (!property->isDerived()) {
    NSObjectWillChangeValueForKey(this, key);
    NSObjectDidChangeValueForKey(this, key);
    return;
  }
  auto* derived = static_cast<HBDerivedPropertyDefinition*>(property);
  const Id value = valueForDerivedProperty(derived);
  const uint64_t index = derived->derivedPropertyIndex();
  if (!differs(value, previousValue) || index >= _derivedPropertyInstances.size()) return;
  // Observers read the old value at will-change and the new one at did-change.
  _derivedPropertyInstances[index].value = previousValue;
  NSObjectWillChangeValueForKey(this, key);
  if (index < _derivedPropertyInstances.size()) _derivedPropertyInstances[index].value = value;
  NSObjectDidChangeValueForKey(this, key);
}

// MARK: Freeing

void HBManagedObject::freeDerivedPropertyInstances() {
  if (!_derivedPropertyInstances.empty() && _observationCountsByPropertyPointer) {
    // Observers of key paths through object values (related objects) let go of them.
    std::vector<HBPropertyDefinition*> observed;
    for (const auto& [property, count] : *_observationCountsByPropertyPointer) observed.push_back(property);
    for (HBPropertyDefinition* property : observed) {
      if (!property->isDerived()) continue;
      const uint64_t index = static_cast<HBDerivedPropertyDefinition*>(property)->derivedPropertyIndex();
      if (index >= _derivedPropertyInstances.size()) continue;
      HBDerivedPropertyInstance& instance = _derivedPropertyInstances[index];
      if (!instance.value || dynamic_cast<const NSCopying*>(instance.value.get())) continue;
      instance.setValid(true);
      NSObjectWillChangeValueForKey(this, property->name());
      if (index < _derivedPropertyInstances.size()) _derivedPropertyInstances[index].value = nullptr;
      NSObjectDidChangeValueForKey(this, property->name());
    }
  }
  // Last first, as they were made; moved out first so that nothing released can reach a
  // half-destroyed vector.
  std::vector<HBDerivedPropertyInstance> instances = std::move(_derivedPropertyInstances);
  _derivedPropertyInstances.clear();
  while (!instances.empty()) instances.pop_back();
  std::vector<HB::InlineIDSet<6>> dependencies = std::move(_dynamicDependencies);
  _dynamicDependencies.clear();
}
