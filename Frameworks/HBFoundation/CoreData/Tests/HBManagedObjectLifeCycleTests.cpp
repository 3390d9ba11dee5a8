// HBManagedObject life cycle: binding to the context, disposal and its errors, deletion and
// its undoing, transformable defaults, validation hooks and the tolerant entity keys.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBManagedObjectProperties.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"
#include "HBFoundation/ValueTypes/HBValueForUndefinedKeyMarker.h"

namespace {

// Counts the hooks the base calls and can refuse validation.
class MOLifeItem : public HBManagedObject {
  HB_OBJECT(MOLifeItem, HBManagedObject)
public:
  struct ClassMethods : HBManagedObject::ClassMethods {
    // Each object must get its own copy of this default.
    Id defaultValueForTransformableTags() { return Id(NSArray::of({Id(u"new"_qs)})); }
  };
  HB_PERSISTENT_PROPERTY(QString, "title", title, Title)
  HB_PERSISTENT_PROPERTY(Id, "tags", tags, Tags)
  bool validate(Ref<NSError>* error) override {
    ++validateCalls;
    if (refuseValidation && error) *error = NSError::errorWithDomainCodeUserInfo(u"test"_qs, 1, nullptr);
    return !refuseValidation && HBManagedObject::validate(error);
  }
  int validateCalls = 0;
  bool refuseValidation = false;

protected:
  MOLifeItem() = default;
};

class MOLifeSubItem : public MOLifeItem {
  HB_OBJECT(MOLifeSubItem, MOLifeItem)
protected:
  MOLifeSubItem() = default;
};

class MOLifeOther : public HBManagedObject {
  HB_OBJECT(MOLifeOther, HBManagedObject)
protected:
  MOLifeOther() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(MOLifeOther, HBManagedObject) {}
HB_IMPLEMENT_CLASS(MOLifeItem, HBManagedObject) {
  HB_CLASS_METHOD(b, "defaultValueForTransformableTags", MOLifeItem, defaultValueForTransformableTags);
}
HB_IMPLEMENT_CLASS(MOLifeSubItem, MOLifeItem) {}

namespace {

using HBManagedObjectTesting::Stack;
using HBManagedObjectTesting::StackView;

objectgraph::ModelBuilder& describeModel(objectgraph::ModelBuilder& b) {
  b.entity(u"LifeItem"_qs).className(u"MOLifeItem"_qs);
  b.attribute(u"title"_qs, NSStringAttributeType);
  b.attribute(u"tags"_qs, NSTransformableAttributeType);
  b.entity(u"LifeSubItem"_qs).className(u"MOLifeSubItem"_qs).parent(u"LifeItem"_qs);
  b.entity(u"LifeOther"_qs).className(u"MOLifeOther"_qs);
  b.attribute(u"title"_qs, NSStringAttributeType);
  return b;
}

class HBManagedObjectLifeCycleTest : public ::testing::Test {
protected:
  Stack& shared = HBManagedObjectTesting::sharedStack<describeModel>();
  StackView stack{shared, shared.newContext()};
};

TEST_F(HBManagedObjectLifeCycleTest, InsertedObjectIsBoundToItsContextAndEntity) {
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->hbManagedObjectContext(), stack.context);
  EXPECT_EQ(item->hbEntity(), stack.entity(u"LifeItem"_qs).get());
  EXPECT_FALSE(item->isDisposed());
  EXPECT_FALSE(item->hb_isDisposed());
  EXPECT_FALSE(item->isBeingDealloced());
  EXPECT_TRUE(item->isNotDisposedReturningError(nullptr));
  EXPECT_TRUE(item->canBeInDerivedRelationship());
}

TEST_F(HBManagedObjectLifeCycleTest, ObjectOfAMigratingContextGetsNoContext) {
  // A plain platform context is one the platform made for a migration.
  const Ref<NSManagedObjectContext> migrating =
      NSManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType);
  migrating->setPersistentStoreCoordinator(stack.coordinator);
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs, migrating);
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->hbManagedObjectContext());
  EXPECT_TRUE(item->isDisposed());
  EXPECT_FALSE(item->arePersistentSideEffectsAllowed());
  // Validation without a context passes: the migration validates on its own terms.
  item->refuseValidation = true;
  EXPECT_TRUE(item->validateForInsert(nullptr));
  EXPECT_EQ(item->validateCalls, 0);
}

