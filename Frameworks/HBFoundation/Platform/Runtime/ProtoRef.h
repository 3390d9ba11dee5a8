// ProtoRef: a strong reference to an object typed by a protocol.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

// Holds the object (Id) and its protocol subobject (P*), found by one dynamic_cast, since
// protocols are virtual bases. Nil when the object does not adopt P. == compares identity.
template <class P>
class ProtoRef {
public:
  ProtoRef() = default;
  ProtoRef(std::nullptr_t) {}
  template <class T>
    requires std::derived_from<T, NSObject>
  ProtoRef(const Ref<T>& object) : ProtoRef(Id(object)) {}
  template <class T>
    requires std::derived_from<T, NSObject>
  ProtoRef(T* object) : ProtoRef(Id(object)) {}
  ProtoRef(const Id& object) : protocol_(dynamic_cast<P*>(object.get())) {
    if (protocol_) object_ = object;
  }

  P* get() const { return protocol_; }
  P* operator->() const { return protocol_; }
  const Id& object() const { return object_; }
  explicit operator bool() const { return protocol_ != nullptr; }
  friend bool operator==(const ProtoRef& a, const ProtoRef& b) { return a.object_ == b.object_; }

private:
  Id object_;
  P* protocol_ = nullptr;
};
