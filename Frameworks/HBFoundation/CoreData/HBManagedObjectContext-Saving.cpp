// HBManagedObjectContext(Saving): saving, validation, process activities and asynchronous tasks.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBProcessActivity.h"
#include "HBFoundation/GCD/HBDispatchKeyValueObserver.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

// MARK: Saving and validation

bool HBManagedObjectContext::saveError(Ref<NSError>* error) {
  isValidatingForSave_ = true;
  // Cleared also when it was set before the call.
  HB::ScopeExit clear([this] { isValidatingForSave_ = false; });
  return super::saveError(error);
}

void HBManagedObjectContext::performValidatingForSaveUsingBlock(const std::function<void()>& block) {
  const bool saved = isValidatingForSave_;
  isValidatingForSave_ = true;
  HB::ScopeExit restore([this, saved] { isValidatingForSave_ = saved; });
  block();
}

bool HBManagedObjectContext::hb_validateChangesForSave(Ref<NSError>* error) {
  bool valid = true;
  performValidatingForSaveUsingBlock([&] { valid = super::hb_validateChangesForSave(error); });
  return valid;
}

bool HBManagedObjectContext::validateAllObjects(Ref<NSError>* error) {
  const Ref<NSPersistentStoreCoordinator> coordinator = persistentStoreCoordinator();
  const Ref<NSManagedObjectModel> model = coordinator ? coordinator->managedObjectModel() : nullptr;
  if (!model) return true;
  for (const Id& member : NS::enumerable(Id(model->entities()))) {
    const Ref<NSEntityDescription> entity = member.as<NSEntityDescription>();
    if (!entity || entity->superentity()) continue;
    const Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(entity->name());
    request->setIncludesSubentities(true);
    const Ref<NSArray> objects = executeFetchRequestError(request, error);
    if (!objects) return false;
    for (const Id& object : NS::enumerable(Id(objects))) {
      if (!object.as<NSManagedObject>()->validateForUpdate(error)) return false;
    }
  }
  return true;
}

// MARK: Sudden termination

void HBManagedObjectContext::setDisablesSuddenTerminationWhileDirty(bool disables) {
  if (!disables) {
    if (hasChangesObserver_) {
      hasChangesObserver_->dispose();
      hasChangesObserver_ = nullptr;
    }
    ensureEndChangesActivity();
    return;
  }
  if (hasChangesObserver_) return;
  if (hasChanges()) ensureBeginChangesActivity();
  WeakRef<HBManagedObjectContext> weakSelf(this);
  hasChangesObserver_ = addObserverForKeyPathOptionsDispatchQueueSynchronouslyUsingBlock(
      QStringLiteral("hasChanges"), NSKeyValueObservingOptionNew, dispatchQueue(), true,
      [weakSelf](const QString&, const Id&, const Ref<NSDictionary>& change) {
        const Ref<HBManagedObjectContext> self = weakSelf.lock();
        if (!self) return;
        const Ref<NSNumber> value = change ? change->objectForKey(Id(QString(NSKeyValueChangeNewKey))).as<NSNumber>() : nullptr;
        if (value && value->boolValue()) {
          self->ensureBeginChangesActivity();
        } else {
          self->ensureEndChangesActivity();
        }
      });
}

void HBManagedObjectContext::ensureBeginChangesActivity() {
  if (hasChangesActivity_) return;
  hasChangesActivity_ = HBProcessActivity::beginActivityWithOptionsReason(HBProcessActivity::kUserInitiatedOptions,
                                                                          QStringLiteral("Context has changes"));
}

namespace {

// Activities end after the block that ended them, on the context's queue.
void endActivityLater(HBManagedObjectContext* context, Ref<HBProcessActivity> activity) {
  context->asynchronouslyDispatchBlock([activity = std::move(activity)] { activity->endActivity(); });
}

}  // namespace

void HBManagedObjectContext::ensureEndChangesActivity() {
  if (Ref<HBProcessActivity> activity = std::exchange(hasChangesActivity_, nullptr)) endActivityLater(this, activity);
}

Ref<HBProcessActivity> HBManagedObjectContext::hasChangesActivity() const { return hasChangesActivity_; }
Ref<HBProcessActivity> HBManagedObjectContext::asynchronousTaskActivity() const { return asynchronousTaskActivity_; }

// MARK: Asynchronous tasks

void HBManagedObjectContext::incrementAsynchronousTaskCount() {
  if (asynchronousTaskCount_ == 0) ensureBeginAsynchronousTaskActivity();
  ++asynchronousTaskCount_;
}

void HBManagedObjectContext::decrementAsynchronousTaskCount() {
  if (isDisposing_) return;
  if (asynchronousTaskCount_ >= 2) {
    --asynchronousTaskCount_;
    return;
  }
  asynchronousTaskCount_ = 0;
  if (!blocksWaitingForAsynchronousTasks_) {
    ensureEndAsynchronousTaskActivity();
    return;
  }
  didEndWaitForAsynchronousTasksUsingBlock([this] {
    const std::unique_ptr<std::vector<AsynchronousTasksBlock>> waiting = std::move(blocksWaitingForAsynchronousTasks_);
    if (waiting) callBlocksWaitingForAsynchronousTasksWithError(*waiting, nullptr);
  });
  if (asynchronousTaskCount_ == 0) ensureEndAsynchronousTaskActivity();
}

void HBManagedObjectContext::performAfterAsynchronousTasks(AsynchronousTasksBlock block) {
  if (asynchronousTaskCount_ == 0 && didEndWaitForAsynchronousTasksUsingBlock([&block] { block(nullptr); })) return;
  if (!blocksWaitingForAsynchronousTasks_) {
    blocksWaitingForAsynchronousTasks_ = std::make_unique<std::vector<AsynchronousTasksBlock>>();
  }
  blocksWaitingForAsynchronousTasks_->push_back(std::move(block));
}

bool HBManagedObjectContext::didEndWaitForAsynchronousTasksUsingBlock(const std::function<void()>& block) {
  block();
  return true;
}

void HBManagedObjectContext::callBlocksWaitingForAsynchronousTasksWithError(
    const std::vector<AsynchronousTasksBlock>& blocks, const Ref<NSError>& error) {
  for (const AsynchronousTasksBlock& block : blocks) block(error);
}

void HBManagedObjectContext::ensureBeginAsynchronousTaskActivity() {
  if (asynchronousTaskActivity_) return;
  asynchronousTaskActivity_ = HBProcessActivity::beginActivityWithOptionsReason(
      HBProcessActivity::kUserInitiatedOptions, QStringLiteral("Asynchronous task"));
}

void HBManagedObjectContext::ensureEndAsynchronousTaskActivity() {
  if (Ref<HBProcessActivity> activity = std::exchange(asynchronousTaskActivity_, nullptr)) {
    endActivityLater(this, activity);
  }
}

// MARK: Persistent side effects

bool HBManagedObjectContext::arePersistentSideEffectsAllowed() const { return persistentSideEffectsDisableCount_ == 0; }
