// RowCodec-Internal: attribute values (Id) to and from the values SQLite stores.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <variant>

class NSError;
class NSManagedObjectID;

namespace objectgraph {

// One stored value: NULL, INTEGER, REAL, TEXT (UTF-8 when bound) or BLOB.
using StoredValue = std::variant<std::monostate, int64_t, double, QString, QByteArray>;

// Maps object-ID URIs read from a row back to IDs (the coordinator's
// managedObjectIDForURIRepresentation); nil for a URI it does not know.
using ObjectIDResolver = std::function<Ref<NSManagedObjectID>(const QString& uri)>;

// Attribute types and their stored forms:
//   100, 200, 300 integers   NSNumber           INTEGER
//   400 decimal              NSDecimalNumber    TEXT, exact ("12.50" → "12.5"); read back also
//                                               from INTEGER or REAL (NUMERIC affinity)
//   500 double, 600 float    NSNumber           REAL (float rounded to single precision)
//   700 string               NSString           TEXT
//   800 boolean              NSNumber (bool)    INTEGER 0/1
//   900 date                 NSDate             REAL, seconds since 2001-01-01 UTC
//   1000 binary              NSData             BLOB
//   1100 UUID                NSUUID             BLOB of 16 bytes
//   1200 URI                 NSURL              TEXT
//   2000 object ID           NSManagedObjectID  TEXT, its URI
// nil is NULL. Transformables (1800) are kept in memory and not encoded here.
class RowCodec {
public:
  // False with 1550 (NSManagedObjectValidationError; key and value in the user info) for a
  // value of the wrong class, a temporary object ID, or a type that is not stored.
  static bool encode(NSAttributeType type, const Id& value, StoredValue& stored, Ref<NSError>* error,
                     const QString& key = QString());
  // False with 259 (NSFileReadCorruptFileError) for a stored value that gives no value of the
  // type (text in an integer column that is no number, a UUID blob of another length, an
  // unknown object URI). The resolver is needed for 2000 only.
  static bool decode(NSAttributeType type, const StoredValue& stored, Id& value, Ref<NSError>* error,
                     const ObjectIDResolver& resolver = nullptr);
  // The SQLite column type of an attribute type ("INTEGER", "NUMERIC", "REAL", "TEXT",
  // "BLOB"); QString() for types that are not stored. Same-named attributes of one entity
  // tree must agree on it (they share a column).
  static QString columnTypeForAttributeType(NSAttributeType type);
};

}  // namespace objectgraph
