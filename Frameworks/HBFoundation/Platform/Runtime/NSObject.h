// NSObject: the root object: reference counting, class objects, identity and equality,
// method-table dispatch by selector and associated objects.
#pragma once

#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

class NSArray;
class NSClass;
class NSClassBuilder;
class NSDictionary;
class NSError;
class NSIndexSet;
class NSSet;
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

// Key-value observing: the platform's option bits, change kinds and change dictionary keys.
enum NSKeyValueObservingOptions : uint64_t {
  NSKeyValueObservingOptionNew = 1,
  NSKeyValueObservingOptionOld = 2,
  NSKeyValueObservingOptionInitial = 4,
  NSKeyValueObservingOptionPrior = 8,
};
HB_OPTIONS_OPERATORS(NSKeyValueObservingOptions)

enum NSKeyValueChange : uint64_t {
  NSKeyValueChangeSetting = 1,
  NSKeyValueChangeInsertion = 2,
  NSKeyValueChangeRemoval = 3,
  NSKeyValueChangeReplacement = 4,
};

enum NSKeyValueSetMutationKind : uint64_t {
  NSKeyValueUnionSetMutation = 1,
  NSKeyValueMinusSetMutation = 2,
  NSKeyValueIntersectSetMutation = 3,
  NSKeyValueSetSetMutation = 4,
};

HB_STRING_CONSTANT(NSKeyValueChangeKindKey, "kind");
HB_STRING_CONSTANT(NSKeyValueChangeNewKey, "new");
HB_STRING_CONSTANT(NSKeyValueChangeOldKey, "old");
HB_STRING_CONSTANT(NSKeyValueChangeIndexesKey, "indexes");
HB_STRING_CONSTANT(NSKeyValueChangeNotificationIsPriorKey, "notificationIsPrior");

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
    // Key paths whose changes also change `key`, expanded when an observer registers. The
    // default answers the class method keyPathsForValuesAffecting<Key> when registered, else
    // an empty set.
    virtual Ref<NSSet> keyPathsForValuesAffectingValueForKey(const QString& key);
    // Whether HB_KVO_SCOPE and HB_PROPERTY setters notify for `key`; asked once per class and
    // key (the answer is cached until the class tables change). The default answers the
    // class method automaticallyNotifiesObserversOf<Key> when registered, else true.
    virtual bool automaticallyNotifiesObserversForKey(const QString& key);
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
  // False: certainly not observed (one pointer test, the cost of a notification on an
  // object nobody observes). True: perhaps observed.
  bool mayBeObserved() const noexcept { return side_.load(std::memory_order_acquire) != nullptr; }

  // MARK: Key-value coding
  // Resolution of a key: the property table row, else a registered zero-argument method
  // `key`, `getKey` or `isKey`, else valueForUndefinedKey. Resolved keys are cached per class
  // (misses too) and re-resolved when any class table changes. Class objects resolve through
  // their class methods. Bodies live in Foundation (NSObject-KeyValueCoding.cpp).
  virtual Id valueForKey(const QString& key);
  // The row's setter; nil for a scalar row goes to setNilValueForKey; without a row, a
  // registered one-argument `set<Key>:`; else setValueForUndefinedKey. Sends no
  // notification of its own: setters notify by themselves (HB_PROPERTY, HB_KVO_SCOPE).
  virtual void setValueForKey(const Id& value, const QString& key);
  // Split once (NSKeyPath) and evaluated key by key; collection operators (@count, @sum …)
  // apply to arrays and sets. A nil along the way answers nil.
  virtual Id valueForKeyPath(const QString& keyPath);
  // Sets the last key on the value of the rest; nothing when that value is nil.
  virtual void setValueForKeyPath(const Id& value, const QString& keyPath);
  // Raise NSUnknownKeyException ("[<Class 0x…> valueForUndefinedKey:]: this class is not
  // key value coding-compliant for the key title.").
  virtual Id valueForUndefinedKey(const QString& key);
  virtual void setValueForUndefinedKey(const Id& value, const QString& key);
  // Raises NSInvalidArgumentException, as the platform's default.
  virtual void setNilValueForKey(const QString& key);
  // NSNull for keys whose value is nil.
  Ref<NSDictionary> dictionaryWithValuesForKeys(const Ref<NSArray>& keys);
  // Calls the registered validate<Key>:error: (HB_VALIDATOR) when there is one, which may
  // replace `value`; true without one.
  virtual bool validateValueForKeyError(Id& value, const QString& key, Ref<NSError>* error);

  // MARK: Key-value observing
  // The observer is held without ownership: it removes itself before it goes away. The
  // observed object keeps the values along a key path ("a" of "a.b.c") while observed.
  // Bodies live in Foundation (NSObject-KeyValueObserving.cpp).
  void addObserverForKeyPathOptionsContext(NSObject* observer, const QString& keyPath,
                                           NSKeyValueObservingOptions options, void* context);
  // Both raise NSRangeException for a registration that does not exist; without a context
  // the most recent registration of observer and key path goes.
  void removeObserverForKeyPathContext(NSObject* observer, const QString& keyPath, void* context);
  void removeObserverForKeyPath(NSObject* observer, const QString& keyPath);
  // Receives the notifications; the default raises NSInternalInconsistencyException, as an
  // unhandled notification does on the platform.
  virtual void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object,
                                                           const Ref<NSDictionary>& change, void* context);
  // Explicit notifications. Will/did pairs nest per thread; each did-change ends the most
  // recent pending will-change of the same object and key.
  virtual void willChangeValueForKey(const QString& key);
  virtual void didChangeValueForKey(const QString& key);
  virtual void willChangeValuesAtIndexesForKey(NSKeyValueChange kind, const Ref<NSIndexSet>& indexes,
                                               const QString& key);
  virtual void didChangeValuesAtIndexesForKey(NSKeyValueChange kind, const Ref<NSIndexSet>& indexes,
                                              const QString& key);
  virtual void willChangeValueForKeyWithSetMutationUsingObjects(const QString& key, NSKeyValueSetMutationKind kind,
                                                                const Ref<NSSet>& objects);
  virtual void didChangeValueForKeyWithSetMutationUsingObjects(const QString& key, NSKeyValueSetMutationKind kind,
                                                               const Ref<NSSet>& objects);

  // MARK: NSObject(NSDelayedPerforming)
  // Bodies live in RunLoop (NSObject-RunLoopPerforming.cpp). The receiver and the argument
  // are retained until the perform ran or was cancelled. They run on the calling thread's
  // run loop, in the default mode unless modes are given.
  void performSelectorWithObjectAfterDelay(SEL selector, const Id& argument, double delay);
  void performSelectorWithObjectAfterDelayInModes(SEL selector, const Id& argument, double delay,
                                                  const QStringList& modes);
  // Cancel the calling thread's delayed performs of the target: all, or those with this
  // selector and an equal argument.
  static void cancelPreviousPerformRequestsWithTarget(const Id& target);
  static void cancelPreviousPerformRequestsWithTargetSelectorObject(const Id& target, SEL selector, const Id& argument);

  // MARK: NSObject(NSThreadPerformAdditions)
  // On the main run loop, in order, in the common modes unless modes are given; with wait the
  // caller blocks until it ran (on the main thread it runs at once).
  void performSelectorOnMainThreadWithObjectWaitUntilDone(SEL selector, const Id& argument, bool wait);
  void performSelectorOnMainThreadWithObjectWaitUntilDoneModes(SEL selector, const Id& argument, bool wait,
                                                               const QStringList& modes);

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

