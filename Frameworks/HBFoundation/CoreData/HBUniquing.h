// HBUniquing: the protocol of objects that carry a unique ID, a persistent string attribute
// of their entity named "uniqueID".
#pragma once

#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QString>

// Adopted `virtual public` by HBManagedObject subclasses; HB_UNIQUING_ACCESSORS() (in
// HBManagedObjectProperties.h) implements both members on HBManagedObject's operations.
class HBUniquing {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBUniquing() = default;
  virtual QString uniqueID() = 0;  // QString() when the object has none
  virtual void setUniqueID(const QString& uniqueID) = 0;
};
