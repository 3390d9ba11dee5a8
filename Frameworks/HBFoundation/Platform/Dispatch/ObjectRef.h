// ObjectRef: the strong reference to a dispatch object (queue, group, semaphore, source).
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace dispatch {

class Group;
class Queue;
class Semaphore;
class Source;

// Holds one count of an intrusively counted dispatch::Object. An empty ObjectRef is nil.
// Copying and destroying are thread-safe; one ObjectRef variable is not shared between threads.
template <class T>
class ObjectRef {
public:
  ObjectRef() noexcept = default;
  ObjectRef(std::nullptr_t) noexcept {}
  // Takes a new count on object (as when an object passes a reference to itself).
  explicit ObjectRef(T* object) noexcept : object_(object) {
    if (object_) object_->retain();
  }
  // Takes over the count an object starts with; what create functions return.
  static ObjectRef adopt(T* object) noexcept {
    ObjectRef result;
    result.object_ = object;
    return result;
  }

  ObjectRef(const ObjectRef& other) noexcept : ObjectRef(other.object_) {}
  ObjectRef(ObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ObjectRef(const ObjectRef<U>& other) noexcept : ObjectRef(other.get()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ObjectRef(ObjectRef<U>&& other) noexcept : object_(other.leak()) {}

  ObjectRef& operator=(ObjectRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ObjectRef() {
    if (object_) object_->release();
  }

  T* get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  void reset() noexcept { ObjectRef().swap(*this); }
  void swap(ObjectRef& other) noexcept { std::swap(object_, other.object_); }

  // Gives up the count without releasing it; the caller now owns it.
  T* leak() noexcept { return std::exchange(object_, nullptr); }

  friend bool operator==(const ObjectRef& a, const ObjectRef& b) noexcept {
    return a.object_ == b.object_;
  }
  friend bool operator==(const ObjectRef& a, std::nullptr_t) noexcept { return !a.object_; }

private:
  T* object_ = nullptr;
};

using GroupRef = ObjectRef<Group>;
using QueueRef = ObjectRef<Queue>;
using SemaphoreRef = ObjectRef<Semaphore>;
using SourceRef = ObjectRef<Source>;

}  // namespace dispatch
