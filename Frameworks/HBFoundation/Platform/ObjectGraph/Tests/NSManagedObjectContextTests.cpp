// NSManagedObjectContext: processing and delete rules, save, rollback, reset, validation,
// fetching, undo and queues.
#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <atomic>
#include <thread>

namespace {

using ObjectGraphTesting::ObjectGraphTest;

// Counts snapshot events and deletion hooks.
class OGTestFolder : public NSManagedObject {
  HB_OBJECT(OGTestFolder, NSManagedObject)
public:
  void awakeFromSnapshotEvents(NSSnapshotEventType events) override { this->events |= events; }
  void prepareForDeletion() override { ++prepared; }
  void willSave() override { ++willSaveCount; }
  void didSave() override { ++didSaveCount; }
  uint64_t events = 0;
  int prepared = 0, willSaveCount = 0, didSaveCount = 0;

protected:
  OGTestFolder() = default;
};

// Counts key-value notifications.
class OGFlipCounter : public NSObject {
  HB_OBJECT(OGFlipCounter, NSObject)
public:
  void observeValueForKeyPathOfObjectChangeContext(const QString&, const Id&, const Ref<NSDictionary>&, void*) override {
    ++flips;
  }
  int flips = 0;

protected:
  OGFlipCounter() = default;
};

// Collects the notifications a context posts while it lives.
struct Notifications {
  explicit Notifications(const Ref<NSManagedObjectContext>& context) {
    for (const QString& name : {QString(NSManagedObjectContextObjectsDidChangeNotification),
                                QString(NSManagedObjectContextDidSaveNotification)}) {
      tokens.push_back(NSNotificationCenter::defaultCenter()->addObserverForNameObjectUsingBlock(
          name, Id(context), [this](Ref<NSNotification> n) { posted.push_back(n); }));
    }
  }
  ~Notifications() {
    for (const Id& t : tokens) NSNotificationCenter::defaultCenter()->removeObserver(t);
  }
  Ref<NSSet> set(size_t index, const QString& key) const {
    return posted.at(index)->userInfo()->objectForKey(key).as<NSSet>();
  }
  std::vector<Id> tokens;
  std::vector<Ref<NSNotification>> posted;
};

class ContextTest : public ObjectGraphTest {
protected:
  Ref<NSManagedObject> folder(const QString& name, const Ref<NSManagedObject>& parent = nullptr) {
    Ref<NSManagedObject> f = insert(u"Folder"_qs);
    f->setValueForKey(Id(name), u"name"_qs);
    if (parent) f->setValueForKey(Id(parent), u"parent"_qs);
    return f;
  }
  Ref<NSArray> fetch(const Ref<NSFetchRequest>& request) {
    Ref<NSError> error;
    Ref<NSArray> result = context->executeFetchRequestError(request, &error);
    EXPECT_TRUE(result) << NS::description(error).toStdString();
    return result;
  }
  static QStringList names(const Ref<NSArray>& objects) {
    QStringList out;
    for (const Id& x : NS::enumerable(objects)) out << Boxing<QString>::unbox(x->valueForKey(u"name"_qs));
    return out;
  }
};

}  // namespace

HB_IMPLEMENT_CLASS(OGTestFolder, NSManagedObject) {}
HB_IMPLEMENT_CLASS(OGFlipCounter, NSObject) {}

