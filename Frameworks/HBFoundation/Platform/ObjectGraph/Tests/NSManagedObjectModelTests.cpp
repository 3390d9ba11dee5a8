// NSManagedObjectModel: freezing (notification, immutability, refusal), version hashes and
// compatibility with store metadata, templates with substitution variables, copies, and a
// model freed with its last reference.
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

using objectgraph::ModelBuilder;
using objectgraph::ModelFreezer;

// The log model's shape; `change` may alter the builder's declarations before building.
Ref<NSManagedObjectModel> logModel(const std::function<void(ModelBuilder&)>& change = nullptr) {
  ModelBuilder b;
  b.versionIdentifiers({u"V8"_qs});
  b.entity(u"Commit"_qs).abstract();
  b.attribute(u"commitIndex"_qs, NSInteger64AttributeType).indexed();
  b.attribute(u"scratch"_qs, NSStringAttributeType).transient();
  b.toOne(u"branch"_qs, u"Branch"_qs).inverse(u"commits"_qs);
  b.entity(u"RegularCommit"_qs).parent(u"Commit"_qs);
  b.entity(u"Branch"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.toMany(u"commits"_qs, u"Commit"_qs).inverse(u"branch"_qs).deleteRule(NSCascadeDeleteRule);
  b.toOne(u"head"_qs, u"Commit"_qs);
  b.fetchRequestTemplate(u"CommitsByIndexRange"_qs, u"Commit"_qs,
                         u"branch == $BRANCH AND commitIndex >= $FROMINDEX AND commitIndex < $TOINDEX"_qs);
  if (change) change(b);
  QString problem;
  Ref<NSManagedObjectModel> model = b.build(&problem);
  EXPECT_TRUE(model) << problem.toStdString();
  return model;
}

Ref<NSDictionary> frozenHashes(const Ref<NSManagedObjectModel>& model) {
  QString problem;
  EXPECT_TRUE(ModelFreezer::freeze(model, &problem)) << problem.toStdString();
  return model->entityVersionHashesByName();
}

class EditableObserver : public NSObject {
  HB_OBJECT(EditableObserver, NSObject)
public:
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object,
                                                   const Ref<NSDictionary>& change, void* context) override {
    const Ref<NSManagedObjectModel> model = object.as<NSManagedObjectModel>();
    seen.push_back({keyPath, model->isEditable()});
  }
  std::vector<std::pair<QString, bool>> seen;

protected:
  EditableObserver() = default;
};

HB_IMPLEMENT_CLASS(EditableObserver, NSObject) {}

TEST(NSManagedObjectModel, FreezingNotifiesIsEditableOnceAndThenSettersRaise) {
  const Ref<NSManagedObjectModel> model = logModel();
  ASSERT_TRUE(model);
  const Ref<EditableObserver> observer = EditableObserver::alloc();
  model->addObserverForKeyPathOptionsContext(observer.get(), u"isEditable"_qs, NSKeyValueObservingOptions(0), nullptr);
  EXPECT_TRUE(model->isEditable());
  QString problem;
  ASSERT_TRUE(ModelFreezer::freeze(model, &problem));
  ASSERT_TRUE(ModelFreezer::freeze(model, &problem));  // again: nothing more happens
  model->removeObserverForKeyPath(observer.get(), u"isEditable"_qs);
  ASSERT_EQ(observer->seen.size(), 1u);
  EXPECT_EQ(observer->seen[0].first, u"isEditable"_qs);
  EXPECT_FALSE(observer->seen[0].second);  // observers see the frozen model
  EXPECT_FALSE(model->isEditable());

  const Ref<NSEntityDescription> commit = model->entityNamed(u"Commit"_qs);
  const Ref<NSAttributeDescription> index = commit->attributeNamed(u"commitIndex"_qs);
  const Ref<NSRelationshipDescription> branch = commit->relationshipNamed(u"branch"_qs);
  const std::pair<const char*, std::function<void()>> setters[] = {
      {"model entities", [&] { model->setEntities(NSArray::array()); }},
      {"model identifiers", [&] { model->setVersionIdentifiers(NSSet::set()); }},
      {"model template", [&] { model->setFetchRequestTemplateForName(nullptr, u"CommitsByIndexRange"_qs); }},
      {"entity name", [&] { commit->setName(u"Other"_qs); }},
      {"entity class", [&] { commit->setManagedObjectClassName(u"Other"_qs); }},
      {"entity properties", [&] { commit->setProperties(NSArray::array()); }},
      {"attribute type", [&] { index->setAttributeType(NSStringAttributeType); }},
      {"attribute default", [&] { index->setDefaultValue(NSNumber::numberWithInt(1)); }},
      {"property optional", [&] { index->setOptional(false); }},
      {"relationship rule", [&] { branch->setDeleteRule(NSDenyDeleteRule); }},
      {"relationship destination", [&] { branch->setDestinationEntity(nullptr); }},
  };
  for (const auto& [name, set] : setters) {
    SCOPED_TRACE(name);
    EXPECT_EQ(HB::Testing::raisedName(set), NSInternalInconsistencyException.string());
  }
  EXPECT_EQ(commit->name(), u"Commit"_qs);
  EXPECT_EQ(index->attributeType(), NSInteger64AttributeType);
}

