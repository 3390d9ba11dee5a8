// HBManagedObjectContextCSRDelegate: what a context asks and tells about the cross-store
// relationships of its objects.
#pragma once

#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

class HBCrossStoreRelationshipRecord;
class HBManagedObject;
class HBManagedObjectContext;
class HBPersistentRelationshipDefinition;
class NSError;
class NSURL;

// Both operations are optional: a delegate registers the ones it implements with HB_METHOD
// ("targetDocumentURLForCrossStoreRelationshipRecord:error:",
// "managedObjectContext:object:failedToImplicitlyConnectCSR:withError:"), and only those are
// asked. Called on the context's queue.
class HBManagedObjectContextCSRDelegate {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBManagedObjectContextCSRDelegate() = default;
  // The document URL to use instead of the one the record resolved to; nil with an error when
  // the target document cannot be used.
  virtual Ref<NSURL> targetDocumentURLForCrossStoreRelationshipRecordError(
      const Ref<HBCrossStoreRelationshipRecord>& record, Ref<NSError>* error);
  // A connection the object attempted by itself (after insertion or a record change) failed.
  virtual void managedObjectContextObjectFailedToImplicitlyConnectCSRWithError(
      const Ref<HBManagedObjectContext>& context, const Ref<HBManagedObject>& object,
      HBPersistentRelationshipDefinition* relationship, const Ref<NSError>& error);
};
