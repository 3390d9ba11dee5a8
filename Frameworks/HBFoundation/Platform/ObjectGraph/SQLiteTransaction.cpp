// SQLiteTransaction: BEGIN IMMEDIATE, COMMIT and the rollback of every other way out.
#include "HBFoundation/Platform/ObjectGraph/SQLiteTransaction-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"

namespace objectgraph {

SQLiteTransaction::SQLiteTransaction(SQLiteConnection& connection, int64_t errorCode)
    : connection_(connection), errorCode_(errorCode) {}

SQLiteTransaction::~SQLiteTransaction() { rollback(); }

bool SQLiteTransaction::begin(Ref<NSError>* error) {
  HBAssert(!open_ && !connection_.isInTransaction(), "a transaction is already open on %@", connection_.path());
  SQLiteStatementLease begin = connection_.statement(u"BEGIN IMMEDIATE"_qs);
  if (!begin || !begin->run()) return fail(error, connection_.errorWithCode(errorCode_));
  open_ = true;
  return true;
}

bool SQLiteTransaction::commit(Ref<NSError>* error) {
  HBAssert(open_, "commit without an open transaction on %@", connection_.path());
  bool committed = false;
  {
    SQLiteStatementLease commit = connection_.statement(u"COMMIT"_qs);
    committed = commit && commit->run();
  }  // reset before a ROLLBACK below
  if (committed) {
    open_ = false;
    return true;
  }
  // SQLite may have rolled back by itself (an I/O error) or kept the transaction (busy); the
  // error is taken before the rollback replaces SQLite's message.
  const Ref<NSError> made = connection_.errorWithCode(errorCode_);
  rollback();
  return fail(error, made);
}

void SQLiteTransaction::rollback() {
  if (!open_) return;
  open_ = false;
  if (!connection_.isInTransaction()) return;
  // A failing ROLLBACK (the disk went away) leaves a hot journal, which the next open rolls
  // back; nothing better can be done here, and the caller already reports the first failure.
  SQLiteStatementLease statement = connection_.statement(u"ROLLBACK"_qs);
  if (statement) statement->run();
}

}  // namespace objectgraph
