// HBPropertyDefinitionCache: walking classes and protocols for declared properties.
#include "HBFoundation/Extensions/HBPropertyDefinitionCache.h"

#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

HB_IMPLEMENT_CLASS(HBPropertyDefinitionCache, NSObject) {}

Ref<HBPropertyDefinitionCache> HBPropertyDefinitionCache::sharedCache() {
  static HBPropertyDefinitionCache* const shared = [] {
    Ref<HBPropertyDefinitionCache> made = HBPropertyDefinitionCache::alloc()->init();
    made->retain();  // kept for the process
    return made.get();
  }();
  return shared;
}

Ref<HBPropertyDefinitionCache> HBPropertyDefinitionCache::init() {
  if (!super::init()) return nullptr;
  queue_ = HBDispatchQueue::serialDispatchQueueWithLabel(u"HBLocalizerCache"_qs);
  return this;
}

void HBPropertyDefinitionCache::definitionClassOrProtocolForPropertyWithNameInClass(NSClass** cls,
                                                                                   NSProtocol** protocol,
                                                                                   const QString& name,
                                                                                   const Id& classOrObject) {
  if (cls) *cls = nullptr;
  if (protocol) *protocol = nullptr;
  if (!classOrObject) return;
  NSClass* target = classOrObject->class_() == NSClass::classObject() ? static_cast<NSClass*>(classOrObject.get())
                                                                     : classOrObject->class_();
  Ref<NSDictionary> definitions;
  queue_->synchronouslyDispatchBlock([&] {
    auto it = definitionsByClass_.find(target);
    if (it == definitionsByClass_.end()) it = definitionsByClass_.emplace(target, definitionsForClass(target)).first;
    definitions = it->second;
  });
  const Id entry = definitions->objectForKey(name);
  if (auto* declaringProtocol = dynamic_cast<NSProtocol*>(entry.get())) {
    if (protocol) *protocol = declaringProtocol;
  } else if (cls) {
    *cls = dynamic_cast<NSClass*>(entry.get());
  }
}

Ref<NSDictionary> HBPropertyDefinitionCache::definitionsForClass(NSClass* cls) {
  Ref<NSMutableDictionary> definitions = NSMutableDictionary::dictionary();
  if (!cls) return definitions;
  cls->classMethods().enumerateSubclassesAndProtocolsUsingBlock([&](NSClass* c, NSProtocol* p, bool&) {
    if (c) {
      if (!c->superclass()) return;  // the root class contributes no properties of its own
      c->enumerateOwnProperties([&](const NSPropertyDescriptor& row, bool&) {
        definitions->setObjectForKey(Id(c), Id(NSStringFromSelector(row.name)));
      });
    } else {
      HBEnumeratePropertiesOfProtocol(p, [&](NSKey name, bool&) {
        definitions->setObjectForKey(Id(p), Id(NSStringFromSelector(name)));
      });
    }
  });
  return definitions;
}
