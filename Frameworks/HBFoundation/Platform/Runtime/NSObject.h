// NSObject: the root object: reference counting, class objects, identity and equality,
// method-table dispatch by selector and associated objects.
#pragma once

#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <span>
#include <type_traits>
#include <vector>

class NSArray;
class NSClass;
class NSClassBuilder;
class NSDictionary;
class NSError;
class NSIndexSet;
class NSProtocol;
class NSSet;
class HBEnumerableRange;
class HBHelp;
class HBLocalizer;
class HBValueType;
class NSBundle;
class NSMutableDictionary;
class HBDispatchKeyValueObserver;
class HBDeferredDispatchKeyValueObserver;
class HBDispatchQueueing;
class HBManagedObjectContext;
template <class P>
class ProtoRef;
enum HBDispatchKind : int32_t;  // HBFoundation/GCD/HBDispatchQueueing.h
struct HBAssociationKey;
struct NSMethodEntry;
struct NSPropertyDescriptor;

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

// The platform's fast-enumeration state: zeroed before the first call, then the collection's
// own (a position, or an iterator kept in `extra`). A collection whose elements cannot change
// while it lives may point `itemsPtr` at its own storage for the elements it counts, instead
// of copying them into the buffer; the caller clears it before each call.
struct NSFastEnumerationState {
  uint64_t state = 0;
  alignas(8) unsigned char extra[40] = {};
  const Id* itemsPtr = nullptr;
};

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
  [[maybe_unused]] static const bool HB_CONCAT(hbRegistered, __COUNTER__) =                  \
      (Self::classObject(), true);                                                           \
  void Self::declareMembers([[maybe_unused]] NSClassBuilder& b)

#define HB_CONCAT_INNER(a, b) a##b
#define HB_CONCAT(a, b) HB_CONCAT_INNER(a, b)