TEST_F(HBManagedObjectLifeCycleTest, DisposedObjectAnswersCode11) {
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  item->clearPManagedObjectContext();
  EXPECT_TRUE(item->isDisposed());
  Ref<NSError> error;
  EXPECT_FALSE(item->isNotDisposedReturningError(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), HBErrorDomain.string());
  EXPECT_EQ(error->code(), 11);
  EXPECT_EQ(error->localizedDescription(), u"Object of class MOLifeItem is disposed"_qs);
  error = nullptr;
  EXPECT_FALSE(item->hbManagedObjectContextReturningError(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 11);
  EXPECT_EQ(error->localizedDescription(),
            u"Object of class MOLifeItem is disposed, cannot access its context any longer"_qs);
  // Not asked for an error: none is made, the answer stays.
  EXPECT_FALSE(item->hbManagedObjectContextReturningError(nullptr));
}

TEST_F(HBManagedObjectLifeCycleTest, DeletionMarksBeingDeletedAndUndoClearsIt) {
  const Ref<NSUndoManager> undoManager = NSUndoManager::alloc()->init().as<NSUndoManager>();
  stack.context->setUndoManager(undoManager);
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  stack.context->processPendingChanges();
  ASSERT_TRUE(stack.context->saveError(nullptr));
  undoManager->removeAllActions();

  undoManager->beginUndoGrouping();
  stack.context->deleteObject(item);
  stack.context->processPendingChanges();
  undoManager->endUndoGrouping();
  EXPECT_TRUE(item->isBeingDeleted());
  EXPECT_FALSE(item->canBeInDerivedRelationship());

  undoManager->undo();
  stack.context->processPendingChanges();
  EXPECT_FALSE(item->isBeingDeleted());
  EXPECT_TRUE(item->canBeInDerivedRelationship());
}

TEST_F(HBManagedObjectLifeCycleTest, EachInsertedObjectGetsTheTransformableDefault) {
  const Ref<MOLifeItem> first = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  const Ref<MOLifeItem> second = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  EXPECT_TRUE(NS::isEqual(first->tags(), NSArray::of({Id(u"new"_qs)})));
  EXPECT_TRUE(NS::isEqual(second->tags(), NSArray::of({Id(u"new"_qs)})));
}

TEST_F(HBManagedObjectLifeCycleTest, ReinsertedObjectKeepsItsValues) {
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  item->setTags(Id(NSArray::of({Id(u"kept"_qs)})));
  ASSERT_TRUE(stack.context->saveError(nullptr));
  stack.context->deleteObject(item);
  stack.context->insertObject(item);
  EXPECT_TRUE(NS::isEqual(item->tags(), NSArray::of({Id(u"kept"_qs)})));
  EXPECT_FALSE(item->isBeingDeleted());
}

TEST_F(HBManagedObjectLifeCycleTest, ValidationHookRunsAfterThePlatformsValidation) {
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  EXPECT_TRUE(item->validateForInsert(nullptr));
  EXPECT_EQ(item->validateCalls, 1);
  item->refuseValidation = true;
  Ref<NSError> error;
  EXPECT_FALSE(item->validateForUpdate(&error));
  EXPECT_EQ(item->validateCalls, 2);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), u"test"_qs);
  // Deletion does not ask the hook.
  EXPECT_TRUE(item->validateForDelete(nullptr));
  EXPECT_EQ(item->validateCalls, 2);
}

TEST_F(HBManagedObjectLifeCycleTest, RefreshFromStoreTakesAnotherContextsChanges) {
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  item->setTitle(u"before"_qs);
  ASSERT_TRUE(stack.context->saveError(nullptr));
  item->refreshFromStore();  // nothing changed: nothing happens
  EXPECT_EQ(item->title(), u"before"_qs);

  const Ref<HBManagedObjectContext> other = HBManagedObjectTesting::sharedStack<describeModel>().newContext();
  const Ref<MOLifeItem> there = other->objectWithID(item->objectID()).as<MOLifeItem>();
  ASSERT_TRUE(there);
  // A fault made from the store is bound before it fires.
  EXPECT_TRUE(there->isFault());
  EXPECT_EQ(there->hbManagedObjectContext(), other);
  EXPECT_EQ(there->hbEntity(), stack.entity(u"LifeItem"_qs).get());
  EXPECT_FALSE(there->isBeingDealloced());
  there->setTitle(u"after"_qs);
  ASSERT_TRUE(other->saveError(nullptr));

  item->refreshFromStore();
  EXPECT_EQ(item->title(), u"after"_qs);
  EXPECT_FALSE(item->isBeingDeleted());
  EXPECT_FALSE(item->isBeingRefreshed());
}

