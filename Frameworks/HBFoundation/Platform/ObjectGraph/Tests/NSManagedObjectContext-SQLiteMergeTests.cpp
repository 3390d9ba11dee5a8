// NSManagedObjectContext over the SQLite store: merge policies with conflicts reported by the
// store's version checks, and prefetching through its batch reads.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSMergeConflict.h"
#include "HBFoundation/Platform/ObjectGraph/NSMergePolicy.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteStoreFixture.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// The SQLite store, counting the reads the contexts ask of it (a batch form's own work is one
// call).
class OGCountingSQLiteStore : public objectgraph::SQLiteStore {
  HB_OBJECT(OGCountingSQLiteStore, objectgraph::SQLiteStore)
public:
  objectgraph::RowRef loadRow(const Ref<NSManagedObjectID>& objectID, Ref<NSError>* error) override {
    if (!inBatch_) ++calls;
    return super::loadRow(objectID, error);
  }
  Ref<NSSet> relationshipIDs(const objectgraph::StoreRow& row, const NSRelationshipDescription* relationship,
                             Ref<NSError>* error) override {
    if (!inBatch_) ++calls;
    return super::relationshipIDs(row, relationship, error);
  }
  bool loadRows(NSEntityDescription* rootEntity, const std::vector<int64_t>& keys,
                std::vector<objectgraph::RowRef>& rows, Ref<NSError>* error) override {
    ++calls;
    ++batches;
    inBatch_ = true;
    HB::ScopeExit done([&] { inBatch_ = false; });
    return super::loadRows(rootEntity, keys, rows, error);
  }
  bool relationshipIDsForRows(const std::vector<objectgraph::RowRef>& rows,
                              const NSRelationshipDescription* relationship, std::vector<Ref<NSSet>>& ids,
                              Ref<NSError>* error) override {
    ++calls;
    ++batches;
    inBatch_ = true;
    HB::ScopeExit done([&] { inBatch_ = false; });
    return super::relationshipIDsForRows(rows, relationship, ids, error);
  }

  int calls = 0, batches = 0;

protected:
  OGCountingSQLiteStore() = default;

private:
  bool inBatch_ = false;
};

}  // namespace

HB_IMPLEMENT_CLASS(OGCountingSQLiteStore, objectgraph::SQLiteStore) {}

namespace {

using ObjectGraphTesting::makeModel;

// One person ("a", 7) of a company, saved in the file; `ours` and `theirs` are contexts of
// two coordinators over it, each having read the person.
class SQLiteMergeTest : public ObjectGraphTesting::SQLiteStoreTest {
protected:
  void SetUp() override {
    Ref<NSPersistentStoreCoordinator> first = coordinatorWith(makeModel());
    ASSERT_TRUE(addStore(first, storeURL()));
    ours = contextOver(first);
    Ref<NSManagedObject> company =
        NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Company"_qs, ours);
    person = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Person"_qs, ours);
    person->setValueForKey(Id(u"a"_qs), u"name"_qs);
    person->setValueForKey(Id(company), u"employer"_qs);
    ASSERT_TRUE(saveContext(ours));
    Ref<NSPersistentStoreCoordinator> second = coordinatorWith(makeModel());
    ASSERT_TRUE(addStore(second, storeURL()));
    theirs = contextOver(second);
    theirPerson = theirs->objectWithID(
        second->managedObjectIDForURIRepresentation(person->objectID()->URIRepresentation()));
    ASSERT_TRUE(NS::isEqual(theirPerson->valueForKey(u"name"_qs), Id(u"a"_qs)));
  }
  QStringList storedPerson() { return query(u"SELECT ZNAME, ZAGE, Z_OPT FROM ZPERSON"_qs).at(0); }

