// NSPersistentStoreRequest: what a store is asked to do: fetch or save, in some stores.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

class NSArray;

enum NSPersistentStoreRequestType : uint64_t {
  NSFetchRequestType = 1,
  NSSaveRequestType = 2,
};

// A value the caller configures on one thread, then hands over; copy() copies it.
class NSPersistentStoreRequest : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSPersistentStoreRequest, NSObject)
public:
  Ref<NSPersistentStoreRequest> init();

  virtual NSPersistentStoreRequestType requestType() const { return NSFetchRequestType; }
  // The stores to ask, in order; nil means every store holding the entity.
  Ref<NSArray> affectedStores() const;
  void setAffectedStores(const Ref<NSArray>& stores);

  Id copyWithZone(void*) const override;

protected:
  NSPersistentStoreRequest();  // out of line: the fields' classes are only declared here
  ~NSPersistentStoreRequest() override;
  void copySettingsTo(NSPersistentStoreRequest* copy) const;

private:
  Ref<NSArray> affectedStores_;
};
