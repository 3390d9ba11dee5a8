// HBManagedObjectModel: locating and reading model files, the rebuild into HB entities,
// preparation (explicit and when a coordinator freezes the model), versions, the overwrite of
// version identifiers, the entity lookups of every model, and a model freed with its last
// reference.
#include "HBFoundation/CoreData/HBManagedObjectModel.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"
#include "HBFoundation/CoreData/HBPropertyDefinition.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"
#include "HBFoundation/ValueTypes/HBVersion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

class DefsTestTask : public HBManagedObject {
  HB_OBJECT(DefsTestTask, HBManagedObject)
public:
  Id calculateDerivedLate() { return Id(); }

protected:
  DefsTestTask() = default;
};

class DefsTestMilestone : public DefsTestTask {
  HB_OBJECT(DefsTestMilestone, DefsTestTask)
protected:
  DefsTestMilestone() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(DefsTestTask, HBManagedObject) {
  HB_METHOD(b, "calculateDerivedLate", DefsTestTask, calculateDerivedLate);
  b.property("late", &DefsTestTask::calculateDerivedLate);
}
HB_IMPLEMENT_CLASS(DefsTestMilestone, DefsTestTask) {}

namespace {

// Project (tasks, cascade) ↔ Task (project); Milestone and Summary are subentities of Task.
Ref<NSManagedObjectModel> sourceModel(const std::vector<QString>& identifiers = {u"V2.1"_qs}) {
  objectgraph::ModelBuilder b;
  b.versionIdentifiers(identifiers);
  b.entity(u"Project"_qs).toMany(u"tasks"_qs, u"Task"_qs).inverse(u"project"_qs).deleteRule(NSCascadeDeleteRule);
  b.entity(u"Task"_qs).className(u"DefsTestTask"_qs);
  b.attribute(u"title"_qs, NSStringAttributeType).indexed();
  b.index(u"byTitle"_qs, {u"title"_qs});
  b.toOne(u"project"_qs, u"Project"_qs).inverse(u"tasks"_qs);
  b.entity(u"Milestone"_qs).className(u"DefsTestMilestone"_qs).parent(u"Task"_qs);
  b.entity(u"Summary"_qs).className(u"DefsTestTask"_qs).parent(u"Task"_qs);
  b.fetchRequestTemplate(u"All"_qs, u"Task"_qs, QString());
  QString problem;
  const Ref<NSManagedObjectModel> model = b.build(&problem);
  EXPECT_TRUE(model) << problem.toStdString();
  return model;
}

TEST(HBManagedObjectModel, RebuildsEveryEntityAsAnHBEntityInsideTheNewModel) {
  const Ref<NSManagedObjectModel> source = sourceModel();
  const Ref<HBManagedObjectModel> model = HBManagedObjectModel::alloc()->initWithModel(source);
  ASSERT_TRUE(model);
  ASSERT_EQ(model->entities()->count(), source->entities()->count());
  const Ref<NSArray> entities = model->entities();
  for (const Id& element : *entities) EXPECT_TRUE(element.as<HBEntityDescription>());
  const Ref<NSEntityDescription> task = model->entityNamed(u"Task"_qs);
  const Ref<NSRelationshipDescription> project = task->relationshipNamed(u"project"_qs);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->destinationEntity(), model->entityNamed(u"Project"_qs));
  EXPECT_EQ(project->inverseRelationship(), model->entityNamed(u"Project"_qs)->relationshipNamed(u"tasks"_qs));
  EXPECT_EQ(project->inverseRelationship()->deleteRule(), NSCascadeDeleteRule);
  EXPECT_EQ(model->entityNamed(u"Milestone"_qs)->superentity(), task);
  EXPECT_EQ(task->managedObjectClassName(), u"DefsTestTask"_qs);
  ASSERT_EQ(task->indexes()->count(), 1u);
  EXPECT_TRUE(model->fetchRequestTemplateForName(u"All"_qs));
  ASSERT_TRUE(model->version());
  EXPECT_EQ(model->version()->stringRepresentation(), u"2.1"_qs);
  EXPECT_FALSE(model->isReadOnly());
  // The rebuilt model is accepted by a coordinator (its checks pass).
  EXPECT_TRUE(NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model));
}

