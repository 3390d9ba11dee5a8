// ModelFreezer-Internal: the checks of a model and its freezing, with the computed slots,
// layout and version hashes.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"

#include <QByteArray>
#include <QString>

class NSEntityDescription;
class NSPropertyDescription;

namespace objectgraph {

class ModelLayout;

class ModelFreezer {
public:
  // The first problem of the model as a sentence naming the entity and property, or
  // QString() when it passes: named entities, parents and destinations exist; names are
  // unique ASCII identifiers; inverses name each other; persistent to-manys have an inverse;
  // same-named attributes of a tree share a column type; and the refused features (ordered
  // relationships, undefined or composite attribute types; the reader refuses the others).
  static QString firstProblem(const NSManagedObjectModel* model);

  // Checks, computes slot indexes, layout and hashes, then turns isEditable false with its
  // key-value notification. True at once when already frozen; false with the problem (the
  // model stays editable) when a check fails. Safe to call from several threads.
  static bool freeze(const Ref<NSManagedObjectModel>& model, QString* problem);

  // The frozen model's layout; the model must be frozen.
  static const ModelLayout& layout(const NSManagedObjectModel* model);

  // The SHA-256 of an entity and of a property from their hashed fields, as freezing
  // computes them (also for an editable model).
  static QByteArray entityVersionHash(const NSEntityDescription* entity);
  static QByteArray propertyVersionHash(const NSPropertyDescription* property);

  // Whether a name is an ASCII identifier: [A-Za-z][A-Za-z0-9_]*.
  static bool isIdentifier(const QString& name);
};

}  // namespace objectgraph
