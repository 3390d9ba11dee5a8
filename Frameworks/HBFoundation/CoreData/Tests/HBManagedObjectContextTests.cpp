// HBManagedObjectContext: making and set-up, dispatch on its queue, localisation and life cycle.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBPropertyDefinition.h"
#include "HBFoundation/CoreData/HBUndoManager.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueType.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A managed object whose deletion answers are set by the test.
class CtxTestRefusingObject : public HBManagedObject {
  HB_OBJECT(CtxTestRefusingObject, HBManagedObject)
public:
  bool isDeletable(Ref<NSError>* error) override {
    if (refuses && error) *error = NSError::errorWithDomainCodeUserInfo(u"test"_qs, 1, nullptr);
    return !refuses;
  }
  bool isKeepingLastValues() override { return keepsLastValues; }
  void willBeDeleted() override { ++willBeDeletedCalls; }

  bool refuses = false;
  bool keepsLastValues = false;
  int willBeDeletedCalls = 0;

protected:
  CtxTestRefusingObject() = default;
};

HB_IMPLEMENT_CLASS(CtxTestRefusingObject, HBManagedObject) {}

// The class of an entity with a persistent attribute size.
class CtxTestTypedObject : public HBManagedObject {
  HB_OBJECT(CtxTestTypedObject, HBManagedObject)
protected:
  CtxTestTypedObject() = default;
};

HB_IMPLEMENT_CLASS(CtxTestTypedObject, HBManagedObject) {}

namespace {

class HBContextTest : public ::testing::Test {
protected:
  void SetUp() override {
    objectgraph::ModelBuilder b;
    b.entity(u"Thing"_qs).className(u"CtxTestRefusingObject"_qs).attribute(u"name"_qs, NSStringAttributeType);
    model = HBManagedObjectTesting::builtModel(b);
    ASSERT_TRUE(model);
    coordinator = HBManagedObjectTesting::inMemoryCoordinator(model);
    context = HBManagedObjectTesting::newContext(coordinator);
  }
  void TearDown() override { context->dispose(); }

  Ref<CtxTestRefusingObject> insertThing() {
    return NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Thing"_qs, context)
        .as<CtxTestRefusingObject>();
  }

  Ref<NSManagedObjectModel> model;
  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<HBManagedObjectContext> context;
};

TEST_F(HBContextTest, MainQueueContextIsSetUpOnTheMainQueue) {
  EXPECT_EQ(context->concurrencyType(), NSMainQueueConcurrencyType);
  EXPECT_TRUE(context->isCurrentDispatchQueue());
  const Ref<HBUndoManager> undo = context->undoManager().as<HBUndoManager>();
  ASSERT_TRUE(undo);
  EXPECT_TRUE(undo->groupsByEvent());
  EXPECT_TRUE(context->areCyclesSyncedWithUndoGroups());
  EXPECT_FALSE(context->isLastValuesRegistrationEnabled());  // the owner enables it
  ASSERT_TRUE(context->locality());
  EXPECT_FALSE(context->locality()->language().isEmpty());
  EXPECT_FALSE(context->isMigrating());
}

TEST_F(HBContextTest, BackgroundContextRunsOnItsOwnQueueAndDoesNotGroupByEvent) {
  Ref<HBManagedObjectContext> background;
  std::atomic<bool> handlerOnQueue{false};
  meta<HBManagedObjectContext>().createBackgroundContextWithCompletionHandler([&](Ref<HBManagedObjectContext> made) {
    handlerOnQueue = made->isCurrentDispatchQueue() && !NSThread::isMainThread();
    background = made;
  });
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return bool(background); }));
  EXPECT_TRUE(handlerOnQueue);
  EXPECT_EQ(background->concurrencyType(), NSPrivateQueueConcurrencyType);
  EXPECT_FALSE(background->isCurrentDispatchQueue());
  EXPECT_TRUE(background->dispatchQueueLabel().startsWith(u"HBManagedObjectContext <"_qs));
  bool groupsByEvent = true;
  background->synchronouslyDispatchBlock([&] { groupsByEvent = background->undoManager()->groupsByEvent(); });
  EXPECT_FALSE(groupsByEvent);
  background->synchronouslyDispatchBlock([&] { background->dispose(); });
}

TEST_F(HBContextTest, SynchronousDispatchFromInsideRunsAtOnce) {
  const Ref<HBManagedObjectContext> background =
      HBManagedObjectContext::alloc()->initWithConcurrencyType(NSPrivateQueueConcurrencyType);
  std::vector<int> order;
  background->synchronouslyDispatchBlock([&] {
    order.push_back(1);
    EXPECT_TRUE(background->isCurrentDispatchQueue());
    EXPECT_TRUE(background->isCurrentQueueForObjectAccess());
    background->synchronouslyDispatchBlock([&] { order.push_back(2); });
    background->dynamicallyDispatchBlock([&] { order.push_back(3); });
    order.push_back(4);
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  std::atomic<bool> ran{false};
  background->withDispatchKindDispatchBlock(HBDispatchKind(7), [&] { ran = true; });  // unknown kind: nothing
  background->asynchronouslyDispatchBlock([&] { ran = true; });
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return ran.load(); }));
  background->synchronouslyDispatchBlock([&] { background->dispose(); });
}

