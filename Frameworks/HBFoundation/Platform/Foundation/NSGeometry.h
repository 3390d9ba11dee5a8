// NSGeometry: the plain value structs (NSRange, NSPoint, NSSize, NSRect, NSEdgeInsets), their
// helper functions and their boxing as NSValue objects.
#pragma once

#include "HBFoundation/Platform/Runtime/Boxing.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

class NSClass;

using CGFloat = double;

// The "no such index" answer of searches (the platform's NSIntegerMax). Compare it with
// uint64_t locations as they are: INT64_MAX is representable in both.
inline constexpr int64_t NSNotFound = INT64_MAX;

// A run of indexes: UTF-16 units of a string, bytes of data, elements of an array.
struct NSRange {
  uint64_t location = 0;
  uint64_t length = 0;
  friend bool operator==(const NSRange&, const NSRange&) = default;
};

struct NSPoint {
  CGFloat x = 0;
  CGFloat y = 0;
  friend bool operator==(const NSPoint&, const NSPoint&) = default;
};

struct NSSize {
  CGFloat width = 0;
  CGFloat height = 0;
  friend bool operator==(const NSSize&, const NSSize&) = default;
};

struct NSRect {
  NSPoint origin;
  NSSize size;
  friend bool operator==(const NSRect&, const NSRect&) = default;
};

struct NSEdgeInsets {
  CGFloat top = 0;
  CGFloat left = 0;
  CGFloat bottom = 0;
  CGFloat right = 0;
  friend bool operator==(const NSEdgeInsets&, const NSEdgeInsets&) = default;
};

// MARK: Ranges

constexpr NSRange NSMakeRange(uint64_t location, uint64_t length) { return {location, length}; }
// Wraps around for ranges that end beyond UINT64_MAX, as the platform's unsigned sum does.
constexpr uint64_t NSMaxRange(NSRange range) { return range.location + range.length; }
constexpr bool NSEqualRanges(NSRange a, NSRange b) { return a == b; }
// location ≥ range.location and < NSMaxRange(range); written as one unsigned difference so a
// range that reaches UINT64_MAX still answers correctly. An empty range contains nothing.
constexpr bool NSLocationInRange(uint64_t location, NSRange range) {
  return location - range.location < range.length;
}
// The platform leaves the location of an empty intersection undefined; we answer {0, 0} for
// every empty intersection, touching ranges included.
constexpr NSRange NSIntersectionRange(NSRange a, NSRange b) {
  const uint64_t start = std::max(a.location, b.location);
  const uint64_t end = std::min(NSMaxRange(a), NSMaxRange(b));
  if (end <= start) return {0, 0};
  return {start, end - start};
}
// Covers both ranges and everything between them, empty ranges included as positions.
constexpr NSRange NSUnionRange(NSRange a, NSRange b) {
  const uint64_t start = std::min(a.location, b.location);
  const uint64_t end = std::max(NSMaxRange(a), NSMaxRange(b));
  return {start, end - start};
}

// MARK: Points, sizes and rectangles

inline constexpr NSPoint NSZeroPoint{};
inline constexpr NSSize NSZeroSize{};
inline constexpr NSRect NSZeroRect{};
inline constexpr NSEdgeInsets NSEdgeInsetsZero{};

constexpr NSPoint NSMakePoint(CGFloat x, CGFloat y) { return {x, y}; }
constexpr NSSize NSMakeSize(CGFloat width, CGFloat height) { return {width, height}; }
constexpr NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return {{x, y}, {width, height}};
}
constexpr NSEdgeInsets NSEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right) {
  return {top, left, bottom, right};
}

constexpr bool NSEqualPoints(NSPoint a, NSPoint b) { return a == b; }
constexpr bool NSEqualSizes(NSSize a, NSSize b) { return a == b; }
constexpr bool NSEqualRects(NSRect a, NSRect b) { return a == b; }
constexpr bool NSEdgeInsetsEqual(NSEdgeInsets a, NSEdgeInsets b) { return a == b; }

constexpr CGFloat NSMinX(NSRect r) { return r.origin.x; }
constexpr CGFloat NSMinY(NSRect r) { return r.origin.y; }
constexpr CGFloat NSMaxX(NSRect r) { return r.origin.x + r.size.width; }
constexpr CGFloat NSMaxY(NSRect r) { return r.origin.y + r.size.height; }
constexpr CGFloat NSMidX(NSRect r) { return r.origin.x + r.size.width / 2; }
constexpr CGFloat NSMidY(NSRect r) { return r.origin.y + r.size.height / 2; }
constexpr CGFloat NSWidth(NSRect r) { return r.size.width; }
constexpr CGFloat NSHeight(NSRect r) { return r.size.height; }

