// NSFormat: the platform's printf-style format language (%@ for objects) over packed arguments.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

class NSObject;

// One packed argument: the layer's only tagged union, used for formats alone.
struct NSFormatArgument {
  enum Kind : uint8_t { Int, UInt, Double, CString, Pointer, String, Object };
  Kind kind = Int;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  const void* p = nullptr;  // CString and Pointer
  QString s;
  Id o;
};

// An owning list of format arguments, packed from a variadic call.
class NSFormatArguments {
public:
  NSFormatArguments() = default;
  template <class... A>
  static NSFormatArguments pack(A&&... args) {
    NSFormatArguments list;
    list.items_.reserve(sizeof...(A));
    (list.add(std::forward<A>(args)), ...);
    return list;
  }
  const std::vector<NSFormatArgument>& items() const { return items_; }
  size_t size() const { return items_.size(); }

  template <class T>
  void add(T&& value) {
    using D = std::decay_t<T>;
    NSFormatArgument a;
    if constexpr (std::is_same_v<D, bool>) {
      a.kind = NSFormatArgument::Int, a.i = value ? 1 : 0;
    } else if constexpr (std::is_enum_v<D>) {
      a.kind = NSFormatArgument::Int, a.i = int64_t(value);
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
      a.kind = NSFormatArgument::Int, a.i = int64_t(value);
    } else if constexpr (std::is_integral_v<D>) {
      a.kind = NSFormatArgument::UInt, a.u = uint64_t(value);
    } else if constexpr (std::is_floating_point_v<D>) {
      a.kind = NSFormatArgument::Double, a.d = double(value);
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
      a.kind = NSFormatArgument::CString, a.p = value;
    } else if constexpr (std::is_same_v<D, QString> || std::is_same_v<D, HBStringConstant>) {
      a.kind = NSFormatArgument::String, a.s = QString(value);
    } else if constexpr (std::is_same_v<D, const char16_t*>) {
      a.kind = NSFormatArgument::String, a.s = value ? QString::fromUtf16(value) : QString();
    } else if constexpr (std::is_same_v<D, QByteArray>) {
      a.kind = NSFormatArgument::String, a.s = QString::fromUtf8(value);
    } else if constexpr (requires { typename D::element_type; value.get(); }) {
      a.kind = NSFormatArgument::Object, a.o = Id(value);
    } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<NSObject, std::remove_cv_t<std::remove_pointer_t<D>>>) {
      a.kind = NSFormatArgument::Object, a.o = Id(const_cast<std::remove_cv_t<std::remove_pointer_t<D>>*>(value));
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
      a.kind = NSFormatArgument::Object;
    } else if constexpr (std::is_pointer_v<D>) {
      a.kind = NSFormatArgument::Pointer, a.p = static_cast<const void*>(value);
    } else {
      static_assert(sizeof(D) == 0, "this type cannot be a format argument");
    }
    items_.push_back(std::move(a));
  }

private:
  std::vector<NSFormatArgument> items_;
};

namespace NS {

// %@ (description; nil is "(null)"), %d %i %u %ld %lu %lld %llu %qd %zu %x %X %o %f %e %g
// %c %C %s %p %%, widths, precisions and flags (%.04li, %-8@, %*d), positional %1$@.
// A conversion that does not fit its argument, or a missing argument, raises
// NSInternalInconsistencyException.
QString stringWithFormatArguments(const QString& format, const NSFormatArguments& arguments);

template <class... A>
QString stringWithFormat(const QString& format, A&&... arguments) {
  return stringWithFormatArguments(format, NSFormatArguments::pack(std::forward<A>(arguments)...));
}

}  // namespace NS