TEST(HBManagedObjectModel, PreparesOnceAndRecordsDerivedProperties) {
  const Ref<HBManagedObjectModel> model = HBManagedObjectModel::alloc()->initWithModel(sourceModel());
  model->prepareEntities();
  EXPECT_TRUE(model->isReadOnly());
  EXPECT_TRUE(model->hasDerivedAttributes());
  const Ref<HBEntityDescription> task = model->entityNamed(u"Task"_qs).as<HBEntityDescription>();
  const Ref<NSDictionary> before = task->allPropertyDefinitionsByName();
  model->prepareEntities();
  EXPECT_EQ(task->allPropertyDefinitionsByName(), before);

  objectgraph::ModelBuilder b;
  b.entity(u"Plain"_qs).attribute(u"x"_qs, NSInteger32AttributeType);
  const Ref<HBManagedObjectModel> plain = HBManagedObjectModel::alloc()->initWithModel(b.build());
  plain->prepareEntities();
  EXPECT_FALSE(plain->hasDerivedAttributes());
  EXPECT_TRUE(plain->modelDescription().startsWith(u"Plain:\n"_qs));
}

TEST(HBManagedObjectModel, ReadsTheVersionOnlyFromOneIdentifierStartingWithV) {
  struct Row {
    const char* why;
    std::vector<QString> identifiers;
    const char* version;  // nullptr: none
  };
  const Row rows[] = {
      {"one V identifier", {u"V2.1"_qs}, "2.1"},
      {"two identifiers", {u"V2.1"_qs, u"V2.2"_qs}, nullptr},
      {"no V", {u"2.1"_qs}, nullptr},
      {"none", {}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const Ref<HBManagedObjectModel> model = HBManagedObjectModel::alloc()->initWithModel(sourceModel(row.identifiers));
    if (!row.version) {
      EXPECT_FALSE(model->version());
      continue;
    }
    ASSERT_TRUE(model->version());
    EXPECT_EQ(model->version()->stringRepresentation(), QString::fromUtf8(row.version));
  }
}

TEST(HBManagedObjectModel, VersionFromIdentifierFailsWithCode33WithoutV) {
  Ref<NSError> error;
  EXPECT_FALSE(HBManagedObjectModel::versionFromIdentifierError(u"2.1"_qs, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), HBErrorDomain);
  EXPECT_EQ(error->code(), 33);
  EXPECT_EQ(error->localizedDescription(), u"Invalid version string: 2.1"_qs);
  const Ref<HBVersion> version = HBManagedObjectModel::versionFromIdentifierError(u"V2.1"_qs, nullptr);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->stringRepresentation(), u"2.1"_qs);
}

TEST(HBManagedObjectModel, OverwritesVersionIdentifiersOnlyInsideTheBlockWhenEnabled) {
  const Ref<HBManagedObjectModel> model = HBManagedObjectModel::alloc()->initWithModel(sourceModel());
  const Ref<NSSet> own = NSSet::of({u"V2.1"_qs});
  const Ref<NSSet> other = NSSet::of({u"V9"_qs});
  Ref<NSSet> seen;
  model->withVersionIdentifiersOverwritePerformBlock(other, [&] { seen = model->versionIdentifiers(); });
  EXPECT_TRUE(NS::isEqual(seen, own));  // not enabled: the model's own
  model->enableVersionIdentifiersOverwrite();
  model->withVersionIdentifiersOverwritePerformBlock(other, [&] { seen = model->versionIdentifiers(); });
  EXPECT_TRUE(NS::isEqual(seen, other));
  EXPECT_TRUE(NS::isEqual(model->versionIdentifiers(), own));
}

class HBManagedObjectModelFileTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"Resources/Model.momd"_qs));
    write(u"Resources/Model.momd/Model-V2.1.mom"_qs, "V2.1");
    write(u"Resources/Model.momd/Model-V3.mom"_qs, "V3");
    write(u"Resources/Flat.mom"_qs, "V1");
    bundle = NSBundle::bundleWithPath(folder.path());
    ASSERT_TRUE(bundle);
  }
  void write(const QString& path, const char* identifier) {
    QFile file(folder.filePath(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(R"({ "versionIdentifiers": [")") + identifier +
               R"("], "entities": [ { "name": "Task", "class": "DefsTestTask",
                   "attributes": [ { "name": "title", "type": 700 } ] } ] })");
  }
  QString relative(const Ref<NSURL>& url) {
    return url ? QDir(folder.filePath(u"Resources"_qs)).relativeFilePath(url->path()) : QString();
  }

  QTemporaryDir folder;
  Ref<NSBundle> bundle;
};

