// HBManagedObject(DynamicDependencies) and HBDerivedPropertyDependency: what a read leaves in
// an object, the firing of the per-property sets and the life of a derived dependency.
#include "HBFoundation/CoreData/Tests/DerivedPropertiesFixture.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDependency.h"
#include "HBFoundation/CoreData/HBDynamicDependency.h"
#include "HBFoundation/CoreData/HBPropertyCalculationStep.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace DerivedTesting {
namespace {

// Appends its name to a shared log when fired; optionally reads a property of an object again
// while firing, as a dependent that re-registers during the cascade.
class LoggingDependency : public HBDynamicDependency {
  HB_OBJECT(LoggingDependency, HBDynamicDependency)
public:
  Ref<LoggingDependency> initWithNameLog(const QString& name, QStringList* log) {
    if (!super::init()) return nullptr;
    name_ = name;
    log_ = log;
    return this;
  }
  void fire() override {
    log_->append(name_);
    if (rereadObject) {
      HBPropertyCalculationStep step(nullptr, this, rereadContext.get());
      rereadObject->valueForKey(rereadKey);
    }
  }
  Ref<HBManagedObject> rereadObject;
  Ref<HBManagedObjectContext> rereadContext;
  QString rereadKey;

protected:
  LoggingDependency() = default;

private:
  QString name_;
  QStringList* log_ = nullptr;
};

}  // namespace
}  // namespace DerivedTesting

HB_IMPLEMENT_CLASS_NAMED(DerivedTesting::LoggingDependency, HBDynamicDependency, "DerivedTestingLoggingDependency") {}

namespace DerivedTesting {
namespace {

class DynamicDependenciesTest : public DerivedPropertiesTest {
protected:
  Ref<LoggingDependency> dependency(const QString& name) { return LoggingDependency::alloc()->initWithNameLog(name, &log); }
  // Reads the key inside a calculation step of the dependency, so the read registers it.
  void readAs(const Ref<LoggingDependency>& dependency, const Ref<HBManagedObject>& object, const QString& key) {
    HBPropertyCalculationStep step(nullptr, dependency.get(), context.get());
    object->valueForKey(key);
  }
  QStringList log;
};

TEST_F(DynamicDependenciesTest, AChangeFiresWhatReadThePropertyOnceAndForgetsIt) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  readAs(dependency(u"reader"_qs), activity, u"duration"_qs);
  activity->setDuration(2);
  EXPECT_EQ(log, QStringList{u"reader"_qs});
  activity->setDuration(3);  // fired dependencies are forgotten until they read again
  EXPECT_EQ(log, QStringList{u"reader"_qs});
}

TEST_F(DynamicDependenciesTest, FiringWithoutDependenciesOrForAnUnknownKeyDoesNothing) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  activity->fireDynamicDependenciesForKey(u"duration"_qs);
  activity->fireDynamicDependenciesForKey(u"noSuchKey"_qs);
  EXPECT_TRUE(activity->dynamicDependencies().empty());
  readAs(dependency(u"reader"_qs), activity, u"title"_qs);
  activity->fireDynamicDependenciesForKey(u"noSuchKey"_qs);
  activity->fireDynamicDependenciesForKey(u"duration"_qs);
  EXPECT_TRUE(log.isEmpty());
}

// Beyond six dependents the set overflows; all fire once, the overflow first, then the six
// kept in place in the order they registered.
TEST_F(DynamicDependenciesTest, ManyDependentsAllFireOnceWithThePlacesInRegistrationOrder) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  QStringList names;
  for (int i = 0; i < 8; ++i) {
    names.append(QString::number(i));
    const Ref<LoggingDependency> reader = dependency(names.last());
    readAs(reader, activity, u"duration"_qs);
    readAs(reader, activity, u"duration"_qs);  // a second read registers nothing new
  }
  activity->setDuration(2);
  ASSERT_EQ(log.size(), 8);
  EXPECT_EQ(QStringList(log.begin() + 2, log.end()), QStringList(names.begin(), names.begin() + 6));
  QStringList sorted = log;
  sorted.sort();
  EXPECT_EQ(sorted, names);
}

TEST_F(DynamicDependenciesTest, ADependentReadingAgainWhileFiredStaysRegisteredAndFiresOnce) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  const Ref<LoggingDependency> reader = dependency(u"reader"_qs);
  reader->rereadObject = activity;
  reader->rereadContext = context;
  reader->rereadKey = u"duration"_qs;
  readAs(reader, activity, u"duration"_qs);
  activity->setDuration(2);
  EXPECT_EQ(log, QStringList{u"reader"_qs});
  reader->rereadObject = nullptr;
  activity->setDuration(3);  // registered again by its read during the first firing
  EXPECT_EQ(log, (QStringList{u"reader"_qs, u"reader"_qs}));
}

TEST_F(DynamicDependenciesTest, NotifyingChangesInPersistentPropertiesFiresEachOfThem) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  readAs(dependency(u"duration"_qs), activity, u"duration"_qs);
  readAs(dependency(u"title"_qs), activity, u"title"_qs);
  readAs(dependency(u"doubled"_qs), activity, u"doubled"_qs);
  readAs(dependency(u"settled"_qs), activity, u"settled"_qs);  // delayed: not fired by the cascade
  activity->notifyChangesInPersistentProperties();
  log.sort();
  // doubled read duration, so its flush cascades to what read doubled.
  EXPECT_EQ(log, (QStringList{u"doubled"_qs, u"duration"_qs, u"title"_qs}));
}

TEST_F(DynamicDependenciesTest, ReadsWithRegistrationSuspendedLeaveNothing) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  {
    HBPropertyCalculationStep step(nullptr, dependency(u"suspended"_qs).get(), context.get());
    context->performWithoutPropertyAccessRegistration([&] { activity->valueForKey(u"duration"_qs); });
  }
  activity->setDuration(2);
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(DynamicDependenciesTest, DerivedDependencyFlushesItsObjectsAndKnowsWhenItIsDead) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  read(activity, u"doubled"_qs);
  const Ref<HBDerivedPropertyDependency> doubled =
      HBDerivedPropertyDependency::alloc()->initWithProperty(derived(u"doubled"_qs));
  EXPECT_TRUE(doubled->isDead());  // no objects
  doubled->setObjects(activity);
  EXPECT_FALSE(doubled->isDead());
  EXPECT_EQ(doubled->description(), activity->shortDescription() + u".doubled"_qs);
  doubled->fire();
  EXPECT_FALSE(activity->isDerivedValueForKeyCalculated(u"doubled"_qs));
  doubled->access();
  EXPECT_TRUE(activity->isDerivedValueForKeyCalculated(u"doubled"_qs));

  const Ref<DerivedActivity> other = insertActivity(2);
  doubled->setObjects(NSArray::of({Id(activity), Id(other)}));
  EXPECT_EQ(doubled->description(), activity->shortDescription() + u"/"_qs + other->shortDescription() + u".doubled"_qs);
  activity->clearPManagedObjectContext();
  EXPECT_FALSE(doubled->isDead());  // the other still has its context
  other->clearPManagedObjectContext();
  EXPECT_TRUE(doubled->isDead());
}

}  // namespace
}  // namespace DerivedTesting
