// HBManagedObjectPropertyObserver: the observed access and its repetition after changes.
#include "HBFoundation/CoreData/HBManagedObjectPropertyObserver.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBObserverDependency.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBManagedObjectPropertyObserver, HBDispatchObserver) {
  HB_METHOD(b, "performUpdateAfterChange", HBManagedObjectPropertyObserver, performUpdateAfterChange);
}

HBManagedObjectPropertyObserver::HBManagedObjectPropertyObserver() = default;
HBManagedObjectPropertyObserver::~HBManagedObjectPropertyObserver() = default;

Ref<HBManagedObjectPropertyObserver> HBManagedObjectPropertyObserver::observerWithManagedObjectContext(
    const Ref<HBManagedObjectContext>& context) {
  return HBManagedObjectPropertyObserver::alloc()->initWithManagedObjectContext(context);
}

Ref<HBManagedObjectPropertyObserver> HBManagedObjectPropertyObserver::initWithManagedObjectContext(
    const Ref<HBManagedObjectContext>& context) {
  if (!super::initWithDispatchQueueDispatchKind(HBDispatchQueue::mainQueue(), HBDispatchKindSynchronous)) return nullptr;
  context_ = context;
  return this;
}

void HBManagedObjectPropertyObserver::startObservingWithUpdateBlock(UpdateBlock block) {
  updateBlock_ = std::move(block);
  performAccessAndObserve();
}

void HBManagedObjectPropertyObserver::performAccessAndObserve() {
  if (disposed_ || !context_ || !updateBlock_) return;
  // Kept across the call: the block may dispose this observer.
  const Ref<HBManagedObjectPropertyObserver> self(this);
  const UpdateBlock block = updateBlock_;
  const uint64_t state = updateState_;
  context_->withObserverSelectorMomentRestrictionCachePerformAccess(
      this, HB_SEL("performUpdateAfterChange"), HBPerformMomentRootGroupClosing, &observerCache_,
      [&] { block(state); });
}

void HBManagedObjectPropertyObserver::performUpdateAfterChange() { updateAfterChange(); }

void HBManagedObjectPropertyObserver::updateAfterChange() {
  if (disposed_) return;
  if (updateState_ == 0) updateState_ = 1;
  performAccessAndObserve();
}

void HBManagedObjectPropertyObserver::dispose() {
  if (const Ref<HBDynamicDependency> cache = std::exchange(observerCache_, nullptr)) {
    if (auto* observerDependency = dynamic_cast<HBObserverDependency*>(cache.get())) observerDependency->dispose();
  }
  UpdateBlock taken = std::move(updateBlock_);
  updateBlock_ = nullptr;
  super::dispose();
  disposed_ = true;
}
