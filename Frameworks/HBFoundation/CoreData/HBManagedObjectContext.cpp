// HBManagedObjectContext: set-up, queues, localisation and life cycle.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBDynamicDependency.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBProcessActivity.h"
#include "HBFoundation/CoreData/HBUndoManager.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/GCD/HBDispatchKeyValueObserver.h"
#include "HBFoundation/GCD/HBDispatchMainQueueingHelper.h"
#include "HBFoundation/GCD/HBDispatchNotificationObserver.h"
#include "HBFoundation/GCD/HBDispatchPrivateQueueingHelper.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueType.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

HB_IMPLEMENT_CLASS(HBManagedObjectContext, NSManagedObjectContext) {
  b.adopts(HBDispatchQueueing::protocolObject());
  b.adopts(HBStringLocalizing::protocolObject());
  b.adopts(HBValueTypeContext::protocolObject());
}

HBManagedObjectContext::HBManagedObjectContext() = default;
HBManagedObjectContext::~HBManagedObjectContext() = default;

// MARK: Making

Ref<HBManagedObjectContext> HBManagedObjectContext::initWithConcurrencyType(NSManagedObjectContextConcurrencyType type) {
  if (!super::initWithConcurrencyType(type)) return nullptr;
  if (type == NSPrivateQueueConcurrencyType) {
    dispatchQueueingHelper_ = ProtoRef<HBDispatchQueueingHelper>(HBDispatchPrivateQueueingHelper::alloc()->initWithLabel(
        NS::stringWithFormat(QStringLiteral("%@ <%p>"), class_()->name(), static_cast<const void*>(this))));
  } else {
    dispatchQueueingHelper_ = ProtoRef<HBDispatchQueueingHelper>(HBDispatchMainQueueingHelper::alloc()->init());
  }
  synchronouslyDispatchBlock([this] { commonInit(); });
  return this;
}

void HBManagedObjectContext::ClassMethods::createBackgroundContextWithCompletionHandler(
    std::function<void(Ref<HBManagedObjectContext>)> handler) const {
  const Ref<HBManagedObjectContext> instance = self()->createInstance().as<HBManagedObjectContext>();
  HBAssert(instance, "%@ cannot make contexts", self());
  const Ref<HBManagedObjectContext> context = instance->initWithConcurrencyType(NSPrivateQueueConcurrencyType);
  context->asynchronouslyDispatchBlock([context, handler = std::move(handler)] { handler(context); });
}

void HBManagedObjectContext::commonInit() {
  lastValuesDisableCount_ = 1;  // the owner enables last values when it is ready
  localizationBundle_ = NSBundle::bundleForClass(class_());
  setupUndoManager();
  Ref<NSArray> languages = NS::preferredLanguages();
  if (NS::count(languages) == 0) languages = NSArray::arrayWithObject(Id(QStringLiteral("en")));
  QString locale = NS::defaultLocaleIdentifier();
  if (locale.isEmpty()) locale = QStringLiteral("en_US");
  setPreferredLocalizationsLocale(languages, locale);
  // Weak: the centre's observer must not keep the context alive.
  WeakRef<HBManagedObjectContext> weakSelf(this);
  objectsDidChangeObserver_ = NSNotificationCenter::defaultCenter()->addObserverForNameObjectDispatchQueueSynchronouslyUsingBlock(
      NSManagedObjectContextObjectsDidChangeNotification, Id(this), dispatchQueue(), true,
      [weakSelf](Ref<NSNotification> notification) {
        if (Ref<HBManagedObjectContext> self = weakSelf.lock()) self->handleObjectsDidChangeNotification(notification);
      });
}

void HBManagedObjectContext::setupUndoManager() {
  Ref<HBUndoManager> manager = HBUndoManager::alloc()->init();
  setUndoManager(manager);
  // A private-queue context has no event loop to close groups by event.
  manager->setGroupsByEvent(concurrencyType() == NSMainQueueConcurrencyType);
  setAreCyclesSyncedWithUndoGroups(true);
}

// MARK: Undo

