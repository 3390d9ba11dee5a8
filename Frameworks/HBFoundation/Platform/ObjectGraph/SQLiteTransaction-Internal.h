// SQLiteTransaction-Internal: one write transaction (BEGIN IMMEDIATE … COMMIT), rolled back
// unless committed.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

class NSError;

namespace objectgraph {

class SQLiteConnection;

// States: Idle → begin() → Open → commit() → Done; leaving Open any other way (an early return,
// an exception, a failed commit) rolls back, so the file keeps its last committed state.
// IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so a save never
// fails half way for a lock another writer holds.
class SQLiteTransaction {
public:
  // Failures carry `errorCode` (134030 for saves and metadata writes).
  explicit SQLiteTransaction(SQLiteConnection& connection, int64_t errorCode = kSaveErrorCode);
  ~SQLiteTransaction();
  SQLiteTransaction(const SQLiteTransaction&) = delete;
  SQLiteTransaction& operator=(const SQLiteTransaction&) = delete;

  bool begin(Ref<NSError>* error);
  // On failure the transaction is rolled back (whatever SQLite left open) and *error set.
  bool commit(Ref<NSError>* error);
  void rollback();
  bool isOpen() const { return open_; }

private:
  SQLiteConnection& connection_;
  int64_t errorCode_;
  bool open_ = false;
};

}  // namespace objectgraph