  Ref<NSManagedObjectContext> ours, theirs;
  Ref<NSManagedObject> person, theirPerson;
};

TEST_F(SQLiteMergeTest, ErrorPolicyReportsTheStoresRowAndKeepsTheFile) {
  theirPerson->setValueForKey(NS::box(int64_t(40)), u"age"_qs);
  ASSERT_TRUE(saveContext(theirs));
  person->setValueForKey(Id(u"ours"_qs), u"name"_qs);
  Ref<NSError> error;
  EXPECT_FALSE(ours->saveError(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSManagedObjectMergeError);
  const Ref<NSArray> list =
      error->userInfo()->objectForKey(QString(NSMergeConflictListErrorKey)).as<NSArray>();
  ASSERT_EQ(NS::count(list), 1u);
  const Ref<NSMergeConflict> conflict = list->firstObject().as<NSMergeConflict>();
  EXPECT_EQ(conflict->sourceObject(), person);
  EXPECT_EQ(conflict->oldVersionNumber(), 1u);
  EXPECT_EQ(conflict->newVersionNumber(), 2u);
  EXPECT_TRUE(NS::isEqual(conflict->persistedSnapshot()->objectForKey(u"age"_qs), NS::box(40)));
  EXPECT_TRUE(NS::isEqual(conflict->cachedSnapshot()->objectForKey(u"age"_qs), NS::box(7)));
  EXPECT_EQ(conflict->persistedSnapshot()->objectForKey(u"employer"_qs), person->valueForKey(u"employer"_qs));
  EXPECT_EQ(storedPerson(), (QStringList{u"a"_qs, u"40"_qs, u"2"_qs}));
}

TEST_F(SQLiteMergeTest, TrumpPolicyWritesOurChangeOverTheirRow) {
  theirPerson->setValueForKey(NS::box(int64_t(40)), u"age"_qs);
  ASSERT_TRUE(saveContext(theirs));
  ours->setMergePolicy(NSMergeByPropertyObjectTrumpMergePolicy);
  person->setValueForKey(Id(u"ours"_qs), u"name"_qs);
  ASSERT_TRUE(saveContext(ours));
  EXPECT_EQ(storedPerson(), (QStringList{u"ours"_qs, u"40"_qs, u"3"_qs}));
  EXPECT_TRUE(NS::isEqual(person->valueForKey(u"age"_qs), NS::box(40)));
  // Their context still holds version 2: its next change conflicts in turn.
  theirPerson->setValueForKey(NS::box(int64_t(41)), u"age"_qs);
  Ref<NSError> error;
  EXPECT_FALSE(theirs->saveError(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSManagedObjectMergeError);
}

using SQLiteConcurrentMergeTest = ObjectGraphTesting::SQLiteStoreTest;

// Two contexts of one coordinator, each on its own queue, save the same five people over and
// over under the trump policy: both write the name, only the second the age. No save fails;
// the rows end with one side's last names throughout and the second side's last age.
TEST_F(SQLiteConcurrentMergeTest, TrumpPolicySavesNeverFailBetweenQueues) {
  constexpr int kRounds = 100;
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
  ASSERT_TRUE(addStore(coordinator, storeURL()));
  std::vector<Ref<NSManagedObjectID>> ids;
  {
    Ref<NSManagedObjectContext> setup = contextOver(coordinator);
    std::vector<Ref<NSManagedObject>> people;
    for (int i = 0; i < 5; ++i)
      people.push_back(NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Person"_qs, setup));
    ASSERT_TRUE(saveContext(setup));
    for (const auto& p : people) ids.push_back(p->objectID());
  }
  Ref<NSManagedObjectContext> contexts[2];
  std::atomic<int> failures{0};
  QString lastFailure;
  std::mutex failureMutex;
  for (auto& context : contexts) {
    context = NSManagedObjectContext::alloc()->initWithConcurrencyType(NSPrivateQueueConcurrencyType);
    context->setPersistentStoreCoordinator(coordinator);
    context->setMergePolicy(NSMergeByPropertyObjectTrumpMergePolicy);
  }
  auto run = [&](int side) {
    const Ref<NSManagedObjectContext>& context = contexts[side];
    context->performBlockAndWait([&] {
      std::vector<Ref<NSManagedObject>> people;
      for (const auto& id : ids) people.push_back(context->objectWithID(id));
      for (int round = 0; round < kRounds; ++round) {
        for (const auto& p : people) {
          p->setValueForKey(Id(QStringLiteral("%1-%2").arg(side).arg(round)), u"name"_qs);
          if (side == 1) p->setValueForKey(NS::box(int64_t(round)), u"age"_qs);
        }
        Ref<NSError> error;
        if (!context->saveError(&error)) {
          ++failures;
          std::lock_guard lock(failureMutex);
          lastFailure = NS::description(error);
        }
      }
    });
  };
  std::thread first(run, 0), second(run, 1);
  first.join();
  second.join();
  EXPECT_EQ(failures.load(), 0) << lastFailure.toStdString();
  const std::vector<QStringList> rows = query(u"SELECT ZNAME, ZAGE FROM ZPERSON"_qs);
  ASSERT_EQ(rows.size(), 5u);
  const QString last = rows.front().at(0);
  EXPECT_TRUE(last == QStringLiteral("0-%1").arg(kRounds - 1) || last == QStringLiteral("1-%1").arg(kRounds - 1))
      << last.toStdString();
  for (const QStringList& row : rows) EXPECT_EQ(row, (QStringList{last, QString::number(kRounds - 1)}));
}

using SQLitePrefetchTest = ObjectGraphTesting::SQLiteStoreTest;

TEST_F(SQLitePrefetchTest, PrefetchingReadsTheSQLiteStoreInBatches) {
  NSPersistentStoreCoordinator::registerStoreClassForStoreType(OGCountingSQLiteStore::classObject(),
                                                               u"OGCountingSQLite"_qs);
  HB::ScopeExit unregister(
      [] { NSPersistentStoreCoordinator::registerStoreClassForStoreType(nullptr, u"OGCountingSQLite"_qs); });
  {
    Ref<NSPersistentStoreCoordinator> writer = coordinatorWith(makeModel());
    ASSERT_TRUE(addStore(writer, storeURL()));
    Ref<NSManagedObjectContext> context = contextOver(writer);
    auto insert = [&](const QString& entity) {
      return NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, context);
    };
    Ref<NSManagedObject> project = insert(u"Project"_qs);
    project->setValueForKey(Id(u"P"_qs), u"title"_qs);
    for (int c = 0; c < 3; ++c) {
      Ref<NSManagedObject> company = insert(u"Company"_qs);
      for (int e = 0; e < 2; ++e) {
        Ref<NSManagedObject> person = insert(u"Person"_qs);
        person->setValueForKey(Id(QStringLiteral("E%1%2").arg(c).arg(e)), u"name"_qs);
        person->setValueForKey(Id(company), u"employer"_qs);
        person->mutableSetValueForKey(u"projects"_qs)->addObject(Id(project));
      }
    }
    ASSERT_TRUE(saveContext(context));
  }
  Ref<NSPersistentStoreCoordinator> reader = coordinatorWith(makeModel());
  Ref<NSError> error;
  Ref<OGCountingSQLiteStore> store = reader
                                         ->addPersistentStoreWithTypeConfigurationURLOptionsError(
                                             u"OGCountingSQLite"_qs, QString(), storeURL(), nullptr, &error)
                                         .as<OGCountingSQLiteStore>();
  ASSERT_TRUE(store) << NS::description(error).toStdString();
  Ref<NSManagedObjectContext> context = contextOver(reader);
  Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(u"Company"_qs);
  request->setRelationshipKeyPathsForPrefetching(NSArray::of({Id(u"employees.projects"_qs)}));
  const Ref<NSArray> companies = context->executeFetchRequestError(request, &error);
  ASSERT_EQ(NS::count(companies), 3u) << NS::description(error).toStdString();
  EXPECT_EQ(store->batches, 4);  // employees' IDs and rows, then projects' IDs and rows
  EXPECT_EQ(store->calls, 4);
  store->calls = 0;
  for (const Id& c : NS::enumerable(companies)) {
    const Ref<NSSet> employees = c->valueForKey(u"employees"_qs).as<NSSet>();
    EXPECT_EQ(NS::count(employees), 2u);
    for (const Id& e : NS::enumerable(employees)) {
      EXPECT_FALSE(Boxing<QString>::unbox(e->valueForKey(u"name"_qs)).isEmpty());
      const Ref<NSSet> projects = e->valueForKey(u"projects"_qs).as<NSSet>();
      ASSERT_EQ(NS::count(projects), 1u);
      EXPECT_TRUE(NS::isEqual(projects->anyObject()->valueForKey(u"title"_qs), Id(u"P"_qs)));
    }
  }
  EXPECT_EQ(store->calls, 0);
}

}  // namespace
