// NSValue: an immutable object holding one geometry struct, a pointer or an unretained object.
#pragma once

#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

// Immutable; any thread may share one. Two values are equal when they hold the same kind of
// content with equal fields (a zero range is not a zero point); a NaN field makes a value
// unequal to everything but itself. Asking a value for another kind of content than it holds
// (rangeValue of a point) answers the zero struct or nullptr: the platform leaves it undefined.
// Unlike the platform, NSNumber is not a subclass; arbitrary bytes with an encoding
// (valueWithBytes:objCType:) are not supported.
class NSValue : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSValue, NSObject)
public:
  enum Kind : uint8_t { KindRange, KindPoint, KindSize, KindRect, KindEdgeInsets, KindPointer, KindObject };

  static Ref<NSValue> valueWithRange(NSRange range);
  static Ref<NSValue> valueWithPoint(NSPoint point);
  static Ref<NSValue> valueWithSize(NSSize size);
  static Ref<NSValue> valueWithRect(NSRect rect);
  static Ref<NSValue> valueWithEdgeInsets(NSEdgeInsets insets);
  static Ref<NSValue> valueWithPointer(const void* pointer);
  // Holds the object without retaining it (the caller keeps it alive); equality by identity.
  static Ref<NSValue> valueWithNonretainedObject(const NSObject* object);

  Kind kind() const { return kind_; }
  // The platform's type encoding: "{_NSRange=QQ}", "{CGPoint=dd}", "{CGSize=dd}",
  // "{CGRect={CGPoint=dd}{CGSize=dd}}", "{NSEdgeInsets=dddd}", "^v", "@".
  const char* objCType() const;

  NSRange rangeValue() const;
  NSPoint pointValue() const;
  NSSize sizeValue() const;
  NSRect rectValue() const;
  NSEdgeInsets edgeInsetsValue() const;
  void* pointerValue() const;
  NSObject* nonretainedObjectValue() const;  // not retained: may have died since

  bool isEqualToValue(const Ref<NSValue>& other) const { return isEqual(other.get()); }

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // "NSRange: {1, 2}", "NSPoint: {1.5, 2}", "NSSize: {10, 20}", "NSRect: {{0, 0}, {10, 20}}",
  // "NSEdgeInsets: {1, 2, 3, 4}"; pointers and objects as their bytes in memory order,
  // "<34120000 00000000>", as the platform prints contents it has no name for.
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<NSValue*>(this)); }

  // MARK: NSValue(HBExtensions)
  // The platform's point value ("{CGPoint=dd}"); here the same as valueWithPoint / pointValue.
  static Ref<NSValue> valueWithCGPoint(NSPoint point);
  NSPoint CGPointValue() const;

protected:
  NSValue() = default;

private:
  static Ref<NSValue> make(Kind kind);

  Kind kind_ = KindRange;
  union {
    NSRange range;
    NSPoint point;
    NSSize size;
    NSRect rect;
    NSEdgeInsets insets;
    const void* pointer;  // KindPointer and KindObject
  } value_{};
};