TEST_F(HBManagedObjectModelFileTest, LocatesCompiledModelsByNameAndVersion) {
  const auto version = [](int major, int minor) { return HBVersion::alloc()->initWithMajorMinor(major, minor); };
  EXPECT_EQ(relative(HBManagedObjectModel::URLForModelWithNameVersionFromBundle(u"Model"_qs, version(2, 1), bundle)),
            u"Model.momd/Model-V2.1.mom"_qs);
  EXPECT_EQ(relative(HBManagedObjectModel::URLForModelWithNameVersionFromBundle(u"Model"_qs, version(3, 0), bundle)),
            u"Model.momd/Model-V3.mom"_qs);
  EXPECT_EQ(relative(HBManagedObjectModel::URLForModelWithNameVersionFromBundle(u"Model"_qs, nullptr, bundle)),
            u"Model.momd/Model.mom"_qs);
  EXPECT_EQ(relative(HBManagedObjectModel::URLForModelWithNameVersionFromBundle(u"Flat"_qs, version(2, 1), bundle)),
            u"Flat.mom"_qs);
  EXPECT_FALSE(HBManagedObjectModel::URLForModelWithNameVersionFromBundle(u"Missing"_qs, nullptr, bundle));
}

TEST_F(HBManagedObjectModelFileTest, ReadsAModelAndPreparesItWhenACoordinatorTakesIt) {
  const Ref<HBManagedObjectModel> model = HBManagedObjectModel::modelWithNameVersionFromBundle(
      u"Model"_qs, HBVersion::alloc()->initWithMajorMinor(2, 1), bundle);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->version()->stringRepresentation(), u"2.1"_qs);
  EXPECT_FALSE(model->isReadOnly());
  ASSERT_TRUE(NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model));
  EXPECT_TRUE(model->isReadOnly());
  const Ref<HBEntityDescription> task = model->entityNamed(u"Task"_qs).as<HBEntityDescription>();
  ASSERT_TRUE(task);
  EXPECT_TRUE(task->propertyForKey(u"title"_qs));
  EXPECT_TRUE(task->propertyForKey(u"late"_qs));
  // Without a model file of that version, nothing is read and nothing is raised.
  EXPECT_FALSE(HBManagedObjectModel::modelWithNameVersionFromBundle(
      u"Model"_qs, HBVersion::alloc()->initWithMajorMinor(4, 0), bundle));
}

TEST_F(HBManagedObjectModelFileTest, AModelReadFromAFileGoesWithItsLastReference) {
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "observing");
    WeakRef<HBManagedObjectModel> weakModel;
    WeakRef<NSEntityDescription> weakTask;
    {
      const Ref<HBManagedObjectModel> model = HBManagedObjectModel::modelWithNameVersionFromBundle(
          u"Model"_qs, HBVersion::alloc()->initWithMajorMinor(2, 1), bundle);
      ASSERT_TRUE(model);
      if (frozen) ASSERT_TRUE(NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model));
      weakModel = model;
      weakTask = model->entityNamed(u"Task"_qs);
    }
    EXPECT_FALSE(weakModel.lock());
    EXPECT_FALSE(weakTask.lock());
  }
}

TEST(NSManagedObjectModelHBExtensions, FindsEntitiesByExactClassAndByName) {
  const Ref<HBManagedObjectModel> model = HBManagedObjectModel::alloc()->initWithModel(sourceModel());
  const Ref<NSEntityDescription> task = model->entityNamed(u"Task"_qs);
  EXPECT_EQ(model->entityForClass(Id(DefsTestTask::classObject())), task);
  EXPECT_TRUE(NS::isEqual(model->entitiesForClass(Id(DefsTestTask::classObject())),
                          NSSet::of({task, model->entityNamed(u"Summary"_qs)})));
  EXPECT_EQ(model->entitiesForClass(Id(HBManagedObject::classObject()))->count(), 0u);  // a superclass
  EXPECT_TRUE(NS::isEqual(model->entitiesWithNamesIncludeSubentities(NSArray::of({u"Task"_qs}), true),
                          NSSet::of({task, model->entityNamed(u"Milestone"_qs), model->entityNamed(u"Summary"_qs)})));
  EXPECT_TRUE(NS::isEqual(model->entitiesWithNamesIncludeSubentities(NSArray::of({u"Task"_qs, u"None"_qs}), false),
                          NSSet::of({task})));
}