TEST(NSManagedObjectModel, AModelFailingItsChecksStaysEditable) {
  const Ref<NSManagedObjectModel> model = logModel();
  ASSERT_TRUE(model);
  model->entityNamed(u"Branch"_qs)->relationshipNamed(u"commits"_qs)->setOrdered(true);
  QString problem;
  EXPECT_FALSE(ModelFreezer::freeze(model, &problem));
  EXPECT_EQ(problem, u"entity Branch: relationship commits: ordered relationships are not supported"_qs);
  EXPECT_TRUE(model->isEditable());
  model->entityNamed(u"Branch"_qs)->relationshipNamed(u"commits"_qs)->setOrdered(false);
  EXPECT_TRUE(ModelFreezer::freeze(model, &problem));
}

TEST(NSManagedObjectModel, FreezingAssignsSlotsThatHoldDownTheTree) {
  const Ref<NSManagedObjectModel> model = logModel([](ModelBuilder& b) {
    b.entity(u"MergeCommit"_qs).parent(u"Commit"_qs).attribute(u"parentCount"_qs, NSInteger16AttributeType);
  });
  frozenHashes(model);
  const Ref<NSEntityDescription> commit = model->entityNamed(u"Commit"_qs);
  const Ref<NSEntityDescription> merge = model->entityNamed(u"MergeCommit"_qs);
  ASSERT_EQ(commit->slotProperties().size(), 3u);
  ASSERT_EQ(merge->slotProperties().size(), 4u);
  for (size_t i = 0; i < commit->slotProperties().size(); ++i) {
    EXPECT_EQ(commit->slotProperties()[i], merge->slotProperties()[i]);
    EXPECT_EQ(commit->slotProperties()[i]->slotIndex(), int64_t(i));
  }
  EXPECT_EQ(merge->attributeNamed(u"parentCount"_qs)->slotIndex(), 3);
}

