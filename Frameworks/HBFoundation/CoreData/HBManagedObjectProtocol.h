// HBManagedObjectProtocol: the protocol "HBManagedObject" that every persistent object of the
// system answers, whether or not it derives from HBManagedObject.
#pragma once

#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Runtime/Ref.h"
#include "HBFoundation/ValueTypes/HBStringLocalizing.h"

#include <QString>

#include <cstdint>

class NSError;
class NSManagedObjectID;

// Registered under the name "HBManagedObject"; adopted `virtual public`.
class HBManagedObjectProtocol : virtual public HBStringLocalizing {
  HB_PROTOCOL_DECLARE()
public:
  // Connects the cross-store relationship named by the key; false with the error on failure.
  virtual bool connectCrossStoreRelationshipForKeyWithUserNamePasswordModeError(const QString& key,
                                                                              const QString& userName,
                                                                              const QString& password, int64_t mode,
                                                                              Ref<NSError>* error) = 0;
  virtual bool isBeingDeleted() = 0;
  // True once the object has no context (or its context is being disposed).
  virtual bool isDisposed() = 0;
  virtual Ref<NSManagedObjectID> objectID() = 0;
};
