// SQLiteModelCache: zlib compression of the model cache and its one-row table.
#include "HBFoundation/Platform/ObjectGraph/SQLiteModelCache-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/Foundation/NSError.h"

#include <zlib.h>

#include <new>

namespace objectgraph {

QByteArray SQLiteModelCache::compress(const QByteArray& data) {
  uLongf length = compressBound(uLong(data.size()));
  QByteArray compressed(qsizetype(length), Qt::Uninitialized);
  const int result = compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
                               reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                               Z_DEFAULT_COMPRESSION);
  // compressBound is enough by zlib's contract; only memory could fail, as anywhere else.
  if (result != Z_OK) throw std::bad_alloc();
  compressed.resize(qsizetype(length));
  return compressed;
}

bool SQLiteModelCache::uncompress(const QByteArray& compressed, QByteArray* data) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
  stream.avail_in = uInt(compressed.size());
  QByteArray inflated;
  char buffer[16384];
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    inflated.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    // Input used up before the stream's end: truncated.
    if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) result = Z_DATA_ERROR;
  }
  inflateEnd(&stream);
  if (result != Z_STREAM_END || stream.avail_in != 0) return false;
  *data = inflated.isNull() ? QByteArray("") : inflated;
  return true;
}

bool SQLiteModelCache::createTable(SQLiteConnection& connection, Ref<NSError>* error) {
  if (!connection.execute(u"CREATE TABLE Z_MODELCACHE (Z_CONTENT BLOB)"_qs))
    return fail(error, connection.errorWithCode(kSaveErrorCode));
  return true;
}

bool SQLiteModelCache::write(SQLiteConnection& connection, const QByteArray& json, Ref<NSError>* error) {
  SQLiteStatementLease clear = connection.statement(u"DELETE FROM Z_MODELCACHE"_qs);
  if (!clear || !clear->run()) return fail(error, connection.errorWithCode(kSaveErrorCode));
  SQLiteStatementLease insert = connection.statement(u"INSERT INTO Z_MODELCACHE (Z_CONTENT) VALUES (?)"_qs);
  if (!insert) return fail(error, connection.errorWithCode(kSaveErrorCode));
  insert->bindBlob(1, compress(json));
  if (!insert->run()) return fail(error, connection.errorWithCode(kSaveErrorCode));
  return true;
}

bool SQLiteModelCache::read(SQLiteConnection& connection, QByteArray* json, Ref<NSError>* error) {
  bool exists = false;
  if (!connection.tableExists(u"Z_MODELCACHE"_qs, &exists)) return fail(error, connection.errorWithCode(kOpenErrorCode));
  if (!exists) {
    *json = QByteArray();
    return true;
  }
  SQLiteStatementLease select = connection.statement(u"SELECT Z_CONTENT FROM Z_MODELCACHE LIMIT 1"_qs);
  if (!select) return fail(error, connection.errorWithCode(kOpenErrorCode));
  switch (select->step()) {
    case SQLiteStep::Failed: return fail(error, connection.errorWithCode(kOpenErrorCode));
    case SQLiteStep::Done: *json = QByteArray(); return true;
    case SQLiteStep::Row: break;
  }
  if (!uncompress(select->columnBlob(0), json))
    return fail(error, refusalError(kOpenErrorCode, u"the store's model cache is no zlib stream"_qs, connection.path()));
  return true;
}

}  // namespace objectgraph
