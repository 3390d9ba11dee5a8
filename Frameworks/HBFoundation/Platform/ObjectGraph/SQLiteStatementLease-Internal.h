// SQLiteStatementLease-Internal: the use of one prepared statement, reset when the use ends.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/SQLiteStatement-Internal.h"

#include <memory>

namespace objectgraph {

// Either a statement of the connection's cache, marked in use for the lease's lifetime, or a
// statement of its own (uncached or a nested use of a cached one), finalized at the end. Empty
// when preparing failed (the connection noted why). Must not outlive its connection.
class SQLiteStatementLease {
public:
  SQLiteStatementLease() = default;
  SQLiteStatementLease(SQLiteStatementLease&& other) noexcept;
  SQLiteStatementLease& operator=(SQLiteStatementLease&& other) noexcept;
  ~SQLiteStatementLease();

  explicit operator bool() const { return statement_ != nullptr; }
  SQLiteStatement* operator->() const { return statement_; }
  SQLiteStatement& operator*() const { return *statement_; }

private:
  friend class SQLiteConnection;
  SQLiteStatementLease(SQLiteStatement* cached, std::unique_ptr<SQLiteStatement> owned);
  void release();

  SQLiteStatement* statement_ = nullptr;
  std::unique_ptr<SQLiteStatement> owned_;  // set for statements outside the cache
};

}  // namespace objectgraph
