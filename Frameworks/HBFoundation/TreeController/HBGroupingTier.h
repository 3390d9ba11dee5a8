// HBGroupingTier: one tier of a grouping: the key path whose value decides an object's group,
// the order of the groups and how values are bucketed.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"
#include "HBFoundation/ValueTypes/HBValueType.h"
#include "HBFoundation/ValueTypes/HBValueTypeContext.h"

#include <QString>

#include <cstdint>
#include <functional>

class HBGrouping;

// How a tier cuts its objects into groups; users see the modes as "eachValue",
// "eachPossibleValue" and "interval".
enum HBGroupingTierMode : int32_t {
  HBGroupingTierModeEachValue = 0,          // one group for each value that occurs
  HBGroupingTierModeEachPossibleValue = 1,  // also one for each preset value, even without members
  HBGroupingTierModeInterval = 2,           // one group for each interval of width `interval` holding values
};

// Maps a grouped object to the object whose key path is read (nil result: no value).
using HBGroupingObjectResolver = std::function<Id(const Id& object)>;

// A plain runtime description without a stored form, read-only after initialisation except
// for `grouping` and `index`, which the grouping's initialiser sets. Value-type calls all go
// through `valueTypeContext`. The tier holds its grouping weakly; the grouping owns its tiers.
// Belongs to the thread of its tree controller.
class HBGroupingTier : public NSObject {
  HB_OBJECT(HBGroupingTier, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // The value type of `title`: the shared plain-string value type.
    Ref<HBValueType> titleValueType();
  };

  // The start value and interval are adjusted to the context by their value types and copied.
  // With an interval, both are also kept as numbers on the value type's compatible scale.
  Ref<HBGroupingTier> initWithKeyPathReadOnlyTitleOrderNilOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
      const QString& keyPath, bool readOnly, const QString& title, int32_t order, int32_t nilOrder, int32_t mode,
      const Id& startValue, const Id& interval, const Ref<HBValueType>& valueType,
      const Ref<HBValueType>& intervalValueType, const ProtoRef<HBValueTypeContext>& valueTypeContext,
      HBGroupingObjectResolver objectResolver);
  // Not read-only; the group without a value comes last (nil order 1).
  Ref<HBGroupingTier> initWithKeyPathTitleOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
      const QString& keyPath, const QString& title, int32_t order, int32_t mode, const Id& startValue,
      const Id& interval, const Ref<HBValueType>& valueType, const Ref<HBValueType>& intervalValueType,
      const ProtoRef<HBValueTypeContext>& valueTypeContext, HBGroupingObjectResolver objectResolver);

  Ref<HBGrouping> grouping() const { return grouping_.lock(); }
  void setGrouping(const Ref<HBGrouping>& grouping);
  uint64_t index() const { return index_; }
  void setIndex(uint64_t index) { index_ = index; }
  QString keyPath() const { return keyPath_; }
  bool isReadOnly() const { return readOnly_; }
  QString title() const { return title_; }
  int32_t order() const { return order_; }        // 0 ascending, else descending
  int32_t nilOrder() const { return nilOrder_; }  // 0: the group without a value first, else last
  int32_t mode() const { return mode_; }
  Id startValue() const { return startValue_; }
  Id interval() const { return interval_; }
  Ref<HBValueType> valueType() const { return valueType_; }
  Ref<HBValueType> intervalValueType() const { return intervalValueType_; }
  const ProtoRef<HBValueTypeContext>& valueTypeContext() const { return valueTypeContext_; }
  const HBGroupingObjectResolver& objectResolver() const { return objectResolver_; }

  // -1, 0 or 1 in the tier's group order. Missing values go first with nil order 0 and last
  // otherwise, whatever the order; everything else is the value type's comparison, reversed
  // when descending.
  NSComparisonResult compareValueWithValue(const Id& first, const Id& second);
  // Both objects resolved and their key-path values compared with compareValueWithValue.
  NSComparisonResult compareObjectWithObject(const Id& first, const Id& second);
  // The object whose key path is read: the resolver's answer, or the object itself.
  Id resolvedObjectForObject(const Id& object);
  // The key-path value of the resolved object (nil when the resolver gives nil).
  Id groupedValueOfObject(const Id& object);
  // The boundary that starts, in the tier's order, the interval [s + n·w, s + (n+1)·w) holding
  // the value: its lower bound ascending, its upper bound descending. Nil for a missing value.
  Id intervalStartValueForValue(const Id& value);
  // The boundary one interval further in the tier's order; nil for nil.
  Id nextValueInOrderFromValue(const Id& value);
  // The value in the unit of `startValue`; unchanged without a start value.
  Id valueByConvertingValueToUnitOfStartValue(const Id& value);

  // Order, nil order, mode, index, and key path, start value, interval and both value types
  // (identical or equal). Title, read-only flag, context, resolver and grouping do not count.
  bool isEqualToGroupingTier(const Ref<HBGroupingTier>& other) const;
  // Like isEqualToGroupingTier, but the value types only by class and without the index: tiers
  // rebuilt from one configuration with new value-type objects are fuzzily equal.
  bool isEqualFuzzyToGroupingTier(const Ref<HBGroupingTier>& other) const;
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  bool isEqualFuzzy(const Id& other) override;
  QString description() const override;

protected:
  HBGroupingTier() = default;

private:
  // A boundary number back to a value of the value type.
  Id valueForNumber(double number);

  WeakRef<HBGrouping> grouping_;
  uint64_t index_ = 0;
  QString keyPath_;
  bool readOnly_ = false;
  QString title_;
  int32_t order_ = 0;
  int32_t nilOrder_ = 0;
  int32_t mode_ = HBGroupingTierModeEachValue;
  Id startValue_;
  Id interval_;
  Ref<HBValueType> valueType_;
  Ref<HBValueType> intervalValueType_;
  ProtoRef<HBValueTypeContext> valueTypeContext_;
  HBGroupingObjectResolver objectResolver_;
  double _startValueNumber = 0;  // startValue and interval on the value type's number scale;
  double _intervalNumber = 0;    // both 0 without an interval
};