void HBManagedObjectContext::setUndoManager(const Ref<NSUndoManager>& undoManager) {
  if (undoManager == this->undoManager()) return;
  if (undoNotificationObservers_) {
    for (const Id& observer : *undoNotificationObservers_) observer.as<HBDispatchNotificationObserver>()->dispose();
    undoNotificationObservers_ = nullptr;
  }
  super::setUndoManager(undoManager);
  if (!undoManager) return;
  undoNotificationObservers_ = NSMutableArray::arrayWithCapacity(2);
  WeakRef<HBManagedObjectContext> weakSelf(this);
  const Ref<NSNotificationCenter> center = NSNotificationCenter::defaultCenter();
  undoNotificationObservers_->addObject(Id(center->addObserverForNameObjectDispatchQueueSynchronouslyUsingBlock(
      HBUndoManagerWillCloseRootUndoGroupNotification, Id(undoManager), dispatchQueue(), true,
      [weakSelf](Ref<NSNotification>) {
        if (Ref<HBManagedObjectContext> self = weakSelf.lock()) self->willCloseRootUndoGroup();
      })));
  undoNotificationObservers_->addObject(Id(center->addObserverForNameObjectDispatchQueueSynchronouslyUsingBlock(
      HBUndoManagerDidOpenRootUndoGroupNotification, Id(undoManager), dispatchQueue(), true,
      [weakSelf](Ref<NSNotification>) {
        if (Ref<HBManagedObjectContext> self = weakSelf.lock()) self->didOpenRootUndoGroup();
      })));
}

void HBManagedObjectContext::disableUndoRegistration() {
  super::disableUndoRegistration();
  suspendPropertyCalculationCounting();
}

void HBManagedObjectContext::enableUndoRegistration() {
  super::enableUndoRegistration();
  resumePropertyCalculationCounting();
}

// MARK: HBDispatchQueueing

QString HBManagedObjectContext::dispatchQueueLabel() { return dispatchQueueingHelper_->dispatchQueueLabel(); }

void HBManagedObjectContext::asynchronouslyDispatchBlock(dispatch::Block block) {
  auto shared = std::make_shared<dispatch::Block>(std::move(block));
  NSManagedObjectContext::performBlock([helper = dispatchQueueingHelper_, shared] {
    helper->callAsynchronouslyDispatchedBlock(*shared);
  });
}

void HBManagedObjectContext::asynchronouslyDispatchAfterDelayUseWallTimeBlock(double delay, bool useWallTime,
                                                                              dispatch::Block block) {
  WeakRef<HBManagedObjectContext> weakSelf(this);
  auto shared = std::make_shared<dispatch::Block>(std::move(block));
  dispatchQueueingHelper_->dispatchQueueForNativeAPIs()->asynchronouslyDispatchAfterDelayUseWallTimeBlock(
      delay, useWallTime, [weakSelf, shared] {
        if (Ref<HBManagedObjectContext> self = weakSelf.lock()) self->synchronouslyDispatchBlock(std::move(*shared));
      });
}

void HBManagedObjectContext::asynchronouslyDispatchAfterDateBlock(const Ref<NSDate>& date, dispatch::Block block) {
  WeakRef<HBManagedObjectContext> weakSelf(this);
  auto shared = std::make_shared<dispatch::Block>(std::move(block));
  dispatchQueueingHelper_->dispatchQueueForNativeAPIs()->asynchronouslyDispatchAfterDateBlock(date, [weakSelf, shared] {
    if (Ref<HBManagedObjectContext> self = weakSelf.lock()) self->synchronouslyDispatchBlock(std::move(*shared));
  });
}

void HBManagedObjectContext::synchronouslyDispatchBlock(dispatch::Block block) {
  if (dispatchQueueingHelper_->isCurrentDispatchQueue()) {
    block();
    return;
  }
  const uint64_t caller = NSCurrentThreadID();
  NSManagedObjectContext::performBlockAndWait([&] {
    dispatchQueueingHelper_->callSynchronouslyDispatchedBlockDispatchingThread(std::move(block), caller);
  });
}

