// NSObject: the root object: reference counting, class objects, identity and equality,
// method-table dispatch by selector and associated objects.
#pragma once

#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

class NSClass;
class NSClassBuilder;
struct NSMethodEntry;

#ifndef HB_BUNDLE_IDENTIFIER
#define HB_BUNDLE_IDENTIFIER ""
#endif

enum NSComparisonResult : int64_t {
  NSOrderedAscending = -1,
  NSOrderedSame = 0,
  NSOrderedDescending = 1,
};

namespace HB::detail {
struct ObjectSideTable;
}

// Declares the members every class has: super, classObject(), class_(), alloc() and the
// member table hook. Constructors stay protected and trivial; initialisation lives in init….
#define HB_OBJECT(Self, Super)                                                    \
public:                                                                           \
  using super = Super;                                                            \
  static NSClass* classObject();                                                  \
  NSClass* class_() const override { return Self::classObject(); }               \
  /* a template, so that an abstract class never instantiates `new Self` */     \
  template <class S = Self>                                                       \
  static Ref<S> alloc() {                                                         \
    if constexpr (std::is_abstract_v<S>) {                                        \
      return nullptr;                                                             \
    } else {                                                                      \
      return Ref<S>::adopt(new S);                                                \
    }                                                                             \
  }                                                                               \
  static void declareMembers(NSClassBuilder& b);                                  \
                                                                                  \
private:

// Defines the class object (registered at load) and opens the body of declareMembers, in
// which `b` (an NSClassBuilder) registers methods, properties and markers:
//   HB_IMPLEMENT_CLASS(OVActivity, OVScheduleItem) { HB_METHOD(b, "calculate…", OVActivity, …); }
#define HB_IMPLEMENT_CLASS(Self, Super) HB_IMPLEMENT_CLASS_NAMED(Self, Super, #Self)
#define HB_IMPLEMENT_CLASS_NAMED(Self, Super, Name)                                          \
  NSClass* Self::classObject() {                                                             \
    static NSClass* const hbClass = NSClass::registerClass<Self>(Name, HB_BUNDLE_IDENTIFIER); \
    return hbClass;                                                                          \
  }                                                                                          \
  [[maybe_unused]] static const bool HB_CONCAT(hbRegistered, __LINE__) =                     \
      (Self::classObject(), true);                                                           \
  void Self::declareMembers([[maybe_unused]] NSClassBuilder& b)

#define HB_CONCAT_INNER(a, b) a##b
#define HB_CONCAT(a, b) HB_CONCAT_INNER(a, b)

// Code run when the library loads (the platform's +load).
#define HB_ON_LOAD                                                                          \
  static void HB_CONCAT(hbOnLoad, __LINE__)();                                              \
  [[maybe_unused]] static const bool HB_CONCAT(hbOnLoadDone, __LINE__) =                    \
      (HB_CONCAT(hbOnLoad, __LINE__)(), true);                                              \
  static void HB_CONCAT(hbOnLoad, __LINE__)()

// The root of every object. The count starts at 1 (alloc() adopts it); at 0 the object is
// marked deallocating (retains inside dealloc() cannot free it twice and weak loads fail),
// its weak anchor is cleared, dealloc() runs with the full dynamic type, then delete.
// Not copyable: an identity is duplicated only through copy().
class NSObject {
public:
  // Class-level operations that read the receiving class or are overridden; each class
  // object owns one instance of the nearest declared ClassMethods, whose self() is it.
  struct ClassMethods {
    virtual ~ClassMethods() = default;
    NSClass* self() const { return self_; }
    // Called on a method-table miss; may add an entry and answer true (run-time accessors).
    virtual bool resolveInstanceMethod(SEL selector) { return false; }
    NSClass* self_ = nullptr;
  };

  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;

  void retain() const noexcept { rc_.fetch_add(1, std::memory_order_relaxed); }
  void release() const noexcept;
  bool tryRetain() const noexcept;  // for weak loads; fails once deallocation began
  uint32_t retainCount() const noexcept { return rc_.load(std::memory_order_relaxed); }