// Code run when the library loads (the platform's +load). Names at file scope come from
// __COUNTER__, not __LINE__, so two sources compiled as one unity translation unit never
// define the same name.
#define HB_ON_LOAD HB_ON_LOAD_NAMED(HB_CONCAT(hbOnLoad, __COUNTER__))
#define HB_ON_LOAD_NAMED(name)                                        \
  static void name();                                                 \
  [[maybe_unused]] static const bool HB_CONCAT(name, Done) = (name(), true); \
  static void name()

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

    // MARK: NSObject(HBExtensions)
    // The class method <key>ValueType (arity 0) when registered, else nil.
    virtual Ref<HBValueType> valueTypeForKey(const QString& key);
    // The default value type of a property by its value class; the root answers
    // NSObject::defaultValueTypeForValueClassProperty. Managed object classes override it.
    virtual Ref<HBValueType> defaultValueTypeForValueClassProperty(const NSClass* valueClass, const Id& property);
    // The value formatted by the formatter of the key's value type; without a value type,
    // the value's description (QString() for nil).
    QString formattedValueForKeyContextOptions(const Id& value, const QString& key, const Id& context,
                                               const Ref<NSDictionary>& options);
    // The declared property (own or inherited row) of that name, or nullptr.
    const NSPropertyDescriptor* propertyWithName(const QString& name);
    // The most basic class or protocol that declares the property (HBPropertyDefinitionCache);
    // at most one of the two outs is set, both nullptr for an unknown name.
    void definitionClassOrProtocolForPropertyWithName(NSClass** cls, NSProtocol** protocol, const QString& name);
    // After the exchange `selector` runs the replacement and `replacement` the previous (or,
    // through hbSuper_<selector>, the inherited) behaviour. Raises when the class neither
    // implements the selector nor provides hbSuper_<selector>.
    void exchangeInstanceMethodWithMethod(SEL selector, SEL replacement);
    void exchangeClassMethodWithMethod(SEL selector, SEL replacement);
    // From the receiving class up, stopping before `stopClass` (nullptr: after the root): each
    // class whose own method table has the selector.
    void enumerateImplementationsOfSelectorStopClassUsingBlock(SEL selector, const NSClass* stopClass,
                                                               HB::FunctionRef<void(NSClass*, bool&)> block);
    bool isInstanceMethodImplemented(SEL selector);  // own table only
    // The protocols the class itself adopts; with `recursive`, each followed by its parents,
    // depth first. Answers whether the block stopped.
    bool enumerateProtocolsRecursivelyUsingBlock(bool recursive, HB::FunctionRef<void(NSProtocol*, bool&)> block);
    // The class (no protocol), then its protocols recursively (no class), then the same for
    // each superclass up to the root or a stop.
    void enumerateSubclassesAndProtocolsUsingBlock(HB::FunctionRef<void(NSClass*, NSProtocol*, bool&)> block);
    // The properties the class itself declares, in declaration order.
    void enumeratePropertiesUsingBlock(HB::FunctionRef<void(const NSPropertyDescriptor&, bool&)> block);
    // The first candidate, from `candidate` on, that is not among `objects` (any enumerable).
    Id uniqueObjectDifferentFromObjectsNextCandidateWithBlock(const Id& candidate, const Id& objects,
                                                              HB::FunctionRef<Id(const Id&)> nextCandidate);

    // Localised property texts; bodies in HBFoundation/Extensions/NSObject-HBExtensions-PropertyTexts.cpp.
    // Texts come from the class's default localizer under "property.<name><suffix>", first
    // prefixed with the class name and ".", then with the name of the class or protocol that
    // defines the property, then bare; then the bare property name with `value` as default.
    // Without a default localizer: QString(). A null language means the preferred languages.
    QString localizedNameForPropertyWithNameValueLanguage(const QString& name, const QString& value,
                                                          const QString& language);
    QString localizedShortNameForPropertyWithNameValueLanguage(const QString& name, const QString& value,
                                                               const QString& language);  // suffix ".short"
    QString localizedStringForPropertyWithNameSuffixValueLanguage(const QString& name, const QString& suffix,
                                                                  const QString& value, const QString& language);
    // The help texts ".help.short", ".help" (else ".description"), ".help.title" (else the
    // localised name, else the default title) and ".help.url"; nil when none of them exists.
    Ref<HBHelp> localizedHelpForPropertyWithNameDefaultTitleLanguage(const QString& name, const QString& defaultTitle,
                                                                     const QString& language);
    // "entity.<name>[.plural]", else the name (with ".plural") with `value` as default; in the
    // non-localised language the name (with ".plural") as it is.
    QString localizedNameForEntityWithNamePluralValueLanguage(const QString& name, bool plural, const QString& value,
                                                              const QString& language);
    // The name of the class or protocol defining the property and the localizer to look its
    // texts up in (the class's default localizer, or the receiver's for a protocol);
    // QString() when neither is known. `localizer` may be nullptr.
    QString definitionContextKeyForPropertyWithNameLanguageLocalizer(const QString& name, const QString& language,
                                                                     Ref<HBLocalizer>* localizer);
    // Cached per class and language in HBLocalizerCache.
    Ref<HBLocalizer> defaultLocalizerForLanguage(const QString& language);
    // A hook: the localizers of the bundles along the superclass chain (each bundle once where
    // it changes, most derived first), stopping before the root class and at the first system
    // bundle; nil when there is none.
    virtual Ref<HBLocalizer> uncachedDefaultLocalizerForLanguage(const QString& language);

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
  // Bodies live in Foundation (NSObject-KeyValueObserving.cpp). Virtual so that managed
  // objects can count the observers of their derived properties; overrides call these.
  virtual void addObserverForKeyPathOptionsContext(NSObject* observer, const QString& keyPath,
                                                   NSKeyValueObservingOptions options, void* context);
  // Both raise NSRangeException for a registration that does not exist; without a context
  // the most recent registration of observer and key path goes.
  virtual void removeObserverForKeyPathContext(NSObject* observer, const QString& keyPath, void* context);
  virtual void removeObserverForKeyPath(NSObject* observer, const QString& keyPath);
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

  // MARK: NSObject(NSFastEnumeration)
  // Fills up to `length` (> 0) elements into `buffer` and answers how many; 0 ends the walk.
  // A collection that cannot change may instead point state.itemsPtr at any number of its own.
  // Arrays and sets yield their elements, dictionaries their keys, NSNull nothing and any
  // other object itself once (NSObject(HBExtensions)). Changing a collection while it is
  // enumerated is a programming error.
  virtual uint64_t countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                           uint64_t length) const;
  // HBEnumerable: a range over what fast enumeration yields; keeps the receiver alive and
  // allocates nothing. NS::enumerable(x) is the nil-safe form.
  HBEnumerableRange enumerable() const;

  // MARK: NSObject(HBExtensions)
  // Associated objects under the system's policies (HBAssociationPolicy: 0 assign, 1 retain,
  // 2 retain atomic, 3 copy, 4 copy atomic, 5 weak); keys compare by identity; nil removes.
  // Assigned and weak objects are held by zeroing weak references here.
  void hb_setAssociatedObjectForKeyAssociationPolicy(const Id& object, const HBAssociationKey* key, int32_t policy);
  void hb_setAssociatedObjectForKeyCopy(const Id& object, const HBAssociationKey* key, bool copy);
  // A weakly held object that has gone reads as nil and its association is removed.
  Id hb_associatedObjectForKey(const HBAssociationKey* key);
  void hb_removeAssociatedObjectForKey(const HBAssociationKey* key);
  void hb_removeAssociatedObjects();

  // Defaults that subclasses override.
  virtual QString shortDescription();  // the registered debugTitle when there is one, else description
  virtual bool isEqualFuzzy(const Id& other);
  virtual Id weakReferencableObject();
  virtual Id weakReferencedObject();
  virtual bool isBeingDeleted();
  virtual bool hb_isDisposed();

  // Localised property texts of the receiver's class (ClassMethods above).
  QString localizedNameForPropertyWithNameValueLanguage(const QString& name, const QString& value,
                                                        const QString& language);
  QString localizedShortNameForPropertyWithNameValueLanguage(const QString& name, const QString& value,
                                                             const QString& language);
  Ref<HBHelp> localizedHelpForPropertyWithNameDefaultTitleLanguage(const QString& name, const QString& defaultTitle,
                                                                   const QString& language);
  // Property user info: property name → that property's settings, from the property-list
  // resources named after the class or protocol ("<Name>.plist"), merged from weakest to
  // strongest: a class's own protocols, its superclass chain, its own resource (a protocol:
  // its parent protocols, then its own resource from `defaultBundle`). A class reads its own
  // bundle. Computed once per class or protocol (the first request's bundle decides for a
  // protocol) on the serial queue "hollbeck.HBFoundation.NSObject"; missing or unreadable
  // resources contribute nothing. `classOrProtocol` is a class or protocol object; never nil.
  static Ref<NSDictionary> userInfoByPropertyNameForClassOrProtocolDefaultBundle(const Id& classOrProtocol,
                                                                                 const Ref<NSBundle>& defaultBundle);
  static Ref<NSDictionary> userInfoForPropertyWithNameOfClassOrProtocolDefaultBundle(const QString& name,
                                                                                     const Id& classOrProtocol,
                                                                                     const Ref<NSBundle>& defaultBundle);
  // For each property of the source: the target's entry becomes a copy of its dictionary
  // with the source's settings added (the source wins), or the source's when it had none.
  static void mergeUserInfoDictionariesWithDicts(const Ref<NSDictionary>& source,
                                                 const Ref<NSMutableDictionary>& target);

  // HBEnumerable: every object is a collection of one; collections and NSNull override.
  virtual bool enumerable_containsObject(const Id& object);
  virtual uint64_t elementCount();
  virtual Ref<NSSet> asSet();

  // Questions the user interface asks about a key, answered by the registered per-key
  // operations mayChange<Key>Error: and presentationModeFor<Key>Description: (HB_OUT_METHOD).
  virtual bool mayChangeValueForKeyError(const QString& key, Ref<NSError>* error);
  bool mayChangeValueForKeyPathError(const QString& keyPath, Ref<NSError>* error);  // nil on the way: false
  // 0 when the key may not change (`description` then receives the error); else the
  // per-key answer, or 1.
  virtual uint64_t presentationModeForKeyDescription(const QString& key, Id* description);
  uint64_t presentationModeForKeyPathDescription(const QString& keyPath, Id* description);

  // Tolerant key-value access: the default when the key (or a key of the path) is undefined
  // for the object it is asked of; a defined key whose value is nil gives nil.
  Id valueForKeyDefaultIfUnsupported(const QString& key, const Id& defaultValue);
  Id valueForKeyPathDefaultIfUnsupported(const QString& keyPath, const Id& defaultValue);
  bool supportsValueForKeyPath(const QString& keyPath);  // a nil on the way counts as supported
  // True while a tolerant read runs on the calling thread.
  static bool swallowsUndefinedKeyExceptions();
  void notifyKey(const QString& key);  // will-change and did-change at once

  // Value types and formatted values.
  // The registered <key>ValueType (arity 0), else the class-level valueTypeForKey, else
  // valueTypeForUndefinedKey.
  virtual Ref<HBValueType> valueTypeForKey(const QString& key);
  Ref<HBValueType> valueTypeForKeyPath(const QString& keyPath);
  virtual Ref<HBValueType> valueTypeForUndefinedKey(const QString& key);  // nil
  // Dates, strings, attributed strings and numbers get the shared value type of their kind;
  // any other class nil. The property is not used. The root's answer: to let a class override
  // it, ask its ClassMethods (cls->classMethods().defaultValueTypeForValueClassProperty).
  static Ref<HBValueType> defaultValueTypeForValueClassProperty(const NSClass* valueClass, const Id& property);
  QString formattedValueForKeyContextOptions(const QString& key, const Id& context, const Ref<NSDictionary>& options);
  // Parses with the formatter of the key's value type; false without a value type or formatter.
  bool valueForKeyFromFormattedStringContextOptionsError(Id* value, const QString& key, const QString& string,
                                                         const Id& context, const Ref<NSDictionary>& options,
                                                         Ref<NSError>* error);
  bool setStringValueForKeyContextOptionsError(const QString& string, const QString& key, const Id& context,
                                               const Ref<NSDictionary>& options, Ref<NSError>* error);
  // Sets each entry through the key's value type; the first failure (code 33) stops, earlier
  // keys staying set.
  bool applyAttributeValuesFromDictionaryContextOptionsError(const Ref<NSDictionary>& values, const Id& context,
                                                             const Ref<NSDictionary>& options, Ref<NSError>* error);

  // Runtime utilities on the receiver's class.
  void enumerateImplementationsOfSelectorStopClassUsingBlock(SEL selector, const NSClass* stopClass,
                                                             HB::FunctionRef<void(NSClass*, bool&)> block);
  // Depth first: before(node, skipChildren, stop); children(node) is any enumerable (nil: none);
  // after(node, stop) unless the children were skipped or a stop came. A stop returns at once.
  void enumerateTreeDepthFirstWithChildrenAccessorBeforeChildrenAfterChildren(
      HB::FunctionRef<Id(const Id&)> children, HB::FunctionRef<void(const Id&, bool&, bool&)> before,
      HB::FunctionRef<void(const Id&, bool&)> after);
  void enumerateTreeDepthFirstWithChildrenAccessorBeforeChildrenAfterChildrenStop(
      HB::FunctionRef<Id(const Id&)> children, HB::FunctionRef<void(const Id&, bool&, bool&)> before,
      HB::FunctionRef<void(const Id&, bool&)> after, bool& stop);

  // MARK: NSObject(HBDispatchExtensions)
  // Bodies live in HBFoundation/GCD (NSObject-HBDispatchExtensions.cpp). Each answers a new
  // observer that nobody else keeps: the caller holds it and disposes it before the observed
  // objects go (they are held without ownership). Key paths and objects are HBEnumerable
  // values (a collection, or one object standing for itself). A nil queue means the shared
  // main queue. Include HBFoundation/GCD/HBDispatchKeyValueObserver.h (or the deferred
  // observer's header) to use the answers.
  using HBKeyValueObserverBlock =
      std::function<void(const QString& keyPath, const Id& object, const Ref<NSDictionary>& change)>;
  using HBDeferredKeyValueObserverBlock = std::function<void(const Ref<NSSet>& keyPaths, const Ref<NSSet>& objects)>;
  Ref<HBDispatchKeyValueObserver> addObserverForKeyPathsOptionsDispatchQueueDispatchKindUsingBlock(
      const Id& keyPaths, NSKeyValueObservingOptions options, const ProtoRef<HBDispatchQueueing>& queue,
      HBDispatchKind kind, HBKeyValueObserverBlock block);
  Ref<HBDispatchKeyValueObserver> addObserverForKeyPathsOptionsDispatchQueueSynchronouslyUsingBlock(
      const Id& keyPaths, NSKeyValueObservingOptions options, const ProtoRef<HBDispatchQueueing>& queue,
      bool synchronously, HBKeyValueObserverBlock block);
  Ref<HBDispatchKeyValueObserver> addObserverForKeyPathOptionsDispatchQueueSynchronouslyUsingBlock(
      const QString& keyPath, NSKeyValueObservingOptions options, const ProtoRef<HBDispatchQueueing>& queue,
      bool synchronously, HBKeyValueObserverBlock block);
  // Nil (no observer) when the key paths or the objects are empty.
  static Ref<HBDispatchKeyValueObserver> observeKeyPathsOfObjectsOptionsDispatchQueueDispatchKindUsingBlock(
      const Id& keyPaths, const Id& objects, NSKeyValueObservingOptions options,
      const ProtoRef<HBDispatchQueueing>& queue, HBDispatchKind kind, HBKeyValueObserverBlock block);
  static Ref<HBDispatchKeyValueObserver> observeKeyPathsOfObjectsOptionsDispatchQueueSynchronouslyUsingBlock(
      const Id& keyPaths, const Id& objects, NSKeyValueObservingOptions options,
      const ProtoRef<HBDispatchQueueing>& queue, bool synchronously, HBKeyValueObserverBlock block);
  // Deferred observers: the changes until the next turn of the queue arrive at once, as a set
  // of key paths and a set of objects.
  Ref<HBDeferredDispatchKeyValueObserver> addDeferredObserverForKeyPathDispatchQueueUsingBlock(
      const QString& keyPath, const ProtoRef<HBDispatchQueueing>& queue, HBDeferredKeyValueObserverBlock block);
  Ref<HBDeferredDispatchKeyValueObserver> addDeferredObserverForKeyPathsDispatchQueueUsingBlock(
      const Id& keyPaths, const ProtoRef<HBDispatchQueueing>& queue, HBDeferredKeyValueObserverBlock block);
  static Ref<HBDeferredDispatchKeyValueObserver> deferredObserveKeyPathsOfObjectsDispatchQueueUsingBlock(
      const Id& keyPaths, const Id& objects, const ProtoRef<HBDispatchQueueing>& queue,
      HBDeferredKeyValueObserverBlock block);
  // Delivered on the context's queue at the first pending-action moment of the context that
  // the restriction allows; a nil context gives an observer that is disposed from the start.
  Ref<HBDeferredDispatchKeyValueObserver> addDeferredObserverForKeyPathManagedObjectContextMomentRestrictionUsingBlock(
      const QString& keyPath, const Ref<HBManagedObjectContext>& context, int32_t momentRestriction,
      HBDeferredKeyValueObserverBlock block);
  Ref<HBDeferredDispatchKeyValueObserver> addDeferredObserverForKeyPathsManagedObjectContextMomentRestrictionUsingBlock(
      const Id& keyPaths, const Ref<HBManagedObjectContext>& context, int32_t momentRestriction,
      HBDeferredKeyValueObserverBlock block);
  static Ref<HBDeferredDispatchKeyValueObserver>
  deferredObserveKeyPathsOfObjectsManagedObjectContextMomentRestrictionUsingBlock(
      const Id& keyPaths, const Id& objects, const Ref<HBManagedObjectContext>& context, int32_t momentRestriction,
      HBDeferredKeyValueObserverBlock block);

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

