// HBManagedObject accessors made at run time: which selectors a class answers, what the
// generated and typed accessors do, notifications, permission and presentation modes.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBManagedObjectProperties.h"
#include "HBFoundation/CoreData/HBPersistentPropertyDefinition.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <vector>

namespace {

// Persistent attributes title, duration, Note (capital in the model), lockedNote (refused by
// mayChangeLockedNoteError:), directory; to-many subtasks ⟷ to-one parent; derived total
// (declared, so setDirectTotal: exists) and hidden (not declared by the class, never settable).
class MOTask : public HBManagedObject {
  HB_OBJECT(MOTask, HBManagedObject)
public:
  HB_PERSISTENT_PROPERTY(QString, "title", title, Title)
  HB_PERSISTENT_PROPERTY(double, "duration", duration, Duration)
  HB_TO_MANY_PROPERTY("subtasks", subtasks, Subtasks)
  HB_DERIVED_PROPERTY(Id, "total", total)
  Id calculateDerivedTotal() { return NS::box(duration() * 2); }
  bool mayChangeLockedNoteError(Ref<NSError>* error) {
    if (error) *error = NSError::errorWithDomainCodeUserInfo(u"locked"_qs, 7, nullptr);
    return false;
  }
  uint64_t presentationModeForTitleDescription(Id* description) {
    if (description) *description = Id(u"shown"_qs);
    return 3;
  }
  // KVO bookkeeping of the notifications the generated accessors send.
  void willChangeValueForKey(const QString& key) override {
    changes.push_back(u"will "_qs + key);
    HBManagedObject::willChangeValueForKey(key);
  }
  void didChangeValueForKey(const QString& key) override {
    changes.push_back(u"did "_qs + key);
    HBManagedObject::didChangeValueForKey(key);
  }
  std::vector<QString> changes;

protected:
  MOTask() = default;
};

// A sub-entity's class: inherits the typed accessors, which must find the sub-entity's
// (shared) definitions, and adds a property of its own.
class MOMilestone : public MOTask {
  HB_OBJECT(MOMilestone, MOTask)
public:
  HB_PERSISTENT_PROPERTY(QString, "deadline", deadline, Deadline)

protected:
  MOMilestone() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(MOMilestone, MOTask) {}
HB_IMPLEMENT_CLASS(MOTask, HBManagedObject) {
  HB_METHOD(b, "calculateDerivedTotal", MOTask, calculateDerivedTotal);
  HB_OUT_METHOD(b, "mayChangeLockedNoteError:", MOTask, mayChangeLockedNoteError);
  HB_OUT_METHOD(b, "presentationModeForTitleDescription:", MOTask, presentationModeForTitleDescription);
  b.property("total", &MOTask::total);
}

namespace {

using HBManagedObjectTesting::Stack;
using HBManagedObjectTesting::StackView;

objectgraph::ModelBuilder& describeModel(objectgraph::ModelBuilder& b) {
  b.entity(u"Task"_qs).className(u"MOTask"_qs);
  b.attribute(u"title"_qs, NSStringAttributeType);
  b.attribute(u"duration"_qs, NSDoubleAttributeType);
  b.attribute(u"Note"_qs, NSStringAttributeType);
  b.attribute(u"lockedNote"_qs, NSStringAttributeType);
  b.attribute(u"directory"_qs, NSStringAttributeType);
  b.toMany(u"subtasks"_qs, u"Task"_qs).inverse(u"parent"_qs);
  b.toOne(u"parent"_qs, u"Task"_qs).inverse(u"subtasks"_qs);
  b.entity(u"Milestone"_qs).className(u"MOMilestone"_qs).parent(u"Task"_qs);
  b.attribute(u"deadline"_qs, NSStringAttributeType);
  return b;
}

class HBManagedObjectPropertyAccessorsTest : public ::testing::Test {
protected:
  Stack& shared = HBManagedObjectTesting::sharedStack<describeModel>();
  StackView stack{shared, shared.newContext()};
  Ref<MOTask> task = stack.insert<MOTask>(u"Task"_qs);
};

TEST_F(HBManagedObjectPropertyAccessorsTest, ClassAnswersTheSelectorsOfItsProperties) {
  struct Row {
    const char* selector;
    bool answered;
    const char* reason;
  };
  const std::vector<Row> rows = {
      {"duration", true, "persistent getter"},
      {"directDuration", true, "direct getter"},
      {"setDuration:", true, "persistent setter"},
      {"setDirectDuration:", true, "direct persistent setter"},
      {"Note", true, "a capitalised property by its own name"},
      {"setNote:", true, "the capitalised name is found by the second lookup"},
      {"directNote", true, "direct getter of the capitalised name"},
      {"setDirectory:", true, "a property whose name begins with \"direct\""},
      {"subtasks", true, "to-many getter"},
      {"addSubtasks:", true, "adder"},
      {"addDirectSubtasks:", true, "direct adder"},
      {"removeSubtasks:", true, "remover"},
      {"removeDirectSubtasks:", true, "direct remover"},
      {"addSubtasksObject:", false, "single-object mutators are the platform's"},
      {"addParent:", false, "a to-one gets no adder"},
      {"total", true, "derived getter"},
      {"directTotal", true, "alternative derived getter"},
      {"setDirectTotal:", true, "declared derived property"},
      {"setTotal:", false, "a derived property has no plain setter"},
      {"noSuchKey", false, "not a property"},
      {"setNoSuchKey:", false, "not a property"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    SCOPED_TRACE(row.selector);
    EXPECT_EQ(task->respondsToSelector(NSSelectorFromString(QString::fromUtf8(row.selector))), row.answered);
  }
}

TEST_F(HBManagedObjectPropertyAccessorsTest, GeneratedAndTypedAccessorsShareTheValue) {
  task->perform<void>(HB_SEL("setTitle:"), u"Plan"_qs);
  EXPECT_EQ(task->title(), u"Plan"_qs);
  task->setDirectTitle(u"Build"_qs);
  EXPECT_EQ(task->perform<QString>(HB_SEL("directTitle")), u"Build"_qs);
  EXPECT_TRUE(NS::isEqual(task->valueForKey(u"title"_qs), Id(u"Build"_qs)));
  task->perform<void>(HB_SEL("setNote:"), u"capital"_qs);
  EXPECT_TRUE(NS::isEqual(task->primitiveValueForKey(u"Note"_qs), Id(u"capital"_qs)));
  task->perform<void>(HB_SEL("setDirectory:"), u"/tmp"_qs);
  EXPECT_TRUE(NS::isEqual(task->primitiveValueForKey(u"directory"_qs), Id(u"/tmp"_qs)));
}

TEST_F(HBManagedObjectPropertyAccessorsTest, SubEntitiesShareTheInheritedAccessors) {
  const Ref<MOMilestone> milestone = stack.insert<MOMilestone>(u"Milestone"_qs);
  ASSERT_TRUE(milestone);
  // The typed accessors of MOTask meet two entities; each object reads its own value.
  task->setTitle(u"task"_qs);
  milestone->setTitle(u"milestone"_qs);
  milestone->setDeadline(u"Friday"_qs);
  EXPECT_EQ(task->title(), u"task"_qs);
  EXPECT_EQ(milestone->title(), u"milestone"_qs);
  EXPECT_EQ(milestone->deadline(), u"Friday"_qs);
  EXPECT_TRUE(milestone->respondsToSelector(HB_SEL("setDirectDeadline:")));
  EXPECT_FALSE(task->respondsToSelector(HB_SEL("deadline"))) << "the parent entity has no deadline";
  EXPECT_EQ(milestone->propertyForKey(u"title"_qs), task->propertyForKey(u"title"_qs))
      << "persistent definitions are shared with sub-entities";
  milestone->addSubtasks(NSSet::setWithObject(Id(task)));
  EXPECT_EQ(task->valueForKey(u"parent"_qs), Id(milestone));
}

TEST_F(HBManagedObjectPropertyAccessorsTest, SetterSendsNotificationsEvenForAnEqualValue) {
  task->setDuration(2);
  task->changes.clear();
  task->setDuration(2);
  EXPECT_EQ(task->changes, (std::vector<QString>{u"will duration"_qs, u"did duration"_qs}));
}

TEST_F(HBManagedObjectPropertyAccessorsTest, AdderAndRemoverChangeTheRelationshipAndItsInverse) {
  const Ref<MOTask> child = stack.insert<MOTask>(u"Task"_qs);
  task->addSubtasks(NSSet::setWithObject(Id(child)));
  EXPECT_TRUE(task->subtasks()->containsObject(Id(child)));
  EXPECT_EQ(child->valueForKey(u"parent"_qs), Id(task));
  task->perform<void>(HB_SEL("removeSubtasks:"), NSSet::setWithObject(Id(child)));
  EXPECT_EQ(NS::count(Id(task->subtasks())), 0u);
  EXPECT_EQ(child->valueForKey(u"parent"_qs), Id());
}

TEST_F(HBManagedObjectPropertyAccessorsTest, RefusedChangeRaisesWithTheObjectsURI) {
  const QString uri = task->objectID()->URIRepresentation()->absoluteString();
  QString reason;
  try {
    task->perform<void>(HB_SEL("setLockedNote:"), u"x"_qs);
  } catch (const HB::ExceptionBox& box) {
    EXPECT_EQ(box.name(), NSInternalInconsistencyException.string());
    reason = box.reason();
  }
  EXPECT_EQ(reason, u"Changing property 'lockedNote' in object "_qs + uri + u" is not allowed."_qs);
  EXPECT_EQ(task->primitiveValueForKey(u"lockedNote"_qs), Id());
  reason.clear();
  try {
    task->raiseAccessExceptionForKey(QString());
  } catch (const HB::ExceptionBox& box) {
    reason = box.reason();
  }
  EXPECT_EQ(reason, u"Deleting object "_qs + uri + u" is not allowed."_qs);
}

TEST_F(HBManagedObjectPropertyAccessorsTest, PermissionAndPresentationModes) {
  Ref<NSError> error;
  EXPECT_FALSE(task->mayChangeValueForKeyError(u"lockedNote"_qs, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), u"locked"_qs);
  EXPECT_TRUE(task->mayChangeValueForKeyError(u"title"_qs, nullptr));
  EXPECT_FALSE(task->mayChangeValueForKeyError(u"total"_qs, nullptr)) << "a derived property without setter";

  struct Row {
    const char* key;
    uint64_t mode;
    const char* reason;
  };
  const std::vector<Row> rows = {
      {"duration", 1, "persistent: editable"},
      {"title", 3, "the object's own answer"},
      {"lockedNote", 0, "editable, but the change is refused"},
      {"total", 0, "derived without setter: read-only"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(task->presentationModeForKeyDescription(QString::fromUtf8(row.key), nullptr), row.mode);
  }
  Id description;
  EXPECT_EQ(task->presentationModeForKeyDescription(u"lockedNote"_qs, &description), 0u);
  EXPECT_TRUE(description.as<NSError>()) << "the refusal's error is the description";
}

TEST_F(HBManagedObjectPropertyAccessorsTest, ObjectWithoutContextMayChangeAnything) {
  task->clearPManagedObjectContext();
  EXPECT_TRUE(task->mayChangeValueForKeyError(u"lockedNote"_qs, nullptr));
}

TEST_F(HBManagedObjectPropertyAccessorsTest, SetValueForKeyStoresACopy) {
  const Ref<NSMutableString> text = NSMutableString::stringWithString(u"draft"_qs);
  task->setValueForKey(Id(text), u"title"_qs);
  text->appendString(u" changed"_qs);
  EXPECT_EQ(task->title(), u"draft"_qs);
  EXPECT_EQ(HB::Testing::raisedName([&] { task->setValueForKey(Id(u"x"_qs), u"total"_qs); }),
            u"NSUnknownKeyException"_qs)
      << "a derived property without setter cannot be set by key";
}

TEST_F(HBManagedObjectPropertyAccessorsTest, LookupsThroughDefinitions) {
  HBPropertyDefinition* duration = task->propertyForKey(u"duration"_qs);
  ASSERT_TRUE(duration);
  EXPECT_TRUE(task->persistentPropertyForKey(u"duration"_qs));
  EXPECT_FALSE(task->persistentPropertyForKey(u"total"_qs));
  EXPECT_TRUE(task->propertyForKey(u"total"_qs));
  task->setValueForProperty(NS::box(4.0), duration);
  EXPECT_TRUE(NS::isEqual(task->valueForProperty(duration), NS::box(4.0)));

  const Ref<MOTask> child = stack.insert<MOTask>(u"Task"_qs);
  child->setValueForKey(Id(task), u"parent"_qs);
  EXPECT_EQ(child->propertyForKeyPath(u"parent.duration"_qs), duration);
  EXPECT_EQ(child->propertyForKeyPath(u"parent.parent.duration"_qs), nullptr) << "nil on the way";
}

TEST_F(HBManagedObjectPropertyAccessorsTest, PersistentValuesHoldEveryPersistentProperty) {
  task->setTitle(u"Plan"_qs);
  const Ref<NSDictionary> values = task->persistentValues();
  EXPECT_TRUE(NS::isEqual(values->objectForKey(u"title"_qs), Id(u"Plan"_qs)));
  EXPECT_EQ(values->objectForKey(u"Note"_qs), Id(NSNull::null()));
  EXPECT_TRUE(values->objectForKey(u"subtasks"_qs).as<NSSet>());
  EXPECT_FALSE(values->objectForKey(u"total"_qs)) << "derived properties are not persistent";
}

TEST_F(HBManagedObjectPropertyAccessorsTest, LastValuesWithoutKeepingAreTheCurrentOnes) {
  task->setTitle(u"Plan"_qs);
  EXPECT_TRUE(NS::isEqual(task->lastValueForKey(u"title"_qs), Id(u"Plan"_qs)));
  const Id untouched = Id(u"untouched"_qs);
  Id value = untouched;
  EXPECT_FALSE(task->wasValueForKeyModifiedInCycleValueLastValue(u"title"_qs, &value, nullptr));
  EXPECT_EQ(value, untouched) << "outs stay untouched when the object keeps no last values";
}

// Typed accessors keep no model: a document opened and closed again and again leaves none
// of its models behind, though each one's entities met the same accessors.
TEST(HBManagedObjectPropertyAccessors, TypedAccessorsLetClosedModelsGo) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    WeakRef<HBManagedObjectModel> weakModel;
    WeakRef<HBEntityDescription> weakTaskEntity, weakMilestoneEntity;
    WeakRef<HBManagedObjectContext> weakContext;
    {
      objectgraph::ModelBuilder builder;
      Stack stack(describeModel(builder));
      const Ref<MOTask> task = stack.insert<MOTask>(u"Task"_qs);
      const Ref<MOMilestone> milestone = stack.insert<MOMilestone>(u"Milestone"_qs);
      task->setTitle(u"task"_qs);
      milestone->setDeadline(u"Friday"_qs);
      milestone->addSubtasks(NSSet::setWithObject(Id(task)));
      EXPECT_EQ(task->title(), u"task"_qs);
      EXPECT_EQ(milestone->subtasks()->count(), 1u);
      weakModel = stack.model;
      weakTaskEntity = stack.entity(u"Task"_qs);
      weakMilestoneEntity = stack.entity(u"Milestone"_qs);
      weakContext = stack.context;
      stack.context->dispose();
    }
    EXPECT_TRUE(HB::Testing::runMainLoopUntil([&] { return !weakContext.lock(); }));
    EXPECT_FALSE(weakModel.lock());
    EXPECT_FALSE(weakTaskEntity.lock());
    EXPECT_FALSE(weakMilestoneEntity.lock());
  }
}

}  // namespace
