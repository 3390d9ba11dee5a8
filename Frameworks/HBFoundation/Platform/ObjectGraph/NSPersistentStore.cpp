// NSPersistentStore: the store base; metadata, URL and options, and the backend's defaults.
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/MetadataStamp-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"


HB_IMPLEMENT_CLASS(NSPersistentStore, NSObject) {
  HB_INITIALIZER(b, "initWithPersistentStoreCoordinator:configurationName:URL:options:", NSPersistentStore,
                 initWithPersistentStoreCoordinatorConfigurationNameURLOptions);
}

NSPersistentStore::NSPersistentStore() = default;
NSPersistentStore::~NSPersistentStore() = default;

Ref<NSPersistentStore> NSPersistentStore::initWithPersistentStoreCoordinatorConfigurationNameURLOptions(
    const Ref<NSPersistentStoreCoordinator>& coordinator, const QString& configurationName, const Ref<NSURL>& url,
    const Ref<NSDictionary>& options) {
  coordinator_ = coordinator.get();
  configurationName_ = configurationName;
  URL_ = url;
  options_ = options ? options : NSDictionary::dictionary();
  metadata_ = NSDictionary::dictionary();
  return this;
}

Ref<NSPersistentStoreCoordinator> NSPersistentStore::persistentStoreCoordinator() const {
  // A coordinator being deallocated on another thread is already gone.
  NSPersistentStoreCoordinator* coordinator = coordinator_.load(std::memory_order_acquire);
  if (!coordinator || !coordinator->tryRetain()) return nullptr;
  return Ref<NSPersistentStoreCoordinator>::adopt(coordinator);
}

QString NSPersistentStore::identifier() const {
  std::lock_guard lock(mutex_);
  return Boxing<QString>::unbox(metadata_->objectForKey(QString(NSStoreUUIDKey)));
}

void NSPersistentStore::setIdentifier(const QString& identifier) {
  std::lock_guard lock(mutex_);
  Ref<NSMutableDictionary> m = NSMutableDictionary::dictionaryWithDictionary(metadata_);
  m->setObjectForKey(Id(identifier), Id(QString(NSStoreUUIDKey)));
  metadata_ = m->copy().as<NSDictionary>();
}

QString NSPersistentStore::type() const { return QStringLiteral(""); }

Ref<NSURL> NSPersistentStore::URL() const {
  std::lock_guard lock(mutex_);
  return URL_;
}

void NSPersistentStore::setURL(const Ref<NSURL>& url) {
  std::lock_guard lock(mutex_);
  URL_ = url;
}

Ref<NSDictionary> NSPersistentStore::options() const { return options_; }

bool NSPersistentStore::isReadOnly() const {
  const Ref<NSNumber> flag = options_->objectForKey(QString(NSReadOnlyPersistentStoreOption)).as<NSNumber>();
  return flag && flag->boolValue();
}

Ref<NSDictionary> NSPersistentStore::metadata() const {
  std::lock_guard lock(mutex_);
  return metadata_;
}

void NSPersistentStore::setMetadata(const Ref<NSDictionary>& metadata) {
  std::lock_guard lock(mutex_);
  metadata_ = metadata ? metadata : NSDictionary::dictionary();
}

bool NSPersistentStore::loadMetadata(Ref<NSError>*) {
  const Ref<NSPersistentStoreCoordinator> coordinator = persistentStoreCoordinator();
  setMetadata(objectgraph::MetadataStamp::stamped(nullptr, type(), objectgraph::MetadataStamp::newStoreUUID(),
                                                  coordinator ? coordinator->managedObjectModel() : nullptr));
  return true;
}

void NSPersistentStore::didAddToPersistentStoreCoordinator(const Ref<NSPersistentStoreCoordinator>&) {}

void NSPersistentStore::willRemoveFromPersistentStoreCoordinator(const Ref<NSPersistentStoreCoordinator>&) {}

void NSPersistentStore::coordinatorWillDeallocate() {}

Ref<NSError> NSPersistentStore::unsupportedOperationError(const QString& operation) {
  return NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, NSPersistentStoreOperationError,
      NSDictionary::of({{Id(QStringLiteral("NSDebugDescription")),
                         Id(QStringLiteral("The store does not support %1.").arg(operation))}}));
}

objectgraph::RowRef NSPersistentStore::loadRow(const Ref<NSManagedObjectID>&, Ref<NSError>* error) {
  if (error) *error = unsupportedOperationError(QStringLiteral("loading rows"));
  return nullptr;
}

