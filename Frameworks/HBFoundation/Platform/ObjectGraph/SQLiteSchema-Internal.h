// SQLiteSchema-Internal: CREATE TABLE and CREATE INDEX from table, column and index names, the
// one place where names (never values) enter SQL text.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>
#include <QStringList>

#include <vector>

class NSError;

namespace objectgraph {

class SQLiteConnection;

// The column types the stores write (by the storage classes of the value types).
enum class SQLiteColumnType { IntegerPrimaryKey, Integer, Real, Numeric, Text, Blob };

struct SQLiteColumn {
  QString name;
  SQLiteColumnType type;
};

// Every name passes SQLiteConnection::quotedIdentifier: a name that is no ASCII identifier
// raises (the model's checks refuse such names before any table is made). Runs inside the
// caller's transaction; failures are 134030.
class SQLiteSchema {
public:
  static bool createTable(SQLiteConnection& connection, const QString& table, const std::vector<SQLiteColumn>& columns,
                          Ref<NSError>* error);
  static bool createIndex(SQLiteConnection& connection, const QString& index, const QString& table,
                          const QStringList& columns, Ref<NSError>* error);
  // A many-to-many join table: two INTEGER key columns with a primary key over both.
  static bool createJoinTable(SQLiteConnection& connection, const QString& table, const QString& firstColumn,
                              const QString& secondColumn, Ref<NSError>* error);
  // The statement texts, for layout writers that hand them to other code (the log migration's
  // table definitions).
  static QString createTableSQL(const QString& table, const std::vector<SQLiteColumn>& columns);
  static QString createIndexSQL(const QString& index, const QString& table, const QStringList& columns);
  static QString createJoinTableSQL(const QString& table, const QString& firstColumn, const QString& secondColumn);
};

}  // namespace objectgraph
