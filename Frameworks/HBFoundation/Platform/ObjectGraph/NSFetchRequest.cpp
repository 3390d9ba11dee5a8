// NSFetchRequest: settings with their defaults, copies and template substitution.
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"

#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSFetchRequest, NSPersistentStoreRequest) {
  b.property("entityName", &NSFetchRequest::entityName, &NSFetchRequest::setEntityName);
  b.property("predicate", &NSFetchRequest::predicate, &NSFetchRequest::setPredicate);
  b.property("sortDescriptors", &NSFetchRequest::sortDescriptors, &NSFetchRequest::setSortDescriptors);
  b.property("fetchLimit", &NSFetchRequest::fetchLimit, &NSFetchRequest::setFetchLimit);
  b.property("fetchOffset", &NSFetchRequest::fetchOffset, &NSFetchRequest::setFetchOffset);
  b.property("includesSubentities", &NSFetchRequest::includesSubentities, &NSFetchRequest::setIncludesSubentities);
  b.property("includesPendingChanges", &NSFetchRequest::includesPendingChanges,
             &NSFetchRequest::setIncludesPendingChanges);
  b.property("returnsObjectsAsFaults", &NSFetchRequest::returnsObjectsAsFaults,
             &NSFetchRequest::setReturnsObjectsAsFaults);
  b.property("includesPropertyValues", &NSFetchRequest::includesPropertyValues,
             &NSFetchRequest::setIncludesPropertyValues);
  b.property("relationshipKeyPathsForPrefetching", &NSFetchRequest::relationshipKeyPathsForPrefetching,
             &NSFetchRequest::setRelationshipKeyPathsForPrefetching);
  b.property("propertiesToFetch", &NSFetchRequest::propertiesToFetch, &NSFetchRequest::setPropertiesToFetch);
  b.property("shouldRefreshRefetchedObjects", &NSFetchRequest::shouldRefreshRefetchedObjects,
             &NSFetchRequest::setShouldRefreshRefetchedObjects);
}

NSFetchRequest::NSFetchRequest() = default;
NSFetchRequest::~NSFetchRequest() = default;

Ref<NSFetchRequest> NSFetchRequest::fetchRequestWithEntityName(const QString& entityName) {
  return NSFetchRequest::alloc()->initWithEntityName(entityName);
}

Ref<NSFetchRequest> NSFetchRequest::init() {
  if (!super::init()) return nullptr;
  return this;
}

Ref<NSFetchRequest> NSFetchRequest::initWithEntityName(const QString& entityName) {
  if (!init()) return nullptr;
  entityName_ = entityName;
  return this;
}

void NSFetchRequest::setEntityName(const QString& name) {
  if (entity_ && entity_->name() != name) entity_ = nullptr;
  entityName_ = name;
}

void NSFetchRequest::setEntity(const Ref<NSEntityDescription>& entity) {
  entity_ = entity;
  entityName_ = entity ? entity->name() : QString();
}

void NSFetchRequest::setIncludesSubentities(bool includes) { includesSubentities_ = includes; }
void NSFetchRequest::setPredicate(const Ref<NSPredicate>& predicate) { predicate_ = predicate; }

void NSFetchRequest::setSortDescriptors(const Ref<NSArray>& descriptors) {
  sortDescriptors_ = descriptors ? Ref<NSArray>(descriptors->copy().as<NSArray>()) : nullptr;
}

void NSFetchRequest::setFetchLimit(uint64_t limit) { fetchLimit_ = limit; }
void NSFetchRequest::setFetchOffset(uint64_t offset) { fetchOffset_ = offset; }
void NSFetchRequest::setResultType(NSFetchRequestResultType type) { resultType_ = type; }

void NSFetchRequest::setPropertiesToFetch(const Ref<NSArray>& properties) {
  propertiesToFetch_ = properties ? Ref<NSArray>(properties->copy().as<NSArray>()) : nullptr;
}

void NSFetchRequest::setIncludesPendingChanges(bool includes) { includesPendingChanges_ = includes; }
void NSFetchRequest::setReturnsObjectsAsFaults(bool returns) { returnsObjectsAsFaults_ = returns; }
void NSFetchRequest::setIncludesPropertyValues(bool includes) { includesPropertyValues_ = includes; }

void NSFetchRequest::setRelationshipKeyPathsForPrefetching(const Ref<NSArray>& keyPaths) {
  relationshipKeyPathsForPrefetching_ = keyPaths ? Ref<NSArray>(keyPaths->copy().as<NSArray>()) : nullptr;
}

void NSFetchRequest::setShouldRefreshRefetchedObjects(bool refreshes) { shouldRefreshRefetchedObjects_ = refreshes; }

Ref<NSFetchRequest> NSFetchRequest::fetchRequestWithSubstitutionVariables(const Ref<NSDictionary>& variables) const {
  Ref<NSFetchRequest> copy = this->copy().as<NSFetchRequest>();
  if (predicate_) copy->predicate_ = predicate_->predicateWithSubstitutionVariables(variables);
  return copy;
}

Id NSFetchRequest::copyWithZone(void*) const {
  Ref<NSFetchRequest> copy = NSFetchRequest::alloc()->init();
  copySettingsTo(copy.get());
  copy->entityName_ = entityName_;
  copy->entity_ = entity_;
  copy->includesSubentities_ = includesSubentities_;
  copy->predicate_ = predicate_;  // immutable
  copy->sortDescriptors_ = sortDescriptors_;
  copy->fetchLimit_ = fetchLimit_;
  copy->fetchOffset_ = fetchOffset_;
  copy->resultType_ = resultType_;
  copy->propertiesToFetch_ = propertiesToFetch_;
  copy->includesPendingChanges_ = includesPendingChanges_;
  copy->returnsObjectsAsFaults_ = returnsObjectsAsFaults_;
  copy->includesPropertyValues_ = includesPropertyValues_;
  copy->relationshipKeyPathsForPrefetching_ = relationshipKeyPathsForPrefetching_;
  copy->shouldRefreshRefetchedObjects_ = shouldRefreshRefetchedObjects_;
  return copy;
}

QString NSFetchRequest::description() const {
  return NS::stringWithFormat(
      u"<%@: %p> (entity: %@; predicate: (%@); sortDescriptors: (%@); limit: %lu; offset: %lu; type: %lu)"_qs,
      className(), this, entityName_, predicate_ ? predicate_->predicateFormat() : u"(null)"_qs,
      NS::description(sortDescriptors_), fetchLimit_, fetchOffset_, uint64_t(resultType_));
}

Ref<NSPredicate> NSFetchRequest::predicate() const { return predicate_; }

Ref<NSArray> NSFetchRequest::sortDescriptors() const { return sortDescriptors_; }

Ref<NSArray> NSFetchRequest::propertiesToFetch() const { return propertiesToFetch_; }

Ref<NSArray> NSFetchRequest::relationshipKeyPathsForPrefetching() const { return relationshipKeyPathsForPrefetching_; }

Ref<NSEntityDescription> NSFetchRequest::entity() const { return entity_; }
