// HBGroupingTier: value comparison in group order, interval boundaries and tier equality.
#include "HBFoundation/TreeController/HBGroupingTier.h"

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TreeController/HBGrouping.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

#include <QHash>

#include <cmath>

HB_IMPLEMENT_CLASS(HBGroupingTier, NSObject) {
  HB_CLASS_METHOD(b, "titleValueType", HBGroupingTier, titleValueType);
  b.property("grouping", &HBGroupingTier::grouping);
  b.property("index", &HBGroupingTier::index, &HBGroupingTier::setIndex);
  b.property("keyPath", &HBGroupingTier::keyPath);
  b.property("isReadOnly", &HBGroupingTier::isReadOnly);
  b.property("title", &HBGroupingTier::title);
  b.property("order", &HBGroupingTier::order);
  b.property("nilOrder", &HBGroupingTier::nilOrder);
  b.property("mode", &HBGroupingTier::mode);
  b.property("startValue", &HBGroupingTier::startValue);
  b.property("interval", &HBGroupingTier::interval);
  b.property("valueType", &HBGroupingTier::valueType);
  b.property("intervalValueType", &HBGroupingTier::intervalValueType);
}

Ref<HBValueType> HBGroupingTier::ClassMethods::titleValueType() { return meta<HBStringValueType>().valueType(); }

namespace {

// The reference marker that asks value types with units for numbers on a scale shared by
// values, start value and interval (dates: seconds).
Id compatibleReference() {
  static const Id* marker = new Id(QString(HBValueTypeCompatibleReferenceValue));
  return *marker;
}

Id copyOf(const Id& value) { return value ? value->copy() : Id(); }

}  // namespace

Ref<HBGroupingTier> HBGroupingTier::
    initWithKeyPathReadOnlyTitleOrderNilOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
        const QString& keyPath, bool readOnly, const QString& title, int32_t order, int32_t nilOrder, int32_t mode,
        const Id& startValue, const Id& interval, const Ref<HBValueType>& valueType,
        const Ref<HBValueType>& intervalValueType, const ProtoRef<HBValueTypeContext>& valueTypeContext,
        HBGroupingObjectResolver objectResolver) {
  if (!super::init()) return nullptr;
  valueType_ = valueType;
  intervalValueType_ = intervalValueType;
  valueTypeContext_ = valueTypeContext;
  startValue_ = copyOf(valueType ? valueType->valueByAdjustingValueToContext(startValue, valueTypeContext) : startValue);
  interval_ = copyOf(intervalValueType ? intervalValueType->valueByAdjustingValueToContext(interval, valueTypeContext)
                                       : interval);
  keyPath_ = keyPath;
  title_ = title;
  objectResolver_ = std::move(objectResolver);
  readOnly_ = readOnly;
  order_ = order;
  nilOrder_ = nilOrder;
  mode_ = mode;
  if (interval_ && valueType_ && intervalValueType_) {
    _startValueNumber =
        valueType_->numberForValueReferenceRangeStartEndContext(startValue_, compatibleReference(), nullptr,
                                                                valueTypeContext_);
    _intervalNumber = intervalValueType_->numberForValueReferenceRangeStartEndContext(
        interval_, compatibleReference(), nullptr, valueTypeContext_);
  }
  return this;
}

Ref<HBGroupingTier> HBGroupingTier::
    initWithKeyPathTitleOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
        const QString& keyPath, const QString& title, int32_t order, int32_t mode, const Id& startValue,
        const Id& interval, const Ref<HBValueType>& valueType, const Ref<HBValueType>& intervalValueType,
        const ProtoRef<HBValueTypeContext>& valueTypeContext, HBGroupingObjectResolver objectResolver) {
  return initWithKeyPathReadOnlyTitleOrderNilOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
      keyPath, false, title, order, 1, mode, startValue, interval, valueType, intervalValueType, valueTypeContext,
      std::move(objectResolver));
}

void HBGroupingTier::setGrouping(const Ref<HBGrouping>& grouping) { grouping_ = grouping; }

// MARK: Comparison

NSComparisonResult HBGroupingTier::compareValueWithValue(const Id& first, const Id& second) {
  // The group without a value keeps its place whatever the order.
  if (!first && second) return nilOrder_ ? NSOrderedDescending : NSOrderedAscending;
  if (first && !second) return nilOrder_ ? NSOrderedAscending : NSOrderedDescending;
  NSComparisonResult result = NSOrderedSame;
  if (valueType_) {
    result = valueType_->compareValueWithValueContext(first, second, valueTypeContext_);
  } else if (first && second) {
    result = first->compare(second);
  }
  // Callers expect exactly -1, 0 or 1, and a compare block may answer any magnitude.
  const int sign = (result > 0) - (result < 0);
  return NSComparisonResult(order_ ? -sign : sign);
}