TEST(NSManagedObjectModel, HashesAreStableAndFollowOnlyTheHashedFields) {
  const Ref<NSDictionary> reference = frozenHashes(logModel());
  ASSERT_EQ(reference->count(), 3u);
  for (const auto& [name, hash] : *reference) EXPECT_EQ(hash.as<NSData>()->data().size(), 32);
  EXPECT_TRUE(reference->isEqual(frozenHashes(logModel()).get()));  // same model, same bytes

  // Each row changes one thing of the reference model after building, before freezing.
  struct Change {
    const char* name;
    std::function<void(NSManagedObjectModel*)> apply;
    std::vector<const char*> changed;
  };
  const auto commitOf = [](NSManagedObjectModel* m) { return m->entityNamed(u"Commit"_qs); };
  const Change changes[] = {
      // Hashed fields.
      {"EntityHashModifier", [&](NSManagedObjectModel* m) { commitOf(m)->setVersionHashModifier(u"2"_qs); },
       {"Commit"}},
      {"AbstractFlag", [&](NSManagedObjectModel* m) { commitOf(m)->setAbstract(false); }, {"Commit"}},
      {"AttributeType",
       [&](NSManagedObjectModel* m) { commitOf(m)->attributeNamed(u"commitIndex"_qs)->setAttributeType(NSInteger32AttributeType); },
       {"Commit", "RegularCommit"}},
      {"Optional", [&](NSManagedObjectModel* m) { commitOf(m)->attributeNamed(u"commitIndex"_qs)->setOptional(false); },
       {"Commit", "RegularCommit"}},
      {"PropertyHashModifier",
       [&](NSManagedObjectModel* m) { commitOf(m)->attributeNamed(u"commitIndex"_qs)->setVersionHashModifier(u"x"_qs); },
       {"Commit", "RegularCommit"}},
      {"PropertyName", [&](NSManagedObjectModel* m) { commitOf(m)->attributeNamed(u"commitIndex"_qs)->setName(u"position"_qs); },
       {"Commit", "RegularCommit"}},
      {"ToMany",
       [&](NSManagedObjectModel* m) { m->entityNamed(u"Branch"_qs)->relationshipNamed(u"commits"_qs)->setMaxCount(1); },
       {"Branch"}},
      {"Destination",
       [&](NSManagedObjectModel* m) {
         const Ref<NSRelationshipDescription> head = m->entityNamed(u"Branch"_qs)->relationshipNamed(u"head"_qs);
         head->setDestinationEntity(m->entityNamed(u"RegularCommit"_qs));
       },
       {"Branch"}},
      // The relationships leading to it name it too.
      {"EntityName", [&](NSManagedObjectModel* m) { m->entityNamed(u"Branch"_qs)->setName(u"Line"_qs); },
       {"Line", "Commit", "RegularCommit"}},
      // Not hashed: none changes.
      {"TransientAttribute",
       [&](NSManagedObjectModel* m) { commitOf(m)->attributeNamed(u"scratch"_qs)->setAttributeType(NSDateAttributeType); },
       {}},
      {"ClassName", [&](NSManagedObjectModel* m) { commitOf(m)->setManagedObjectClassName(u"X"_qs); }, {}},
      {"Indexed", [&](NSManagedObjectModel* m) { commitOf(m)->attributeNamed(u"commitIndex"_qs)->setIndexed(false); }, {}},
      {"DeleteRule",
       [&](NSManagedObjectModel* m) { m->entityNamed(u"Branch"_qs)->relationshipNamed(u"commits"_qs)->setDeleteRule(NSDenyDeleteRule); },
       {}},
      {"UserInfo", [&](NSManagedObjectModel* m) { commitOf(m)->setUserInfo(NSDictionary::of({{u"a"_qs, u"b"_qs}})); }, {}},
      {"RenamingIdentifier", [&](NSManagedObjectModel* m) { commitOf(m)->setRenamingIdentifier(u"Old"_qs); }, {}},
      {"Default",
       [&](NSManagedObjectModel* m) { commitOf(m)->attributeNamed(u"commitIndex"_qs)->setDefaultValue(NSNumber::numberWithInt(3)); },
       {}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const Ref<NSManagedObjectModel> model = logModel();
    change.apply(model.get());
    const Ref<NSDictionary> hashes = frozenHashes(model);
    for (const auto& [name, hash] : *hashes) {
      const QString entity = NS::description(name);
      bool expectChanged = false;
      for (const char* changed : change.changed) expectChanged = expectChanged || entity == QLatin1StringView(changed);
      const Ref<NSData> before = reference->objectForKey(entity).as<NSData>();
      SCOPED_TRACE(entity.toStdString());
      if (!before) {
        EXPECT_TRUE(expectChanged);  // a renamed entity
        continue;
      }
      EXPECT_EQ(before->data() != hash.as<NSData>()->data(), expectChanged);
    }
  }
}

TEST(NSManagedObjectModel, CompatibilityComparesNamesAndBytesOrAnAcceptedForeignSet) {
  const Ref<NSManagedObjectModel> model = logModel([](ModelBuilder& b) {
    b.acceptForeignVersionHashes(NSDictionary::of({{u"Commit"_qs, NSData::dataWithData(QByteArray("c"))},
                                                   {u"RegularCommit"_qs, NSData::dataWithData(QByteArray("r"))},
                                                   {u"Branch"_qs, NSData::dataWithData(QByteArray("b"))}}));
  });
  // An editable model answers with the hashes freezing will give.
  const Ref<NSDictionary> editable = logModel()->entityVersionHashesByName();
  const Ref<NSDictionary> frozen = frozenHashes(logModel());
  EXPECT_TRUE(editable->isEqual(frozen.get()));
  const auto metadataWith = [](const Ref<NSDictionary>& hashes) {
    return NSDictionary::of({{NSStoreModelVersionHashesKey.string(), hashes},
                             {NSStoreTypeKey.string(), NSSQLiteStoreType.string()}});
  };
  EXPECT_TRUE(model->isConfigurationCompatibleWithStoreMetadata(QString(), metadataWith(frozen)));
  EXPECT_FALSE(model->matchesForeignVersionHashesOfStoreMetadata(metadataWith(frozen)));
  frozenHashes(model);
  EXPECT_TRUE(model->isConfigurationCompatibleWithStoreMetadata(QString(), metadataWith(frozen)));

  const Ref<NSDictionary> foreign = model->acceptedForeignVersionHashSets()->objectAtIndex(0).as<NSDictionary>();
  EXPECT_TRUE(model->isConfigurationCompatibleWithStoreMetadata(QString(), metadataWith(foreign)));
  EXPECT_TRUE(model->matchesForeignVersionHashesOfStoreMetadata(metadataWith(foreign)));

  Ref<NSMutableDictionary> extraEntity = NSMutableDictionary::dictionaryWithDictionary(frozen);
  extraEntity->setObjectForKey(NSData::dataWithData(QByteArray("t")), u"Tag"_qs);
  Ref<NSMutableDictionary> missingEntity = NSMutableDictionary::dictionaryWithDictionary(frozen);
  missingEntity->removeObjectForKey(u"Branch"_qs);
  Ref<NSMutableDictionary> otherBytes = NSMutableDictionary::dictionaryWithDictionary(frozen);
  otherBytes->setObjectForKey(NSData::dataWithData(QByteArray(32, 'x')), u"Branch"_qs);
  for (const Ref<NSDictionary>& hashes : {Ref<NSDictionary>(extraEntity), Ref<NSDictionary>(missingEntity),
                                          Ref<NSDictionary>(otherBytes)}) {
    EXPECT_FALSE(model->isConfigurationCompatibleWithStoreMetadata(QString(), metadataWith(hashes)));
  }
  EXPECT_FALSE(model->isConfigurationCompatibleWithStoreMetadata(u"Cloud"_qs, metadataWith(frozen)));
  EXPECT_FALSE(model->isConfigurationCompatibleWithStoreMetadata(QString(), NSDictionary::dictionary()));
  EXPECT_FALSE(model->isConfigurationCompatibleWithStoreMetadata(QString(), nullptr));
}

TEST(NSManagedObjectModel, TemplatesHandOutCopiesWithVariablesSubstituted) {
  const Ref<NSManagedObjectModel> model = logModel();
  frozenHashes(model);
  const Ref<NSDictionary> variables = NSDictionary::of({{u"BRANCH"_qs, u"main"_qs},
                                                        {u"FROMINDEX"_qs, NSNumber::numberWithInt(3)},
                                                        {u"TOINDEX"_qs, NSNumber::numberWithInt(9)}});
  const Ref<NSFetchRequest> request =
      model->fetchRequestFromTemplateWithNameSubstitutionVariables(u"CommitsByIndexRange"_qs, variables);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->entityName(), u"Commit"_qs);
  EXPECT_EQ(request->predicate()->predicateFormat(),
            u"branch == \"main\" AND commitIndex >= 3 AND commitIndex < 9"_qs);
  // The copy is the caller's; the stored template keeps its variables.
  request->setFetchLimit(5);
  const Ref<NSFetchRequest> stored = model->fetchRequestTemplateForName(u"CommitsByIndexRange"_qs);
  EXPECT_EQ(stored->fetchLimit(), 0u);
  EXPECT_EQ(stored->predicate()->predicateFormat(),
            u"branch == $BRANCH AND commitIndex >= $FROMINDEX AND commitIndex < $TOINDEX"_qs);
  EXPECT_FALSE(model->fetchRequestFromTemplateWithNameSubstitutionVariables(u"Unknown"_qs, variables));
  EXPECT_EQ(HB::Testing::raisedName([&] {
              model->fetchRequestFromTemplateWithNameSubstitutionVariables(
                  u"CommitsByIndexRange"_qs, NSDictionary::of({{u"BRANCH"_qs, u"main"_qs}}));
            }),
            NSInvalidArgumentException.string());
}

