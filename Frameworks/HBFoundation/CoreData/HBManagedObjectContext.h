// HBManagedObjectContext: the system's managed object context: change groups and pending
// actions, batched change notification and last values, calculation steps, unique IDs, its own
// queue, localisation, saving and asynchronous tasks.
#pragma once

#include "HBFoundation/GCD/HBDispatchQueueing.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/ValueTypes/HBStringLocalizing.h"
#include "HBFoundation/ValueTypes/HBValueTypeContext.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class HBDerivedPropertyDependency;
class HBDerivedPropertyDefinition;
class HBDynamicDependency;
class HBDispatchNotificationObserver;
class HBDispatchKeyValueObserver;
class HBEntityDescription;
class HBLocality;
class HBManagedObject;
class HBProcessActivity;
class NSArray;
class NSBundle;
class NSDate;
class NSMutableArray;
class NSMutableSet;
class NSNotification;
class HBPropertyCalculationStep;
class HBPropertyDefinition;
class HBSerialDispatchQueue;
class HBValueType;
class NSClass;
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
HB_STRING_CONSTANT(HBManagedObjectContextGenerationIndexKey, "HBManagedObjectContextGenerationIndex");

namespace HB {

// A block waiting for a pending-action moment, with the restriction it was registered with.
struct DelayedBlock {
  std::function<void()> block;
  int32_t restriction = 0;
};

// One pending key-value notification: the property's value before the batch's first change.
struct KVNotificationInfo {
  Id previousValue;
};

// (object, property definition) by identity.
struct ObjectPropertyKey {
  const void* object = nullptr;
  const void* property = nullptr;
  friend bool operator==(const ObjectPropertyKey&, const ObjectPropertyKey&) = default;
};

struct ObjectPropertyKeyHash {
  size_t operator()(const ObjectPropertyKey& key) const {
    const uint64_t h = 37 * uint64_t(std::hash<const void*>()(key.object)) + uint64_t(std::hash<const void*>()(key.property));
    return size_t(h);
  }
};

}  // namespace HB

