// NSValue: storage, equality, hash and texts of boxed structs, and their Boxing.
#include "HBFoundation/Platform/Foundation/NSValue.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

#include <cstring>

HB_IMPLEMENT_CLASS(NSValue, NSObject) {
  b.property("rangeValue", &NSValue::rangeValue);
  b.property("pointValue", &NSValue::pointValue);
  b.property("sizeValue", &NSValue::sizeValue);
  b.property("rectValue", &NSValue::rectValue);
  b.property("edgeInsetsValue", &NSValue::edgeInsetsValue);
}

Ref<NSValue> NSValue::make(Kind kind) {
  Ref<NSValue> v = alloc();
  v->kind_ = kind;
  return v;
}

Ref<NSValue> NSValue::valueWithRange(NSRange range) {
  Ref<NSValue> v = make(KindRange);
  v->value_.range = range;
  return v;
}

Ref<NSValue> NSValue::valueWithPoint(NSPoint point) {
  Ref<NSValue> v = make(KindPoint);
  v->value_.point = point;
  return v;
}

Ref<NSValue> NSValue::valueWithSize(NSSize size) {
  Ref<NSValue> v = make(KindSize);
  v->value_.size = size;
  return v;
}

Ref<NSValue> NSValue::valueWithRect(NSRect rect) {
  Ref<NSValue> v = make(KindRect);
  v->value_.rect = rect;
  return v;
}

Ref<NSValue> NSValue::valueWithEdgeInsets(NSEdgeInsets insets) {
  Ref<NSValue> v = make(KindEdgeInsets);
  v->value_.insets = insets;
  return v;
}

Ref<NSValue> NSValue::valueWithPointer(const void* pointer) {
  Ref<NSValue> v = make(KindPointer);
  v->value_.pointer = pointer;
  return v;
}

Ref<NSValue> NSValue::valueWithNonretainedObject(const NSObject* object) {
  Ref<NSValue> v = make(KindObject);
  v->value_.pointer = object;
  return v;
}

const char* NSValue::objCType() const {
  switch (kind_) {
    case KindRange: return "{_NSRange=QQ}";
    case KindPoint: return "{CGPoint=dd}";
    case KindSize: return "{CGSize=dd}";
    case KindRect: return "{CGRect={CGPoint=dd}{CGSize=dd}}";
    case KindEdgeInsets: return "{NSEdgeInsets=dddd}";
    case KindPointer: return "^v";
    case KindObject: return "@";
  }
  return "";
}

NSRange NSValue::rangeValue() const { return kind_ == KindRange ? value_.range : NSRange(); }
NSPoint NSValue::pointValue() const { return kind_ == KindPoint ? value_.point : NSPoint(); }
NSSize NSValue::sizeValue() const { return kind_ == KindSize ? value_.size : NSSize(); }
NSRect NSValue::rectValue() const { return kind_ == KindRect ? value_.rect : NSRect(); }
NSEdgeInsets NSValue::edgeInsetsValue() const {
  return kind_ == KindEdgeInsets ? value_.insets : NSEdgeInsets();
}
void* NSValue::pointerValue() const {
  return kind_ == KindPointer ? const_cast<void*>(value_.pointer) : nullptr;
}
NSObject* NSValue::nonretainedObjectValue() const {
  return kind_ == KindObject ? static_cast<NSObject*>(const_cast<void*>(value_.pointer)) : nullptr;
}

bool NSValue::isEqual(const NSObject* other) const {
  if (other == this) return true;
  auto* v = dynamic_cast<const NSValue*>(other);
  if (!v || v->kind_ != kind_) return false;
  // Fields compare as numbers, not bytes: -0.0 equals 0.0, as NSEqualPoints says.
  switch (kind_) {
    case KindRange: return value_.range == v->value_.range;
    case KindPoint: return value_.point == v->value_.point;
    case KindSize: return value_.size == v->value_.size;
    case KindRect: return value_.rect == v->value_.rect;
    case KindEdgeInsets: return value_.insets == v->value_.insets;
    case KindPointer:
    case KindObject: return value_.pointer == v->value_.pointer;
  }
  return false;
}