  static NSClass* classObject();
  virtual NSClass* class_() const;
  static Ref<NSObject> alloc() { return Ref<NSObject>::adopt(new NSObject); }
  static void declareMembers(NSClassBuilder& b);
  Ref<NSObject> init() { return this; }

  bool isKindOfClass(const NSClass* cls) const;
  bool isMemberOfClass(const NSClass* cls) const;
  QString className() const;

  virtual bool isEqual(const NSObject* other) const { return other == this; }
  virtual uint64_t hash() const { return uint64_t(reinterpret_cast<uintptr_t>(this)) >> 4; }
  virtual QString description() const;
  virtual QString debugDescription() const { return description(); }
  // Objects that are not comparable raise NSInvalidArgumentException.
  virtual NSComparisonResult compare(const Id& other);

  // The platform's copy and mutableCopy: through NSCopying / NSMutableCopying; raises for an
  // object that adopts neither.
  Id copy() const;
  Id mutableCopy() const;

  // Dispatch by selector through the method table (registered entries only).
  bool respondsToSelector(SEL selector) const;
  int methodArity(SEL selector) const;  // -1 when there is no entry
  // Arguments are boxed; the entry's thunk converts them to its parameter types. A missing
  // entry or a failed conversion raises NSInvalidArgumentException ("unrecognized selector").
  Id performWithArguments(SEL selector, std::span<const Id> arguments);
  template <class R = Id, class... A>
  R perform(SEL selector, A&&... arguments) {
    const Id boxed[sizeof...(A) + 1] = {Boxing<std::decay_t<A>>::box(std::forward<A>(arguments))..., Id()};
    if constexpr (std::is_void_v<R>) {
      performWithArguments(selector, std::span<const Id>(boxed, sizeof...(A)));
    } else {
      return Boxing<R>::unbox(performWithArguments(selector, std::span<const Id>(boxed, sizeof...(A))));
    }
  }

  // The side table is made on first use; objects never weakly referenced, observed or
  // given associations carry one null pointer.
  HB::detail::ObjectSideTable* sideTable(bool create) const;

protected:
  NSObject() = default;
  virtual ~NSObject();
  // What a class does when it goes away; overrides end with super::dealloc().
  virtual void dealloc() {}
  // The entry used by respondsToSelector and perform: instance methods, or a class
  // object's class methods.
  virtual const NSMethodEntry* methodEntryForSelector(SEL selector) const;

private:
  friend class NSClass;
  void deallocate() const noexcept;

  mutable std::atomic<uint32_t> rc_{1};
  mutable std::atomic<HB::detail::ObjectSideTable*> side_{nullptr};
};

// Returns the class-level operations of T as seen from T's class object:
// meta<OVActivity>().attributeKeys().
template <class T>
typename T::ClassMethods& meta();

// MARK: Associated objects

// A key for associated objects, compared by identity:
// const HBAssociationKey kOriginalURL{"hollbeck.NSURL.originalURL"};
struct HBAssociationKey {
  const char* name;
};

enum NSAssociationPolicy : int32_t {
  NSAssociationAssign = 0,          // held without ownership (as a weak reference here)
  NSAssociationRetainNonatomic = 1,
  NSAssociationCopyNonatomic = 3,
  NSAssociationRetain = 01401,
  NSAssociationCopy = 01403,
};

namespace NS {

void setAssociatedObject(const NSObject* object, const void* key, const Id& value,
                         NSAssociationPolicy policy);
Id associatedObject(const NSObject* object, const void* key);
void removeAssociatedObjects(const NSObject* object);

// Nil-safe helpers: nil answers 0, NO, "(null)" or nil, as the platform's messages to nil.
inline bool isEqual(const NSObject* a, const NSObject* b) { return a == b || (a && b && a->isEqual(b)); }
inline bool isEqual(const Id& a, const Id& b) { return isEqual(a.get(), b.get()); }
inline uint64_t hash(const Id& a) { return a ? a->hash() : 0; }
QString description(const Id& object);  // "(null)" for nil

// isEqual/hash for unordered containers of objects.
struct EqualHash {
  size_t operator()(const Id& a) const { return size_t(hash(a)); }
};
struct EqualTo {
  bool operator()(const Id& a, const Id& b) const { return isEqual(a, b); }
};

}  // namespace NS
