// DerivedPropertiesFixture: a small model of activities with derived properties, a context and
// helpers, shared by the tests of derived properties, dynamic dependencies and saved values.
#pragma once

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBManagedObjectProperties.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QString>

#include <functional>

namespace DerivedTesting {

// An activity: persistent "duration" and "title"; derived
//   doubled = duration * 2, quadrupled = doubled * 2 (no delayed flushing);
//   settled = floor(duration) with delayed flushing, viaSettled = settled + 100, top = viaSettled + 1000;
//   selfish reads itself; pending answers the uncalculated marker until `ready`;
//   kept keeps a directly set value (calculate answers the directly-set marker);
//   peer answers another activity (an object value).
class DerivedActivity : public HBManagedObject {
  HB_OBJECT(DerivedActivity, HBManagedObject)
public:
  HB_DERIVED_PROPERTY(Id, "doubled", doubled)
  HB_DERIVED_PROPERTY(Id, "quadrupled", quadrupled)
  HB_DERIVED_PROPERTY(Id, "settled", settled)
  HB_DERIVED_PROPERTY(Id, "viaSettled", viaSettled)
  HB_DERIVED_PROPERTY(Id, "top", top)
  HB_DERIVED_PROPERTY(Id, "selfish", selfish)
  HB_DERIVED_PROPERTY(Id, "pending", pending)
  HB_DERIVED_PROPERTY(Id, "kept", kept)
  HB_DERIVED_PROPERTY(Id, "peer", peer)
  Id calculateDerivedDoubled();
  Id calculateDerivedQuadrupled();
  Id calculateDerivedSettled();
  Id calculateDerivedViaSettled();
  Id calculateDerivedTop();
  Id calculateDerivedSelfish();
  Id calculateDerivedPending();
  Id calculateDerivedKept();
  Id calculateDerivedPeer();
  void setKept(Id value);
  void didFlushDoubled() { ++flushNotifications; }

  Ref<NSSet> keysOfDerivedValuesForSaving() override { return savedKeys; }

  double duration() { return valueForKey(u"duration"_qs).as<NSNumber>() ? valueForKey(u"duration"_qs).as<NSNumber>()->doubleValue() : 0; }
  void setDuration(double duration) { setValueForKey(NSNumber::numberWithDouble(duration), u"duration"_qs); }

  QMap<QString, int> calculations;  // per property name
  int flushNotifications = 0;
  bool ready = false;
  Id seenBySelfish;
  Id peerValue;
  Ref<NSSet> savedKeys;

protected:
  DerivedActivity() = default;

private:
  double number(const QString& key);
};

class DerivedPropertiesTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  Ref<DerivedActivity> insertActivity(double duration = 1);
  HBDerivedPropertyDefinition* derived(const QString& name) const;
  HBPropertyDefinition* property(const QString& name) const;
  // Through the derived getter, as a read by code.
  Id read(const Ref<DerivedActivity>& activity, const QString& name) { return activity->valueForKey(name); }
  double readNumber(const Ref<DerivedActivity>& activity, const QString& name);

  Ref<NSManagedObjectModel> model;
  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<HBManagedObjectContext> context;
  HBEntityDescription* entity = nullptr;
};

}  // namespace DerivedTesting
