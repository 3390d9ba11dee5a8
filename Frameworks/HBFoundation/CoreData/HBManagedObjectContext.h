// HBManagedObjectContext: the system's managed object context: change groups and pending
// actions, batched change notification and last values, calculation steps, unique IDs, its own
// queue, localisation, saving and asynchronous tasks.
#pragma once

#include "HBFoundation/GCD/HBDispatchQueueing.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class HBDerivedPropertyDependency;
class HBDerivedPropertyDefinition;
class HBDynamicDependency;
class HBEntityDescription;
class HBManagedObject;
class HBPropertyCalculationStep;
class HBPropertyDefinition;
class HBSerialDispatchQueue;
class NSError;
class NSMutableSet;
class NSPersistentStore;
class NSSet;
class NSURL;
struct AccessPreparerCall;

// The pending-action moments; the same values serve as restrictions of delayed blocks and
// deferred observers.
enum HBPerformMoment : int32_t {
  HBPerformMomentRootGroupClosing = 0,
  HBPerformMomentIntermediate = 1,
  HBPerformMomentMinimal = 2,
  HBPerformMomentRootGroupClosed = 3,
};

HB_STRING_CONSTANT(HBManagedObjectContextDidOpenRootChangeGroupNotification,
                   "HBManagedObjectContextDidOpenRootChangeGroup");
HB_STRING_CONSTANT(HBManagedObjectContextDidCloseRootChangeGroupNotification,
                   "HBManagedObjectContextDidCloseRootChangeGroup");
HB_STRING_CONSTANT(HBManagedObjectContextNeedsPerformPendingActionsNotification,
                   "HBManagedObjectContextNeedsPerformPendingActions");
HB_STRING_CONSTANT(HBManagedObjectPerformMomentRestrictionKey, "HBManagedObjectPerformMomentRestriction");
HB_STRING_CONSTANT(HBChangeGroupNameSegmentMultipleEntities, "<multiple entities>");

// Every operation runs as the context's queue (a main-queue context: the main thread; a
// private one: its serial queue). Sections below belong to topics; each topic's bodies live in
// HBManagedObjectContext-<Topic>.cpp.
class HBManagedObjectContext : public NSManagedObjectContext, virtual public HBDispatchQueueing {
  HB_OBJECT(HBManagedObjectContext, NSManagedObjectContext)
public:
  // MARK: Change groups and pending actions (HBManagedObjectContext-ChangeGroups.cpp)
  virtual void openChangeGroup();
  virtual void closeChangeGroup();
  bool isInChangeGroup() const;
  // Opens an implicit group, closed on the next turn of the queue, when none is open.
  void ensureOpenChangeGroup();
  void performPendingActionsAtMoment(HBPerformMoment moment);
  virtual void delayedPerformWithMomentRestrictionBlock(int32_t restriction, std::function<void()> block);
  void didAddDelayedActionWithRestriction(int32_t restriction);
  // The dependency's objects get updateAndFlushIfChangedDerivedProperty at the next moment
  // that flushes.
  void requestDelayedFlushingForDependency(HBDerivedPropertyDependency* dependency);

  // MARK: Batched change notification and last values (HBManagedObjectContext-LastValues.cpp)
  void registerKVNotificationForObjectProperty(HBManagedObject* object, HBPropertyDefinition* property);
  void clearKVNotificationsForObject(HBManagedObject* object);
  bool isLastValuesRegistrationEnabled() const;
  void registerChangeForLastValues();
  bool changeForLastValuesHasBeenRegisteredInCurrentChangeGroup() const;
  void rememberLastValueForObjectAndPropertyOverwriteExisting(const Id& value, HBManagedObject* object,
                                                              HBPropertyDefinition* property, bool overwrite);
  bool hasRememberedLastValueForObjectAndProperty(Id* value, HBManagedObject* object,
                                                  HBPropertyDefinition* property) const;
  bool useLastValues() const { return _useLastValues; }
  void setUseLastValues(bool useLastValues) { _useLastValues = useLastValues; }
  void rememberObjectAsInsertedInCycle(HBManagedObject* object);
  bool wasObjectInsertedInCycle(HBManagedObject* object) const;
  void addToObjectsDeletedInCycle(HBManagedObject* object);
  void removeFromObjectsDeletedInCycle(HBManagedObject* object);
  bool shouldObjectDelayFreeDerivedValues(HBManagedObject* object) const;
  void registerCurrentWasValueModifiedDependency();

  // MARK: Calculation steps and observer access (HBManagedObjectContext-Observers.cpp)
  HBPropertyCalculationStep* currentCalculationStep() const { return _currentCalculationStep; }
  void setCurrentCalculationStep(HBPropertyCalculationStep* step) { _currentCalculationStep = step; }
  AccessPreparerCall* currentAccessPreparerCall() const { return _currentAccessPreparerCall; }
  void setCurrentAccessPreparerCall(AccessPreparerCall* call) { _currentAccessPreparerCall = call; }
  void suspendPropertyAccessRegistration();
  void resumePropertyAccessRegistration();
  void performWithoutPropertyAccessRegistration(const std::function<void()>& block);
  void performWithAccessPreparerRegistration(const std::function<void()>& block);

  // MARK: Set-up, queues, localisation and life cycle (HBManagedObjectContext.cpp)
  bool isDisposing() const { return isDisposing_; }
  bool isMigrating() const override { return false; }
  // The delegate for cross-store relationships (held weakly), adopting
  // HBManagedObjectContextCSRDelegate. (declared by coord; stub bodies in
  // HBManagedObjectContext-Stubs.cpp until their owner lands)
  Id crossStoreRelationshipDelegate() const;
  void setCrossStoreRelationshipDelegate(const Id& delegate);