TEST_F(HBManagedObjectLifeCycleTest, RefreshFromStoreOfAnObjectGoneFromTheStoreDeletesIt) {
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  ASSERT_TRUE(stack.context->saveError(nullptr));
  const Ref<HBManagedObjectContext> other = HBManagedObjectTesting::sharedStack<describeModel>().newContext();
  other->deleteObject(other->objectWithID(item->objectID()));
  ASSERT_TRUE(other->saveError(nullptr));

  item->refreshFromStore();
  EXPECT_TRUE(item->isBeingDeleted());
  EXPECT_FALSE(item->canBeInDerivedRelationship());
  EXPECT_TRUE(item->isFault());
}

TEST_F(HBManagedObjectLifeCycleTest, InsertedObjectIsNotRefreshed) {
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  item->setTitle(u"unsaved"_qs);
  item->refreshFromStore();
  EXPECT_EQ(item->title(), u"unsaved"_qs);
  EXPECT_FALSE(item->isBeingDeleted());
}

TEST_F(HBManagedObjectLifeCycleTest, TurningIntoAFaultKeepsTheContext) {
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  item->setTitle(u"saved"_qs);
  ASSERT_TRUE(stack.context->saveError(nullptr));
  stack.context->refreshObjectMergeChanges(item, false);
  EXPECT_TRUE(item->isFault());
  EXPECT_EQ(item->hbManagedObjectContext(), stack.context);
  EXPECT_EQ(item->title(), u"saved"_qs) << "the fault fires on the next read";
}

TEST_F(HBManagedObjectLifeCycleTest, DeletableByDefault) {
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  EXPECT_TRUE(item->isDeletable(nullptr));
  EXPECT_TRUE(item->isExplicitlyDeletable(nullptr));
  EXPECT_FALSE(item->isKeepingLastValues());
}

TEST_F(HBManagedObjectLifeCycleTest, IsKindOfEntityKeysAnswerBooleans) {
  const Ref<MOLifeItem> item = stack.insert<MOLifeItem>(u"LifeItem"_qs);
  const Ref<MOLifeItem> sub = stack.insert<MOLifeItem>(u"LifeSubItem"_qs);
  struct Row {
    const char* reason;
    Ref<MOLifeItem> object;
    QString key;
    bool expected;
  };
  const std::vector<Row> rows = {
      {"its own entity", item, u"isKindOfEntityLifeItem"_qs, true},
      {"a sub-entity is of its parent", sub, u"isKindOfEntityLifeItem"_qs, true},
      {"a parent is not of its sub-entity", item, u"isKindOfEntityLifeSubItem"_qs, false},
      {"an unrelated entity", item, u"isKindOfEntityLifeOther"_qs, false},
      {"an entity the model lacks answers NO instead of raising", item, u"isKindOfEntityNoSuchEntity"_qs, false},
      {"the class test still works", sub, u"isKindOfClassMOLifeItem"_qs, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    const Ref<NSNumber> answer = row.object->valueForKey(row.key).as<NSNumber>();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->boolValue(), row.expected);
  }
  EXPECT_EQ(HB::Testing::raisedName([&] { item->valueForKey(u"noSuchKey"_qs); }), u"NSUnknownKeyException"_qs);
  EXPECT_EQ(item->valueForKeyDefaultIfUnsupported(u"isKindOfEntityLifeItem"_qs, nullptr), Id())
      << "swallowing undefined keys answers the marker, so the default";
}

TEST_F(HBManagedObjectLifeCycleTest, IsKindOfEntitiesStopsAtTheFirstMatch) {
  const Ref<MOLifeItem> sub = stack.insert<MOLifeItem>(u"LifeSubItem"_qs);
  EXPECT_TRUE(sub->isKindOfEntities(Id(stack.entity(u"LifeItem"_qs))));
  EXPECT_TRUE(sub->isKindOfEntities(Id(NSArray::of({Id(stack.entity(u"LifeOther"_qs)), Id(stack.entity(u"LifeItem"_qs))}))));
  EXPECT_FALSE(sub->isKindOfEntities(Id(stack.entity(u"LifeOther"_qs))));
  EXPECT_FALSE(sub->isKindOfEntities(nullptr));
}

}  // namespace
