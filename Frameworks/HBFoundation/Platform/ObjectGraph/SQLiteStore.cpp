// SQLiteStore: the store class, its class-level metadata, URL and metadata changes, and keys.
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteMetadata-Internal.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QDebug>

HB_IMPLEMENT_CLASS_NAMED(objectgraph::SQLiteStore, NSPersistentStore, "_HBSQLiteStore") {}

namespace objectgraph {

namespace {

// A store file is named by a file URL; anything else is refused before a file is touched.
bool filePathOfURL(const Ref<NSURL>& url, QString* path, Ref<NSError>* error) {
  if (!url || !url->isFileURL() || url->path().isEmpty())
    return fail(error, refusalError(kOpenErrorCode, u"an SQLite store needs a file URL (got %1)"_qs.arg(
                                                        url ? url->absoluteString() : u"nil"_qs)));
  *path = url->path();
  return true;
}

}  // namespace

SQLiteStore::~SQLiteStore() = default;

QString SQLiteStore::type() const { return NSSQLiteStoreType; }

void SQLiteStore::setMetadata(const Ref<NSDictionary>& metadata) {
  // Stored first, then marked: a save that sees the mark also sees the new dictionary.
  NSPersistentStore::setMetadata(metadata);
  std::lock_guard lock(connectionMutex_);
  ++metadataGeneration_;
}

void SQLiteStore::setURL(const Ref<NSURL>& url) {
  std::lock_guard lock(connectionMutex_);
  NSPersistentStore::setURL(url);
  if (!connection_) return;  // not opened yet: loadMetadata opens the new path
  // Closed before the new path is opened: a connection kept on the old name would journal
  // under a name the next open never finds.
  const SQLiteOpenMode mode = connection_->mode() == SQLiteOpenMode::ReadOnly ? SQLiteOpenMode::ReadOnly
                                                                              : SQLiteOpenMode::ReadWrite;
  connection_.reset();
  QString path;
  Ref<NSError> error;
  if (filePathOfURL(url, &path, &error)) connection_ = SQLiteConnection::open(path, mode, openOptions_, &error);
  // Later calls fail with 134070 until the store is given a URL it can open.
  if (!connection_) qWarning().noquote() << "SQLiteStore: the store could not be reopened:" << NS::description(error);
}

bool SQLiteStore::requireConnection(Ref<NSError>* error, int64_t code) const {
  if (connection_) return true;
  const Ref<NSURL> url = URL();
  return fail(error, refusalError(code, u"the store has no open file"_qs, url ? url->path() : QString()));
}

int64_t SQLiteStore::fileEntityNumber(const NSEntityDescription* entity) const {
  const auto it = fileNumbers_.find(entity);
  return it == fileNumbers_.end() ? 0 : it->second;
}

std::vector<int64_t> SQLiteStore::fileEntityNumbers(const NSEntityDescription* entity, bool includesSubentities) const {
  std::vector<int64_t> numbers;
  for (const EntityLayout& entry : layout_->entities()) {
    if (entry.entity == entity || (includesSubentities && entry.entity->isKindOfEntity(Ref<NSEntityDescription>(
                                                              const_cast<NSEntityDescription*>(entity))))) {
      if (const int64_t number = fileEntityNumber(entry.entity)) numbers.push_back(number);
    }
  }
  return numbers;
}

const SQLiteTableMapping* SQLiteStore::tableForEntity(const NSEntityDescription* entity) const {
  if (!entity) return nullptr;
  const auto it = tables_.find(entity->rootEntity());
  return it == tables_.end() ? nullptr : &it->second;
}

bool SQLiteStore::obtainKeys(NSEntityDescription* rootEntity, uint64_t count, std::vector<int64_t>& keys,
                             Ref<NSError>* error) {
  std::lock_guard lock(connectionMutex_);
  const auto it = rootEntity ? keys_.find(rootEntity->rootEntity()) : keys_.end();
  if (it == keys_.end())
    return fail(error, refusalError(kOperationErrorCode, u"the store holds no entity %1"_qs.arg(
                                                             rootEntity ? rootEntity->name() : u"nil"_qs)));
  // Reserved in memory only; the next save writes Z_MAX as the largest key handed out, and
  // a failed save keeps them reserved, so no key is handed out twice while the store is open.
  for (uint64_t i = 0; i < count; ++i) keys.push_back(++it->second.next);
  return true;
}

Ref<NSDictionary> SQLiteStore::ClassMethods::metadataForPersistentStoreWithURLError(const Ref<NSURL>& url,
                                                                                   Ref<NSError>* error) {
  QString path;
  if (!filePathOfURL(url, &path, error)) return nullptr;
  return SQLiteMetadata::readFromFile(path, Ref<NSDictionary>(), error);
}

bool SQLiteStore::ClassMethods::setMetadataForPersistentStoreWithURLError(const Ref<NSDictionary>& metadata,
                                                                          const Ref<NSURL>& url, Ref<NSError>* error) {
  QString path;
  if (!filePathOfURL(url, &path, error)) return false;
  return SQLiteMetadata::writeToFile(metadata, path, Ref<NSDictionary>(), error);
}

}  // namespace objectgraph