// Empty when either side is zero or negative.
constexpr bool NSIsEmptyRect(NSRect r) { return !(r.size.width > 0 && r.size.height > 0); }
// The far edges belong to the next rectangle: a point on NSMaxX or NSMaxY is outside.
constexpr bool NSPointInRect(NSPoint p, NSRect r) {
  return p.x >= NSMinX(r) && p.x < NSMaxX(r) && p.y >= NSMinY(r) && p.y < NSMaxY(r);
}
// An empty inner rectangle is contained nowhere.
constexpr bool NSContainsRect(NSRect outer, NSRect inner) {
  return !NSIsEmptyRect(inner) && NSMinX(outer) <= NSMinX(inner) && NSMinY(outer) <= NSMinY(inner) &&
         NSMaxX(inner) <= NSMaxX(outer) && NSMaxY(inner) <= NSMaxY(outer);
}
// Rectangles that only share an edge do not intersect.
constexpr bool NSIntersectsRect(NSRect a, NSRect b) {
  return !NSIsEmptyRect(a) && !NSIsEmptyRect(b) && NSMinX(a) < NSMaxX(b) && NSMinX(b) < NSMaxX(a) &&
         NSMinY(a) < NSMaxY(b) && NSMinY(b) < NSMaxY(a);
}
// NSZeroRect when they do not intersect.
constexpr NSRect NSIntersectionRect(NSRect a, NSRect b) {
  if (!NSIntersectsRect(a, b)) return NSZeroRect;
  const CGFloat x = std::max(NSMinX(a), NSMinX(b)), y = std::max(NSMinY(a), NSMinY(b));
  return {{x, y}, {std::min(NSMaxX(a), NSMaxX(b)) - x, std::min(NSMaxY(a), NSMaxY(b)) - y}};
}
// An empty rectangle does not count: the union with it is the other one (NSZeroRect for two).
constexpr NSRect NSUnionRect(NSRect a, NSRect b) {
  if (NSIsEmptyRect(a)) return NSIsEmptyRect(b) ? NSZeroRect : b;
  if (NSIsEmptyRect(b)) return a;
  const CGFloat x = std::min(NSMinX(a), NSMinX(b)), y = std::min(NSMinY(a), NSMinY(b));
  return {{x, y}, {std::max(NSMaxX(a), NSMaxX(b)) - x, std::max(NSMaxY(a), NSMaxY(b)) - y}};
}
// Positive deltas shrink the rectangle on both sides, negative ones grow it.
constexpr NSRect NSInsetRect(NSRect r, CGFloat dx, CGFloat dy) {
  return {{r.origin.x + dx, r.origin.y + dy}, {r.size.width - 2 * dx, r.size.height - 2 * dy}};
}
constexpr NSRect NSOffsetRect(NSRect r, CGFloat dx, CGFloat dy) {
  return {{r.origin.x + dx, r.origin.y + dy}, r.size};
}
// Origin rounded down, far edges rounded up; NSZeroRect for an empty rectangle.
inline NSRect NSIntegralRect(NSRect r) {
  if (NSIsEmptyRect(r)) return NSZeroRect;
  const CGFloat x = std::floor(NSMinX(r)), y = std::floor(NSMinY(r));
  return {{x, y}, {std::ceil(NSMaxX(r)) - x, std::ceil(NSMaxY(r)) - y}};
}

// The platform's texts: "{1, 2}", "{1.5, 2}", "{{0, 0}, {10, 20}}"; doubles with up to 17
// significant digits, so a value reads back exactly.
QString NSStringFromRange(NSRange range);
QString NSStringFromPoint(NSPoint point);
QString NSStringFromSize(NSSize size);
QString NSStringFromRect(NSRect rect);

// MARK: Boxing

namespace HB::detail {
// Boxing of the structs as NSValue; defined with NSValue. Code '{' (the platform's struct
// encoding starts so) marks a non-object value for property rows: KVC treats nil for it as
// for a number, never as a zero struct. Unboxing nil gives the zero struct; unboxing another
// class, or an NSValue holding another struct, reports the wrong class and gives zero.
template <class S>
struct GeometryBoxing {
  static constexpr char code = '{';
  static NSClass* valueClass();
  static Id box(const S& value);
  static S unbox(const Id& value);
};
}  // namespace HB::detail

template <>
struct Boxing<NSRange> : HB::detail::GeometryBoxing<NSRange> {};
template <>
struct Boxing<NSPoint> : HB::detail::GeometryBoxing<NSPoint> {};
template <>
struct Boxing<NSSize> : HB::detail::GeometryBoxing<NSSize> {};
template <>
struct Boxing<NSRect> : HB::detail::GeometryBoxing<NSRect> {};
template <>
struct Boxing<NSEdgeInsets> : HB::detail::GeometryBoxing<NSEdgeInsets> {};