// A prepared model whose definitions reach one another: a tree, a relationship and its
// inverse, a derived property, and a transient relationship recorded by fooCSR. Its classes
// make no accessors, so no class keeps an entity.
Ref<HBManagedObjectModel> linkedModel() {
  objectgraph::ModelBuilder b;
  b.entity(u"Project"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.toMany(u"tasks"_qs, u"Task"_qs).inverse(u"project"_qs).deleteRule(NSCascadeDeleteRule);
  b.toOne(u"foo"_qs, u"Task"_qs).transient();
  b.attribute(u"fooCSR"_qs, NSStringAttributeType);
  b.entity(u"Task"_qs).attribute(u"title"_qs, NSStringAttributeType);
  b.index(u"byTitle"_qs, {u"title"_qs});
  b.toOne(u"project"_qs, u"Project"_qs).inverse(u"tasks"_qs);
  b.entity(u"Milestone"_qs).parent(u"Task"_qs);
  QString problem;
  const Ref<NSManagedObjectModel> source = b.build(&problem);
  EXPECT_TRUE(source) << problem.toStdString();
  if (!source) return nullptr;
  const Ref<HBManagedObjectModel> model = HBManagedObjectModel::alloc()->initWithModel(source);
  model->prepareEntities();
  return model;
}

struct WeakLinkedParts {
  explicit WeakLinkedParts(const Ref<HBManagedObjectModel>& m) : model(m) {
    const Ref<HBEntityDescription> projectEntity = m->entityNamed(u"Project"_qs).as<HBEntityDescription>();
    const Ref<HBEntityDescription> taskEntity = m->entityNamed(u"Task"_qs).as<HBEntityDescription>();
    project = projectEntity;
    task = taskEntity;
    milestone = m->entityNamed(u"Milestone"_qs);
    tasks = projectEntity->propertyForKey(u"tasks"_qs);
    foo = projectEntity->propertyForKey(u"foo"_qs);
    fooRecord = projectEntity->propertyForKey(u"fooCSR"_qs);
    standard = taskEntity->propertyForKey(HBManagedObject_canBeInDerivedRelationship_Name);
    EXPECT_TRUE(milestone.lock() && tasks.lock() && standard.lock());
    // The cross-store link is made in both directions.
    EXPECT_EQ(foo.lock().as<HBPersistentRelationshipDefinition>()->crossStoreRelationshipRecordProperty(),
              fooRecord.lock());
    EXPECT_EQ(fooRecord.lock()->crossStoreRelationshipProperty(), foo.lock());
  }
  void expectFreed() const {
    EXPECT_FALSE(model.lock());
    EXPECT_FALSE(project.lock());
    EXPECT_FALSE(task.lock());
    EXPECT_FALSE(milestone.lock());
    EXPECT_FALSE(tasks.lock());
    EXPECT_FALSE(foo.lock());
    EXPECT_FALSE(fooRecord.lock());
    EXPECT_FALSE(standard.lock());
  }
  WeakRef<HBManagedObjectModel> model;
  WeakRef<HBEntityDescription> project, task;
  WeakRef<NSEntityDescription> milestone;
  WeakRef<HBPropertyDefinition> tasks, foo, fooRecord, standard;
};

TEST(HBManagedObjectModel, APreparedModelAndItsDefinitionsGoWithTheLastReference) {
  std::optional<WeakLinkedParts> parts;
  {
    const Ref<HBManagedObjectModel> model = linkedModel();
    ASSERT_TRUE(model);
    parts.emplace(model);
  }
  parts->expectFreed();
}

// A document opened and closed (its context disposed) again and again keeps none of its
// models, contexts or objects.
TEST(HBManagedObjectModel, OpeningAndClosingADocumentFreesItsModel) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::optional<WeakLinkedParts> parts;
    WeakRef<NSPersistentStoreCoordinator> weakCoordinator;
    WeakRef<NSPersistentStore> weakStore;
    WeakRef<HBManagedObjectContext> weakContext;
    WeakRef<NSManagedObject> weakProject, weakTask;
    {
      const Ref<HBManagedObjectModel> model = linkedModel();
      ASSERT_TRUE(model);
      parts.emplace(model);
      const Ref<NSPersistentStoreCoordinator> coordinator =
          NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
      ASSERT_TRUE(coordinator);
      const Ref<NSPersistentStore> store = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
          u"InMemory"_qs, QString(), nullptr, nullptr, nullptr);
      ASSERT_TRUE(store);
      const Ref<HBManagedObjectContext> context = HBManagedObjectContext::alloc()->init();
      context->setPersistentStoreCoordinator(coordinator);
      const Ref<NSManagedObject> project =
          NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Project"_qs, context);
      const Ref<NSManagedObject> task =
          NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Milestone"_qs, context);
      task->setValueForKey(Id(project), u"project"_qs);
      Ref<NSError> error;
      ASSERT_TRUE(context->saveError(&error)) << NS::description(error).toStdString();
      weakCoordinator = coordinator;
      weakStore = store;
      weakContext = context;
      weakProject = project;
      weakTask = task;
      context->dispose();  // the document closes
    }
    // Work the context queued on the main queue runs first; then nothing holds it.
    EXPECT_TRUE(HB::Testing::runMainLoopUntil([&] { return !weakContext.lock(); }));
    EXPECT_FALSE(weakCoordinator.lock());
    EXPECT_FALSE(weakStore.lock());
    EXPECT_FALSE(weakProject.lock());
    EXPECT_FALSE(weakTask.lock());
    parts->expectFreed();
  }
}

}  // namespace