TEST_F(HBContextTest, AsCurrentQueueMarksTheCallingThread) {
  const Ref<HBManagedObjectContext> background =
      HBManagedObjectContext::alloc()->initWithConcurrencyType(NSPrivateQueueConcurrencyType);
  bool marked = false;
  background->asCurrentQueuePerformBlock([&] { marked = background->isCurrentDispatchQueue(); });
  EXPECT_TRUE(marked);
  EXPECT_FALSE(background->isCurrentDispatchQueue());
  Ref<NSError> error;
  background->synchronouslyDispatchPreservingErrorUsingBlock(&error, [](Ref<NSError>* inner) {
    ASSERT_NE(inner, nullptr);
    *inner = NSError::errorWithDomainCodeUserInfo(u"test"_qs, 3, nullptr);
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 3);
  background->synchronouslyDispatchPreservingErrorUsingBlock(nullptr, [](Ref<NSError>* inner) { EXPECT_EQ(inner, nullptr); });
  background->synchronouslyDispatchBlock([&] { background->dispose(); });
}

TEST_F(HBContextTest, DelayedDispatchOfAReleasedContextDoesNothing) {
  std::atomic<int> ran{0};
  {
    Ref<HBManagedObjectContext> shortLived = HBManagedObjectContext::alloc()->init();
    shortLived->asynchronouslyDispatchAfterDelayUseWallTimeBlock(0.001, false, [&] { ++ran; });
    shortLived->dispose();
  }
  context->asynchronouslyDispatchAfterDelayUseWallTimeBlock(0.001, false, [&] { ran += 10; });
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return ran.load() >= 10; }));
  EXPECT_EQ(ran.load(), 10);
}

TEST_F(HBContextTest, PreferredLocalizationsWithoutLanguagesOrLocaleFallBack) {
  context->setPreferredLocalizationsLocale(NSArray::arrayWithObject(Id(u"en"_qs)), u"en_US"_qs);
  EXPECT_EQ(context->locality()->language(), u"en"_qs);
  EXPECT_EQ(context->locality()->localeIdentifier(), u"en_US"_qs);
  context->setPreferredLocalizationsLocale(NSArray::array(), QString());
  EXPECT_FALSE(context->locality()->language().isEmpty());
  EXPECT_FALSE(context->locality()->localeIdentifier().isEmpty());
  // A key without a text answers the default, or the key itself.
  EXPECT_EQ(context->localizedStringForKeyValue(u"no.such.key.anywhere"_qs, u"Default"_qs), u"Default"_qs);
}

TEST_F(HBContextTest, DeletingAnObjectThatRefusesRaises) {
  const Ref<CtxTestRefusingObject> thing = insertThing();
  thing->refuses = true;
  EXPECT_EQ(HB::Testing::raisedName([&] { context->deleteObject(thing); }), NSInternalInconsistencyException);
  EXPECT_FALSE(thing->isDeleted());
}

TEST_F(HBContextTest, DeletingTellsTheObjectAndQueuesMomentOne) {
  const Ref<CtxTestRefusingObject> thing = insertThing();
  context->processPendingChanges();
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return !context->isInChangeGroup(); }));
  thing->keepsLastValues = true;
  context->enableLastValuesRegistration();
  context->deleteObject(thing);
  EXPECT_EQ(thing->willBeDeletedCalls, 1);
  EXPECT_TRUE(context->changeForLastValuesHasBeenRegisteredInCurrentChangeGroup());
  EXPECT_NE(context->needsPerformPendingActionsNotificationsMask() & 2u, 0u);
  EXPECT_TRUE(context->isInChangeGroup());
}

TEST_F(HBContextTest, ResetAndDisposeEndTheContextsState) {
  insertThing();
  context->reset();
  EXPECT_FALSE(context->isResetting());
  EXPECT_FALSE(context->isMaintainingLookupTableByUniqueID());
  EXPECT_EQ(NS::count(Id(context->registeredObjects())), 0u);

  bool ran = false;
  context->delayedPerformWithMomentRestrictionBlock(0, [&] { ran = true; });
  context->dispose();
  EXPECT_TRUE(context->isDisposing());
  EXPECT_TRUE(context->hb_isDisposed());
  context->dispose();  // once
  context->closeImplicitChangeGroup();
  EXPECT_FALSE(ran);  // released without running
}

TEST_F(HBContextTest, ProcessingPendingChangesRunsAsTheQueueFromAnyThread) {
  const Ref<HBManagedObjectContext> background =
      HBManagedObjectContext::alloc()->initWithConcurrencyType(NSPrivateQueueConcurrencyType);
  background->setPersistentStoreCoordinator(coordinator);
  // Fetches and processing enter the queue by themselves; the objects are used on it only.
  Ref<NSError> error;
  background->synchronouslyDispatchBlock([&] {
    NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Thing"_qs, background);
  });
  background->processPendingChanges();
  EXPECT_TRUE(background->saveError(&error)) << NS::description(error).toStdString();
  background->synchronouslyDispatchBlock([&] { background->dispose(); });
}

objectgraph::ModelBuilder& describeTypedModel(objectgraph::ModelBuilder& b) {
  b.entity(u"Typed"_qs).className(u"CtxTestTypedObject"_qs);
  b.attribute(u"size"_qs, NSInteger64AttributeType);
  return b;
}

TEST(HBContextValueTypeTest, TheClassAnswersTheValueTypeOfItsProperties) {
  HBManagedObjectTesting::Stack& shared = HBManagedObjectTesting::sharedStack<describeTypedModel>();
  const HBManagedObjectTesting::StackView stack{shared, shared.newContext()};
  const Ref<HBValueType> expected = stack.entity(u"Typed"_qs)->propertyForKey(u"size"_qs)->valueType();
  ASSERT_TRUE(expected);
  const NSClass* cls = CtxTestTypedObject::classObject();
  EXPECT_EQ(stack.context->valueTypeForKeyOfClass(u"size"_qs, cls).get(), expected.get());
  EXPECT_FALSE(stack.context->valueTypeForKeyOfClass(u"noSuchKey"_qs, cls));
  EXPECT_FALSE(stack.context->valueTypeForKeyOfClass(u"size"_qs, nullptr));
  stack.context->dispose();
}

}  // namespace
