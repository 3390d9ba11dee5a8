// NSPersistentStoreCoordinator(Migration): moving a store's rows into a new store at a URL.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/MetadataStamp-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace {

Ref<NSError> migrationError(int64_t code, const QString& reason, const Ref<NSError>& underlying = nullptr) {
  Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
  info->setObjectForKey(Id(reason), Id(QStringLiteral("NSDebugDescription")));
  if (underlying) info->setObjectForKey(Id(underlying), Id(QString(NSUnderlyingErrorKey)));
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, code, info->copy().as<NSDictionary>());
}

// Every row of the store, tree by tree, each to-many slot holding its NSSet of destination
// IDs (stores that keep to-manys outside the row answer them through relationshipIDsForRows).
bool readAllRows(NSPersistentStore* source, const Ref<NSManagedObjectModel>& model,
                 std::vector<objectgraph::RowRef>& out, Ref<NSError>* error) {
  for (const Id& x : NS::enumerable(model->entities())) {
    const Ref<NSEntityDescription> root = x.as<NSEntityDescription>();
    if (root->superentity()) continue;
    const Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(root->name());
    objectgraph::FetchRowsQuery query;
    query.entity = root.get();
    query.request = request.get();
    objectgraph::FetchRowsAnswer answer;
    if (!source->fetchRows(query, answer, error)) return false;
    std::vector<objectgraph::RowRef> rows = std::move(answer.rows);
    std::map<NSEntityDescription*, std::vector<size_t>> byEntity;
    for (size_t i = 0; i < rows.size(); ++i) byEntity[rows[i]->entity].push_back(i);
    std::vector<std::shared_ptr<objectgraph::StoreRow>> copies(rows.size());
    for (auto& [entity, indexes] : byEntity) {
      for (NSPropertyDescription* p : entity->slotProperties()) {
        auto* r = dynamic_cast<NSRelationshipDescription*>(p);
        if (!r || !r->isToMany() || r->isTransient()) continue;
        const size_t slot = size_t(r->slotIndex());
        std::vector<objectgraph::RowRef> missing;
        std::vector<size_t> where;
        for (size_t i : indexes) {
          if (!rows[i]->values.at(slot).as<NSSet>()) {
            missing.push_back(rows[i]);
            where.push_back(i);
          }
        }
        if (missing.empty()) continue;
        std::vector<Ref<NSSet>> ids;
        if (!source->relationshipIDsForRows(missing, r, ids, error)) return false;
        for (size_t k = 0; k < where.size() && k < ids.size(); ++k) {
          auto& copy = copies[where[k]];
          if (!copy) copy = std::make_shared<objectgraph::StoreRow>(*rows[where[k]]);
          copy->values[slot] = Id(ids[k] ? ids[k] : NSSet::set());
        }
      }
    }
    for (size_t i = 0; i < rows.size(); ++i) out.push_back(copies[i] ? objectgraph::RowRef(copies[i]) : rows[i]);
  }
  return true;
}

}  // namespace

Ref<NSPersistentStore> NSPersistentStoreCoordinator::migratePersistentStoreToURLOptionsWithTypeError(
    const Ref<NSPersistentStore>& store, const Ref<NSURL>& url, const Ref<NSDictionary>& options,
    const QString& storeType, Ref<NSError>* error) {
  Ref<NSPersistentStore> added;
  Ref<NSError> failure;
  performBlockAndWait([&] {
    if (!ownsStore(store.get())) {
      failure = migrationError(NSPersistentStoreOperationError, QStringLiteral("The store is not one of this coordinator's."));
      return;
    }
    NSClass* storeClass = storeClassForStoreType(storeType);
    if (!storeClass) {
      failure = migrationError(NSPersistentStoreInvalidTypeError, QStringLiteral("Unknown store type \"%1\".").arg(storeType));
      return;
    }
    std::vector<objectgraph::RowRef> rows;
    Ref<NSError> underlying;
    if (!readAllRows(store.get(), model_, rows, &underlying)) {
      failure = migrationError(NSMigrationError, QStringLiteral("The store's rows could not be read."), underlying);
      return;
    }
    auto& classMethods = storeClass->methods<NSPersistentStore::ClassMethods>();
    if (classMethods.storesLiveInFiles()) {
      // The whole file is written and published before the store is added; an existing file
      // is never replaced (it may be another document).
      if (!url || !url->isFileURL() || QFileInfo::exists(url->path())) {
        failure = migrationError(NSMigrationError, QStringLiteral("The target must be a file URL where no file exists."));
        return;
      }
      const Ref<NSDictionary> metadata =
          objectgraph::MetadataStamp::stamped(store->metadata(), storeType, objectgraph::MetadataStamp::newStoreUUID(), model_);
      if (!classMethods.writeStoreFileWithRows(url, model_, metadata, rows, options, &underlying)) {
        failure = migrationError(NSMigrationError, QStringLiteral("The new store file could not be written."), underlying);
        return;
      }
      added = addPersistentStoreWithTypeConfigurationURLOptionsError(storeType, QString(), url, options, &failure);
      if (!added) {
        // Nobody has the new file yet: leave the disk as it was.
        QFile::remove(url->path());
        return;
      }
    } else {
      added = addPersistentStoreWithTypeConfigurationURLOptionsError(storeType, QString(), url, options, &failure);
      if (!added) return;
      // Kept in memory: the new store's type and UUID with the source's other keys.
      added->setMetadata(objectgraph::MetadataStamp::stamped(store->metadata(), added->type(), added->identifier(), model_));
      if (!added->importRows(rows, &underlying)) {
        removePersistentStoreError(added, nullptr);
        added = nullptr;
        failure = migrationError(NSMigrationError, QStringLiteral("The rows could not be copied."), underlying);
        return;
      }
    }
    Ref<NSError> removeError;
    if (!removePersistentStoreError(store, &removeError)) {
      qWarning().noquote() << "NSPersistentStoreCoordinator: the migrated store could not be removed:"
                           << NS::description(removeError);
    }
  });
  if (!added && error) *error = failure;
  return added;
}
