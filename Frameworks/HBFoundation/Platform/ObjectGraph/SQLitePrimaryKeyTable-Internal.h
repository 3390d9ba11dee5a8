// SQLitePrimaryKeyTable-Internal: the Z_PRIMARYKEY table, one row per entity with its number,
// name, parent number and the largest key drawn.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <vector>

class NSError;

namespace objectgraph {

class SQLiteConnection;

struct SQLitePrimaryKeyRow {
  int64_t entity = 0;       // Z_ENT, from 1
  QString name;             // Z_NAME, the entity's name
  int64_t superEntity = 0;  // Z_SUPER, 0 for a root
  int64_t max = 0;          // Z_MAX; a tree draws keys from its root's row
};

// Entity names and numbers are bound values, so any name a file holds reads back as it is.
// Writes run inside the caller's transaction and fail with 134030; reads fail with 134080.
class SQLitePrimaryKeyTable {
public:
  static bool createTable(SQLiteConnection& connection, Ref<NSError>* error);
  static bool insertRow(SQLiteConnection& connection, const SQLitePrimaryKeyRow& row, Ref<NSError>* error);
  // All rows by Z_ENT.
  static bool readRows(SQLiteConnection& connection, std::vector<SQLitePrimaryKeyRow>* rows, Ref<NSError>* error);
  // Raises Z_MAX of one entity to `max` unless the file holds a larger one (another writer of
  // the file drew more keys); 134030 when the file has no row for it.
  static bool raiseMax(SQLiteConnection& connection, int64_t entity, int64_t max, Ref<NSError>* error);
  // Z_MAX of one entity as the file holds it now; 134030 when the file has no row for it.
  static bool readMax(SQLiteConnection& connection, int64_t entity, int64_t* max, Ref<NSError>* error);
};

}  // namespace objectgraph