// The HB model allocates its own class and loads through the platform initialiser.
class LoadedModel : public NSManagedObjectModel {
  HB_OBJECT(LoadedModel, NSManagedObjectModel)
protected:
  LoadedModel() = default;
};

HB_IMPLEMENT_CLASS(LoadedModel, NSManagedObjectModel) {}

TEST(NSManagedObjectModel, ASubclassLoadingAFileGetsItsContents) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile file(folder.filePath(u"Log-V1.mom"_qs));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({ "versionIdentifiers": ["V1"], "entities": [ { "name": "Log" } ],
                 "fetchRequestTemplates": { "All": { "entity": "Log" } } })");
  file.close();
  const Ref<LoadedModel> model = LoadedModel::alloc();
  const Ref<NSManagedObjectModel> loaded = model->initWithContentsOfFile(file.fileName());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded.get(), model.get());
  EXPECT_EQ(loaded->entityNamed(u"Log"_qs)->managedObjectModel(), loaded);
  EXPECT_TRUE(loaded->fetchRequestTemplateForName(u"All"_qs));
  EXPECT_TRUE(loaded->versionIdentifiers()->isEqual(NSSet::of({u"V1"_qs}).get()));
}

TEST(NSFetchRequest, DefaultsAndCopies) {
  const Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(u"Commit"_qs);
  EXPECT_EQ(request->requestType(), NSFetchRequestType);
  EXPECT_TRUE(request->includesSubentities());
  EXPECT_TRUE(request->includesPendingChanges());
  EXPECT_TRUE(request->returnsObjectsAsFaults());
  EXPECT_TRUE(request->includesPropertyValues());
  EXPECT_FALSE(request->shouldRefreshRefetchedObjects());
  EXPECT_EQ(request->resultType(), NSManagedObjectResultType);
  EXPECT_EQ(request->fetchLimit(), 0u);
  EXPECT_EQ(request->fetchOffset(), 0u);
  EXPECT_FALSE(request->predicate());
  EXPECT_FALSE(request->entity());
  EXPECT_FALSE(request->affectedStores());
  request->setResultType(NSCountResultType);
  request->setPredicate(NSPredicate::predicateWithFormat(u"commitIndex > 3"_qs));
  const Ref<NSFetchRequest> copy = request->copy().as<NSFetchRequest>();
  request->setResultType(NSDictionaryResultType);
  EXPECT_EQ(copy->resultType(), NSCountResultType);
  EXPECT_EQ(copy->entityName(), u"Commit"_qs);
  EXPECT_EQ(copy->predicate()->predicateFormat(), u"commitIndex > 3"_qs);
}

