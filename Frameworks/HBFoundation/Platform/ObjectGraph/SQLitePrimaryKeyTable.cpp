// SQLitePrimaryKeyTable: creating, filling and reading Z_PRIMARYKEY with bound values.
#include "HBFoundation/Platform/ObjectGraph/SQLitePrimaryKeyTable-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/Foundation/NSError.h"

namespace objectgraph {

bool SQLitePrimaryKeyTable::createTable(SQLiteConnection& connection, Ref<NSError>* error) {
  if (!connection.execute(u"CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, "
                          u"Z_SUPER INTEGER, Z_MAX INTEGER)"_qs))
    return fail(error, connection.errorWithCode(kSaveErrorCode));
  return true;
}

bool SQLitePrimaryKeyTable::insertRow(SQLiteConnection& connection, const SQLitePrimaryKeyRow& row,
                                      Ref<NSError>* error) {
  SQLiteStatementLease insert =
      connection.statement(u"INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX) VALUES (?, ?, ?, ?)"_qs);
  if (!insert) return fail(error, connection.errorWithCode(kSaveErrorCode));
  insert->bindInt64(1, row.entity);
  insert->bindText(2, row.name);
  insert->bindInt64(3, row.superEntity);
  insert->bindInt64(4, row.max);
  if (!insert->run()) return fail(error, connection.errorWithCode(kSaveErrorCode));
  return true;
}

bool SQLitePrimaryKeyTable::readRows(SQLiteConnection& connection, std::vector<SQLitePrimaryKeyRow>* rows,
                                     Ref<NSError>* error) {
  SQLiteStatementLease select =
      connection.statement(u"SELECT Z_ENT, Z_NAME, Z_SUPER, Z_MAX FROM Z_PRIMARYKEY ORDER BY Z_ENT"_qs);
  if (!select) return fail(error, connection.errorWithCode(kOpenErrorCode));
  std::vector<SQLitePrimaryKeyRow> found;
  for (;;) {
    switch (select->step()) {
      case SQLiteStep::Row:
        found.push_back({select->columnInt64(0), select->columnText(1), select->columnInt64(2), select->columnInt64(3)});
        continue;
      case SQLiteStep::Done: *rows = std::move(found); return true;
      case SQLiteStep::Failed: return fail(error, connection.errorWithCode(kOpenErrorCode));
    }
  }
}

bool SQLitePrimaryKeyTable::raiseMax(SQLiteConnection& connection, int64_t entity, int64_t max, Ref<NSError>* error) {
  SQLiteStatementLease update =
      connection.statement(u"UPDATE Z_PRIMARYKEY SET Z_MAX=max(coalesce(Z_MAX, 0), ?) WHERE Z_ENT=?"_qs);
  if (!update) return fail(error, connection.errorWithCode(kSaveErrorCode));
  update->bindInt64(1, max);
  update->bindInt64(2, entity);
  if (!update->run()) return fail(error, connection.errorWithCode(kSaveErrorCode));
  if (connection.changes() == 0)
    return fail(error, refusalError(kSaveErrorCode, u"Z_PRIMARYKEY has no row for entity %1"_qs.arg(entity),
                                    connection.path()));
  return true;
}

bool SQLitePrimaryKeyTable::readMax(SQLiteConnection& connection, int64_t entity, int64_t* max, Ref<NSError>* error) {
  SQLiteStatementLease select = connection.statement(u"SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_ENT=?"_qs);
  if (!select) return fail(error, connection.errorWithCode(kSaveErrorCode));
  select->bindInt64(1, entity);
  switch (select->step()) {
    case SQLiteStep::Row: *max = select->columnInt64(0); return true;
    case SQLiteStep::Done:
      return fail(error, refusalError(kSaveErrorCode, u"Z_PRIMARYKEY has no row for entity %1"_qs.arg(entity),
                                      connection.path()));
    case SQLiteStep::Failed: return fail(error, connection.errorWithCode(kSaveErrorCode));
  }
  return false;
}

}  // namespace objectgraph