std::vector<objectgraph::RowRef> NSPersistentStore::rowsRepointedHere(
    const std::vector<objectgraph::RowRef>& rows) const {
  const QString uuid = identifier();
  auto here = [&](const Id& value) -> Id {
    const Ref<NSManagedObjectID> id = value.as<NSManagedObjectID>();
    if (!id || id->kind() != NSManagedObjectID::KindPermanent) return value;
    return Id(objectgraph::ObjectIDFactory::permanentID(id->entity(), Id(const_cast<NSPersistentStore*>(this)), uuid,
                                                        id->key()));
  };
  std::vector<objectgraph::RowRef> copies;
  copies.reserve(rows.size());
  for (const objectgraph::RowRef& row : rows) {
    auto copy = std::make_shared<objectgraph::StoreRow>(*row);
    for (Id& value : copy->values) {
      if (Ref<NSSet> set = value.as<NSSet>()) {
        std::vector<Id> ids;
        for (const Id& x : NS::enumerable(set)) ids.push_back(here(x));
        value = Id(NSSet::setWithVector(ids));
      } else {
        value = here(value);
      }
    }
    copies.push_back(std::move(copy));
  }
  return copies;
}

bool NSPersistentStore::loadRows(NSEntityDescription* rootEntity, const std::vector<int64_t>& keys,
                                 std::vector<objectgraph::RowRef>& rows, Ref<NSError>* error) {
  for (int64_t key : keys) {
    Ref<NSError> failure;
    objectgraph::RowRef row =
        loadRow(objectgraph::ObjectIDFactory::permanentID(rootEntity, Id(this), identifier(), key), &failure);
    if (failure) {
      if (error) *error = failure;
      return false;
    }
    if (row) rows.push_back(std::move(row));
  }
  return true;
}

bool NSPersistentStore::relationshipIDsForRows(const std::vector<objectgraph::RowRef>& rows,
                                               const NSRelationshipDescription* relationship,
                                               std::vector<Ref<NSSet>>& ids, Ref<NSError>* error) {
  for (const objectgraph::RowRef& row : rows) {
    Ref<NSError> failure;
    Ref<NSSet> set = relationshipIDs(*row, relationship, &failure);
    if (failure) {
      if (error) *error = failure;
      return false;
    }
    ids.push_back(set ? set : NSSet::set());
  }
  return true;
}

Ref<NSSet> NSPersistentStore::relationshipIDs(const objectgraph::StoreRow& row,
                                              const NSRelationshipDescription* relationship, Ref<NSError>*) {
  const int64_t slot = relationship->slotIndex();
  if (slot >= 0 && size_t(slot) < row.values.size()) {
    if (Ref<NSSet> ids = row.values[size_t(slot)].as<NSSet>()) return ids;
  }
  return NSSet::set();
}

bool NSPersistentStore::fetchRows(const objectgraph::FetchRowsQuery&, objectgraph::FetchRowsAnswer&,
                                  Ref<NSError>* error) {
  if (error) *error = unsupportedOperationError(QStringLiteral("fetching"));
  return false;
}

bool NSPersistentStore::obtainKeys(NSEntityDescription*, uint64_t, std::vector<int64_t>&, Ref<NSError>* error) {
  if (error) *error = unsupportedOperationError(QStringLiteral("new keys"));
  return false;
}

bool NSPersistentStore::saveChanges(const objectgraph::SaveChanges&, objectgraph::SaveFailure*, Ref<NSError>* error) {
  if (error) *error = unsupportedOperationError(QStringLiteral("saving"));
  return false;
}

bool NSPersistentStore::importRows(const std::vector<objectgraph::RowRef>&, Ref<NSError>* error) {
  if (error) *error = unsupportedOperationError(QStringLiteral("importing rows"));
  return false;
}

bool NSPersistentStore::ClassMethods::writeStoreFileWithRows(const Ref<NSURL>&, const Ref<NSManagedObjectModel>&,
                                                             const Ref<NSDictionary>&,
                                                             const std::vector<objectgraph::RowRef>&,
                                                             const Ref<NSDictionary>&, Ref<NSError>* error) {
  if (error) *error = unsupportedOperationError(QStringLiteral("store files"));
  return false;
}

Ref<NSDictionary> NSPersistentStore::ClassMethods::metadataForPersistentStoreWithURLError(const Ref<NSURL>&,
                                                                                         Ref<NSError>* error) {
  if (error) *error = unsupportedOperationError(QStringLiteral("file metadata"));
  return nullptr;
}

bool NSPersistentStore::ClassMethods::setMetadataForPersistentStoreWithURLError(const Ref<NSDictionary>&,
                                                                                const Ref<NSURL>&,
                                                                                Ref<NSError>* error) {
  if (error) *error = unsupportedOperationError(QStringLiteral("file metadata"));
  return false;
}
