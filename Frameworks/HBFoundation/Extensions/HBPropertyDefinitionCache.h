// HBPropertyDefinitionCache: the process-wide cache of the class or protocol that declares
// each property of a class.
#pragma once

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <unordered_map>


class NSProtocol;

// One per process (sharedCache). The table is read and filled only on its serial queue,
// synchronously, so concurrent first requests for a class compute its dictionary once.
class HBPropertyDefinitionCache : public NSObject {
  HB_OBJECT(HBPropertyDefinitionCache, NSObject)
public:
  static Ref<HBPropertyDefinitionCache> sharedCache();

  Ref<HBPropertyDefinitionCache> init();
  // The most basic class or protocol declaring the property; a protocol sets only *protocol,
  // a class only *cls, an unknown name neither. classOrObject: a class object or an instance.
  void definitionClassOrProtocolForPropertyWithNameInClass(NSClass** cls, NSProtocol** protocol, const QString& name,
                                                           const Id& classOrObject);
  // Property name → declaring NSClass or NSProtocol, computed without the cache: the class,
  // its protocols (recursively), then each superclass with its protocols; later entries
  // replace earlier ones. The root class's own properties do not count, its protocols' do.
  Ref<NSDictionary> definitionsForClass(NSClass* cls);

protected:
  HBPropertyDefinitionCache() = default;

private:
  Ref<HBSerialDispatchQueue> queue_;  // "HBLocalizerCache"
  std::unordered_map<NSClass*, Ref<NSDictionary>> definitionsByClass_;  // only on queue_
};
