// ModelBuilder-Internal: builds models in C++ (tests, generated resources).
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"

#include <QString>

#include <memory>
#include <vector>

class NSEntityDescription;
class NSPropertyDescription;

namespace objectgraph {

// Each call refines the entity or property declared last; names are resolved in build():
//   ModelBuilder b;
//   b.entity("Commit").className("HBSPersistentCommit").abstract();
//   b.attribute("commitIndex", NSInteger64AttributeType).indexed();
//   b.toOne("branch", "Branch").inverse("commits").deleteRule(NSNullifyDeleteRule);
//   b.entity("RegularCommit").parent("Commit");
//   b.entity("Branch").toMany("commits", "Commit").inverse("branch").deleteRule(NSCascadeDeleteRule);
//   b.fetchRequestTemplate("CommitsFrom", "Commit", "commitIndex >= $FROM");
//   Ref<NSManagedObjectModel> model = b.build(&problem);
// One builder builds one model.
class ModelBuilder {
public:
  ModelBuilder();
  ~ModelBuilder();
  ModelBuilder(const ModelBuilder&) = delete;
  ModelBuilder& operator=(const ModelBuilder&) = delete;

  ModelBuilder& versionIdentifiers(const std::vector<QString>& identifiers);
  ModelBuilder& acceptForeignVersionHashes(const Ref<NSDictionary>& hashes);  // entity name → NSData
  // A template over the entity; the predicate is format text (may hold $VARIABLES; QString(): none).
  ModelBuilder& fetchRequestTemplate(const QString& name, const QString& entityName, const QString& predicate);

  // Entities: the one declared last is refined by these.
  ModelBuilder& entity(const QString& name);
  ModelBuilder& className(const QString& className);
  ModelBuilder& parent(const QString& entityName);
  ModelBuilder& abstract(bool abstract = true);
  ModelBuilder& index(const QString& name, const std::vector<QString>& propertyNames);

  // Properties of the entity declared last: the property declared last is refined by these.
  ModelBuilder& attribute(const QString& name, NSAttributeType type);
  ModelBuilder& toOne(const QString& name, const QString& destination);
  ModelBuilder& toMany(const QString& name, const QString& destination);
  ModelBuilder& optional(bool optional);
  ModelBuilder& transient(bool transient = true);
  ModelBuilder& indexed(bool indexed = true);
  ModelBuilder& defaultValue(const Id& value);
  ModelBuilder& valueTransformer(const QString& name);
  ModelBuilder& versionHashModifier(const QString& modifier);  // of the property, else the entity
  ModelBuilder& renamingIdentifier(const QString& identifier);  // of the property, else the entity
  ModelBuilder& userInfo(const Ref<NSDictionary>& userInfo);    // of the property, else the entity
  ModelBuilder& inverse(const QString& name);
  ModelBuilder& deleteRule(NSDeleteRule rule);
  ModelBuilder& counts(uint64_t minCount, uint64_t maxCount);
  ModelBuilder& ordered(bool ordered = true);

  // The last property or entity declared, for settings the builder has no call for.
  Ref<NSPropertyDescription> lastProperty() const;
  Ref<NSEntityDescription> lastEntity() const;

  // Resolves parents, destinations and inverses by name, then runs the checks. nil with the
  // problem when a name is unknown or a check fails; the model is editable.
  Ref<NSManagedObjectModel> build(QString* problem = nullptr);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace objectgraph
