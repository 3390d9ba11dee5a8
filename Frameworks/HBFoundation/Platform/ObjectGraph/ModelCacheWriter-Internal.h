// ModelCacheWriter-Internal: the canonical JSON of a frozen model with its on-disk layout, the
// content of a store's Z_MODELCACHE.
#pragma once

#include <QByteArray>

class NSManagedObjectModel;

namespace objectgraph {

// Canonical: object keys sorted (QJsonObject keeps them so), entities in Z_ENT order, properties
// in declared order, compact form; the same model always gives the same bytes, so the cache
// resources generated at build time equal what a store writes. Holds what a migration needs to
// read a file without its model: per entity its name, number, parent, abstract flag, class
// name, version hash (Base64) and table; per property its name, type or destination, inverse,
// to-many, optional and transient flags and column (or join table); the join tables and
// indexes.
class ModelCacheWriter {
public:
  // The model must be frozen.
  static QByteArray canonicalJSON(const NSManagedObjectModel* model);
};

}  // namespace objectgraph
