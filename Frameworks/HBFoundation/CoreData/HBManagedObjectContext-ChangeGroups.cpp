// HBManagedObjectContext(ChangeGroups): change groups, pending actions and delayed flushing.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDependency.h"
#include "HBFoundation/CoreData/HBDynamicDependency.h"
#include "HBFoundation/CoreData/HBEntityNameForChangeGroupKeyProvider.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSLog.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"

#include <boost/container/small_vector.hpp>

namespace {

constexpr int kMaximumPerformRepetitions = 21;

// Restrictions outside 0..31 would shift past the mask's width; they all run only at moment 0,
// so they share the last bit.
uint32_t maskBitForRestriction(int32_t restriction) {
  return restriction >= 0 && restriction <= 31 ? uint32_t(1) << restriction : uint32_t(1) << 31;
}

bool restrictionRunsAtMoment(int32_t restriction, HBPerformMoment moment) {
  switch (moment) {
    case HBPerformMomentRootGroupClosing: return restriction != HBPerformMomentRootGroupClosed;
    case HBPerformMomentIntermediate: return restriction == 1 || restriction == 2;
    case HBPerformMomentMinimal: return restriction == 2;
    case HBPerformMomentRootGroupClosed: return restriction == 3;
  }
  return false;
}

// The mask bits a moment clears once it is done.
uint32_t maskBitsClearedByMoment(HBPerformMoment moment) {
  switch (moment) {
    case HBPerformMomentRootGroupClosing: return 7;
    case HBPerformMomentIntermediate: return 6;
    case HBPerformMomentMinimal: return 4;
    case HBPerformMomentRootGroupClosed: return 8;
  }
  return 0;
}

}  // namespace

// MARK: Opening and closing

void HBManagedObjectContext::openChangeGroup() {
  if (changeGroupingLevel_++ == 0) didOpenRootChangeGroup();
}

void HBManagedObjectContext::closeChangeGroup() {
  if (changeGroupingLevel_ > 1) {
    --changeGroupingLevel_;
    performPendingActionsAtMoment(HBPerformMomentIntermediate);
    return;
  }
  // Level 1, and also 0: a close without an open group runs the same root steps.
  willCloseRootChangeGroup();
  changeGroupTimestamp_ = nullptr;
  changeGroupName_ = QString();
  changeGroupingLevel_ = 0;
  didCloseRootChangeGroup();
}

bool HBManagedObjectContext::isInChangeGroup() const { return changeGroupingLevel_ != 0; }

bool HBManagedObjectContext::isInExplictChangeGroup() const {
  return changeGroupingLevel_ != 0 && (!didImplicitlyOpenChangeGroup_ || changeGroupingLevel_ > 1);
}

void HBManagedObjectContext::didOpenRootChangeGroup() {
  didRegisterChangeForLastValues_ = false;
  NSNotificationCenter::defaultCenter()->postNotificationNameObject(HBManagedObjectContextDidOpenRootChangeGroupNotification,
                                                                    Id(this));
}

void HBManagedObjectContext::willCloseRootChangeGroup() { performPendingActionsAtMoment(HBPerformMomentRootGroupClosing); }

void HBManagedObjectContext::didCloseRootChangeGroup() {
  NSNotificationCenter::defaultCenter()->postNotificationNameObject(
      HBManagedObjectContextDidCloseRootChangeGroupNotification, Id(this));
  performPendingActionsAtMoment(HBPerformMomentRootGroupClosed);
}

// MARK: Implicit groups and the delayed trigger

void HBManagedObjectContext::ensureOpenChangeGroup() {
  if (changeGroupingLevel_ != 0) return;
  openChangeGroup();
  ensureDelayedTrigger();
  didImplicitlyOpenChangeGroup_ = true;
}

void HBManagedObjectContext::ensureDelayedTrigger() {
  // A trigger is already on its way: the implicit group's, or the one of a pending action of
  // restriction 1 or 2.
  if (didImplicitlyOpenChangeGroup_ || (needsPerformPendingActionsNotificationsMask_ & 6) != 0) return;
  WeakRef<HBManagedObjectContext> weakSelf(this);
  asynchronouslyDispatchBlock([weakSelf] {
    const Ref<HBManagedObjectContext> self = weakSelf.lock();
    if (self && !self->isDisposing()) self->delayedTriggerFired();
  });
}

