// HBManagedObject(SavedDerivedValues): derived values kept in the saved-values attribute and
// answered from it while the object uses saved values.
#include "HBFoundation/CoreData/Tests/DerivedPropertiesFixture.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"

#include <gtest/gtest.h>

namespace DerivedTesting {
namespace {

TEST_F(DerivedPropertiesTest, WithoutKeysNothingIsSaved) {
  const Ref<DerivedActivity> activity = insertActivity(2);
  EXPECT_FALSE(activity->derivedValuesForSaving());
}

TEST_F(DerivedPropertiesTest, SavedValuesAreTheCurrentValuesOfTheKeys) {
  const Ref<DerivedActivity> activity = insertActivity(2);
  activity->savedKeys = NSSet::of({Id(u"doubled"_qs), Id(u"pending"_qs)});
  const Ref<NSDictionary> saved = activity->derivedValuesForSaving();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->count(), 1u);  // pending has no value yet and is left out
  EXPECT_TRUE(NS::isEqual(saved->objectForKey(u"doubled"_qs), NSNumber::numberWithDouble(4)));
}

TEST_F(DerivedPropertiesTest, UsingSavedValuesAnswersThemAndTurningOffClearsAndRecalculates) {
  const Ref<DerivedActivity> activity = insertActivity(2);
  activity->savedKeys = NSSet::of({Id(u"doubled"_qs)});
  EXPECT_EQ(readNumber(activity, u"doubled"_qs), 4);
  activity->setSavedDerivedValues(NSDictionary::of({{Id(u"doubled"_qs), NSNumber::numberWithDouble(42)}}));

  activity->setIsUsingSavedDerivedValues(true);
  EXPECT_EQ(activity->flushNotifications, 1);
  EXPECT_EQ(readNumber(activity, u"doubled"_qs), 42);
  EXPECT_EQ(activity->calculations[u"doubled"_qs], 1);  // the saved value, not a calculation
  activity->setIsUsingSavedDerivedValues(true);  // no change: no flush
  EXPECT_EQ(activity->flushNotifications, 1);

  activity->setIsUsingSavedDerivedValues(false);
  EXPECT_FALSE(activity->savedDerivedValues());
  EXPECT_EQ(activity->flushNotifications, 2);
  EXPECT_EQ(readNumber(activity, u"doubled"_qs), 4);
}

TEST_F(DerivedPropertiesTest, RestoredValuesAreValidWithoutCalculation) {
  const Ref<DerivedActivity> activity = insertActivity(2);
  activity->savedKeys = NSSet::of({Id(u"doubled"_qs)});
  activity->setDerivedValuesForSaving(NSDictionary::of({{Id(u"doubled"_qs), NSNumber::numberWithDouble(9)}}));
  EXPECT_TRUE(activity->isDerivedValueForKeyCalculated(u"doubled"_qs));
  EXPECT_EQ(readNumber(activity, u"doubled"_qs), 9);
  EXPECT_EQ(activity->calculations[u"doubled"_qs], 0);
}

}  // namespace
}  // namespace DerivedTesting