// Every operation runs as the context's queue (a main-queue context: the main thread; a
// private one: its serial queue). Sections below belong to topics; each topic's bodies live in
// HBManagedObjectContext-<Topic>.cpp.
class HBManagedObjectContext : public NSManagedObjectContext,
                               virtual public HBDispatchQueueing,
                               virtual public HBStringLocalizing,
                               virtual public HBValueTypeContext {
  HB_OBJECT(HBManagedObjectContext, NSManagedObjectContext)
public:
  struct ClassMethods : NSManagedObjectContext::ClassMethods {
    // A private-queue context of the receiving class, handed to the handler on its queue.
    void createBackgroundContextWithCompletionHandler(std::function<void(Ref<HBManagedObjectContext>)> handler) const;
  };

  // Type 1: a private queue labelled "<class> <address>"; type 2 (and init): the main queue.
  // commonInit runs synchronously on the context's queue.
  Ref<HBManagedObjectContext> initWithConcurrencyType(NSManagedObjectContextConcurrencyType type);
  Ref<HBManagedObjectContext> init() { return initWithConcurrencyType(NSMainQueueConcurrencyType); }

  // MARK: Change groups and pending actions (HBManagedObjectContext-ChangeGroups.cpp)
  virtual void openChangeGroup();
  virtual void closeChangeGroup();
  bool isInChangeGroup() const;
  bool isInExplictChangeGroup() const;
  uint32_t changeGroupingLevel() const { return changeGroupingLevel_; }
  // Opens an implicit group, closed on the next turn of the queue, when none is open.
  void ensureOpenChangeGroup();
  // The caller's explicit group is closed by the delayed trigger instead of by the caller.
  void demoteChangeGroupToImplicit();
  void closeImplicitChangeGroup();
  virtual void didOpenRootChangeGroup();
  virtual void willCloseRootChangeGroup();
  virtual void didCloseRootChangeGroup();
  void ensureDelayedTrigger();
  void delayedTriggerFired();
  // The first name of a root group wins; dropped when the root group closes.
  void registerChangeGroupName(const QString& name);
  QString changeGroupName() const { return changeGroupName_; }
  Ref<NSDate> changeGroupTimestamp();  // taken (and a group opened) on first request
  void setChangeGroupTimestamp(const Ref<NSDate>& timestamp);
  bool hasChangeGroupTimestamp() const;
  void setAreCyclesSyncedWithUndoGroups(bool synced);
  bool areCyclesSyncedWithUndoGroups() const { return areCyclesSyncedWithUndoGroups_; }
  void didOpenRootUndoGroup();
  void willCloseRootUndoGroup();
  void performPendingActionsAtMoment(HBPerformMoment moment);
  virtual void delayedPerformWithMomentRestrictionBlock(int32_t restriction, std::function<void()> block);
  // Whether at least one block ran.
  bool performDelayedBlocksAtMoment(HBPerformMoment moment);
  // Restrictions outside 0..31 share bit 31 (they all run only at moment 0).
  void didAddDelayedActionWithRestriction(int32_t restriction);
  uint32_t needsPerformPendingActionsNotificationsMask() const { return needsPerformPendingActionsNotificationsMask_; }
  // Runs doProcessPendingChanges as the context's queue.
  void processPendingChanges() override;
  virtual void doProcessPendingChanges();
  // The dependency's objects get updateAndFlushIfChangedDerivedProperty at the next moment
  // that flushes.
  void requestDelayedFlushingForDependency(HBDerivedPropertyDependency* dependency);
  void performDelayedFlushing();
  // The change-group key: the entity name under which changes of the object(s) are grouped.
  // For several objects the most specific provider they share, "<multiple entities>" when they
  // share none, nil for none.
  QString entityNameForChangeGroupKeyForObject(const Id& object) const;
  QString entityNameForChangeGroupKeyForObjects(const Id& objects) const;
  // The first of a's chain of super providers (a included) that is in b's chain; nil when none.
  Id commonAncestorOfEntityNameProviderAndEntityNameProvider(const Id& a, const Id& b) const;

  // MARK: Batched change notification and last values (HBManagedObjectContext-LastValues.cpp)
  void registerKVNotificationForObjectProperty(HBManagedObject* object, HBPropertyDefinition* property);
  void clearKVNotificationsForObject(HBManagedObject* object);
  // Delivers the batch; whether it held an object.
  bool notifyKVObservedProperties();
  void disableLastValuesRegistration();
  void enableLastValuesRegistration();  // the call that enables first performs moment 1
  bool isLastValuesRegistrationEnabled() const;
  void registerChangeForLastValues();
  bool changeForLastValuesHasBeenRegisteredInCurrentChangeGroup() const;
  void rememberLastValueForObjectAndPropertyOverwriteExisting(const Id& value, HBManagedObject* object,
                                                              HBPropertyDefinition* property, bool overwrite);
  bool hasRememberedLastValueForObjectAndProperty(Id* value, HBManagedObject* object,
                                                  HBPropertyDefinition* property) const;
  void clearRememberedLastValues();
  void performWithUsingLastValues(const std::function<void()>& block);
  bool useLastValues() const { return _useLastValues; }
  void setUseLastValues(bool useLastValues) { _useLastValues = useLastValues; }
  void rememberObjectAsInsertedInCycle(HBManagedObject* object);
  bool wasObjectInsertedInCycle(HBManagedObject* object) const;
  void addToObjectsDeletedInCycle(HBManagedObject* object);
  void removeFromObjectsDeletedInCycle(HBManagedObject* object);
  bool isDeletedInCurrentCycle(HBManagedObject* object) const;
  bool shouldObjectDelayFreeDerivedValues(HBManagedObject* object) const;
  // The previous generation loses its context; the current one becomes the previous.
  void cleanupObjectsDeletedInCycle();
  void registerCurrentWasValueModifiedDependency();
  void fireWasValueModifiedDependencies();
  void handleObjectsDidChangeNotification(const Ref<NSNotification>& notification);

  // MARK: Calculation steps and observer access (HBManagedObjectContext-Observers.cpp)
  HBPropertyCalculationStep* currentCalculationStep() const { return _currentCalculationStep; }
  void setCurrentCalculationStep(HBPropertyCalculationStep* step) { _currentCalculationStep = step; }
  AccessPreparerCall* currentAccessPreparerCall() const { return _currentAccessPreparerCall; }
  void setCurrentAccessPreparerCall(AccessPreparerCall* call) { _currentAccessPreparerCall = call; }
  void suspendPropertyAccessRegistration();
  void resumePropertyAccessRegistration();
  void performWithoutPropertyAccessRegistration(const std::function<void()>& block);
  void performWithAccessPreparerRegistration(const std::function<void()>& block);
  // Runs the block as an observer access: every property it reads then holds the dependency
  // kept in *cache (made on first use), which sends the selector to the observer on a change:
  // at once, or (with a restriction) at the next pending-action moment allowing it.
  void withObserverSelectorCachePerformAccess(const Id& observer, SEL selector, Ref<HBDynamicDependency>* cache,
                                              const std::function<void()>& block);
  void withObserverSelectorMomentRestrictionCachePerformAccess(const Id& observer, SEL selector, int32_t restriction,
                                                               Ref<HBDynamicDependency>* cache,
                                                               const std::function<void()>& block);
  void enumerateCurrentlyPerformingObserverCachesUsingBlock(const std::function<void(HBDynamicDependency*)>& block);
  // Sweeps dead dependencies out of every registered object once, when the root group closes.
  void requestDisposeDeadObservers();
  void disposeDeadObservers();
  void fireAllObservers();

  // MARK: Set-up, queues, localisation and life cycle (HBManagedObjectContext.cpp)
  bool isDisposing() const { return isDisposing_; }
  bool isMigrating() const override { return false; }
  bool isResetting() const override { return isResetting_; }
  bool hb_isDisposed() override { return isDisposing_; }
  NSManagedObjectContextConcurrencyType hbConcurrencyType() const { return concurrencyType(); }
  // Set-up run once on the context's queue by initWithConcurrencyType.
  virtual void commonInit();
  virtual void setupUndoManager();
  void setUndoManager(const Ref<NSUndoManager>& undoManager) override;
  void disableUndoRegistration() override;
  void enableUndoRegistration() override;
  void suspendPropertyCalculationCounting() {}
  void resumePropertyCalculationCounting() {}
  // Asynchronous and synchronous dispatch on the context's queue.
  void performBlock(std::function<void()> block) override;
  void performBlockAndWait(HB::FunctionRef<void()> block) override;
  bool isCurrentQueueForObjectAccess() const override;
  // The context itself is its queue.
  ProtoRef<HBDispatchQueueing> dispatchQueue() { return ProtoRef<HBDispatchQueueing>(this); }
  // The block gets a local error pointer when the caller passed one, handed back afterwards.
  void synchronouslyDispatchPreservingErrorUsingBlock(Ref<NSError>* error,
                                                      const std::function<void(Ref<NSError>*)>& block);
  // Localisation: the language is the bundle's best localisation for the languages.
  virtual void setPreferredLocalizationsLocale(const Ref<NSArray>& languages, const QString& localeIdentifier);
  QString localizedStringForKeyValue(const QString& key, const QString& value) override;
  QString localizedString(const QString& key) override { return localizedStringForKeyValue(key, key); }
  // The value type of the key as the class answers it (its class-level valueTypeForKey); nil
  // for a nil class.
  Ref<HBValueType> valueTypeForKeyOfClass(const QString& key, const NSClass* cls) override;
  Ref<HBLocality> locality() override;
  void setLocality(const Ref<HBLocality>& locality);
  Ref<NSBundle> localizationBundle() const;
  void setLocalizationBundle(const Ref<NSBundle>& bundle);
  // Life cycle.
  void insertObject(const Ref<NSManagedObject>& object) override;
  // Raises for an object that refuses deletion (a programming error).
  void deleteObject(const Ref<NSManagedObject>& object) override;
  void refaultObjects(const Id& objects);
  void reset() override;
  // Once; later calls do nothing. After it no delayed block or trigger of the context runs.
  virtual void dispose();
  uint32_t generationIndex() const { return generationIndex_; }
  virtual void setGenerationIndex(uint32_t generationIndex) { generationIndex_ = generationIndex; }
  Id crossStoreRelationshipDelegate() const { return crossStoreRelationshipDelegate_.lock(); }
  void setCrossStoreRelationshipDelegate(const Id& delegate) { crossStoreRelationshipDelegate_ = delegate.get(); }

  // MARK: Saving, validation and asynchronous tasks (HBManagedObjectContext-Saving.cpp)
  bool isValidatingForSave() const { return isValidatingForSave_; }
  void setIsValidatingForSave(bool validating) { isValidatingForSave_ = validating; }
  bool arePersistentSideEffectsAllowed() const;
  bool saveError(Ref<NSError>* error) override;
  bool hb_validateChangesForSave(Ref<NSError>* error) override;
  void performValidatingForSaveUsingBlock(const std::function<void()>& block);
  // validateForUpdate on every object of every root entity (sub-entities included).
  bool validateAllObjects(Ref<NSError>* error);
  bool disablesSuddenTerminationWhileDirty() const { return bool(hasChangesObserver_); }
  virtual void setDisablesSuddenTerminationWhileDirty(bool disables);
  void ensureBeginChangesActivity();
  void ensureEndChangesActivity();
  // The activities held (nil when none), for the owner and tests.
  Ref<HBProcessActivity> hasChangesActivity() const;
  Ref<HBProcessActivity> asynchronousTaskActivity() const;
  void incrementAsynchronousTaskCount();
  void decrementAsynchronousTaskCount();
  virtual bool areAsynchronousTasksPending() { return asynchronousTaskCount_ != 0; }
  using AsynchronousTasksBlock = std::function<void(const Ref<NSError>& error)>;
  // At once (no error) when no task runs; else after the last task ended, in order.
  void performAfterAsynchronousTasks(AsynchronousTasksBlock block);
  // Runs the block and answers true; a subclass answers false (and never runs it) while the
  // wait is not over.
  virtual bool didEndWaitForAsynchronousTasksUsingBlock(const std::function<void()>& block);
  static void callBlocksWaitingForAsynchronousTasksWithError(const std::vector<AsynchronousTasksBlock>& blocks,
                                                             const Ref<NSError>& error);
  void ensureBeginAsynchronousTaskActivity();
  void ensureEndAsynchronousTaskActivity();
  uint32_t asynchronousTaskCount() const { return asynchronousTaskCount_; }
  void disablePersistentSideEffects() { ++persistentSideEffectsDisableCount_; }
  void enablePersistentSideEffects() { --persistentSideEffectsDisableCount_; }

  // MARK: Unique IDs (HBManagedObjectContext-UniqueIDs.cpp)
  QString newUniqueID();
  bool isMaintainingLookupTableByUniqueID() const;
  // Enters the object under its uniqueID; false when it has none. Only while the table exists.
  bool addObjectToTableByUniqueID(HBManagedObject* object);
  void removeObjectFromTableByUniqueID(HBManagedObject* object);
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
  // HBErrorDomain 10 "Found multiple objects for uniqueID %@ (%@ and %@)".
  Ref<NSError> newDuplicateUniqueIDErrorWithObject1Object2(const QString& uniqueID, const Id& object1,
                                                           const Id& object2);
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

private:
  // The value a batched notification reports as previous: a derived property's cached value.
  Id kvPreviousValueForObjectProperty(HBManagedObject* object, HBPropertyDefinition* property);
  void ageOutDeletedObjectsOfBothCycles();
  void dropLookupTableByUniqueID() { setIsMaintainingLookupTableByUniqueID(false); }

protected:
  // Out of line: the fields hold forward-declared classes.
  HBManagedObjectContext();
  ~HBManagedObjectContext() override;

  // MARK: Fields of the topics (each topic adds its own below its name)
  // Calculation steps and observer access
  HBPropertyCalculationStep* _currentCalculationStep = nullptr;
  AccessPreparerCall* _currentAccessPreparerCall = nullptr;
  bool requestedDisposeDeadObservers_ = false;
  // Batched change notification and last values
  bool _useLastValues = false;
  using KVNotificationInfos = std::map<HBManagedObject*, std::map<HBPropertyDefinition*, HB::KVNotificationInfo>>;
  std::unique_ptr<KVNotificationInfos> kvNotificationInfosByObjectPointer_;
  uint32_t lastValuesDisableCount_ = 0;
  bool didRegisterChangeForLastValues_ = false;
  std::unordered_map<HB::ObjectPropertyKey, Id, HB::ObjectPropertyKeyHash> lastValuesByObjectProperty_;
  std::unique_ptr<std::unordered_set<HBManagedObject*>> objectsInsertedInCycle_;  // not retaining
  Ref<NSMutableSet> deletedObjectsOfCurrentCyle_;
  Ref<NSMutableSet> deletedObjectsOfLastCyle_;
  Ref<NSMutableSet> wasValueModifiedDependencies_;
  // Change groups and pending actions
  uint32_t changeGroupingLevel_ = 0;
  bool didImplicitlyOpenChangeGroup_ = false;
  bool didUndoGroupBeginCycle_ = false;
  bool areCyclesSyncedWithUndoGroups_ = false;
  uint32_t needsPerformPendingActionsNotificationsMask_ = 0;
  std::vector<HB::DelayedBlock> delayedBlocks_;
  std::unique_ptr<std::vector<Ref<HBDynamicDependency>>> dependenciesForDelayedFlushing_;
  std::unique_ptr<std::unordered_set<const HBDynamicDependency*>> dependenciesForDelayedFlushingIndex_;
  QString changeGroupName_;
  Ref<NSDate> changeGroupTimestamp_;
  // Set-up and life cycle
  ProtoRef<HBDispatchQueueingHelper> dispatchQueueingHelper_;
  Ref<NSMutableArray> undoNotificationObservers_;
  Ref<HBDispatchNotificationObserver> objectsDidChangeObserver_;
  Ref<HBLocality> locality_;
  Ref<NSBundle> localizationBundle_;
  WeakRef<NSObject> crossStoreRelationshipDelegate_;
  uint32_t generationIndex_ = 0;
  bool isDisposing_ = false;
  bool isResetting_ = false;
  // Saving
  bool isValidatingForSave_ = false;
  // Unique IDs: the lookup table (present exactly while maintained) holds objects without
  // ownership; they leave it when they turn into faults or go away.
  struct UniqueIDTable;
  std::shared_ptr<UniqueIDTable> objectsByUniqueID_;
  bool createsSequentialUniqueIDs_ = false;
  QString sequentialIDPrefix_ = QStringLiteral("ID");
  Ref<HBDispatchKeyValueObserver> hasChangesObserver_;
  Ref<HBProcessActivity> hasChangesActivity_;
  std::unique_ptr<std::vector<AsynchronousTasksBlock>> blocksWaitingForAsynchronousTasks_;
  Ref<HBProcessActivity> asynchronousTaskActivity_;
  uint32_t asynchronousTaskCount_ = 0;
  uint32_t persistentSideEffectsDisableCount_ = 0;
};