namespace {

TEST_F(ContextTest, TypeZeroIsRefused) {
  EXPECT_FALSE(NSManagedObjectContext::alloc()->initWithConcurrencyType(NSConfinementConcurrencyType));
}

TEST_F(ContextTest, ProcessingPostsWhatChanged) {
  Ref<NSManagedObject> kept = folder(u"kept"_qs);
  Ref<NSManagedObject> gone = folder(u"gone"_qs);
  save();
  Notifications n(context);
  Ref<NSManagedObject> added = folder(u"added"_qs);
  kept->setValueForKey(Id(u"renamed"_qs), u"name"_qs);
  context->deleteObject(gone);
  EXPECT_TRUE(gone->isDeleted());
  EXPECT_TRUE(n.posted.empty());  // deleteObject only marks
  context->processPendingChanges();
  ASSERT_EQ(n.posted.size(), 1u);
  EXPECT_TRUE(n.set(0, NSInsertedObjectsKey)->isEqualToSet(NSSet::of({Id(added)})));
  EXPECT_TRUE(n.set(0, NSUpdatedObjectsKey)->isEqualToSet(NSSet::of({Id(kept)})));
  EXPECT_TRUE(n.set(0, NSDeletedObjectsKey)->isEqualToSet(NSSet::of({Id(gone)})));
  context->processPendingChanges();
  EXPECT_EQ(n.posted.size(), 1u);  // nothing new: nothing posted
}

TEST_F(ContextTest, ObserverChangesGoToTheNextProcessing) {
  Ref<NSManagedObject> late;
  Id token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectUsingBlock(
      NSManagedObjectContextObjectsDidChangeNotification, Id(context), [&](Ref<NSNotification>) {
        if (!late) {
          late = folder(u"late"_qs);
          context->processPendingChanges();  // nested: only the later change
        }
      });
  Notifications n(context);
  folder(u"first"_qs);
  context->processPendingChanges();
  NSNotificationCenter::defaultCenter()->removeObserver(token);
  ASSERT_EQ(n.posted.size(), 2u);
  EXPECT_TRUE(n.set(0, NSInsertedObjectsKey)->containsObject(Id(late)));  // the nested one came first
  EXPECT_EQ(n.set(1, NSInsertedObjectsKey)->count(), 1u);
  EXPECT_FALSE(n.set(1, NSInsertedObjectsKey)->containsObject(Id(late)));
}

TEST_F(ContextTest, DeleteRulesTable) {
  {
    SCOPED_TRACE("cascade chain");
    Ref<NSManagedObject> root = folder(u"r"_qs), child = folder(u"c"_qs, root), grandchild = folder(u"g"_qs, child);
    save();
    context->deleteObject(root);
    context->processPendingChanges();
    EXPECT_TRUE(child->isDeleted());
    EXPECT_TRUE(grandchild->isDeleted());
    save();
    EXPECT_EQ(fetch(NSFetchRequest::fetchRequestWithEntityName(u"Folder"_qs))->count(), 0u);
  }
  {
    SCOPED_TRACE("nullify removes the object from the destination's inverse");
    Ref<NSManagedObject> parent = folder(u"p"_qs), child = folder(u"c"_qs, parent);
    save();
    context->deleteObject(child);
    context->processPendingChanges();
    EXPECT_FALSE(parent->isDeleted());
    EXPECT_EQ(related(parent, u"children"_qs)->count(), 0u);
    EXPECT_TRUE(parent->isUpdated());
    save();
  }
  {
    SCOPED_TRACE("cascade through a cycle ends");
    Ref<NSManagedObject> a = folder(u"a"_qs), b = folder(u"b"_qs, a);
    a->setValueForKey(Id(b), u"parent"_qs);  // a ⇄ b
    save();
    context->deleteObject(a);
    context->processPendingChanges();
    EXPECT_TRUE(b->isDeleted());
    save();
  }
  {
    SCOPED_TRACE("deny fails the save with 1600");
    Ref<NSManagedObject> vault = insert(u"Vault"_qs), item = insert(u"Item"_qs);
    item->setValueForKey(Id(vault), u"vault"_qs);
    save();
    context->deleteObject(vault);
    Ref<NSError> error;
    EXPECT_FALSE(context->saveError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSValidationRelationshipDeniedDeleteError);
    EXPECT_EQ(Boxing<QString>::unbox(error->userInfo()->objectForKey(QString(NSValidationKeyErrorKey))), u"items"_qs);
    context->rollback();
    EXPECT_FALSE(vault->isDeleted());
    context->deleteObject(item);  // once the item is gone, the vault may go
    context->deleteObject(vault);
    save();
  }
}

TEST_F(ContextTest, PrepareForDeletionRunsOncePerObject) {
  objectgraph::ModelBuilder b;
  b.entity(u"Folder"_qs).className(u"OGTestFolder"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.toOne(u"parent"_qs, u"Folder"_qs).inverse(u"children"_qs);
  b.toMany(u"children"_qs, u"Folder"_qs).inverse(u"parent"_qs).deleteRule(NSCascadeDeleteRule);
  Ref<NSPersistentStoreCoordinator> c = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(b.build());
  c->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  Ref<NSManagedObjectContext> ctx = newContext();
  ctx->setPersistentStoreCoordinator(c);
  Ref<OGTestFolder> root = insert(u"Folder"_qs, ctx).as<OGTestFolder>();
  Ref<OGTestFolder> child = insert(u"Folder"_qs, ctx).as<OGTestFolder>();
  child->setValueForKey(Id(root), u"parent"_qs);
  ASSERT_TRUE(ctx->saveError(nullptr));
  EXPECT_EQ(root->willSaveCount, 1);
  EXPECT_EQ(root->didSaveCount, 1);
  ctx->deleteObject(root);
  ctx->processPendingChanges();
  ctx->processPendingChanges();
  EXPECT_EQ(root->prepared, 1);
  EXPECT_EQ(child->prepared, 1);
  ctx->rollback();
  EXPECT_EQ(root->events & NSSnapshotEventRollback, uint64_t(NSSnapshotEventRollback));
  EXPECT_FALSE(root->isDeleted());
  EXPECT_EQ(related(root, u"children"_qs)->count(), 1u);  // values back from the saved row
}

TEST_F(ContextTest, SavePostsDidSaveAndMakesIDsPermanent) {
  Ref<NSManagedObject> parent = folder(u"p"_qs), child = folder(u"c"_qs, parent);
  Notifications n(context);
  save();
  EXPECT_FALSE(context->hasChanges());
  EXPECT_FALSE(parent->objectID()->isTemporaryID());
  EXPECT_FALSE(parent->isInserted());
  ASSERT_EQ(n.posted.size(), 2u);  // the processing, then the save
  EXPECT_EQ(n.posted[1]->name(), QString(NSManagedObjectContextDidSaveNotification));
  EXPECT_EQ(n.set(1, NSInsertedObjectsKey)->count(), 2u);
  // The saved graph reads back through another context, to-many from the row.
  Ref<NSManagedObjectContext> other = newContext();
  Ref<NSManagedObject> parentThere = other->objectWithID(parent->objectID());
  const Ref<NSSet> children = related(parentThere, u"children"_qs);
  ASSERT_EQ(children->count(), 1u);
  EXPECT_TRUE(NS::isEqual(children->anyObject().as<NSManagedObject>()->objectID(), child->objectID()));
  // Deleted objects leave the context when the save is done.
  context->deleteObject(child);
  save();
  EXPECT_FALSE(child->managedObjectContext());
  EXPECT_FALSE(child->isDeleted());
  EXPECT_EQ(n.set(n.posted.size() - 1, NSDeletedObjectsKey)->count(), 1u);
}

TEST_F(ContextTest, HasChangesIsObservable) {
  Ref<OGFlipCounter> counter = OGFlipCounter::alloc();
  context->addObserverForKeyPathOptionsContext(counter.get(), u"hasChanges"_qs, NSKeyValueObservingOptionNew, nullptr);
  EXPECT_FALSE(context->hasChanges());
  Ref<NSManagedObject> f = folder(u"x"_qs);
  EXPECT_TRUE(context->hasChanges());
  save();
  EXPECT_FALSE(context->hasChanges());
  f->setValueForKey(Id(u"y"_qs), u"name"_qs);
  EXPECT_TRUE(context->hasChanges());
  context->rollback();
  EXPECT_FALSE(context->hasChanges());
  EXPECT_EQ(Boxing<QString>::unbox(f->valueForKey(u"name"_qs)), u"x"_qs);
  EXPECT_EQ(counter->flips, 4);
  context->removeObserverForKeyPath(counter.get(), u"hasChanges"_qs);
}

TEST_F(ContextTest, RollbackRemovesInsertedObjects) {
  Ref<NSManagedObject> f = folder(u"new"_qs);
  context->processPendingChanges();
  context->rollback();
  EXPECT_FALSE(f->managedObjectContext());
  EXPECT_EQ(context->insertedObjects()->count(), 0u);
  EXPECT_EQ(fetch(NSFetchRequest::fetchRequestWithEntityName(u"Folder"_qs))->count(), 0u);
}

TEST_F(ContextTest, ResetTurnsObjectsIntoFaultsWithoutContext) {
  Ref<NSManagedObject> f = folder(u"x"_qs);
  save();
  f->setValueForKey(Id(u"unsaved"_qs), u"name"_qs);
  Notifications n(context);
  context->reset();
  EXPECT_TRUE(f->isFault());
  EXPECT_FALSE(f->managedObjectContext());
  EXPECT_FALSE(context->hasChanges());
  EXPECT_EQ(context->registeredObjects()->count(), 0u);
  ASSERT_EQ(n.posted.size(), 1u);
  EXPECT_TRUE(n.posted[0]->userInfo()->objectForKey(QString(NSInvalidatedAllObjectsKey)));
  EXPECT_EQ(HB::Testing::raisedName([&] { f->valueForKey(u"name"_qs); }), QString(NSObjectInaccessibleException));
  Ref<NSManagedObject> again = context->objectWithID(f->objectID());
  EXPECT_EQ(Boxing<QString>::unbox(again->valueForKey(u"name"_qs)), u"x"_qs);
}

TEST_F(ContextTest, RefreshWithMergeKeepsChanges) {
  Ref<NSManagedObject> p = insert(u"Person"_qs);
  p->setValueForKey(Id(u"a"_qs), u"name"_qs);
  save();
  Ref<NSManagedObjectContext> other = newContext();
  Ref<NSManagedObject> there = other->objectWithID(p->objectID());
  there->setValueForKey(NS::box(int64_t(40)), u"age"_qs);
  save(other);
  p->setValueForKey(Id(u"mine"_qs), u"name"_qs);
  context->refreshObjectMergeChanges(p, true);
  EXPECT_EQ(Boxing<QString>::unbox(p->valueForKey(u"name"_qs)), u"mine"_qs);
  EXPECT_TRUE(NS::isEqual(p->valueForKey(u"age"_qs), NS::box(40)));
}

TEST_F(ContextTest, ReinsertingADeletedObjectCancelsTheDeletion) {
  Ref<NSManagedObject> f = folder(u"x"_qs);
  save();
  context->deleteObject(f);
  context->processPendingChanges();
  context->insertObject(f);
  EXPECT_FALSE(f->isDeleted());
  EXPECT_EQ(Boxing<QString>::unbox(f->valueForKey(u"name"_qs)), u"x"_qs);
  save();
  EXPECT_EQ(fetch(NSFetchRequest::fetchRequestWithEntityName(u"Folder"_qs))->count(), 1u);
}

TEST_F(ContextTest, CrossStoreRelationshipFailsWith133010) {
  Ref<NSPersistentStore> second = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  Ref<NSManagedObject> parent = folder(u"p"_qs), child = folder(u"c"_qs, parent);
  context->assignObjectToPersistentStore(child, second);
  EXPECT_EQ(child->objectID()->persistentStore(), second);
  Ref<NSError> error;
  EXPECT_FALSE(context->saveError(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSManagedObjectExternalRelationshipError);
  EXPECT_TRUE(child->objectID()->isTemporaryID());  // nothing written
}

TEST_F(ContextTest, RowsChangedByAnotherContextFailTheSaveWith133020) {
  Ref<NSManagedObject> kept = folder(u"kept"_qs), gone = folder(u"gone"_qs);
  save();
  Ref<NSManagedObjectContext> other = newContext();
  Ref<NSManagedObject> keptThere = other->objectWithID(kept->objectID());
  Ref<NSManagedObject> goneThere = other->objectWithID(gone->objectID());
  keptThere->setValueForKey(Id(u"theirs"_qs), u"name"_qs);
  (void)goneThere->valueForKey(u"name"_qs);  // read, so its version is known
  other->deleteObject(goneThere);
  kept->setValueForKey(Id(u"ours"_qs), u"name"_qs);
  gone->setValueForKey(Id(u"renamed"_qs), u"name"_qs);
  save();
  // Both of the other context's rows were changed after it read them: nothing of its save
  // is applied and its objects keep their changes.
  Ref<NSError> error;
  EXPECT_FALSE(other->saveError(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSManagedObjectMergeError);
  EXPECT_TRUE(keptThere->hasChanges());
  EXPECT_TRUE(goneThere->isDeleted());
  Ref<NSManagedObjectContext> third = newContext();
  EXPECT_TRUE(NS::isEqual(third->objectWithID(kept->objectID())->valueForKey(u"name"_qs), Id(u"ours"_qs)));
  EXPECT_TRUE(third->existingObjectWithIDError(gone->objectID(), nullptr));
}

TEST_F(ContextTest, ObtainPermanentIDsBeforeTheSave) {
  Ref<NSManagedObject> f = folder(u"x"_qs);
  ASSERT_TRUE(context->obtainPermanentIDsForObjectsError(NSArray::of({Id(f)}), nullptr));
  const Ref<NSManagedObjectID> id = f->objectID();
  EXPECT_FALSE(id->isTemporaryID());
  EXPECT_EQ(context->objectWithID(id), f);
  save();
  EXPECT_TRUE(NS::isEqual(f->objectID(), id));
}

// MARK: Validation

struct ValidationCase {
  const char* name;
  std::function<void(NSManagedObject* checked, NSManagedObjectContext* context)> setUp;
  int64_t code;
};

TEST_F(ContextTest, ValidationErrorsTable) {
  auto tag = [](NSManagedObjectContext* c) {
    return NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Tag"_qs, c);
  };
  auto tags = [&](NSManagedObjectContext* c, int n) {
    std::vector<Id> all;
    for (int i = 0; i < n; ++i) all.emplace_back(tag(c));
    return Id(NSSet::setWithVector(all));
  };
  auto valid = [&](NSManagedObject* o, NSManagedObjectContext* c) {
    o->setValueForKey(Id(u"t"_qs), u"title"_qs);
    o->setValueForKey(tags(c, 2), u"tags"_qs);
  };
  const ValidationCase cases[] = {
      {"missing mandatory", [&](NSManagedObject* o, NSManagedObjectContext* c) { o->setValueForKey(tags(c, 2), u"tags"_qs); },
       NSValidationMissingMandatoryPropertyError},
      {"too few", [&](NSManagedObject* o, NSManagedObjectContext* c) {
         valid(o, c);
         o->setValueForKey(tags(c, 1), u"tags"_qs);
       }, NSValidationRelationshipLacksMinimumCountError},
      {"too many", [&](NSManagedObject* o, NSManagedObjectContext* c) {
         valid(o, c);
         o->setValueForKey(tags(c, 4), u"tags"_qs);
       }, NSValidationRelationshipExceedsMaximumCountError},
      {"number too large", [&](NSManagedObject* o, NSManagedObjectContext* c) {
         valid(o, c);
         o->setValueForKey(NS::box(int64_t(11)), u"level"_qs);
       }, NSValidationNumberTooLargeError},
      {"number too small", [&](NSManagedObject* o, NSManagedObjectContext* c) {
         valid(o, c);
         o->setValueForKey(NS::box(int64_t(-1)), u"level"_qs);
       }, NSValidationNumberTooSmallError},
      {"pattern", [&](NSManagedObject* o, NSManagedObjectContext* c) {
         valid(o, c);
         o->setValueForKey(Id(u"abc"_qs), u"code"_qs);
       }, NSValidationStringPatternMatchingError},
      {"predicate without a code", [&](NSManagedObject* o, NSManagedObjectContext* c) {
         valid(o, c);
         o->setValueForKey(Id(u"long title"_qs), u"title"_qs);
       }, NSManagedObjectValidationError},
      {"value of the wrong class", [&](NSManagedObject* o, NSManagedObjectContext* c) {
         valid(o, c);
         o->setPrimitiveValueForKey(Id(u"ten"_qs), u"level"_qs);
       }, NSManagedObjectValidationError},
      {"several", [&](NSManagedObject* o, NSManagedObjectContext* c) {
         o->setValueForKey(tags(c, 1), u"tags"_qs);
         o->setValueForKey(NS::box(int64_t(99)), u"level"_qs);
       }, NSValidationMultipleErrorsError},
  };
  for (const ValidationCase& row : cases) {
    SCOPED_TRACE(row.name);
    Ref<NSManagedObjectModel> m = ObjectGraphTesting::makeModel();
    Ref<NSEntityDescription> checked = m->entityNamed(u"Checked"_qs);
    checked->propertyNamed(u"level"_qs)->setValidationPredicatesWithValidationWarnings(
        NSArray::of({Id(NSPredicate::predicateWithFormat(u"SELF <= 10"_qs)), Id(NSPredicate::predicateWithFormat(u"SELF >= 0"_qs))}),
        NSArray::of({NS::box(int64_t(NSValidationNumberTooLargeError)), NS::box(int64_t(NSValidationNumberTooSmallError))}));
    checked->propertyNamed(u"code"_qs)->setValidationPredicatesWithValidationWarnings(
        NSArray::of({Id(NSPredicate::predicateWithFormat(u"SELF MATCHES '[0-9]+'"_qs))}),
        NSArray::of({NS::box(int64_t(NSValidationStringPatternMatchingError))}));
    checked->propertyNamed(u"title"_qs)->setValidationPredicatesWithValidationWarnings(
        NSArray::of({Id(NSPredicate::predicateWithFormat(u"SELF MATCHES '.{0,5}'"_qs))}), NSArray::of({Id(u"too long"_qs)}));
    Ref<NSPersistentStoreCoordinator> c = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(m);
    c->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
    Ref<NSManagedObjectContext> ctx = newContext();
    ctx->setPersistentStoreCoordinator(c);
    Ref<NSManagedObject> o = insert(u"Checked"_qs, ctx);
    row.setUp(o.get(), ctx.get());
    Ref<NSError> error;
    EXPECT_FALSE(ctx->saveError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), row.code);
    if (row.code == NSValidationMultipleErrorsError) {
      EXPECT_EQ(NS::count(error->userInfo()->objectForKey(QString(NSDetailedErrorsKey))), 3u);  // title, tags, level
    } else {
      EXPECT_EQ(error->userInfo()->objectForKey(QString(NSValidationObjectErrorKey)), Id(o));
      EXPECT_TRUE(error->userInfo()->objectForKey(QString(NSValidationKeyErrorKey)));
    }
    EXPECT_TRUE(o->objectID()->isTemporaryID());
  }
}

// MARK: Fetching

class FetchTest : public ContextTest {
protected:
  void SetUp() override {
    ContextTest::SetUp();
    for (auto [name, age] : std::initializer_list<std::pair<QString, int>>{{u"ann"_qs, 30}, {u"bob"_qs, 20}, {u"cid"_qs, 40}, {u"dan"_qs, 10}}) {
      Ref<NSManagedObject> p = insert(u"Person"_qs);
      p->setValueForKey(Id(name), u"name"_qs);
      p->setValueForKey(NS::box(int64_t(age)), u"age"_qs);
    }
    Ref<NSManagedObject> e = insert(u"Employee"_qs);
    e->setValueForKey(Id(u"eve"_qs), u"name"_qs);
    e->setValueForKey(NS::box(25.0), u"age"_qs);  // compared numerically with integers
    save();
    context->reset();
  }
  Ref<NSFetchRequest> request(const QString& predicate, bool ascending = true) {
    Ref<NSFetchRequest> r = NSFetchRequest::fetchRequestWithEntityName(u"Person"_qs);
    if (!predicate.isNull()) r->setPredicate(NSPredicate::predicateWithFormat(predicate));
    r->setSortDescriptors(NSArray::of({Id(NSSortDescriptor::sortDescriptorWithKeyAscending(u"age"_qs, ascending))}));
    return r;
  }
};

TEST_F(FetchTest, PredicateSortOffsetLimitAndSubentities) {
  struct Row {
    const char* name;
    QString predicate;
    bool ascending;
    uint64_t offset, limit;
    bool subentities;
    QStringList expected;
  };
  const Row rows[] = {
      {"all by age", QString(), true, 0, 0, true, {u"dan"_qs, u"bob"_qs, u"eve"_qs, u"ann"_qs, u"cid"_qs}},
      {"descending", QString(), false, 0, 0, true, {u"cid"_qs, u"ann"_qs, u"eve"_qs, u"bob"_qs, u"dan"_qs}},
      {"predicate", u"age >= 25"_qs, true, 0, 0, true, {u"eve"_qs, u"ann"_qs, u"cid"_qs}},
      {"offset and limit", QString(), true, 1, 2, true, {u"bob"_qs, u"eve"_qs}},
      {"offset past the end", QString(), true, 9, 0, true, {}},
      {"no subentities", u"age > 20"_qs, true, 0, 0, false, {u"ann"_qs, u"cid"_qs}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSFetchRequest> r = request(row.predicate, row.ascending);
    r->setFetchOffset(row.offset);
    r->setFetchLimit(row.limit);
    r->setIncludesSubentities(row.subentities);
    EXPECT_EQ(names(fetch(r)), row.expected);
  }
}

TEST_F(FetchTest, PendingChangesAreMerged) {
  Ref<NSArray> before = fetch(request(u"age < 25"_qs));
  ASSERT_EQ(names(before), (QStringList{u"dan"_qs, u"bob"_qs}));
  Ref<NSManagedObject> dan = before->objectAtIndex(0).as<NSManagedObject>();
  Ref<NSManagedObject> bob = before->objectAtIndex(1).as<NSManagedObject>();
  bob->setValueForKey(NS::box(int64_t(50)), u"age"_qs);  // updated out of the range
  context->deleteObject(dan);                            // deleted
  Ref<NSManagedObject> fay = insert(u"Person"_qs);       // inserted into the range
  fay->setValueForKey(Id(u"fay"_qs), u"name"_qs);
  fay->setValueForKey(NS::box(int64_t(5)), u"age"_qs);
  Ref<NSArray> ann = fetch(request(u"name == 'ann'"_qs));
  ann->objectAtIndex(0)->setValueForKey(NS::box(int64_t(1)), u"age"_qs);  // updated into the range
  EXPECT_EQ(names(fetch(request(u"age < 25"_qs))), (QStringList{u"ann"_qs, u"fay"_qs}));
  Ref<NSFetchRequest> limited = request(u"age < 25"_qs);
  limited->setFetchLimit(1);
  limited->setFetchOffset(1);
  EXPECT_EQ(names(fetch(limited)), (QStringList{u"fay"_qs}));
  Ref<NSFetchRequest> withoutPending = request(QString());
  withoutPending->setIncludesPendingChanges(false);
  EXPECT_FALSE(names(fetch(withoutPending)).contains(u"fay"_qs));
}

TEST_F(FetchTest, ResultTypes) {
  Ref<NSFetchRequest> ids = request(u"age > 25"_qs);
  ids->setResultType(NSManagedObjectIDResultType);
  Ref<NSArray> idResult = fetch(ids);
  ASSERT_EQ(idResult->count(), 2u);
  EXPECT_TRUE(idResult->objectAtIndex(0).as<NSManagedObjectID>());
  Ref<NSFetchRequest> count = request(u"age > 15"_qs);
  count->setResultType(NSCountResultType);
  EXPECT_TRUE(NS::isEqual(fetch(count)->objectAtIndex(0), NS::box(4)));
  Ref<NSFetchRequest> dictionaries = request(u"name == 'cid'"_qs);
  dictionaries->setResultType(NSDictionaryResultType);
  dictionaries->setPropertiesToFetch(NSArray::of({Id(u"name"_qs)}));
  Ref<NSArray> rows = fetch(dictionaries);
  ASSERT_EQ(rows->count(), 1u);
  Ref<NSDictionary> row = rows->objectAtIndex(0).as<NSDictionary>();
  EXPECT_EQ(row->count(), 1u);
  EXPECT_EQ(Boxing<QString>::unbox(row->objectForKey(u"name"_qs)), u"cid"_qs);
}

TEST_F(FetchTest, UnknownEntityRaises) {
  EXPECT_EQ(HB::Testing::raisedName([&] { context->executeFetchRequestError(NSFetchRequest::fetchRequestWithEntityName(u"Nope"_qs), nullptr); }),
            QString(NSInvalidArgumentException));
}

// MARK: Undo

class UndoTest : public ContextTest {
protected:
  void SetUp() override {
    ContextTest::SetUp();
    undo = NSUndoManager::alloc()->init();
    undo->setGroupsByEvent(false);
    context->setUndoManager(undo);
  }
  template <class F>
  void group(F&& body) {
    undo->beginUndoGrouping();
    body();
    context->processPendingChanges();
    undo->endUndoGrouping();
  }
  Ref<NSUndoManager> undo;
};

TEST_F(UndoTest, UndoInsertDeleteAndUpdate) {
  Ref<NSManagedObject> parent, child;
  group([&] {
    parent = folder(u"p"_qs);
    child = folder(u"c"_qs, parent);
  });
  undo->undo();
  EXPECT_TRUE(parent->isDeleted());
  EXPECT_EQ(context->insertedObjects()->count(), 0u);
  undo->redo();
  context->processPendingChanges();
  EXPECT_EQ(context->insertedObjects()->count(), 2u);
  save();
  undo->removeAllActions();

  group([&] { parent->setValueForKey(Id(u"renamed"_qs), u"name"_qs); });
  undo->undo();
  EXPECT_EQ(Boxing<QString>::unbox(parent->valueForKey(u"name"_qs)), u"p"_qs);

  group([&] { context->deleteObject(child); });
  EXPECT_EQ(related(parent, u"children"_qs)->count(), 0u);  // nullified
  const Ref<NSManagedObjectID> childID = child->objectID();
  undo->undo();
  EXPECT_FALSE(child->isDeleted());
  EXPECT_TRUE(NS::isEqual(child->objectID(), childID));  // back under its ID
  EXPECT_EQ(child->valueForKey(u"parent"_qs), Id(parent));
  EXPECT_TRUE(related(parent, u"children"_qs)->containsObject(Id(child)));
  save();
  EXPECT_EQ(fetch(NSFetchRequest::fetchRequestWithEntityName(u"Folder"_qs))->count(), 2u);
}

TEST_F(UndoTest, UndoOfDeletionSendsSnapshotEvent4) {
  objectgraph::ModelBuilder b;
  b.entity(u"Folder"_qs).className(u"OGTestFolder"_qs).attribute(u"name"_qs, NSStringAttributeType);
  Ref<NSPersistentStoreCoordinator> c = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(b.build());
  c->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  context->setPersistentStoreCoordinator(c);
  Ref<OGTestFolder> f;
  group([&] { f = insert(u"Folder"_qs).as<OGTestFolder>(); });
  save();
  undo->removeAllActions();
  group([&] { context->deleteObject(f); });
  undo->undo();
  EXPECT_EQ(f->events, uint64_t(NSSnapshotEventUndoDeletion));
  group([&] { f->setValueForKey(Id(u"x"_qs), u"name"_qs); });
  undo->undo();
  EXPECT_TRUE(f->events & NSSnapshotEventUndoUpdate);
}

// MARK: Queues

TEST_F(ContextTest, PrivateQueueContextRunsBlocksOnItsQueue) {
  Ref<NSManagedObjectContext> priv = newContext(NSPrivateQueueConcurrencyType);
  EXPECT_FALSE(priv->isCurrentQueueForObjectAccess());
  Ref<NSManagedObjectID> id;
  priv->performBlockAndWait([&] {
    EXPECT_TRUE(priv->isCurrentQueueForObjectAccess());
    Ref<NSManagedObject> f = insert(u"Folder"_qs, priv);
    f->setValueForKey(Id(u"q"_qs), u"name"_qs);
    priv->performBlockAndWait([&] { EXPECT_TRUE(priv->saveError(nullptr)); });  // inline re-entry
    id = f->objectID();
  });
  std::atomic<bool> done = false;
  priv->performBlock([&] {
    EXPECT_EQ(Boxing<QString>::unbox(priv->objectWithID(id)->valueForKey(u"name"_qs)), u"q"_qs);
    done = true;
  });
  EXPECT_TRUE(HB::Testing::runMainLoopUntil([&] { return done.load(); }));
  // Using it off its queue is a caller bug the debug checks catch.
  EXPECT_EQ(HB::Testing::raisedName([&] { priv->rollback(); }), QString(NSInternalInconsistencyException));
}

TEST_F(ContextTest, TwoContextsOnOneCoordinatorFromTwoThreads) {
  Ref<NSManagedObjectContext> a = newContext(NSPrivateQueueConcurrencyType);
  Ref<NSManagedObjectContext> b = newContext(NSPrivateQueueConcurrencyType);
  auto work = [&](const Ref<NSManagedObjectContext>& c, const QString& prefix) {
    for (int i = 0; i < 20; ++i) {
      c->performBlockAndWait([&] {
        Ref<NSManagedObject> parent = insert(u"Folder"_qs, c);
        parent->setValueForKey(Id(prefix + QString::number(i)), u"name"_qs);
        Ref<NSManagedObject> child = insert(u"Folder"_qs, c);
        child->setValueForKey(Id(parent), u"parent"_qs);
        EXPECT_TRUE(c->saveError(nullptr));
        Ref<NSFetchRequest> r = NSFetchRequest::fetchRequestWithEntityName(u"Folder"_qs);
        EXPECT_TRUE(c->executeFetchRequestError(r, nullptr));
        if (i % 5 == 0) c->reset();
      });
    }
  };
  std::thread ta([&] { work(a, u"a"_qs); });
  std::thread tb([&] { work(b, u"b"_qs); });
  ta.join();
  tb.join();
  Ref<NSFetchRequest> r = NSFetchRequest::fetchRequestWithEntityName(u"Folder"_qs);
  r->setResultType(NSCountResultType);
  EXPECT_TRUE(NS::isEqual(fetch(r)->objectAtIndex(0), NS::box(80)));
}

}  // namespace
