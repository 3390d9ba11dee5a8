// HBPListCoding: values that are made from their property-list form and give it back.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

class NSDictionary;
class NSError;

// Adopted by value classes (b.adopts(HBPListCoding::protocolObject())). Bulk assignment
// makes a fresh instance of the value class and initialises it from the property list.
class HBPListCoding {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBPListCoding() = default;
  // The receiver (or another object) made from the property-list value, or nil with an error.
  virtual Id initWithPListContextError(const Id& pList, const Id& context, Ref<NSError>* error) = 0;
  virtual Id pListRepresentationWithOptionsContext(const Ref<NSDictionary>& options, const Id& context) = 0;
};
