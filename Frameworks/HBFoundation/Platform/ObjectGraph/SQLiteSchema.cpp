// SQLiteSchema: DDL text from checked, quoted names.
#include "HBFoundation/Platform/ObjectGraph/SQLiteSchema-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"

namespace objectgraph {

namespace {

QString typeName(SQLiteColumnType type) {
  switch (type) {
    case SQLiteColumnType::IntegerPrimaryKey: return u"INTEGER PRIMARY KEY"_qs;
    case SQLiteColumnType::Integer: return u"INTEGER"_qs;
    case SQLiteColumnType::Real: return u"REAL"_qs;
    case SQLiteColumnType::Numeric: return u"NUMERIC"_qs;
    case SQLiteColumnType::Text: return u"TEXT"_qs;
    case SQLiteColumnType::Blob: return u"BLOB"_qs;
  }
  return u"BLOB"_qs;
}

}  // namespace

QString SQLiteSchema::createTableSQL(const QString& table, const std::vector<SQLiteColumn>& columns) {
  HBAssert(!columns.empty(), "table %@ needs a column", table);
  QStringList definitions;
  for (const SQLiteColumn& column : columns)
    definitions.append(SQLiteConnection::quotedIdentifier(column.name) + u' ' + typeName(column.type));
  return u"CREATE TABLE "_qs + SQLiteConnection::quotedIdentifier(table) + u" ("_qs + definitions.join(u", "_qs) + u')';
}

QString SQLiteSchema::createIndexSQL(const QString& index, const QString& table, const QStringList& columns) {
  HBAssert(!columns.isEmpty(), "index %@ needs a column", index);
  QStringList quoted;
  for (const QString& column : columns) quoted.append(SQLiteConnection::quotedIdentifier(column));
  return u"CREATE INDEX "_qs + SQLiteConnection::quotedIdentifier(index) + u" ON "_qs +
         SQLiteConnection::quotedIdentifier(table) + u" ("_qs + quoted.join(u", "_qs) + u')';
}

QString SQLiteSchema::createJoinTableSQL(const QString& table, const QString& firstColumn,
                                        const QString& secondColumn) {
  const QString first = SQLiteConnection::quotedIdentifier(firstColumn);
  const QString second = SQLiteConnection::quotedIdentifier(secondColumn);
  return u"CREATE TABLE "_qs + SQLiteConnection::quotedIdentifier(table) + u" ("_qs + first + u" INTEGER, "_qs + second +
         u" INTEGER, PRIMARY KEY ("_qs + first + u", "_qs + second + u"))"_qs;
}

bool SQLiteSchema::createJoinTable(SQLiteConnection& connection, const QString& table, const QString& firstColumn,
                                   const QString& secondColumn, Ref<NSError>* error) {
  if (!connection.execute(createJoinTableSQL(table, firstColumn, secondColumn)))
    return fail(error, connection.errorWithCode(kSaveErrorCode));
  return true;
}

bool SQLiteSchema::createTable(SQLiteConnection& connection, const QString& table,
                               const std::vector<SQLiteColumn>& columns, Ref<NSError>* error) {
  if (!connection.execute(createTableSQL(table, columns))) return fail(error, connection.errorWithCode(kSaveErrorCode));
  return true;
}

bool SQLiteSchema::createIndex(SQLiteConnection& connection, const QString& index, const QString& table,
                               const QStringList& columns, Ref<NSError>* error) {
  if (!connection.execute(createIndexSQL(index, table, columns)))
    return fail(error, connection.errorWithCode(kSaveErrorCode));
  return true;
}

}  // namespace objectgraph