void HBManagedObjectContext::synchronouslyDispatchPreservingErrorUsingBlock(
    Ref<NSError>* error, const std::function<void(Ref<NSError>*)>& block) {
  Ref<NSError> local;
  synchronouslyDispatchBlock([&] { block(error ? &local : nullptr); });
  if (error) *error = local;
}

void HBManagedObjectContext::dynamicallyDispatchBlock(dispatch::Block block) {
  if (isCurrentDispatchQueue()) {
    block();
  } else {
    asynchronouslyDispatchBlock(std::move(block));
  }
}

void HBManagedObjectContext::withDispatchKindDispatchBlock(HBDispatchKind kind, dispatch::Block block) {
  switch (kind) {  // any other value runs nothing
    case HBDispatchKindSynchronous: synchronouslyDispatchBlock(std::move(block)); break;
    case HBDispatchKindAsynchronous: asynchronouslyDispatchBlock(std::move(block)); break;
    case HBDispatchKindDynamic: dynamicallyDispatchBlock(std::move(block)); break;
  }
}

void HBManagedObjectContext::asCurrentQueuePerformBlock(dispatch::Block block) {
  if (isCurrentDispatchQueue()) {
    block();
  } else {
    dispatchQueueingHelper_->asCurrentQueuePerformBlock(std::move(block));
  }
}

bool HBManagedObjectContext::isCurrentDispatchQueue() {
  return dispatchQueueingHelper_ && dispatchQueueingHelper_->isCurrentDispatchQueue();
}

ProtoRef<HBDispatchQueueing> HBManagedObjectContext::dispatchQueueForNativeAPIs() {
  return dispatchQueueingHelper_->dispatchQueueForNativeAPIs();
}

void HBManagedObjectContext::performBlock(std::function<void()> block) { asynchronouslyDispatchBlock(std::move(block)); }

// The platform runs its request execution and its processing of pending changes through
// here, so both run as the context's queue as marked by the queueing helper.
void HBManagedObjectContext::performBlockAndWait(HB::FunctionRef<void()> block) {
  synchronouslyDispatchBlock([block] { block(); });
}

bool HBManagedObjectContext::isCurrentQueueForObjectAccess() const {
  return dispatchQueueingHelper_ && dispatchQueueingHelper_->isCurrentDispatchQueue();
}

// MARK: Localisation

void HBManagedObjectContext::setPreferredLocalizationsLocale(const Ref<NSArray>& languages,
                                                             const QString& localeIdentifier) {
  QString language;
  if (localizationBundle_) {
    const Ref<NSArray> chosen =
        NSBundle::preferredLocalizationsFromArrayForPreferences(localizationBundle_->localizations(), languages);
    if (NS::count(chosen) > 0) language = Boxing<QString>::unbox(chosen->firstObject());
  }
  locality_ = HBLocality::alloc()->initWithLocaleIdentifierLanguage(localeIdentifier, language);
}

QString HBManagedObjectContext::localizedStringForKeyValue(const QString& key, const QString& value) {
  // A bundle without localisations has no localizer to ask.
  if (!localizationBundle_ || NS::count(localizationBundle_->localizations()) == 0) return value.isNull() ? key : value;
  const Ref<HBLocalizer> localizer = localizationBundle_->localizerForLanguage(locality_->language());
  return localizer ? localizer->localizedStringForKeyValue(key, value) : value;
}

Ref<HBValueType> HBManagedObjectContext::valueTypeForKeyOfClass(const QString& key, const NSClass* cls) {
  return cls ? cls->classMethods().valueTypeForKey(key) : nullptr;
}

Ref<HBLocality> HBManagedObjectContext::locality() { return locality_; }
void HBManagedObjectContext::setLocality(const Ref<HBLocality>& locality) { locality_ = locality; }
Ref<NSBundle> HBManagedObjectContext::localizationBundle() const { return localizationBundle_; }
void HBManagedObjectContext::setLocalizationBundle(const Ref<NSBundle>& bundle) { localizationBundle_ = bundle; }

// MARK: Life cycle

void HBManagedObjectContext::insertObject(const Ref<NSManagedObject>& object) {
  super::insertObject(object);
  // An object deleted and inserted again in the cycle is no longer deleted.
  if (auto* managed = dynamic_cast<HBManagedObject*>(object.get())) removeFromObjectsDeletedInCycle(managed);
}

