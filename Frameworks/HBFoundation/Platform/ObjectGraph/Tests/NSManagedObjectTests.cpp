// NSManagedObject: insertion and identity, primitive access, KVC, inverses and faults.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <vector>

namespace {

using ObjectGraphTesting::ObjectGraphTest;

// A subclass reached by insertion by entity name; counts its hooks and has a hand-written
// setter that KVC must reach.
class OGTestPerson : public NSManagedObject {
  HB_OBJECT(OGTestPerson, NSManagedObject)
public:
  void awakeFromInsert() override { ++awakeFromInsertCount; }
  void awakeFromFetch() override { ++awakeFromFetchCount; }
  void setName(const QString& name) {
    ++setterCalls;
    willChangeValueForKey(u"name"_qs);
    setPrimitiveValueForKey(Id(name.toUpper()), u"name"_qs);
    didChangeValueForKey(u"name"_qs);
  }
  int awakeFromInsertCount = 0, awakeFromFetchCount = 0, setterCalls = 0;

protected:
  OGTestPerson() = default;
};

// Records the key paths and objects KVO reports.
class OGKVORecorder : public NSObject {
  HB_OBJECT(OGKVORecorder, NSObject)
public:
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object, const Ref<NSDictionary>&,
                                                   void*) override {
    seen.emplace_back(keyPath, object);
  }
  int count(const QString& keyPath, const Id& object) const {
    int n = 0;
    for (const auto& [k, o] : seen) n += k == keyPath && o == object;
    return n;
  }
  std::vector<std::pair<QString, Id>> seen;

protected:
  OGKVORecorder() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(OGTestPerson, NSManagedObject) { HB_METHOD(b, "setName:", OGTestPerson, setName); }
HB_IMPLEMENT_CLASS(OGKVORecorder, NSObject) {}

namespace {

TEST_F(ObjectGraphTest, InsertionGivesTemporaryIDDefaultsAndRegistration) {
  Ref<NSManagedObject> person = insert(u"Person"_qs);
  EXPECT_TRUE(person->objectID()->isTemporaryID());
  EXPECT_TRUE(person->isInserted());
  EXPECT_EQ(person->managedObjectContext(), context);
  EXPECT_TRUE(NS::isEqual(person->valueForKey(u"age"_qs), NS::box(7)));  // default, compared numerically
  EXPECT_EQ(NS::count(person->valueForKey(u"projects"_qs)), 0u);
  EXPECT_TRUE(context->hasChanges());
  EXPECT_EQ(context->objectWithID(person->objectID()), person);
  EXPECT_TRUE(context->registeredObjects()->containsObject(Id(person)));
}

TEST_F(ObjectGraphTest, InsertionByEntityNameReachesTheSubclass) {
  objectgraph::ModelBuilder b;
  b.entity(u"Person"_qs).className(u"OGTestPerson"_qs).attribute(u"name"_qs, NSStringAttributeType);
  Ref<NSPersistentStoreCoordinator> c = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(b.build());
  c->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  Ref<NSManagedObjectContext> ctx = NSManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType);
  ctx->setPersistentStoreCoordinator(c);
  Ref<OGTestPerson> person =
      NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Person"_qs, ctx).as<OGTestPerson>();
  ASSERT_TRUE(person);
  EXPECT_EQ(person->awakeFromInsertCount, 1);
  person->setValueForKey(Id(u"ada"_qs), u"name"_qs);  // KVC reaches the registered setter
  EXPECT_EQ(person->setterCalls, 1);
  EXPECT_EQ(Boxing<QString>::unbox(person->valueForKey(u"name"_qs)), u"ADA"_qs);
  Ref<NSError> error;
  ASSERT_TRUE(ctx->saveError(&error));
  const Ref<NSManagedObjectID> id = person->objectID();
  ctx->reset();
  Ref<OGTestPerson> fetched = ctx->objectWithID(id).as<OGTestPerson>();
  ASSERT_TRUE(fetched);
  EXPECT_TRUE(fetched->isFault());
  EXPECT_EQ(Boxing<QString>::unbox(fetched->valueForKey(u"name"_qs)), u"ADA"_qs);
  EXPECT_EQ(fetched->awakeFromFetchCount, 1);
  EXPECT_EQ(fetched->awakeFromInsertCount, 0);  // made by the factory, not the initialiser
}

TEST_F(ObjectGraphTest, IdentityMapEntryGoesWithTheObject) {
  Ref<NSManagedObject> person = insert(u"Person"_qs);
  save();
  const Ref<NSManagedObjectID> id = person->objectID();
  EXPECT_EQ(context->objectWithID(id), person);
  WeakRef<NSManagedObject> weak(person);
  person = nullptr;
  EXPECT_FALSE(weak.lock());
  EXPECT_FALSE(context->registeredObjectForID(id));
  Ref<NSManagedObject> again = context->objectWithID(id);  // a new fault for the same row
  EXPECT_TRUE(again->isFault());
  EXPECT_TRUE(NS::isEqual(again->objectID(), id));
}

TEST_F(ObjectGraphTest, PrimitiveAccessNotifiesNothingAndRegistersNoChange) {
  Ref<NSManagedObject> person = insert(u"Person"_qs);
  save();
  Ref<OGKVORecorder> recorder = OGKVORecorder::alloc();
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"name"_qs, NSKeyValueObservingOptionNew, nullptr);
  person->setPrimitiveValueForKey(Id(u"quiet"_qs), u"name"_qs);
  EXPECT_TRUE(recorder->seen.empty());
  EXPECT_FALSE(person->isUpdated());
  EXPECT_FALSE(context->hasChanges());
  // primitive<Key> and setPrimitive<Key>: are resolved at run time.
  const Id args[1] = {Id(u"resolved"_qs)};
  person->performWithArguments(HB_SEL("setPrimitiveName:"), args);
  EXPECT_EQ(Boxing<QString>::unbox(person->performWithArguments(HB_SEL("primitiveName"), {})), u"resolved"_qs);
  EXPECT_EQ(Boxing<QString>::unbox(person->primitiveValueForProperty(model->entityNamed(u"Person"_qs)
                                                                          ->propertyNamed(u"name"_qs)
                                                                          .get())),
            u"resolved"_qs);
  person->setValueForKey(Id(u"loud"_qs), u"name"_qs);
  EXPECT_EQ(recorder->count(u"name"_qs, Id(person)), 1);
  EXPECT_TRUE(person->isUpdated());
  person->removeObserverForKeyPath(recorder.get(), u"name"_qs);
  EXPECT_EQ(HB::Testing::raisedName([&] { person->primitiveValueForKey(u"nope"_qs); }), QString(NSUnknownKeyException));
}

