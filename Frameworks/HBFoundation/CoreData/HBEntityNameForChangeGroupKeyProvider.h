// HBEntityNameForChangeGroupKeyProvider: how an object names the entity under which the
// context groups its changes, and the free functions that answer for any provider.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QString>

// Adopted by HBEntityDescription. Class objects and plain entities answer through the free
// functions below (the platform's classes cannot adopt a protocol of this layer).
class HBEntityNameForChangeGroupKeyProvider {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBEntityNameForChangeGroupKeyProvider() = default;
  virtual QString entityNameForChangeGroupKey() = 0;
  virtual Id superProvider() = 0;  // the next more general provider; nil at the top
};

namespace HB {

// A managed object answers its entity; any other object its class (an NSClass object).
Id entityNameForChangeGroupKeyProvider(const Id& object);
// For an entity its name; for a class its name, and "<multiple entities>" for the root class
// NSObject; for another adopter of the protocol its own answer. QString() for nil.
QString entityNameForChangeGroupKey(const Id& provider);
// For an entity its superentity; for a class its superclass; nil at the top.
Id superProvider(const Id& provider);

}  // namespace HB
