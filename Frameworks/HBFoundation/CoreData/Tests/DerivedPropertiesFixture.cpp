// DerivedPropertiesFixture: the activity class with its calculations, and the model and context.
#include "HBFoundation/CoreData/Tests/DerivedPropertiesFixture.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDirectlySetValueMarker.h"
#include "HBFoundation/ValueTypes/HBUncalculatedValueMarker.h"

#include <cmath>

using DerivedTesting::DerivedActivity;

HB_IMPLEMENT_CLASS_NAMED(DerivedTesting::DerivedActivity, HBManagedObject, "DerivedActivity") {
  HB_METHOD(b, "calculateDerivedDoubled", DerivedActivity, calculateDerivedDoubled);
  HB_METHOD(b, "calculateDerivedQuadrupled", DerivedActivity, calculateDerivedQuadrupled);
  HB_METHOD(b, "calculateDerivedSettled", DerivedActivity, calculateDerivedSettled);
  HB_MARKER(b, "settledUsesDelayedFlushing");
  HB_METHOD(b, "calculateDerivedViaSettled", DerivedActivity, calculateDerivedViaSettled);
  HB_METHOD(b, "calculateDerivedTop", DerivedActivity, calculateDerivedTop);
  HB_METHOD(b, "calculateDerivedSelfish", DerivedActivity, calculateDerivedSelfish);
  HB_METHOD(b, "calculateDerivedPending", DerivedActivity, calculateDerivedPending);
  HB_METHOD(b, "calculateDerivedKept", DerivedActivity, calculateDerivedKept);
  HB_METHOD(b, "setKept:", DerivedActivity, setKept);
  HB_METHOD(b, "calculateDerivedPeer", DerivedActivity, calculateDerivedPeer);
  HB_METHOD(b, "didFlushDoubled", DerivedActivity, didFlushDoubled);
  // The declared properties are where the entity finds the derived ones.
  b.property("doubled", &DerivedActivity::doubled);
  b.property("quadrupled", &DerivedActivity::quadrupled);
  b.property("settled", &DerivedActivity::settled);
  b.property("viaSettled", &DerivedActivity::viaSettled);
  b.property("top", &DerivedActivity::top);
  b.property("selfish", &DerivedActivity::selfish);
  b.property("pending", &DerivedActivity::pending);
  b.property("kept", &DerivedActivity::kept, &DerivedActivity::setKept);
  b.property("peer", &DerivedActivity::peer);
}

namespace DerivedTesting {

double DerivedActivity::number(const QString& key) {
  const Ref<NSNumber> value = valueForKey(key).as<NSNumber>();
  return value ? value->doubleValue() : 0;
}

Id DerivedActivity::calculateDerivedDoubled() {
  ++calculations[u"doubled"_qs];
  return NSNumber::numberWithDouble(number(u"duration"_qs) * 2);
}

Id DerivedActivity::calculateDerivedQuadrupled() {
  ++calculations[u"quadrupled"_qs];
  return NSNumber::numberWithDouble(number(u"doubled"_qs) * 2);
}

Id DerivedActivity::calculateDerivedSettled() {
  ++calculations[u"settled"_qs];
  return NSNumber::numberWithDouble(std::floor(number(u"duration"_qs)));
}

Id DerivedActivity::calculateDerivedViaSettled() {
  ++calculations[u"viaSettled"_qs];
  return NSNumber::numberWithDouble(number(u"settled"_qs) + 100);
}

Id DerivedActivity::calculateDerivedTop() {
  ++calculations[u"top"_qs];
  return NSNumber::numberWithDouble(number(u"viaSettled"_qs) + 1000);
}

Id DerivedActivity::calculateDerivedSelfish() {
  ++calculations[u"selfish"_qs];
  seenBySelfish = valueForKey(u"selfish"_qs);
  return NSNumber::numberWithDouble(1);
}

Id DerivedActivity::calculateDerivedPending() {
  ++calculations[u"pending"_qs];
  return ready ? Id(u"ready"_qs) : meta<HBUncalculatedValueMarker>().marker();
}

Id DerivedActivity::calculateDerivedKept() {
  ++calculations[u"kept"_qs];
  return meta<HBDirectlySetValueMarker>().marker();
}

void DerivedActivity::setKept(Id value) {
  setValueForDerivedProperty(value, hbEntity()->propertyForKey(u"kept"_qs).as<HBDerivedPropertyDefinition>().get());
}

// Reads kept; with another activity as peerValue it serves both objects and reads the other's
// duration; "throw" makes it raise.
Id DerivedActivity::calculateDerivedPeer() {
  ++calculations[u"peer"_qs];
  if (NS::isEqual(peerValue, Id(u"throw"_qs))) NSException::raise(NSInternalInconsistencyException, u"asked to"_qs);
  const Id kept = valueForKey(u"kept"_qs);
  if (const Ref<DerivedActivity> other = peerValue.as<DerivedActivity>()) {
    derivedPropertyCalculatorWillCalculateObjects(NSArray::of({Id(this), Id(other)}));
    other->valueForKey(u"duration"_qs);
    return other;
  }
  return peerValue ? peerValue : kept;
}

namespace {

objectgraph::ModelBuilder& describeModel(objectgraph::ModelBuilder& b) {
  b.entity(u"DerivedActivity"_qs).className(u"DerivedActivity"_qs);
  b.attribute(u"duration"_qs, NSDoubleAttributeType);
  b.attribute(u"title"_qs, NSStringAttributeType);
  b.attribute(u"savedDerivedValues"_qs, NSTransformableAttributeType);
  return b;
}

}  // namespace

void DerivedPropertiesTest::SetUp() {
  HBManagedObjectTesting::Stack& shared = HBManagedObjectTesting::sharedStack<describeModel>();
  model = shared.model;
  coordinator = shared.coordinator;
  context = shared.newContext();
  entity = shared.entity(u"DerivedActivity"_qs).get();
  ASSERT_TRUE(entity);
}

void DerivedPropertiesTest::TearDown() { context->dispose(); }

Ref<DerivedActivity> DerivedPropertiesTest::insertActivity(double duration) {
  const Ref<DerivedActivity> activity =
      NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"DerivedActivity"_qs, context)
          .as<DerivedActivity>();
  EXPECT_TRUE(activity);
  activity->setDuration(duration);
  return activity;
}

HBPropertyDefinition* DerivedPropertiesTest::property(const QString& name) const {
  return entity->propertyForKey(name).get();
}

HBDerivedPropertyDefinition* DerivedPropertiesTest::derived(const QString& name) const {
  return dynamic_cast<HBDerivedPropertyDefinition*>(property(name));
}

double DerivedPropertiesTest::readNumber(const Ref<DerivedActivity>& activity, const QString& name) {
  const Ref<NSNumber> value = read(activity, name).as<NSNumber>();
  return value ? value->doubleValue() : NAN;
}

}  // namespace DerivedTesting