// MARK: HBEnumerable

// What an object's fast enumeration yields, as a range: `for (const Id& x : object->enumerable())`.
// Keeps the object alive; the iterator carries a small batch buffer on the stack, so nothing
// is allocated. Single pass.
class HBEnumerableRange {
public:
  static constexpr uint64_t kBatch = 16;

  explicit HBEnumerableRange(Id source) : source_(std::move(source)) {}

  class iterator {
  public:
    using value_type = Id;
    using difference_type = std::ptrdiff_t;
    explicit iterator(const NSObject* source) : source_(source) { fill(); }
    iterator(iterator&&) = default;
    iterator& operator=(iterator&&) = default;
    const Id& operator*() const { return state_.itemsPtr ? state_.itemsPtr[index_] : buffer_[index_]; }
    iterator& operator++() {
      if (++index_ == count_) fill();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return it.count_ == 0; }

  private:
    void fill() {
      index_ = 0;
      state_.itemsPtr = nullptr;
      count_ = source_ ? source_->countByEnumeratingWithStateObjectsCount(state_, buffer_, kBatch) : 0;
    }
    const NSObject* source_;
    NSFastEnumerationState state_;
    Id buffer_[kBatch];
    uint64_t index_ = 0, count_ = 0;
  };

  iterator begin() const { return iterator(source_.get()); }
  std::default_sentinel_t end() const { return {}; }
  bool containsObject(const Id& object) const;  // an element isEqual to it
  uint64_t count() const;                       // by walking

private:
  Id source_;
};

inline HBEnumerableRange NSObject::enumerable() const { return HBEnumerableRange(Id(const_cast<NSObject*>(this))); }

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
// Removes the association when it holds a weak reference whose object has gone; true then.
bool removeAssociatedObjectIfGone(const NSObject* object, const void* key);
void removeAssociatedObjects(const NSObject* object);

// Nil-safe helpers: nil answers 0, NO, "(null)" or nil, as the platform's messages to nil.
inline bool isEqual(const NSObject* a, const NSObject* b) { return a == b || (a && b && a->isEqual(b)); }
inline bool isEqual(const Id& a, const Id& b) { return isEqual(a.get(), b.get()); }
inline uint64_t hash(const Id& a) { return a ? a->hash() : 0; }
QString description(const Id& object);  // "(null)" for nil
// HBEnumerable of a value that may be nil: nothing for nil.
inline HBEnumerableRange enumerable(const Id& object) { return HBEnumerableRange(object); }

// isEqual/hash for unordered containers of objects.
struct EqualHash {
  size_t operator()(const Id& a) const { return size_t(hash(a)); }
};
struct EqualTo {
  bool operator()(const Id& a, const Id& b) const { return isEqual(a, b); }
};

}  // namespace NS