void HBManagedObjectContext::delayedTriggerFired() {
  closeImplicitChangeGroup();
  if (isInChangeGroup()) performPendingActionsAtMoment(HBPerformMomentIntermediate);
}

void HBManagedObjectContext::closeImplicitChangeGroup() {
  if (!didImplicitlyOpenChangeGroup_) return;
  didImplicitlyOpenChangeGroup_ = false;
  closeChangeGroup();
}

void HBManagedObjectContext::demoteChangeGroupToImplicit() {
  if (didImplicitlyOpenChangeGroup_) {
    // The caller's inner group closes now; the implicit one stays for the trigger.
    closeChangeGroup();
    return;
  }
  ensureDelayedTrigger();
  didImplicitlyOpenChangeGroup_ = true;
}

// MARK: Name and timestamp

void HBManagedObjectContext::registerChangeGroupName(const QString& name) {
  ensureOpenChangeGroup();
  if (changeGroupName_.isNull()) changeGroupName_ = name;
}

Ref<NSDate> HBManagedObjectContext::changeGroupTimestamp() {
  if (!changeGroupTimestamp_) {
    ensureOpenChangeGroup();
    changeGroupTimestamp_ = NSDate::date();
  }
  return changeGroupTimestamp_;
}

void HBManagedObjectContext::setChangeGroupTimestamp(const Ref<NSDate>& timestamp) { changeGroupTimestamp_ = timestamp; }

bool HBManagedObjectContext::hasChangeGroupTimestamp() const { return bool(changeGroupTimestamp_); }

// MARK: Undo groups

void HBManagedObjectContext::didOpenRootUndoGroup() {
  didUndoGroupBeginCycle_ = areCyclesSyncedWithUndoGroups_;
  if (didUndoGroupBeginCycle_) openChangeGroup();
}

void HBManagedObjectContext::willCloseRootUndoGroup() {
  if (!didUndoGroupBeginCycle_) return;
  didUndoGroupBeginCycle_ = false;
  closeChangeGroup();
  // An implicit group that was open before the undo group closes with it.
  closeImplicitChangeGroup();
}

void HBManagedObjectContext::setAreCyclesSyncedWithUndoGroups(bool synced) {
  areCyclesSyncedWithUndoGroups_ = synced;
  if (!synced && didUndoGroupBeginCycle_) {
    didUndoGroupBeginCycle_ = false;
    closeChangeGroup();
  }
}

// MARK: Pending actions

void HBManagedObjectContext::didAddDelayedActionWithRestriction(int32_t restriction) {
  const uint32_t bit = maskBitForRestriction(restriction);
  if (needsPerformPendingActionsNotificationsMask_ & bit) return;
  if (restriction == 1 || restriction == 2) ensureDelayedTrigger();
  ensureOpenChangeGroup();
  needsPerformPendingActionsNotificationsMask_ |= bit;
  NSNotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
      HBManagedObjectContextNeedsPerformPendingActionsNotification, Id(this),
      NSDictionary::of({{Id(QString(HBManagedObjectPerformMomentRestrictionKey)), NS::box(int32_t(restriction))}}));
}

void HBManagedObjectContext::delayedPerformWithMomentRestrictionBlock(int32_t restriction, std::function<void()> block) {
  delayedBlocks_.push_back({std::move(block), restriction});
  didAddDelayedActionWithRestriction(restriction);
}

bool HBManagedObjectContext::performDelayedBlocksAtMoment(HBPerformMoment moment) {
  boost::container::small_vector<std::function<void()>, 10> taken;
  auto kept = delayedBlocks_.begin();
  for (auto it = delayedBlocks_.begin(); it != delayedBlocks_.end(); ++it) {
    if (restrictionRunsAtMoment(it->restriction, moment)) {
      taken.push_back(std::move(it->block));
    } else {
      if (kept != it) *kept = std::move(*it);
      ++kept;
    }
  }
  delayedBlocks_.erase(kept, delayedBlocks_.end());
  // Blocks registered while these run join delayedBlocks_ for the next repetition.
  for (std::function<void()>& block : taken) block();
  return !taken.empty();
}