  // MARK: Saving, validation and asynchronous tasks (HBManagedObjectContext-Saving.cpp)
  bool isValidatingForSave() const { return isValidatingForSave_; }
  bool arePersistentSideEffectsAllowed() const;

  // MARK: Unique IDs (HBManagedObjectContext-UniqueIDs.cpp)
  QString newUniqueID();
  bool isMaintainingLookupTableByUniqueID() const;
  // Enters the object under its uniqueID; false when it has none. Only while the table exists.
  bool addObjectToTableByUniqueID(HBManagedObject* object);
  void removeObjectFromTableByUniqueID(HBManagedObject* object);
  // The error of a unique ID that two objects carry: HBErrorDomain 10 "Found multiple objects
  // for uniqueID %@ (%@ and %@)".
  Ref<NSError> newDuplicateUniqueIDErrorWithObject1Object2(const QString& uniqueID, HBManagedObject* object1,
                                                           HBManagedObject* object2);
  // false with the error on failure; otherwise the object found (or nil) in *object.
  bool existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(Ref<HBManagedObject>* object,
                                                                       const QString& uniqueID,
                                                                       const Ref<NSPersistentStore>& store,
                                                                       const Id& entities, bool fetchIfNeeded,
                                                                       Ref<NSError>* error);
  // Random IDs (22 characters: UUID text form 2) or, when asked, sequential ones.
  bool createsSequentialUniqueIDs() const { return createsSequentialUniqueIDs_; }
  virtual void setCreatesSequentialUniqueIDs(bool creates);  // hook
  QString sequentialIDPrefix() const { return sequentialIDPrefix_; }
  void setSequentialIDPrefix(const QString& prefix) { sequentialIDPrefix_ = prefix; }
  // The prefix and the next number of the prefix, shared by every context of the process.
  QString newSequentialUniqueID();
  // The serial queue "HBManagedObjectContext.sequentialIDDispatchQueue" that alone touches the
  // process-wide numbers.
  static Ref<HBSerialDispatchQueue> sequentialIDDispatchQueue();
  // Every prefix starts again at 1 (asynchronously on that queue).
  static void resetSequentialUniqueIDs();
  // true makes an empty table when there is none; false frees it.
  void setIsMaintainingLookupTableByUniqueID(bool maintains);
  // The table's entry of exactly this object under the ID; nullptr when none.
  HBManagedObject* lookupObjectInTableByUniqueID(HBManagedObject* object, const QString& uniqueID) const;
  Ref<NSMutableSet> objectsInTableByUniqueID(const QString& uniqueID) const;
  // A unique-object URI ("x-coredata-u") or one of the platform's object-ID URIs. false with
  // the error on failure; otherwise *object is the object, or nil for an unknown store, entity
  // or ID and for an object that is gone or being deleted.
  bool existingObjectWithURIFetchIfNeededError(Ref<NSManagedObject>* object, const Ref<NSURL>& uri, bool fetchIfNeeded,
                                               Ref<NSError>* error);
  // Hook: every object of the base entities implementing uniquing in the stores gets a new
  // unique ID; false with the error of a fetch that failed.
  virtual bool renumberObjectsWithUniqueIDsInStoresError(const Ref<NSArray>& stores, Ref<NSError>* error);

  // MARK: Store errors (HBManagedObjectContext-StoreErrors.cpp)
  // HBErrorDomain 2 for a document whose store has the identifier of an open store, with the
  // underlying error; the underlying error itself when the open store has no document URL.
  Ref<NSError> doubleUUIDErrorForDocumentURLUnderlyingError(const Ref<NSURL>& documentURL,
                                                            const Ref<NSError>& underlyingError);

  // MARK: HBDispatchQueueing (HBManagedObjectContext.cpp)
  QString dispatchQueueLabel() override;
  void asynchronouslyDispatchBlock(dispatch::Block block) override;
  void asynchronouslyDispatchAfterDelayUseWallTimeBlock(double delay, bool useWallTime, dispatch::Block block) override;
  void asynchronouslyDispatchAfterDateBlock(const Ref<NSDate>& date, dispatch::Block block) override;
  void synchronouslyDispatchBlock(dispatch::Block block) override;
  void dynamicallyDispatchBlock(dispatch::Block block) override;
  void withDispatchKindDispatchBlock(HBDispatchKind kind, dispatch::Block block) override;
  void asCurrentQueuePerformBlock(dispatch::Block block) override;
  bool isCurrentDispatchQueue() override;
  ProtoRef<HBDispatchQueueing> dispatchQueueForNativeAPIs() override;

protected:
  HBManagedObjectContext() = default;

  // MARK: Fields of the topics (each topic adds its own below its name)
  // Calculation steps and observer access
  HBPropertyCalculationStep* _currentCalculationStep = nullptr;
  AccessPreparerCall* _currentAccessPreparerCall = nullptr;
  // Batched change notification and last values
  bool _useLastValues = false;
  // Set-up and life cycle
  bool isDisposing_ = false;
  // Saving
  bool isValidatingForSave_ = false;
  // Unique IDs: the lookup table (present exactly while maintained) holds objects without
  // ownership; they leave it when they turn into faults or go away.
  struct UniqueIDTable;
  std::shared_ptr<UniqueIDTable> objectsByUniqueID_;
  bool createsSequentialUniqueIDs_ = false;
  QString sequentialIDPrefix_ = QStringLiteral("ID");
};
