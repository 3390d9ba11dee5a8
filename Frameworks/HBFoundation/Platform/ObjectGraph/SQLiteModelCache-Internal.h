// SQLiteModelCache-Internal: the Z_MODELCACHE table, the writing model's canonical JSON with its
// layout, zlib-compressed.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>

class NSError;

namespace objectgraph {

class SQLiteConnection;

// The compressed form is zlib's (RFC 1950) at the default level, so the cache resources made
// at build time by the same writer equal what a store writes. Writes run inside the caller's
// transaction (134030); reads fail with 134080.
class SQLiteModelCache {
public:
  static bool createTable(SQLiteConnection& connection, Ref<NSError>* error);
  // Replaces the table's content with one row holding `json` compressed.
  static bool write(SQLiteConnection& connection, const QByteArray& json, Ref<NSError>* error);
  // The JSON, or a null QByteArray (and true) when the file has no table or no row: older
  // files have none, and the migration then looks for the source model elsewhere. Content that
  // does not inflate fails.
  static bool read(SQLiteConnection& connection, QByteArray* json, Ref<NSError>* error);

  static QByteArray compress(const QByteArray& data);
  // False for data that is not a whole zlib stream.
  static bool uncompress(const QByteArray& compressed, QByteArray* data);
};

}  // namespace objectgraph