void HBManagedObjectContext::performPendingActionsAtMoment(HBPerformMoment moment) {
  if (moment == HBPerformMomentRootGroupClosing) performPendingActionsAtMoment(HBPerformMomentIntermediate);
  bool didSomething = true;
  for (int repetition = 0; repetition < kMaximumPerformRepetitions && didSomething; ++repetition) {
    processPendingChanges();
    if (moment == HBPerformMomentMinimal) {
      didSomething = performDelayedBlocksAtMoment(moment);
    } else {
      performDelayedFlushing();
      const bool ranBlocks = performDelayedBlocksAtMoment(moment);
      const bool notified = notifyKVObservedProperties();  // always, also when blocks ran
      didSomething = ranBlocks || notified;
    }
  }
  if (didSomething) {
    NSLog(QStringLiteral("performPendingActionsAtMoment not finished after %i repetitions, giving up."),
          kMaximumPerformRepetitions);
  }
  needsPerformPendingActionsNotificationsMask_ &= ~maskBitsClearedByMoment(moment);
}

// MARK: Processing pending changes

void HBManagedObjectContext::processPendingChanges() {
  asCurrentQueuePerformBlock([this] { doProcessPendingChanges(); });
}

void HBManagedObjectContext::doProcessPendingChanges() { super::processPendingChanges(); }

// MARK: Delayed flushing

void HBManagedObjectContext::requestDelayedFlushingForDependency(HBDerivedPropertyDependency* dependency) {
  if (!dependency) return;
  const bool batchExisted = bool(dependenciesForDelayedFlushing_);
  if (!batchExisted) {
    dependenciesForDelayedFlushing_ = std::make_unique<std::vector<Ref<HBDynamicDependency>>>();
    dependenciesForDelayedFlushingIndex_ = std::make_unique<std::unordered_set<const HBDynamicDependency*>>();
  }
  // Compared by identity: a dependency waits once per batch.
  if (dependenciesForDelayedFlushingIndex_->insert(dependency).second) {
    dependenciesForDelayedFlushing_->emplace_back(dependency);
  }
  if (!batchExisted) didAddDelayedActionWithRestriction(HBPerformMomentIntermediate);
}

void HBManagedObjectContext::performDelayedFlushing() {
  // Requests made while flushing start a new batch, which the loop takes next.
  while (dependenciesForDelayedFlushing_) {
    const std::unique_ptr<std::vector<Ref<HBDynamicDependency>>> batch = std::move(dependenciesForDelayedFlushing_);
    dependenciesForDelayedFlushingIndex_.reset();
    for (const Ref<HBDynamicDependency>& each : *batch) {
      // Only derived-property dependencies are ever queued here.
      auto* dependency = static_cast<HBDerivedPropertyDependency*>(each.get());
      HBDerivedPropertyDefinition* property = dependency->property();
      const Id objects = dependency->objects();  // kept: flushing may replace the dependency's objects
      for (const Id& object : NS::enumerable(objects)) {
        const Ref<HBManagedObject> managedObject = object.as<HBManagedObject>();
        if (managedObject && !managedObject->isBeingDeleted()) {
          managedObject->updateAndFlushIfChangedDerivedProperty(property);
        }
      }
    }
  }
}

// MARK: Change-group key of objects

QString HBManagedObjectContext::entityNameForChangeGroupKeyForObject(const Id& object) const {
  return HB::entityNameForChangeGroupKey(HB::entityNameForChangeGroupKeyProvider(object));
}

Id HBManagedObjectContext::commonAncestorOfEntityNameProviderAndEntityNameProvider(const Id& a, const Id& b) const {
  if (!a || a.get() == b.get()) return a;
  for (Id ancestor = a; ancestor; ancestor = HB::superProvider(ancestor)) {
    for (Id candidate = b; candidate; candidate = HB::superProvider(candidate)) {
      if (candidate.get() == ancestor.get()) return ancestor;
    }
  }
  return nullptr;
}

QString HBManagedObjectContext::entityNameForChangeGroupKeyForObjects(const Id& objects) const {
  Id common;
  bool first = true;
  for (const Id& object : NS::enumerable(objects)) {
    const Id provider = HB::entityNameForChangeGroupKeyProvider(object);
    if (first) {
      common = provider;
      first = false;
      continue;
    }
    common = commonAncestorOfEntityNameProviderAndEntityNameProvider(common, provider);
    if (!common) return HBChangeGroupNameSegmentMultipleEntities;
  }
  return HB::entityNameForChangeGroupKey(common);
}