Id HBGroupingTier::resolvedObjectForObject(const Id& object) {
  return objectResolver_ && object ? objectResolver_(object) : object;
}

Id HBGroupingTier::groupedValueOfObject(const Id& object) {
  const Id resolved = resolvedObjectForObject(object);
  return resolved ? resolved->valueForKeyPath(keyPath_) : Id();
}

NSComparisonResult HBGroupingTier::compareObjectWithObject(const Id& first, const Id& second) {
  return compareValueWithValue(groupedValueOfObject(first), groupedValueOfObject(second));
}

// MARK: Intervals

Id HBGroupingTier::valueForNumber(double number) {
  return valueType_ ? valueType_->valueForNumberReferenceRangeStartEndContext(number, compatibleReference(), nullptr,
                                                                              valueTypeContext_)
                    : Id();
}

Id HBGroupingTier::intervalStartValueForValue(const Id& value) {
  if (!value || !valueType_) return nullptr;
  const double x =
      valueType_->numberForValueReferenceRangeStartEndContext(value, compatibleReference(), nullptr, valueTypeContext_);
  if (std::isnan(x)) return nullptr;
  // Without an interval there are no boundaries (division by a zero width).
  if (_intervalNumber == 0 || !std::isfinite(_intervalNumber)) return nullptr;
  const double k = std::floor((x - _startValueNumber) / _intervalNumber + (order_ ? 1 : 0));
  return valueForNumber(_startValueNumber + _intervalNumber * k);
}

Id HBGroupingTier::nextValueInOrderFromValue(const Id& value) {
  if (!value || !valueType_) return nullptr;
  const double x =
      valueType_->numberForValueReferenceRangeStartEndContext(value, compatibleReference(), nullptr, valueTypeContext_);
  if (std::isnan(x)) return nullptr;
  return valueForNumber(order_ ? x - _intervalNumber : x + _intervalNumber);
}

Id HBGroupingTier::valueByConvertingValueToUnitOfStartValue(const Id& value) {
  if (!startValue_ || !valueType_) return value;
  return valueType_->valueByConvertingValueToUnitOfReferenceValueContext(value, startValue_, valueTypeContext_);
}

// MARK: Equality

namespace {

bool sameClass(const Ref<HBValueType>& a, const Ref<HBValueType>& b) {
  if (!a || !b) return a == b;
  return a->class_() == b->class_();
}

}  // namespace

bool HBGroupingTier::isEqualToGroupingTier(const Ref<HBGroupingTier>& other) const {
  if (!isEqualFuzzyToGroupingTier(other)) return false;
  return index_ == other->index_ && NS::isEqual(valueType_, other->valueType_) &&
         NS::isEqual(intervalValueType_, other->intervalValueType_);
}

bool HBGroupingTier::isEqualFuzzyToGroupingTier(const Ref<HBGroupingTier>& other) const {
  if (!other) return false;
  if (other.get() == this) return true;
  return order_ == other->order_ && nilOrder_ == other->nilOrder_ && mode_ == other->mode_ &&
         keyPath_ == other->keyPath_ && NS::isEqual(startValue_, other->startValue_) &&
         NS::isEqual(interval_, other->interval_) && sameClass(valueType_, other->valueType_) &&
         sameClass(intervalValueType_, other->intervalValueType_);
}

bool HBGroupingTier::isEqual(const NSObject* other) const {
  const auto* tier = dynamic_cast<const HBGroupingTier*>(other);
  return tier && isEqualToGroupingTier(Ref<HBGroupingTier>(const_cast<HBGroupingTier*>(tier)));
}

bool HBGroupingTier::isEqualFuzzy(const Id& other) {
  const Ref<HBGroupingTier> tier = other.as<HBGroupingTier>();
  return tier && isEqualFuzzyToGroupingTier(tier);
}

uint64_t HBGroupingTier::hash() const {
  uint64_t h = 17;
  for (const uint64_t field :
       {uint64_t(uint32_t(order_)), uint64_t(uint32_t(nilOrder_)), uint64_t(uint32_t(mode_)),
        uint64_t(qHash(keyPath_, 0)), NS::hash(startValue_), NS::hash(interval_), NS::hash(valueType_),
        NS::hash(intervalValueType_), index_}) {
    h = h * 37 + field;
  }
  return h;
}

QString HBGroupingTier::description() const {
  return NS::stringWithFormat(u"%@ “%@” keyPath: %@ mode: %d order: %d nilOrder: %d start: %@ interval: %@"_qs,
                              super::description(), title_, keyPath_, int(mode_), int(order_), int(nilOrder_),
                              startValue_, interval_);
}