TEST(NSManagedObjectModel, CopiesAreEditableAndPointAtTheirOwnEntities) {
  const Ref<NSManagedObjectModel> model = logModel();
  frozenHashes(model);
  const Ref<NSManagedObjectModel> copy = model->copy().as<NSManagedObjectModel>();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->isEditable());
  const Ref<NSEntityDescription> commit = copy->entityNamed(u"Commit"_qs);
  ASSERT_TRUE(commit);
  EXPECT_NE(commit, model->entityNamed(u"Commit"_qs));
  EXPECT_EQ(copy->entityNamed(u"RegularCommit"_qs)->superentity(), commit);
  const Ref<NSRelationshipDescription> branch = commit->relationshipNamed(u"branch"_qs);
  EXPECT_EQ(branch->destinationEntity(), copy->entityNamed(u"Branch"_qs));
  EXPECT_EQ(branch->inverseRelationship(), copy->entityNamed(u"Branch"_qs)->relationshipNamed(u"commits"_qs));
  EXPECT_TRUE(frozenHashes(copy)->isEqual(model->entityVersionHashesByName().get()));
}

// Weak references to a model and to parts of it that point at one another: an entity tree,
// a relationship and its inverse, an index over an attribute.
struct WeakModelParts {
  explicit WeakModelParts(const Ref<NSManagedObjectModel>& m) : model(m) {
    const Ref<NSEntityDescription> commitEntity = m->entityNamed(u"Commit"_qs);
    const Ref<NSEntityDescription> branchEntity = m->entityNamed(u"Branch"_qs);
    commit = commitEntity;
    regularCommit = m->entityNamed(u"RegularCommit"_qs);
    branch = commitEntity->relationshipNamed(u"branch"_qs);
    commits = branchEntity->relationshipNamed(u"commits"_qs);
    name = branchEntity->propertyNamed(u"name"_qs);
    index = branchEntity->indexes()->firstObject().as<NSFetchIndexDescription>();
    EXPECT_TRUE(regularCommit.lock() && commits.lock() && name.lock() && index.lock());
  }
  void expectFreed(const char* how) const {
    SCOPED_TRACE(how);
    EXPECT_FALSE(model.lock());
    EXPECT_FALSE(commit.lock());
    EXPECT_FALSE(regularCommit.lock());
    EXPECT_FALSE(branch.lock());
    EXPECT_FALSE(commits.lock());
    EXPECT_FALSE(name.lock());
    EXPECT_FALSE(index.lock());
  }
  WeakRef<NSManagedObjectModel> model;
  WeakRef<NSEntityDescription> commit, regularCommit;
  WeakRef<NSRelationshipDescription> branch, commits;
  WeakRef<NSPropertyDescription> name;
  WeakRef<NSFetchIndexDescription> index;
};

