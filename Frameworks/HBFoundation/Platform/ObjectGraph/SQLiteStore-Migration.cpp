// SQLiteStore (Migration): a new store file written whole from another store's rows.
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/LockOrder-Internal.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLitePrimaryKeyTable-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLitePublisher-Internal.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

#include <unordered_map>

namespace objectgraph {

namespace {

Ref<NSError> migrationFailure(const QString& reason, const QString& path) {
  return refusalError(NSMigrationError, reason, path);
}

}  // namespace

bool SQLiteStore::ClassMethods::writeStoreFileWithRows(const Ref<NSURL>& url, const Ref<NSManagedObjectModel>& model,
                                                       const Ref<NSDictionary>& metadata,
                                                       const std::vector<RowRef>& rows,
                                                       const Ref<NSDictionary>& options, Ref<NSError>* error) {
  if (!url || !url->isFileURL() || url->path().isEmpty()) {
    return fail(error, migrationFailure(u"an SQLite store needs a file URL"_qs, QString()));
  }
  // A store object of its own, never added to a coordinator: its layout maps the new file
  // while the rows are written.
  const Ref<SQLiteStore> writer =
      SQLiteStore::alloc()
          ->initWithPersistentStoreCoordinatorConfigurationNameURLOptions(nullptr, QString(), url, options)
          .as<SQLiteStore>();
  return writer->writeNewFileWithRows(url->path(), model, metadata, rows, error);
}

bool SQLiteStore::writeNewFileWithRows(const QString& path, const Ref<NSManagedObjectModel>& model,
                                       const Ref<NSDictionary>& metadata, const std::vector<RowRef>& rows,
                                       Ref<NSError>* error) {
  model_ = model.get();
  layout_ = &ModelFreezer::layout(model_);
  insertTexts_.clear();
  SQLiteOpenOptions openOptions;
  if (!openOptionsFromStore(&openOptions, error)) return false;
  // Values that cannot be stored yet are refused, as a save refuses them, never dropped.
  for (const RowRef& row : rows) {
    const std::vector<NSPropertyDescription*>& properties = row->entity->slotProperties();
    for (size_t slot = 0; slot < properties.size() && slot < row->values.size(); ++slot) {
      const auto* attribute = dynamic_cast<const NSAttributeDescription*>(properties[slot]);
      if (attribute && !attribute->isTransient() && attribute->attributeType() == NSTransformableAttributeType &&
          row->values[slot]) {
        return fail(error, migrationFailure(u"%1.%2 is transformable: such values cannot be stored yet"_qs.arg(
                                                row->entity->name(), attribute->name()),
                                            path));
      }
    }
  }
  // Rows name the source's objects; the columns take keys of this store.
  std::vector<RowRef> copies = rowsRepointedHere(rows);

  ConnectionLockGuard lock(connectionMutex_);
  bool created = false;
  std::unique_ptr<SQLiteConnection> published = SQLitePublisher::createDatabase(
      path, openOptions,
      [&](SQLiteConnection& connection, Ref<NSError>* e) {
        // The row writers use the store's connection: lend them the temporary file's for the
        // length of this transaction, never owning it.
        connection_.reset(&connection);
        HB::ScopeExit giveBack([&] { (void)connection_.release(); });
        if (!fillNewFile(connection, metadata, e) || !mapFile(connection, e)) return false;
        std::unordered_map<const NSEntityDescription*, int64_t> largest;
        for (const RowRef& row : copies) {
          if (!insertRow(*row, e) || !writeJoinRows(*row, nullptr, true, e)) return false;
          int64_t& max = largest[row->entity->rootEntity()];
          max = std::max(max, row->key);
        }
        for (const auto& [root, max] : largest) {
          if (!SQLitePrimaryKeyTable::raiseMax(connection, tables_.at(root).rootNumber, max, e)) return false;
        }
        return true;
      },
      &created, error);
  if (!published) return false;
  if (!created) {
    // Another file appeared at the target meanwhile: it is not ours to hand out.
    return fail(error, migrationFailure(u"a file appeared at the target while it was written"_qs, path));
  }
  return true;  // closed here: the coordinator's add opens the published file
}

}  // namespace objectgraph
