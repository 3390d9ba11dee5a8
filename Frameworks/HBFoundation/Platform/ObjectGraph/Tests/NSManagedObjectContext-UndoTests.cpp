// NSManagedObjectContext(Undo): undo and redo of insertions and deletions, with and without
// saves in between, checked in memory after each step and in the file (plain SQL) after each
// save.
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteStoreFixture.h"

#include <map>

namespace {

using ObjectGraphTesting::makeModel;
using ObjectGraphTesting::SQLiteStoreTest;

// What a case does first (then undoes, redoes and saves): delete the item i1 (its employer and
// project are nullified), delete the owner O1 (its items go by cascade), or insert an item x
// with an owner and a project.
enum class Change { DeleteItem, DeleteOwner, InsertItem };

struct UndoCase {
  Change change;
  // After the change, one letter per step: U undo, R redo, S save.
  const char* steps;
};

std::ostream& operator<<(std::ostream& out, const UndoCase& c) {
  static const char* names[] = {"delete i1", "delete O1", "insert x"};
  return out << names[int(c.change)] << ", then " << c.steps;
}

// Starts from a saved file: company O1; people i1 (employer O1, project t) and i2 (employer
// O1); project t.
class UndoFileTest : public SQLiteStoreTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    coordinator = coordinatorWith(makeModel());
    ASSERT_TRUE(addStore(coordinator, storeURL()));
    context = contextOver(coordinator);
    o1 = insert(u"Company"_qs);
    i1 = insert(u"Person"_qs);
    i2 = insert(u"Person"_qs);
    t = insert(u"Project"_qs);
    i1->setValueForKey(Id(o1), u"employer"_qs);
    i2->setValueForKey(Id(o1), u"employer"_qs);
    i1->mutableSetValueForKey(u"projects"_qs)->addObject(Id(t));
    ASSERT_TRUE(saveContext(context));
    undo = NSUndoManager::alloc()->init();
    undo->setGroupsByEvent(false);
    context->setUndoManager(undo);
    for (const auto& o : {o1, i1, i2, t}) ids[o.get()] = o->objectID();
  }

  Ref<NSManagedObject> insert(const QString& entity) {
    return NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, context);
  }

  // One undo group, processed before it closes.
  void change(Change c) {
    undo->beginUndoGrouping();
    if (c == Change::DeleteItem) context->deleteObject(i1);
    if (c == Change::DeleteOwner) context->deleteObject(o1);
    if (c == Change::InsertItem) {
      x = insert(u"Person"_qs);
      x->setValueForKey(Id(o1), u"employer"_qs);
      x->mutableSetValueForKey(u"projects"_qs)->addObject(Id(t));
    }
    context->processPendingChanges();
    undo->endUndoGrouping();
  }

  // Whether each object is alive while the change is applied (or not).
  bool alive(const Ref<NSManagedObject>& o, Change c, bool applied) const {
    if (!applied) return o != x;
    if (c == Change::DeleteItem) return o != i1;
    if (c == Change::DeleteOwner) return o == t;
    return true;
  }

  // In memory: the living objects are registered, not deleted, under their own IDs; the dead
  // ones are deleted or gone; both sides of every relationship agree.
  void checkMemory(Change c, bool applied) {
    std::vector<Ref<NSManagedObject>> all = {o1, i1, i2, t};
    if (x) all.push_back(x);
    for (const auto& o : all) {
      const bool live = o->managedObjectContext() == context && !o->isDeleted();
      EXPECT_EQ(live, alive(o, c, applied)) << NS::description(o).toStdString();
      if (live && ids.count(o.get())) {
        EXPECT_TRUE(NS::isEqual(o->objectID(), ids[o.get()])) << NS::description(o).toStdString();
      }
    }
    auto living = [&](std::initializer_list<Ref<NSManagedObject>> objects) {
      std::vector<Id> out;
      for (const auto& o : objects) {
        if (o && alive(o, c, applied)) out.emplace_back(o);
      }
      return NSSet::setWithVector(out);
    };
    if (alive(o1, c, applied)) {
      EXPECT_TRUE(NS::isEqual(o1->valueForKey(u"employees"_qs), Id(living({i1, i2, x}))));
    }
    for (const auto& item : {i1, i2, x}) {
      if (!item || !alive(item, c, applied)) continue;
      EXPECT_EQ(item->valueForKey(u"employer"_qs), alive(o1, c, applied) ? Id(o1) : Id());
      const bool tagged = item != i2;
      EXPECT_TRUE(NS::isEqual(item->valueForKey(u"projects"_qs), Id(tagged ? NSSet::setWithObject(Id(t)) : NSSet::set())));
    }
    EXPECT_TRUE(NS::isEqual(t->valueForKey(u"members"_qs), Id(living({i1, x}))));
  }

  // Rows as readable text ("1,NULL 2,1"), so a failure shows them.
  std::string rowsText(const std::vector<QStringList>& rows) const {
    QStringList out;
    for (const QStringList& row : rows) out.append(row.join(u','));
    return out.join(u' ').toStdString();
  }
  std::string queried(const QString& sql) const { return rowsText(query(sql)); }

  // In the file: companies, people with their employer's key, and project membership rows.
  void checkFile(Change c, bool applied) {
    auto key = [&](const Ref<NSManagedObject>& o) { return QString::number(o->objectID()->key()); };
    std::vector<QStringList> companies, people, members;
    if (alive(o1, c, applied)) companies.push_back({key(o1)});
    std::map<int64_t, Ref<NSManagedObject>> byKey;
    for (const auto& item : {i1, i2, x}) {
      if (!item || !alive(item, c, applied)) continue;
      ASSERT_FALSE(item->objectID()->isTemporaryID());
      byKey[item->objectID()->key()] = item;
    }
    for (auto& [k, item] : byKey) {
      people.push_back({key(item), key(o1)});
      if (item != i2) members.push_back({key(item), key(t)});
    }
    EXPECT_EQ(queried(u"SELECT Z_PK FROM ZCOMPANY ORDER BY Z_PK"_qs), rowsText(companies));
    EXPECT_EQ(queried(u"SELECT Z_PK, ZEMPLOYER FROM ZPERSON ORDER BY Z_PK"_qs), rowsText(people));
    EXPECT_EQ(queried(u"SELECT Z_5MEMBERS, Z_7PROJECTS FROM Z_5PROJECTS ORDER BY 1, 2"_qs), rowsText(members));
    EXPECT_EQ(queried(u"SELECT Z_PK FROM ZPROJECT"_qs), key(t).toStdString());
  }

  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<NSManagedObjectContext> context;
  Ref<NSUndoManager> undo;
  Ref<NSManagedObject> o1, i1, i2, t, x;
  std::map<NSManagedObject*, Ref<NSManagedObjectID>> ids;  // the IDs objects must keep
};

