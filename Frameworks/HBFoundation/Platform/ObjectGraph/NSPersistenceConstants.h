// NSPersistenceConstants: store types, store options, metadata keys, notification names and
// keys, snapshot events, concurrency and merge-policy types, with the platform's names and
// values.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"

#include <cstdint>

// Store types.
HB_STRING_CONSTANT(NSSQLiteStoreType, "SQLite");
HB_STRING_CONSTANT(NSInMemoryStoreType, "InMemory");

// Options of addPersistentStoreWithType…: other keys stay on the store, unread.
HB_STRING_CONSTANT(NSReadOnlyPersistentStoreOption, "NSReadOnlyPersistentStoreOption");
HB_STRING_CONSTANT(NSSQLitePragmasOption, "NSSQLitePragmasOption");  // journal_mode, synchronous
HB_STRING_CONSTANT(NSMigratePersistentStoresAutomaticallyOption, "NSMigratePersistentStoresAutomaticallyOption");
HB_STRING_CONSTANT(NSInferMappingModelAutomaticallyOption, "NSInferMappingModelAutomaticallyOption");

// Metadata keys the framework writes; callers' keys travel as given.
HB_STRING_CONSTANT(NSStoreTypeKey, "NSStoreType");
HB_STRING_CONSTANT(NSStoreUUIDKey, "NSStoreUUID");  // upper case, 36 characters
HB_STRING_CONSTANT(NSStoreModelVersionIdentifiersKey, "NSStoreModelVersionIdentifiers");
HB_STRING_CONSTANT(NSStoreModelVersionHashesKey, "NSStoreModelVersionHashes");  // entity name → NSData
HB_STRING_CONSTANT(NSStoreModelVersionHashesVersionKey, "NSStoreModelVersionHashesVersion");
HB_STRING_CONSTANT(NSPersistenceFrameworkVersionKey, "NSPersistenceFrameworkVersion");  // written, never read

// The hashing scheme written under NSStoreModelVersionHashesVersionKey, and the framework
// version written under NSPersistenceFrameworkVersionKey (at least 526).
inline constexpr int64_t NSStoreModelVersionHashesVersion = 1;
inline constexpr int64_t NSPersistenceFrameworkVersion = 526;

// Notifications of a context, posted on its queue, and their user-info keys (sets of objects).
HB_STRING_CONSTANT(NSManagedObjectContextObjectsDidChangeNotification,
                   "NSManagedObjectContextObjectsDidChangeNotification");
HB_STRING_CONSTANT(NSManagedObjectContextDidSaveNotification, "NSManagedObjectContextDidSaveNotification");
HB_STRING_CONSTANT(NSInsertedObjectsKey, "inserted");
HB_STRING_CONSTANT(NSUpdatedObjectsKey, "updated");
HB_STRING_CONSTANT(NSDeletedObjectsKey, "deleted");
HB_STRING_CONSTANT(NSRefreshedObjectsKey, "refreshed");
HB_STRING_CONSTANT(NSInvalidatedObjectsKey, "invalidated");
HB_STRING_CONSTANT(NSInvalidatedAllObjectsKey, "invalidatedAll");  // after reset

// The bits of awakeFromSnapshotEvents.
enum NSSnapshotEventType : uint64_t {
  NSSnapshotEventUndoInsertion = 1 << 1,
  NSSnapshotEventUndoDeletion = 1 << 2,
  NSSnapshotEventUndoUpdate = 1 << 3,
  NSSnapshotEventRollback = 1 << 4,
  NSSnapshotEventRefresh = 1 << 5,
  NSSnapshotEventMergePolicy = 1 << 6,
};
HB_OPTIONS_OPERATORS(NSSnapshotEventType)

// Context queues; confinement (0) is refused.
enum NSManagedObjectContextConcurrencyType : uint64_t {
  NSConfinementConcurrencyType = 0,
  NSPrivateQueueConcurrencyType = 1,
  NSMainQueueConcurrencyType = 2,
};

// The two merge policies built.
enum NSMergePolicyType : uint64_t {
  NSErrorMergePolicyType = 0,
  NSMergeByPropertyObjectTrumpMergePolicyType = 2,
};
