// HBDispatchKeyValueObserver: delivers key-value changes of objects to a block on a queue.
#pragma once

#include "HBFoundation/GCD/HBDispatchObserver.h"

#include <boost/container/small_vector.hpp>

class NSClass;
class NSDictionary;

// Registers itself with every observed object for every key path (key paths outer, objects
// inner) with the options given and no context. Holds the observed objects without
// ownership: the owner disposes it before they can go, since dispose removes the
// registrations. Changes made while disabled are dropped, tested on the changing thread.
class HBDispatchKeyValueObserver : public HBDispatchObserver {
  HB_OBJECT(HBDispatchKeyValueObserver, HBDispatchObserver)
public:
  using Block = NSObject::HBKeyValueObserverBlock;

  // Objects and key paths are HBEnumerable values; the key paths are copied when they can be.
  Ref<HBDispatchKeyValueObserver> initWithDispatchQueueObserverBlockDispatchKindObservedObjectsKeyPathsOptions(
      const ProtoRef<HBDispatchQueueing>& queue, Block block, HBDispatchKind kind, const Id& observedObjects,
      const Id& keyPaths, NSKeyValueObservingOptions options);

  // Unless the kind is synchronous the change dictionary is copied, since the delivery
  // outlives the notification.
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object,
                                                   const Ref<NSDictionary>& change, void* context) override;
  // Removes the registrations, object by object, once.
  void dispose() override;

  Block observerBlock();  // empty once disposed
  Id keyPaths() const { return keyPaths_; }

protected:
  HBDispatchKeyValueObserver() = default;

private:
  // Inline room for one: most observers watch a single object.
  boost::container::small_vector<NSObject*, 1> observedObjects_;  // not owned
  boost::container::small_vector<NSClass*, 1> observedObjectsClasses_;  // each object's class at registration
  Block observerBlock_;  // on the internal queue only
  // On the internal queue only; apart from the block, so that an observer made with an
  // empty block still removes its registrations.
  bool isRegistered_ = false;
  Id keyPaths_;
};
