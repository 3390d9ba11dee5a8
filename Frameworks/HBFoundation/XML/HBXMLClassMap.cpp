// HBXMLClassMap: registrations and lookups on the map's serial queue.
#include "HBFoundation/XML/HBXMLClassMap.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBXMLClassMap, NSObject) {}

Ref<HBXMLClassMap> HBXMLClassMap::sharedMap() {
  static const Ref<HBXMLClassMap> shared = HBXMLClassMap::alloc()->init();
  return shared;
}

Ref<HBXMLClassMap> HBXMLClassMap::init() {
  queue_ = HBDispatchQueue::serialDispatchQueueWithLabel(QStringLiteral("HBXMLClassMap"));
  return this;
}

void HBXMLClassMap::setObjectClassPriorityForElementName(NSClass* cls, uint64_t priority, const QString& elementName) {
  HBAssert(!elementName.isNull(), "setObjectClass:priority:forElementName: needs an element name");
  queue_->asynchronouslyDispatchBlock([self = Ref<HBXMLClassMap>(this), cls, priority, elementName] {
    const bool registered = self->classes_.contains(elementName);
    if (registered && priority < self->priorities_.value(elementName, 0)) return;
    if (priority != 0) {
      self->priorities_.insert(elementName, priority);
    } else {
      // Storing only non-zero priorities: a missing entry already counts as 0.
      self->priorities_.remove(elementName);
    }
    if (cls) {
      self->classes_.insert(elementName, cls);
    } else {
      self->classes_.remove(elementName);
    }
  });
}

NSClass* HBXMLClassMap::objectClassForElementName(const QString& elementName) const {
  NSClass* found = nullptr;
  queue_->synchronouslyDispatchBlock([&] { found = classes_.value(elementName, nullptr); });
  return found;
}