class UndoRedoTest : public UndoFileTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoRedoTest, ObjectsComeBackUnderTheirIDsAndGoAgain) {
  const UndoCase& c = GetParam();
  change(c.change);
  bool applied = true;
  checkMemory(c.change, applied);
  int step = 0;
  for (const char* s = c.steps; *s; ++s, ++step) {
    SCOPED_TRACE(::testing::Message() << "step " << step << " (" << *s << ")");
    if (*s == 'U') {
      ASSERT_TRUE(undo->canUndo());
      undo->undo();
      applied = false;
    } else if (*s == 'R') {
      ASSERT_TRUE(undo->canRedo());
      undo->redo();
      applied = true;
    } else {
      ASSERT_TRUE(saveContext(context));
      EXPECT_FALSE(context->hasChanges());
      checkFile(c.change, applied);
      // The inserted object keeps the key it was first saved with.
      if (x && alive(x, c.change, applied) && !ids.count(x.get())) ids[x.get()] = x->objectID();
    }
    checkMemory(c.change, applied);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, UndoRedoTest,
    ::testing::Values(UndoCase{Change::DeleteItem, "URS"}, UndoCase{Change::DeleteOwner, "URS"},
                      UndoCase{Change::DeleteItem, "USRS"}, UndoCase{Change::DeleteOwner, "USRS"},
                      UndoCase{Change::DeleteItem, "SUS"}, UndoCase{Change::DeleteOwner, "SUS"},
                      UndoCase{Change::DeleteItem, "SUSRSUS"}, UndoCase{Change::DeleteOwner, "SUSRSUS"},
                      UndoCase{Change::DeleteItem, "SURUS"}, UndoCase{Change::DeleteOwner, "SURUS"},
                      UndoCase{Change::DeleteItem, "URURS"}, UndoCase{Change::InsertItem, "SUSRS"},
                      UndoCase{Change::InsertItem, "SUSRSUS"}, UndoCase{Change::InsertItem, "SURS"},
                      UndoCase{Change::InsertItem, "URS"}, UndoCase{Change::InsertItem, "USRS"}));

// Changes made before a deletion are still unsaved when the deletion is undone, also for an
// object the deletion changed nothing else in.
TEST_F(UndoFileTest, UndoneDeletionKeepsEarlierChangesForTheSave) {
  undo->disableUndoRegistration();
  Ref<NSManagedObject> p2 = insert(u"Project"_qs);
  ASSERT_TRUE(saveContext(context));
  undo->enableUndoRegistration();
  undo->beginUndoGrouping();
  p2->setValueForKey(Id(u"renamed"_qs), u"title"_qs);
  context->processPendingChanges();
  undo->endUndoGrouping();
  undo->beginUndoGrouping();
  context->deleteObject(p2);
  context->processPendingChanges();
  undo->endUndoGrouping();
  undo->undo();
  EXPECT_FALSE(p2->isDeleted());
  EXPECT_TRUE(context->updatedObjects()->containsObject(Id(p2)));
  ASSERT_TRUE(saveContext(context));
  EXPECT_EQ(queried(u"SELECT ZTITLE FROM ZPROJECT WHERE Z_PK = %1"_qs.arg(p2->objectID()->key())), "renamed");
}

// A rollback takes the context back to the last save, in which the deletion was saved: the
// object that came back and was deleted again leaves the context.
TEST_F(UndoFileTest, RollbackAfterAComebackLetsTheObjectGo) {
  change(Change::DeleteItem);
  ASSERT_TRUE(saveContext(context));
  undo->undo();
  EXPECT_TRUE(i1->isInserted());
  undo->redo();
  context->rollback();
  EXPECT_FALSE(i1->managedObjectContext());
  EXPECT_FALSE(context->registeredObjects()->containsObject(Id(i1)));
  EXPECT_FALSE(context->hasChanges());
  checkMemory(Change::DeleteItem, true);
  ASSERT_TRUE(saveContext(context));
  checkFile(Change::DeleteItem, true);
}

}  // namespace
