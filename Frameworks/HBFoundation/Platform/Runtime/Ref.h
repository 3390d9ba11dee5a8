// Ref: strong (Ref), zeroing weak (WeakRef) and atomic (AtomicRef) references to objects.
#pragma once

#include <QString>

#include <atomic>
#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

class NSObject;
template <class T>
class Ref;

namespace HB::detail {
// The weak anchor of an object: shared by every weak reference to it, cleared when the object
// starts deallocating. Defined in NSObject.cpp.
struct WeakAnchor;
WeakAnchor* weakAnchorRetain(const NSObject* object);  // nullptr for nil or a deallocating object
void weakAnchorRetain(WeakAnchor* anchor);
void weakAnchorRelease(WeakAnchor* anchor);
NSObject* weakAnchorLoad(WeakAnchor* anchor);  // retained (+1) or nullptr
void retainObject(const NSObject* object);
void releaseObject(const NSObject* object);
Ref<NSObject> boxString(const QString& string);  // defined with NSString
}  // namespace HB::detail

namespace HB {

// `object` as a U, nil when it is none. An object of exactly class U, the usual case where
// values are compared, unboxed and formatted, is known by its class without a dynamic cast;
// everything else (subclasses, protocols, other classes) takes the cast. An object's class is
// the one its C++ type registers, so the two never disagree.
template <class U, class T>
U* objectCast(T* object) {
  using Class = std::remove_cv_t<U>;
  if constexpr (requires {
                  { object->class_() == Class::classObject() } -> std::convertible_to<bool>;
                  static_cast<U*>(object);
                }) {
    if (object && object->class_() == Class::classObject()) return static_cast<U*>(object);
  }
  return dynamic_cast<U*>(object);
}

}  // namespace HB

// A strong, nullable reference. == compares identity; nil is the empty reference.
template <class T>
class Ref {
public:
  using element_type = T;

  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) {  // retains
    if (p_) HB::detail::retainObject(p_);
  }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
    requires std::convertible_to<U*, T*>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
  template <class U>
    requires std::convertible_to<U*, T*>
  Ref(Ref<U>&& o) noexcept : p_(o.detach()) {}
  // Id only: a string becomes an immutable NSString object; a null QString becomes nil.
  Ref(const QString& s)
    requires std::same_as<T, NSObject>
      : Ref(HB::detail::boxString(s)) {}
  Ref(const char16_t* s)
    requires std::same_as<T, NSObject>
      : Ref(QString::fromUtf16(s)) {}
  ~Ref() {
    if (p_) HB::detail::releaseObject(p_);
  }

  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // Takes over a reference the caller owns (no retain).
  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  // Gives up the reference without releasing it.
  T* detach() { return std::exchange(p_, nullptr); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { Ref().swap(*this); }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

  // Checked cast: nil when the object is not a U.
  template <class U>
  Ref<U> as() const {
    return Ref<U>(HB::objectCast<U>(p_));
  }

  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) {
    return static_cast<const void*>(a.get()) == static_cast<const void*>(b.get());
  }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.p_ == b; }

private:
  T* p_ = nullptr;
};

using Id = Ref<NSObject>;

template <class T>
struct std::hash<Ref<T>> {
  size_t operator()(const Ref<T>& r) const noexcept { return std::hash<const void*>()(r.get()); }
};

// A zeroing weak reference: lock() gives the object while it lives, nil after it began to
// deallocate. Copying shares the anchor; it does not touch the object's count.
template <class T>
class WeakRef {
public:
  WeakRef() = default;
  WeakRef(std::nullptr_t) {}
  WeakRef(T* p) : anchor_(HB::detail::weakAnchorRetain(static_cast<const NSObject*>(p))) {}
  WeakRef(const Ref<T>& r) : WeakRef(r.get()) {}
  WeakRef(const WeakRef& o) : anchor_(o.anchor_) {
    if (anchor_) HB::detail::weakAnchorRetain(anchor_);
  }
  WeakRef(WeakRef&& o) noexcept : anchor_(std::exchange(o.anchor_, nullptr)) {}
  ~WeakRef() {
    if (anchor_) HB::detail::weakAnchorRelease(anchor_);
  }
  WeakRef& operator=(WeakRef o) noexcept {
    std::swap(anchor_, o.anchor_);
    return *this;
  }

  Ref<T> lock() const {
    if (!anchor_) return nullptr;
    NSObject* o = HB::detail::weakAnchorLoad(anchor_);
    if (!o) return nullptr;
    // The anchor was made from a T*, so the object is a T (static_cast is not possible
    // through a virtual base; dynamic_cast is).
    return Ref<T>::adopt(dynamic_cast<T*>(o));
  }
  // True when the reference was never set; a set reference whose object died is not empty.
  bool isEmpty() const { return anchor_ == nullptr; }
  // Identity of the referent's anchor, stable after the object dies (for weak containers).
  const void* identity() const { return anchor_; }

private:
  HB::detail::WeakAnchor* anchor_ = nullptr;
};

// An atomic strong reference for properties read and written from several threads; a
// small spin lock of its own guards each swap. loadUnlocked() serves a queue that alone writes it.
template <class T>
class AtomicRef {
public:
  AtomicRef() = default;
  AtomicRef(const AtomicRef&) = delete;
  AtomicRef& operator=(const AtomicRef&) = delete;
  ~AtomicRef() { store(nullptr); }

  Ref<T> load() const {
    lock();
    Ref<T> r(p_);
    unlock();
    return r;
  }
  void store(Ref<T> value) {
    lock();
    T* old = std::exchange(p_, value.detach());
    unlock();
    Ref<T>::adopt(old);  // released outside the lock
  }
  Ref<T> exchange(Ref<T> value) {
    lock();
    T* old = std::exchange(p_, value.detach());
    unlock();
    return Ref<T>::adopt(old);
  }
  T* loadUnlocked() const { return p_; }

private:
  void lock() const {
    while (flag_.test_and_set(std::memory_order_acquire)) flag_.wait(true, std::memory_order_relaxed);
  }
  void unlock() const {
    flag_.clear(std::memory_order_release);
    flag_.notify_one();
  }
  mutable std::atomic_flag flag_;
  T* p_ = nullptr;
};
