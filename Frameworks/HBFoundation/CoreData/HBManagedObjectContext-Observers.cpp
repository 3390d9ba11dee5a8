// HBManagedObjectContext(Observers): calculation steps, observer access and observer sweeps.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBDelayedObserverDependency.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBObserverDependency.h"
#include "HBFoundation/CoreData/HBPropertyCalculationStep.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

#include <boost/container/small_vector.hpp>

namespace {

// Runs the block with the dependency on top of the running observer access's stack, or in a
// step of its own when none runs (no step, or a derived property is being calculated).
void performAccessWithDependency(HBManagedObjectContext* context, HBDynamicDependency* dependency,
                                 const std::function<void()>& block) {
  HBPropertyCalculationStep* step = context->currentCalculationStep();
  if (step && !step->dependencyStack.empty() && step->dependencyStack.back()->isObserverDependency()) {
    step->dependencyStack.push_back(Ref<HBDynamicDependency>(dependency));
    HB::ScopeExit pop([step] { step->dependencyStack.pop_back(); });
    block();
    return;
  }
  HBPropertyCalculationStep ownStep(nullptr, dependency, context);
  block();
}

}  // namespace

// MARK: Observer access

void HBManagedObjectContext::withObserverSelectorCachePerformAccess(const Id& observer, SEL selector,
                                                                    Ref<HBDynamicDependency>* cache,
                                                                    const std::function<void()>& block) {
  Ref<HBDynamicDependency> local;
  Ref<HBDynamicDependency>& dependency = cache ? *cache : local;
  if (!dependency) dependency = HBObserverDependency::alloc()->initWithObserverSelector(observer, selector);
  const Ref<HBDynamicDependency> keep = dependency;  // the block may clear the cache
  performAccessWithDependency(this, keep.get(), block);
}

void HBManagedObjectContext::withObserverSelectorMomentRestrictionCachePerformAccess(
    const Id& observer, SEL selector, int32_t restriction, Ref<HBDynamicDependency>* cache,
    const std::function<void()>& block) {
  Ref<HBDynamicDependency> local;
  Ref<HBDynamicDependency>& dependency = cache ? *cache : local;
  if (!dependency) {
    dependency = HBDelayedObserverDependency::alloc()->initWithObserverSelectorManagedObjectContextMomentRestriction(
        observer, selector, this, restriction);
  }
  const Ref<HBDynamicDependency> keep = dependency;
  performAccessWithDependency(this, keep.get(), block);
}

void HBManagedObjectContext::enumerateCurrentlyPerformingObserverCachesUsingBlock(
    const std::function<void(HBDynamicDependency*)>& block) {
  HBPropertyCalculationStep* step = _currentCalculationStep;
  if (!step) return;
  // A copy: the block may start accesses of its own.
  const std::vector<Ref<HBDynamicDependency>> stack(step->dependencyStack.begin(), step->dependencyStack.end());
  for (const Ref<HBDynamicDependency>& dependency : stack) {
    if (dependency->isObserverDependency()) block(dependency.get());
  }
}

// MARK: Suspension and access preparers

void HBManagedObjectContext::suspendPropertyAccessRegistration() {
  if (_currentCalculationStep) ++_currentCalculationStep->accessRegistrationSuspensionCount;
}

void HBManagedObjectContext::resumePropertyAccessRegistration() {
  if (_currentCalculationStep) --_currentCalculationStep->accessRegistrationSuspensionCount;
}

void HBManagedObjectContext::performWithoutPropertyAccessRegistration(const std::function<void()>& block) {
  suspendPropertyAccessRegistration();
  HB::ScopeExit resume([this] { resumePropertyAccessRegistration(); });
  block();
}

void HBManagedObjectContext::performWithAccessPreparerRegistration(const std::function<void()>& block) {
  bool saved = false;
  if (_currentCalculationStep) {
    saved = _currentCalculationStep->accessPreparerRegistration;
    _currentCalculationStep->accessPreparerRegistration = true;
  }
  HB::ScopeExit restore([this, &saved] {
    if (_currentCalculationStep) _currentCalculationStep->accessPreparerRegistration = saved;
  });
  block();
}

// MARK: Sweeps

namespace {

std::vector<Ref<HBManagedObject>> registeredManagedObjects(const Ref<NSSet>& objects) {
  std::vector<Ref<HBManagedObject>> list;
  for (const Id& object : NS::enumerable(objects)) {
    if (Ref<HBManagedObject> managed = object.as<HBManagedObject>()) list.push_back(managed);
  }
  return list;
}

}  // namespace

void HBManagedObjectContext::requestDisposeDeadObservers() {
  if (requestedDisposeDeadObservers_ || isDisposing_) return;
  requestedDisposeDeadObservers_ = true;
  WeakRef<HBManagedObjectContext> weakSelf(this);
  delayedPerformWithMomentRestrictionBlock(HBPerformMomentRootGroupClosing, [weakSelf] {
    const Ref<HBManagedObjectContext> self = weakSelf.lock();
    if (!self) return;
    self->requestedDisposeDeadObservers_ = false;
    self->disposeDeadObservers();
  });
}

void HBManagedObjectContext::disposeDeadObservers() {
  for (const Ref<HBManagedObject>& object : registeredManagedObjects(registeredObjects())) {
    for (HB::InlineIDSet<6>& set : object->dynamicDependencies()) {
      boost::container::small_vector<NSObject*, 32> dead;
      set.enumerate([&](NSObject* member) {
        if (auto* dependency = dynamic_cast<HBDynamicDependency*>(member); dependency && dependency->isDead()) {
          dead.push_back(member);
        }
      });
      for (NSObject* member : dead) set.erase(member);
    }
  }
}

void HBManagedObjectContext::fireAllObservers() {
  for (const Ref<HBManagedObject>& object : registeredManagedObjects(registeredObjects())) {
    // By index: a fired dependency may make the object free its sets.
    for (size_t index = 0; index < object->dynamicDependencies().size(); ++index) {
      object->dynamicDependencies()[index].enumerateAndClear([](NSObject* member) {
        if (auto* dependency = dynamic_cast<HBDynamicDependency*>(member)) dependency->fire();
      });
    }
  }
}
