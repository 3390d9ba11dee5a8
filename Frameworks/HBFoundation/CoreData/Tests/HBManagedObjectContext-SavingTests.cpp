// HBManagedObjectContext(Saving): the validating-for-save flag, activities (our own tokens),
// waiting for asynchronous tasks and the persistent side-effects counter.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBProcessActivity.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SavingTest : public ::testing::Test {
protected:
  void SetUp() override {
    objectgraph::ModelBuilder b;
    b.entity(u"Note"_qs).attribute(u"text"_qs, NSStringAttributeType);
    model = HBManagedObjectTesting::builtModel(b);
    ASSERT_TRUE(model);
    coordinator = HBManagedObjectTesting::inMemoryCoordinator(model);
    context = HBManagedObjectTesting::newContext(coordinator);
  }
  void TearDown() override { context->dispose(); }

  Ref<NSManagedObjectModel> model;
  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<HBManagedObjectContext> context;
};

TEST_F(SavingTest, SaveClearsTheFlagAndTheBlockFormRestoresIt) {
  context->setIsValidatingForSave(true);
  Ref<NSError> error;
  EXPECT_TRUE(context->saveError(&error));
  EXPECT_FALSE(context->isValidatingForSave());  // cleared although it was set before

  bool inside = false;
  context->performValidatingForSaveUsingBlock([&] { inside = context->isValidatingForSave(); });
  EXPECT_TRUE(inside);
  EXPECT_FALSE(context->isValidatingForSave());
  context->setIsValidatingForSave(true);
  context->performValidatingForSaveUsingBlock([] {});
  EXPECT_TRUE(context->isValidatingForSave());
  context->setIsValidatingForSave(false);
  EXPECT_TRUE(context->hb_validateChangesForSave(&error));
  EXPECT_TRUE(context->validateAllObjects(&error));
}

TEST_F(SavingTest, DirtyContextHoldsAnActivityUntilSaved) {
  NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Note"_qs, context);
  context->processPendingChanges();
  ASSERT_TRUE(context->hasChanges());
  context->setDisablesSuddenTerminationWhileDirty(true);
  EXPECT_TRUE(context->disablesSuddenTerminationWhileDirty());
  const Ref<HBProcessActivity> activity = context->hasChangesActivity();
  ASSERT_TRUE(activity);
  EXPECT_EQ(activity->reason(), u"Context has changes"_qs);
  EXPECT_EQ(activity->options(), 0xFFFFFFu);
  Ref<NSError> error;
  ASSERT_TRUE(context->saveError(&error));
  EXPECT_FALSE(context->hasChangesActivity());
  // Ended on a later turn of the context's queue.
  EXPECT_TRUE(HB::Testing::runMainLoopUntil([&] { return activity->isEnded(); }));

  NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Note"_qs, context);
  context->processPendingChanges();
  EXPECT_TRUE(context->hasChangesActivity());
  context->setDisablesSuddenTerminationWhileDirty(false);
  EXPECT_FALSE(context->hasChangesActivity());
  EXPECT_FALSE(context->disablesSuddenTerminationWhileDirty());
}

TEST_F(SavingTest, WaitingBlocksRunInOrderAfterTheLastTask) {
  std::vector<int> ran;
  context->performAfterAsynchronousTasks([&](const Ref<NSError>& error) {
    EXPECT_FALSE(error);
    ran.push_back(0);
  });
  EXPECT_EQ(ran, (std::vector<int>{0}));  // no task: at once
  context->incrementAsynchronousTaskCount();
  context->incrementAsynchronousTaskCount();
  ASSERT_TRUE(context->asynchronousTaskActivity());
  EXPECT_EQ(context->asynchronousTaskActivity()->reason(), u"Asynchronous task"_qs);
  context->performAfterAsynchronousTasks([&](const Ref<NSError>& error) { ran.push_back(error ? -1 : 1); });
  context->performAfterAsynchronousTasks([&](const Ref<NSError>& error) { ran.push_back(error ? -1 : 2); });
  EXPECT_TRUE(context->areAsynchronousTasksPending());
  context->decrementAsynchronousTaskCount();
  EXPECT_EQ(ran, (std::vector<int>{0}));
  context->decrementAsynchronousTaskCount();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(context->areAsynchronousTasksPending());
  EXPECT_FALSE(context->asynchronousTaskActivity());
}

TEST_F(SavingTest, DisposingHandsWaitingBlocksTheDisposingErrorOnce) {
  int calls = 0;
  Ref<NSError> received;
  context->incrementAsynchronousTaskCount();
  context->performAfterAsynchronousTasks([&](const Ref<NSError>& error) {
    ++calls;
    received = error;
  });
  context->dispose();
  context->dispose();
  context->decrementAsynchronousTaskCount();  // nothing while disposing
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->domain(), QString(HBErrorDomain));
  EXPECT_EQ(received->code(), 11);
  EXPECT_TRUE(received->localizedDescription().endsWith(u" is being disposed"_qs));
  EXPECT_FALSE(context->asynchronousTaskActivity());
}

TEST_F(SavingTest, SideEffectsAllowedOnlyWhenBalanced) {
  EXPECT_TRUE(context->arePersistentSideEffectsAllowed());
  context->disablePersistentSideEffects();
  context->disablePersistentSideEffects();
  context->enablePersistentSideEffects();
  EXPECT_FALSE(context->arePersistentSideEffectsAllowed());
  context->enablePersistentSideEffects();
  EXPECT_TRUE(context->arePersistentSideEffectsAllowed());
}

}  // namespace
