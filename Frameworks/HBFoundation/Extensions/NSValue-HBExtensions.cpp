// NSValue(HBExtensions): the point conversions under the platform's other names.
#include "HBFoundation/Platform/Foundation/NSValue.h"

Ref<NSValue> NSValue::valueWithCGPoint(NSPoint point) { return valueWithPoint(point); }

NSPoint NSValue::CGPointValue() const { return pointValue(); }