Ref<NSManagedObjectModel> indexedLogModel() {
  return logModel([](ModelBuilder& b) { b.index(u"byName"_qs, {u"name"_qs}); });
}

TEST(NSManagedObjectModel, AModelAndItsPartsGoWithTheLastReference) {
  const std::vector<std::pair<const char*, std::function<void(const Ref<NSManagedObjectModel>&)>>> uses = {
      {"built", [](const Ref<NSManagedObjectModel>&) {}},
      {"frozen", [](const Ref<NSManagedObjectModel>& m) { frozenHashes(m); }},
      {"copied", [](const Ref<NSManagedObjectModel>& m) { EXPECT_TRUE(m->copy()); }},
      {"emptied", [](const Ref<NSManagedObjectModel>& m) { m->setEntities(nullptr); }},
  };
  for (const auto& [how, use] : uses) {
    std::optional<WeakModelParts> parts;
    {
      const Ref<NSManagedObjectModel> model = indexedLogModel();
      ASSERT_TRUE(model);
      parts.emplace(model);
      use(model);
    }
    parts->expectFreed(how);
  }
}

// A document opened and closed again and again keeps none of its models, coordinators,
// contexts, stores or objects, whether its rows live in a file or in memory.
TEST(NSManagedObjectModel, OpeningAndClosingADocumentFreesItsObjectGraph) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const QString& type : {QString(NSSQLiteStoreType), QString(NSInMemoryStoreType)}) {
    const bool inFile = type == QString(NSSQLiteStoreType);
    const Ref<NSURL> url = inFile ? NSURL::fileURLWithPath(folder.filePath(u"Log.sqlite"_qs)) : nullptr;
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(type.toStdString() + " round " + std::to_string(round));
      std::optional<WeakModelParts> parts;
      WeakRef<NSPersistentStoreCoordinator> weakCoordinator;
      WeakRef<NSPersistentStore> weakStore;
      WeakRef<NSManagedObjectContext> weakContext;
      WeakRef<NSManagedObject> weakBranch, weakCommit;
      {
        const Ref<NSManagedObjectModel> model = indexedLogModel();
        ASSERT_TRUE(model);
        parts.emplace(model);
        const Ref<NSPersistentStoreCoordinator> coordinator =
            NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
        Ref<NSError> error;
        const Ref<NSPersistentStore> store =
            coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(type, QString(), url, nullptr, &error);
        ASSERT_TRUE(store) << NS::description(error).toStdString();
        const Ref<NSManagedObjectContext> context =
            NSManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType);
        context->setPersistentStoreCoordinator(coordinator);
        const Ref<NSManagedObject> branch =
            NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Branch"_qs, context);
        const Ref<NSManagedObject> commit =
            NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"RegularCommit"_qs, context);
        commit->setValueForKey(Id(branch), u"branch"_qs);
        ASSERT_TRUE(context->saveError(&error)) << NS::description(error).toStdString();
        // Rows saved by earlier rounds are read too, so faults and their rows are loaded.
        const Ref<NSArray> branches =
            context->executeFetchRequestError(NSFetchRequest::fetchRequestWithEntityName(u"Branch"_qs), &error);
        ASSERT_TRUE(branches) << NS::description(error).toStdString();
        EXPECT_EQ(branches->count(), uint64_t(inFile ? round + 1 : 1));
        for (const Id& element : *branches) NS::count(element.as<NSManagedObject>()->valueForKey(u"commits"_qs));
        weakCoordinator = coordinator;
        weakStore = store;
        weakContext = context;
        weakBranch = branch;
        weakCommit = commit;
      }
      EXPECT_FALSE(weakContext.lock());
      EXPECT_FALSE(weakCoordinator.lock());
      EXPECT_FALSE(weakStore.lock());
      EXPECT_FALSE(weakBranch.lock());
      EXPECT_FALSE(weakCommit.lock());
      parts->expectFreed("closed");
    }
  }
}

}  // namespace