TEST_F(ObjectGraphTest, ChangedAndCommittedValues) {
  Ref<NSManagedObject> person = insert(u"Person"_qs);
  person->setValueForKey(Id(u"a"_qs), u"name"_qs);
  save();
  EXPECT_EQ(person->changedValues()->count(), 0u);
  person->setValueForKey(Id(u"b"_qs), u"name"_qs);
  person->setValueForKey(Id(u"scratch"_qs), u"note"_qs);  // transient: marks updated, never "changed"
  const Ref<NSDictionary> changed = person->changedValues();
  EXPECT_EQ(changed->count(), 1u);
  EXPECT_EQ(Boxing<QString>::unbox(changed->objectForKey(u"name"_qs)), u"b"_qs);
  EXPECT_EQ(Boxing<QString>::unbox(person->committedValuesForKeys(nullptr)->objectForKey(u"name"_qs)), u"a"_qs);
}

// Each row: what to do, then the expected partners on both sides.
TEST_F(ObjectGraphTest, InversesAreMaintainedAtOnce) {
  {
    SCOPED_TRACE("to-one sets the to-many inverse, and moving leaves the old set");
    Ref<NSManagedObject> p = insert(u"Person"_qs), c1 = insert(u"Company"_qs), c2 = insert(u"Company"_qs);
    p->setValueForKey(Id(c1), u"employer"_qs);
    EXPECT_TRUE(related(c1, u"employees"_qs)->containsObject(Id(p)));
    p->setValueForKey(Id(c2), u"employer"_qs);
    EXPECT_FALSE(related(c1, u"employees"_qs)->containsObject(Id(p)));
    EXPECT_TRUE(related(c2, u"employees"_qs)->containsObject(Id(p)));
  }
  {
    SCOPED_TRACE("to-many add sets the to-one and steals from the previous set");
    Ref<NSManagedObject> p = insert(u"Person"_qs), c1 = insert(u"Company"_qs), c2 = insert(u"Company"_qs);
    c1->mutableSetValueForKey(u"employees"_qs)->addObject(Id(p));
    EXPECT_EQ(p->valueForKey(u"employer"_qs), Id(c1));
    c2->mutableSetValueForKey(u"employees"_qs)->addObject(Id(p));
    EXPECT_EQ(p->valueForKey(u"employer"_qs), Id(c2));
    EXPECT_EQ(NS::count(related(c1, u"employees"_qs)), 0u);
    c2->mutableSetValueForKey(u"employees"_qs)->removeObject(Id(p));
    EXPECT_FALSE(p->valueForKey(u"employer"_qs));
  }
  {
    SCOPED_TRACE("many-to-many");
    Ref<NSManagedObject> a = insert(u"Person"_qs), b = insert(u"Person"_qs), x = insert(u"Project"_qs);
    x->setValueForKey(Id(NSSet::of({Id(a), Id(b)})), u"members"_qs);
    EXPECT_TRUE(related(a, u"projects"_qs)->containsObject(Id(x)));
    EXPECT_TRUE(related(b, u"projects"_qs)->containsObject(Id(x)));
    a->mutableSetValueForKey(u"projects"_qs)->removeObject(Id(x));
    EXPECT_EQ(related(x, u"members"_qs)->count(), 1u);
  }
  {
    SCOPED_TRACE("one-to-one stealing clears the previous partner");
    Ref<NSManagedObject> a = insert(u"Person"_qs), b = insert(u"Person"_qs), c = insert(u"Person"_qs);
    a->setValueForKey(Id(b), u"partner"_qs);
    EXPECT_EQ(b->valueForKey(u"partner"_qs), Id(a));
    c->setValueForKey(Id(b), u"partner"_qs);
    EXPECT_EQ(b->valueForKey(u"partner"_qs), Id(c));
    EXPECT_FALSE(a->valueForKey(u"partner"_qs));
  }
}