// The base notifications of NSObject, bypassing overrides of will/didChangeValueForKey
// (managed objects' change tracking).
void NSObjectWillChangeValueForKey(NSObject* object, const QString& key);
void NSObjectDidChangeValueForKey(NSObject* object, const QString& key);

namespace HB {

namespace detail {
bool keyValueScopeWillChange(NSObject* object, NSKey key);  // true: a will-change is pending
void keyValueScopeDidChange(NSObject* object, NSKey key);
void keyValueScopeCancel(NSObject* object, NSKey key);
}  // namespace detail

// Will-change now, did-change at the end of the scope, when the class lets the key notify
// automatically and someone may observe the object (else one pointer test). When the scope
// ends by an exception the pending will-change is dropped instead, so no value that was
// never stored is announced. Sends the base notifications (NSObjectWillChangeValueForKey).
class KeyValueScope {
public:
  KeyValueScope(NSObject* object, NSKey key) : object_(object), key_(key) {
    if (object->mayBeObserved()) [[unlikely]] {
      exceptions_ = std::uncaught_exceptions();
      pending_ = detail::keyValueScopeWillChange(object, key);
    }
  }
  ~KeyValueScope() noexcept(false) {
    if (!pending_) return;
    if (std::uncaught_exceptions() > exceptions_) {
      detail::keyValueScopeCancel(object_, key_);
    } else {
      detail::keyValueScopeDidChange(object_, key_);
    }
  }
  KeyValueScope(const KeyValueScope&) = delete;
  KeyValueScope& operator=(const KeyValueScope&) = delete;

private:
  NSObject* object_;  // held without ownership: the scope lives inside one of its members
  NSKey key_;
  bool pending_ = false;
  int exceptions_ = 0;
};

}  // namespace HB

// Inside a member of the object whose key changes: HB_KVO_SCOPE("duration");
#define HB_KVO_SCOPE(key) ::HB::KeyValueScope HB_CONCAT(hbKeyValueScope, __LINE__)(this, HB_KEY(key))

// A stored property whose setter notifies for `key`; written under public:, ends there. The
// row still needs registering: b.property("enabled", &C::isEnabled, &C::setEnabled).
//   HB_PROPERTY(bool, "enabled", isEnabled, setEnabled)        // KVO key "enabled"
//   HB_PROPERTY(Ref<OVDuration>, "duration", duration, setDuration, override)
#define HB_PROPERTY(Type, key, getter, Setter, ...)                \
public:                                                            \
  virtual Type getter() __VA_ARGS__ { return getter##_; }          \
  virtual void Setter(Type v) __VA_ARGS__ {                        \
    HB_KVO_SCOPE(key);                                             \
    getter##_ = std::move(v);                                      \
  }                                                                \
                                                                   \
private:                                                           \
  Type getter##_{};                                                \
                                                                   \
public:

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