uint64_t NSValue::hash() const {
  // qHash(double) maps -0.0 to 0.0, so hash agrees with the numeric isEqual.
  switch (kind_) {
    case KindRange: return qHashMulti(0, kind_, value_.range.location, value_.range.length);
    case KindPoint: return qHashMulti(0, kind_, value_.point.x, value_.point.y);
    case KindSize: return qHashMulti(0, kind_, value_.size.width, value_.size.height);
    case KindRect: {
      const NSRect& r = value_.rect;
      return qHashMulti(0, kind_, r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
    case KindEdgeInsets: {
      const NSEdgeInsets& e = value_.insets;
      return qHashMulti(0, kind_, e.top, e.left, e.bottom, e.right);
    }
    case KindPointer:
    case KindObject: return qHashMulti(0, kind_, quintptr(value_.pointer));
  }
  return 0;
}

QString NSValue::description() const {
  switch (kind_) {
    case KindRange: return u"NSRange: "_qs + NSStringFromRange(value_.range);
    case KindPoint: return u"NSPoint: "_qs + NSStringFromPoint(value_.point);
    case KindSize: return u"NSSize: "_qs + NSStringFromSize(value_.size);
    case KindRect: return u"NSRect: "_qs + NSStringFromRect(value_.rect);
    case KindEdgeInsets: {
      const NSEdgeInsets& e = value_.insets;
      const auto number = [](CGFloat d) { return QString::number(d, 'g', 17); };  // as NSStringFromPoint
      return QStringLiteral("NSEdgeInsets: {%1, %2, %3, %4}")
          .arg(number(e.top), number(e.left), number(e.bottom), number(e.right));
    }
    case KindPointer:
    case KindObject: {
      unsigned char bytes[sizeof(const void*)];
      std::memcpy(bytes, &value_.pointer, sizeof bytes);
      QString text = u"<"_qs;
      for (size_t i = 0; i < sizeof bytes; ++i) {
        if (i && i % 4 == 0) text += u' ';
        text += QString::asprintf("%02x", bytes[i]);
      }
      return text + u'>';
    }
  }
  return QString();
}

// MARK: Boxing of the geometry structs

namespace HB::detail {

namespace {

template <class S>
constexpr NSValue::Kind kindOf() {
  if constexpr (std::is_same_v<S, NSRange>) return NSValue::KindRange;
  if constexpr (std::is_same_v<S, NSPoint>) return NSValue::KindPoint;
  if constexpr (std::is_same_v<S, NSSize>) return NSValue::KindSize;
  if constexpr (std::is_same_v<S, NSRect>) return NSValue::KindRect;
  if constexpr (std::is_same_v<S, NSEdgeInsets>) return NSValue::KindEdgeInsets;
}

template <class S>
constexpr const char* expectedName() {
  if constexpr (std::is_same_v<S, NSRange>) return "NSValue holding an NSRange";
  if constexpr (std::is_same_v<S, NSPoint>) return "NSValue holding an NSPoint";
  if constexpr (std::is_same_v<S, NSSize>) return "NSValue holding an NSSize";
  if constexpr (std::is_same_v<S, NSRect>) return "NSValue holding an NSRect";
  if constexpr (std::is_same_v<S, NSEdgeInsets>) return "NSValue holding an NSEdgeInsets";
}

template <class S>
S contents(const NSValue* v) {
  if constexpr (std::is_same_v<S, NSRange>) return v->rangeValue();
  if constexpr (std::is_same_v<S, NSPoint>) return v->pointValue();
  if constexpr (std::is_same_v<S, NSSize>) return v->sizeValue();
  if constexpr (std::is_same_v<S, NSRect>) return v->rectValue();
  if constexpr (std::is_same_v<S, NSEdgeInsets>) return v->edgeInsetsValue();
}

}  // namespace

template <class S>
NSClass* GeometryBoxing<S>::valueClass() {
  return NSValue::classObject();
}

template <class S>
Id GeometryBoxing<S>::box(const S& value) {
  if constexpr (std::is_same_v<S, NSRange>) return NSValue::valueWithRange(value);
  if constexpr (std::is_same_v<S, NSPoint>) return NSValue::valueWithPoint(value);
  if constexpr (std::is_same_v<S, NSSize>) return NSValue::valueWithSize(value);
  if constexpr (std::is_same_v<S, NSRect>) return NSValue::valueWithRect(value);
  if constexpr (std::is_same_v<S, NSEdgeInsets>) return NSValue::valueWithEdgeInsets(value);
}

template <class S>
S GeometryBoxing<S>::unbox(const Id& value) {
  if (!value) return S();
  auto* v = dynamic_cast<const NSValue*>(value.get());
  if (!v || v->kind() != kindOf<S>()) {
    reportWrongClass(value, expectedName<S>());
    return S();
  }
  return contents<S>(v);
}

template struct GeometryBoxing<NSRange>;
template struct GeometryBoxing<NSPoint>;
template struct GeometryBoxing<NSSize>;
template struct GeometryBoxing<NSRect>;
template struct GeometryBoxing<NSEdgeInsets>;

}  // namespace HB::detail
