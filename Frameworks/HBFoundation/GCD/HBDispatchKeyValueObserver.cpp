// HBDispatchKeyValueObserver: registration, forwarding of changes and removal on dispose.
#include "HBFoundation/GCD/HBDispatchKeyValueObserver.h"

#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"

HB_IMPLEMENT_CLASS(HBDispatchKeyValueObserver, HBDispatchObserver) {}

Ref<HBDispatchKeyValueObserver> HBDispatchKeyValueObserver::
    initWithDispatchQueueObserverBlockDispatchKindObservedObjectsKeyPathsOptions(
        const ProtoRef<HBDispatchQueueing>& queue, Block block, HBDispatchKind kind, const Id& observedObjects,
        const Id& keyPaths, NSKeyValueObservingOptions options) {
  if (!super::initWithDispatchQueueDispatchKind(queue, kind)) return nullptr;
  observerBlock_ = std::move(block);
  keyPaths_ = dynamic_cast<const NSCopying*>(keyPaths.get()) ? keyPaths->copy() : keyPaths;
  for (const Id& object : NS::enumerable(observedObjects)) {
    observedObjects_.push_back(object.get());
    observedObjectsClasses_.push_back(object->class_());
  }
  for (const Id& keyPath : NS::enumerable(keyPaths_)) {
    const QString path = Boxing<QString>::unbox(keyPath);
    for (NSObject* object : observedObjects_) object->addObserverForKeyPathOptionsContext(this, path, options, nullptr);
  }
  isRegistered_ = true;
  return this;
}

HBDispatchKeyValueObserver::Block HBDispatchKeyValueObserver::observerBlock() {
  Block block;
  synchronouslyOnInternalQueue([&] { block = observerBlock_; });
  return block;
}

void HBDispatchKeyValueObserver::observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object,
                                                                             const Ref<NSDictionary>& change, void*) {
  if (isDisabled()) return;
  Ref<NSDictionary> kept = change;
  if (change && dispatchKind() != HBDispatchKindSynchronous) kept = change->copy().as<NSDictionary>();
  deliver([self = Ref<HBDispatchKeyValueObserver>(this), keyPath, object, kept = std::move(kept)] {
    // Read now, not when the change was made: a dispose in between wins.
    if (const Block block = self->observerBlock()) block(keyPath, object, kept);
  });
}

void HBDispatchKeyValueObserver::dispose() {
  Block taken;
  bool wasRegistered = false;
  synchronouslyOnInternalQueue([&] {
    std::swap(taken, observerBlock_);
    std::swap(wasRegistered, isRegistered_);
  });
  if (wasRegistered) {
    for (size_t index = 0; index < observedObjects_.size(); ++index) {
      NSObject* object = observedObjects_[index];
      const QString note = NS::stringWithFormat(u"removing observer from a %@ for %@"_qs,
                                                observedObjectsClasses_[index]->name(), keyPaths_);
      HBNoteInCrashReportForPerformingBlock(note, [&] {
        for (const Id& keyPath : NS::enumerable(keyPaths_)) {
          object->removeObserverForKeyPathContext(this, Boxing<QString>::unbox(keyPath), nullptr);
        }
      });
    }
  }
  super::dispose();
}
