// HBManagedObjectPropertyObserver: re-runs a block whenever anything it read from managed
// objects changes.
#pragma once

#include "HBFoundation/GCD/HBDispatchObserver.h"

#include <cstdint>
#include <functional>

class HBDynamicDependency;
class HBManagedObjectContext;

// Every property the block reads registers this observer's delayed dependency; a change of any
// of them calls the block again when the context's root change group is about to close, once
// however many changes came. The block gets the update state: 0 for the first call (from
// startObservingWithUpdateBlock), 1 for every call after a change. Created → observing →
// disposed (no calls any more). Lives on its context's queue (the main queue for the observers
// of the user interface). The owner keeps it and disposes it; the dependency holds it weakly.
class HBManagedObjectPropertyObserver : public HBDispatchObserver {
  HB_OBJECT(HBManagedObjectPropertyObserver, HBDispatchObserver)
public:
  using UpdateBlock = std::function<void(uint64_t updateState)>;

  // Delivers on the main queue, synchronously, bound to the context.
  static Ref<HBManagedObjectPropertyObserver> observerWithManagedObjectContext(const Ref<HBManagedObjectContext>& context);
  Ref<HBManagedObjectPropertyObserver> initWithManagedObjectContext(const Ref<HBManagedObjectContext>& context);

  // Keeps the block and runs the observed access at once.
  void startObservingWithUpdateBlock(UpdateBlock block);
  // Runs the block inside an observer access of the context, so that what it reads now is
  // what the next change is looked for in.
  void performAccessAndObserve();
  // What the dependency calls after a change (registered by name).
  void performUpdateAfterChange();
  void updateAfterChange();
  void dispose() override;

  Ref<HBManagedObjectContext> context() const { return context_; }
  void setContext(const Ref<HBManagedObjectContext>& context) { context_ = context; }
  uint64_t updateState() const { return updateState_; }

protected:
  HBManagedObjectPropertyObserver();
  ~HBManagedObjectPropertyObserver() override;

private:
  Ref<HBManagedObjectContext> context_;
  UpdateBlock updateBlock_;
  uint64_t updateState_ = 0;  // 0 until the first change, then 1
  Ref<HBDynamicDependency> observerCache_;  // the dependency the context made for this observer
  bool disposed_ = false;
};
