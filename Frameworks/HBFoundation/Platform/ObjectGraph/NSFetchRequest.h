// NSFetchRequest: which objects of an entity to fetch, in what order and in which form.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreRequest.h"

#include <QString>

#include <cstdint>

class NSArray;
class NSDictionary;
class NSEntityDescription;
class NSPredicate;

// The form of the results.
enum NSFetchRequestResultType : uint64_t {
  NSManagedObjectResultType = 0,
  NSManagedObjectIDResultType = 1,
  NSDictionaryResultType = 2,
  NSCountResultType = 4,
};

// A value the caller configures on one thread, then executes; copy() gives an independent
// request (templates hand out copies). The request names its entity: entity() answers the
// description given to setEntity, else nil; executing resolves entityName against the
// coordinator's model (an unknown name raises NSInvalidArgumentException there).
class NSFetchRequest : public NSPersistentStoreRequest {
  HB_OBJECT(NSFetchRequest, NSPersistentStoreRequest)
public:
  static Ref<NSFetchRequest> fetchRequestWithEntityName(const QString& entityName);
  Ref<NSFetchRequest> init();
  Ref<NSFetchRequest> initWithEntityName(const QString& entityName);

  NSPersistentStoreRequestType requestType() const override { return NSFetchRequestType; }

  QString entityName() const { return entityName_; }
  void setEntityName(const QString& name);  // forgets an entity of another name
  Ref<NSEntityDescription> entity() const;
  void setEntity(const Ref<NSEntityDescription>& entity);  // also sets entityName
  bool includesSubentities() const { return includesSubentities_; }  // true
  void setIncludesSubentities(bool includes);

  Ref<NSPredicate> predicate() const;  // nil: every object
  void setPredicate(const Ref<NSPredicate>& predicate);
  Ref<NSArray> sortDescriptors() const;  // NSSortDescriptors; nil: unordered
  void setSortDescriptors(const Ref<NSArray>& descriptors);
  uint64_t fetchLimit() const { return fetchLimit_; }  // 0: no limit
  void setFetchLimit(uint64_t limit);
  uint64_t fetchOffset() const { return fetchOffset_; }  // 0
  void setFetchOffset(uint64_t offset);

  NSFetchRequestResultType resultType() const { return resultType_; }  // objects
  void setResultType(NSFetchRequestResultType type);
  // For dictionary results: property names or descriptions (to-ones come as IDs); nil: all.
  Ref<NSArray> propertiesToFetch() const;
  void setPropertiesToFetch(const Ref<NSArray>& properties);
  // Unsaved changes take part (never for dictionary results). True.
  bool includesPendingChanges() const { return includesPendingChanges_; }
  void setIncludesPendingChanges(bool includes);
  bool returnsObjectsAsFaults() const { return returnsObjectsAsFaults_; }  // true
  void setReturnsObjectsAsFaults(bool returns);
  bool includesPropertyValues() const { return includesPropertyValues_; }  // true: rows are read
  void setIncludesPropertyValues(bool includes);
  // Key paths of relationships whose destinations are fetched with the results; nil: none.
  Ref<NSArray> relationshipKeyPathsForPrefetching() const;
  void setRelationshipKeyPathsForPrefetching(const Ref<NSArray>& keyPaths);
  // Registered objects take the fetched row under their unsaved changes. False.
  bool shouldRefreshRefetchedObjects() const { return shouldRefreshRefetchedObjects_; }
  void setShouldRefreshRefetchedObjects(bool refreshes);

  // A copy whose predicate has each $NAME replaced; a variable without a value raises
  // NSInvalidArgumentException.
  Ref<NSFetchRequest> fetchRequestWithSubstitutionVariables(const Ref<NSDictionary>& variables) const;

  Id copyWithZone(void*) const override;
  // "<NSFetchRequest: 0x…> (entity: Commit; predicate: (…); sortDescriptors: (…); type: 0; …)"
  QString description() const override;

protected:
  NSFetchRequest();  // out of line: the fields' classes are only declared here
  ~NSFetchRequest() override;

private:
  QString entityName_;
  Ref<NSEntityDescription> entity_;
  bool includesSubentities_ = true;
  Ref<NSPredicate> predicate_;
  Ref<NSArray> sortDescriptors_;
  uint64_t fetchLimit_ = 0;
  uint64_t fetchOffset_ = 0;
  NSFetchRequestResultType resultType_ = NSManagedObjectResultType;
  Ref<NSArray> propertiesToFetch_;
  bool includesPendingChanges_ = true;
  bool returnsObjectsAsFaults_ = true;
  bool includesPropertyValues_ = true;
  Ref<NSArray> relationshipKeyPathsForPrefetching_;
  bool shouldRefreshRefetchedObjects_ = false;
};