void HBManagedObjectContext::deleteObject(const Ref<NSManagedObject>& object) {
  auto* managed = dynamic_cast<HBManagedObject*>(object.get());
  if (isDisposing_ || !managed) {
    super::deleteObject(object);
    if (!isDisposing_) didAddDelayedActionWithRestriction(HBPerformMomentIntermediate);
    return;
  }
  Ref<NSError> error;
  HBAssert(managed->isDeletable(&error), "Cannot delete object: %@", Id(error));
  if (managed->isKeepingLastValues()) registerChangeForLastValues();
  managed->willBeDeleted();
  super::deleteObject(object);
  didAddDelayedActionWithRestriction(HBPerformMomentIntermediate);
}

void HBManagedObjectContext::refaultObjects(const Id& objects) {
  std::vector<Ref<NSManagedObject>> list;
  for (const Id& object : NS::enumerable(objects)) {
    if (Ref<NSManagedObject> managed = object.as<NSManagedObject>()) list.push_back(managed);
  }
  for (const Ref<NSManagedObject>& object : list) refreshObjectMergeChanges(object, false);
  // A second pass: every object is a fault before any dependent reads again.
  for (const Ref<NSManagedObject>& object : list) {
    if (auto* managed = dynamic_cast<HBManagedObject*>(object.get())) managed->notifyChangesInPersistentProperties();
  }
}

namespace {

std::vector<Ref<HBManagedObject>> managedObjectsOf(const Ref<NSSet>& objects) {
  std::vector<Ref<HBManagedObject>> list;
  for (const Id& object : NS::enumerable(objects)) {
    if (Ref<HBManagedObject> managed = object.as<HBManagedObject>()) list.push_back(managed);
  }
  return list;
}

}  // namespace

void HBManagedObjectContext::ageOutDeletedObjectsOfBothCycles() {
  if (deletedObjectsOfCurrentCyle_) cleanupObjectsDeletedInCycle();
  if (deletedObjectsOfLastCyle_) cleanupObjectsDeletedInCycle();
}

void HBManagedObjectContext::reset() {
  isResetting_ = true;
  const std::vector<Ref<HBManagedObject>> registered = managedObjectsOf(registeredObjects());
  super::reset();
  dropLookupTableByUniqueID();
  clearRememberedLastValues();
  ageOutDeletedObjectsOfBothCycles();
  for (const Ref<HBManagedObject>& object : registered) object->clearPManagedObjectContext();
  isResetting_ = false;
}

void HBManagedObjectContext::dispose() {
  if (isDisposing_) return;
  processPendingChanges();
  isDisposing_ = true;
  setDisablesSuddenTerminationWhileDirty(false);
  if (blocksWaitingForAsynchronousTasks_) {
    const std::unique_ptr<std::vector<AsynchronousTasksBlock>> waiting = std::move(blocksWaitingForAsynchronousTasks_);
    callBlocksWaitingForAsynchronousTasksWithError(
        *waiting, NSError::errorWithDomainCodeFormat(HBErrorDomain, 11, QStringLiteral("%@ is being disposed"), Id(this)));
  }
  ensureEndChangesActivity();
  ensureEndAsynchronousTaskActivity();
  {
    // Released without running; a block's captures may call back into the context.
    std::vector<HB::DelayedBlock> dropped = std::move(delayedBlocks_);
    delayedBlocks_.clear();
  }
  dropLookupTableByUniqueID();
  clearRememberedLastValues();
  ageOutDeletedObjectsOfBothCycles();
  for (const Ref<HBManagedObject>& object : managedObjectsOf(registeredObjects())) object->clearPManagedObjectContext();
  if (undoNotificationObservers_) {
    for (const Id& observer : *undoNotificationObservers_) observer.as<HBDispatchNotificationObserver>()->dispose();
    undoNotificationObservers_ = nullptr;
  }
  if (objectsDidChangeObserver_) {
    objectsDidChangeObserver_->dispose();
    objectsDidChangeObserver_ = nullptr;
  }
  didImplicitlyOpenChangeGroup_ = false;
}