TEST_F(ObjectGraphTest, InverseChangesNotifyBothSidesOnce) {
  Ref<NSManagedObject> p = insert(u"Person"_qs), c = insert(u"Company"_qs);
  Ref<OGKVORecorder> recorder = OGKVORecorder::alloc();
  p->addObserverForKeyPathOptionsContext(recorder.get(), u"employer"_qs, NSKeyValueObservingOptionNew, nullptr);
  c->addObserverForKeyPathOptionsContext(recorder.get(), u"employees"_qs, NSKeyValueObservingOptionNew, nullptr);
  p->setValueForKey(Id(c), u"employer"_qs);
  EXPECT_EQ(recorder->count(u"employer"_qs, Id(p)), 1);
  EXPECT_EQ(recorder->count(u"employees"_qs, Id(c)), 1);  // no echo back and forth
  EXPECT_EQ(related(c, u"employees"_qs)->count(), 1u);
  p->removeObserverForKeyPath(recorder.get(), u"employer"_qs);
  c->removeObserverForKeyPath(recorder.get(), u"employees"_qs);
}

TEST_F(ObjectGraphTest, InverseOfAToManyFaultIsKeptUntilItFires) {
  Ref<NSManagedObject> c = insert(u"Company"_qs), p1 = insert(u"Person"_qs);
  p1->setValueForKey(Id(c), u"employer"_qs);
  save();
  context->refreshObjectMergeChanges(c, false);
  ASSERT_TRUE(c->isFault());
  Ref<NSManagedObject> p2 = insert(u"Person"_qs);
  p2->setValueForKey(Id(c), u"employer"_qs);
  EXPECT_TRUE(c->hasFaultForRelationshipNamed(u"employees"_qs));
  const Ref<NSSet> employees = related(c, u"employees"_qs);
  EXPECT_EQ(employees->count(), 2u);
  EXPECT_TRUE(employees->containsObject(Id(p2)));
  EXPECT_FALSE(c->hasFaultForRelationshipNamed(u"employees"_qs));
}

TEST_F(ObjectGraphTest, RefreshToFaultBreaksACycle) {
  WeakRef<NSManagedObject> weakPerson, weakCompany;
  {
    Ref<NSManagedObject> p = insert(u"Person"_qs), c = insert(u"Company"_qs);
    p->setValueForKey(Id(c), u"employer"_qs);
    save();
    weakPerson = p;
    weakCompany = c;
    // Loaded pair: each holds the other.
    ASSERT_EQ(related(c, u"employees"_qs)->count(), 1u);
    context->refreshObjectMergeChanges(p, false);
    context->refreshObjectMergeChanges(c, false);
    EXPECT_TRUE(p->isFault());
  }
  EXPECT_FALSE(weakPerson.lock());
  EXPECT_FALSE(weakCompany.lock());
}

TEST_F(ObjectGraphTest, ContextDeallocationFreesLoadedPairs) {
  WeakRef<NSManagedObject> weakPerson;
  {
    Ref<NSManagedObjectContext> other = newContext();
    Ref<NSManagedObject> p = insert(u"Person"_qs, other), c = insert(u"Company"_qs, other);
    p->setValueForKey(Id(c), u"employer"_qs);
    save(other);
    weakPerson = p;
  }
  EXPECT_FALSE(weakPerson.lock());
}

TEST_F(ObjectGraphTest, FaultOfAVanishedRowRaises) {
  Ref<NSManagedObject> p = insert(u"Person"_qs);
  save();
  const Ref<NSManagedObjectID> id = p->objectID();
  Ref<NSManagedObjectContext> other = newContext();
  other->deleteObject(other->objectWithID(id));
  save(other);
  context->refreshObjectMergeChanges(p, false);
  EXPECT_EQ(HB::Testing::raisedName([&] { p->valueForKey(u"name"_qs); }), QString(NSObjectInaccessibleException));
  Ref<NSError> error;
  Ref<NSManagedObjectContext> third = newContext();
  EXPECT_FALSE(third->existingObjectWithIDError(id, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSManagedObjectReferentialIntegrityError);
}

}  // namespace
