// Boxing: how a C++ value becomes an object (Id) and back, one version per kind of type.
#pragma once

#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QString>

#include <cstdint>
#include <type_traits>
#include <typeinfo>

class NSClass;

namespace HB::detail {
// Defined with NSNumber (Foundation): shared immortal numbers for booleans and -1…255.
Id boxBool(bool value);
Id boxInt64(int64_t value);
Id boxUInt64(uint64_t value);
Id boxDouble(double value);
// Unboxing follows the platform: any NSNumber gives its value in the asked type; nil or a
// non-number gives 0 (asserting with debug checks on).
bool unboxBool(const Id& value);
int64_t unboxInt64(const Id& value);
uint64_t unboxUInt64(const Id& value);
double unboxDouble(const Id& value);
QString unboxString(const Id& value);  // nil or a non-string gives QString()
bool isNumber(const Id& value);
bool isString(const Id& value);
void reportWrongClass(const Id& value, const char* expected);  // asserts under debug checks
}  // namespace HB::detail

template <class T, class Enable = void>
struct Boxing;

template <>
struct Boxing<bool> {
  static constexpr char code = 'c';
  static Id box(bool v) { return HB::detail::boxBool(v); }
  static bool unbox(const Id& v) { return HB::detail::unboxBool(v); }
};

template <class T>
struct Boxing<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr char code = std::is_signed_v<T> ? 'q' : 'Q';
  static Id box(T v) {
    if constexpr (std::is_signed_v<T>) {
      return HB::detail::boxInt64(int64_t(v));
    } else {
      return HB::detail::boxUInt64(uint64_t(v));
    }
  }
  static T unbox(const Id& v) {
    if constexpr (std::is_signed_v<T>) {
      return T(HB::detail::unboxInt64(v));
    } else {
      return T(HB::detail::unboxUInt64(v));
    }
  }
};

template <class T>
struct Boxing<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr char code = 'd';
  static Id box(T v) { return HB::detail::boxDouble(double(v)); }
  static T unbox(const Id& v) { return T(HB::detail::unboxDouble(v)); }
};

// Enumerations box as their underlying integer.
template <class T>
struct Boxing<T, std::enable_if_t<std::is_enum_v<T>>> {
  using Underlying = std::underlying_type_t<T>;
  static constexpr char code = Boxing<Underlying>::code;
  static Id box(T v) { return Boxing<Underlying>::box(Underlying(v)); }
  static T unbox(const Id& v) { return T(Boxing<Underlying>::unbox(v)); }
};

template <>
struct Boxing<QString> {
  static constexpr char code = 0;
  static Id box(const QString& v) { return v.isNull() ? Id() : Id(v); }
  static QString unbox(const Id& v) { return HB::detail::unboxString(v); }
};

template <class U>
struct Boxing<Ref<U>> {
  static constexpr char code = 0;
  static NSClass* valueClass() { return U::classObject(); }
  static Id box(const Ref<U>& v) { return Id(v); }
  static Ref<U> unbox(const Id& v) {
    if (!v) return nullptr;
    Ref<U> r = v.template as<U>();
    if (!r) HB::detail::reportWrongClass(v, typeid(U).name());
    return r;
  }
};

// A raw object pointer argument ("this", T*) boxes as a strong reference.
template <class U>
struct Boxing<U*, std::enable_if_t<std::is_class_v<U>>> {
  static constexpr char code = 0;
  static Id box(U* v) { return Id(v); }
  static U* unbox(const Id& v) { return dynamic_cast<U*>(v.get()); }
};

template <>
struct Boxing<std::nullptr_t> {
  static constexpr char code = 0;
  static Id box(std::nullptr_t) { return Id(); }
};

template <>
struct Boxing<const char16_t*> {
  static constexpr char code = 0;
  static Id box(const char16_t* v) { return v ? Id(QString::fromUtf16(v)) : Id(); }
};

namespace NS {
template <class T>
Id box(const T& value) {
  return Boxing<std::decay_t<T>>::box(value);
}
template <class T>
T unbox(const Id& value) {
  return Boxing<T>::unbox(value);
}
}  // namespace NS
