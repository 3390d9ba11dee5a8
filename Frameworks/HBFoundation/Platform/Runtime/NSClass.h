// NSClass: class objects with their method table, property table and class-level operations.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

class NSProtocol;

// One method reachable by selector: its arity and a thunk that unboxes the arguments, calls
// the member and boxes the result (nil for void).
struct NSMethodEntry {
  uint8_t arity = 0;
  std::function<Id(NSObject*, std::span<const Id>)> thunk;
};

// One declared property: boxed getter and setter (no setter = read-only).
struct NSPropertyDescriptor {
  NSKey name = nullptr;
  NSClass* (*valueClassFn)() = nullptr;  // lazy; nullptr for scalars and strings
  char scalarType = 0;                   // 'c', 'q', 'Q', 'd'; 0 for objects
  bool isString = false;
  bool readOnly = false, copy = false, weak = false;
  std::function<Id(NSObject*)> get;
  std::function<void(NSObject*, const Id&)> set;
};

namespace HB::detail {

// Raises NSInvalidArgumentException for a failed argument conversion (defined with NSException).
[[noreturn]] void raiseInvalidArgument(const QString& reason);

template <class A>
decltype(auto) unboxArgument(const Id& value) {
  using D = std::decay_t<A>;
  return Boxing<D>::unbox(value);
}

template <class C, class R, class... A, size_t... I>
Id callMember(R (C::*member)(A...), NSObject* receiver, std::span<const Id> args,
              std::index_sequence<I...>) {
  C* self = dynamic_cast<C*>(receiver);
  if (!self) raiseInvalidArgument(QStringLiteral("receiver of the wrong class"));
  if constexpr (std::is_void_v<R>) {
    (self->*member)(unboxArgument<A>(args[I])...);
    return Id();
  } else {
    return Boxing<std::decay_t<R>>::box((self->*member)(unboxArgument<A>(args[I])...));
  }
}

template <class C, class R, class... A, size_t... I>
Id callConstMember(R (C::*member)(A...) const, const NSObject* receiver, std::span<const Id> args,
                   std::index_sequence<I...>) {
  const C* self = dynamic_cast<const C*>(receiver);
  if (!self) raiseInvalidArgument(QStringLiteral("receiver of the wrong class"));
  if constexpr (std::is_void_v<R>) {
    (self->*member)(unboxArgument<A>(args[I])...);
    return Id();
  } else {
    return Boxing<std::decay_t<R>>::box((self->*member)(unboxArgument<A>(args[I])...));
  }
}

template <class T>
char scalarCode() {
  if constexpr (requires { Boxing<T>::code; }) {
    return Boxing<T>::code;
  } else {
    return 0;
  }
}

}  // namespace HB::detail

// Handed to declareMembers while a class object is built.
class NSClassBuilder {
public:
  explicit NSClassBuilder(NSClass* cls) : cls_(cls) {}
  NSClass* classObject() const { return cls_; }

  void addMethod(SEL selector, NSMethodEntry entry);
  void addClassMethod(SEL selector, NSMethodEntry entry);
  void addProperty(NSPropertyDescriptor descriptor);
  void adopts(NSProtocol* protocol);

  template <class C, class R, class... A>
  void method(SEL selector, R (C::*member)(A...)) {
    addMethod(selector, {uint8_t(sizeof...(A)), [member](NSObject* o, std::span<const Id> args) {
                           return HB::detail::callMember(member, o, args, std::index_sequence_for<A...>());
                         }});
  }
  template <class C, class R, class... A>
  void method(SEL selector, R (C::*member)(A...) const) {
    addMethod(selector, {uint8_t(sizeof...(A)), [member](NSObject* o, std::span<const Id> args) {
                           return HB::detail::callConstMember(member, o, args,
                                                              std::index_sequence_for<A...>());
                         }});
  }
  // A class-level operation: a member of the class's ClassMethods, called on the class object.
  template <class CM, class R, class... A>
  void classMethod(SEL selector, R (CM::*member)(A...));
  template <class CM, class R, class... A>
  void classMethod(SEL selector, R (CM::*member)(A...) const);

  // Presence alone counts (naming-rule markers); performing it answers nil.
  void marker(SEL selector) { addMethod(selector, {0, [](NSObject*, std::span<const Id>) { return Id(); }}); }

  template <class C, class G>
  void property(const char* name, G (C::*getter)() const) {
    propertyImpl<C, G>(name, [getter](NSObject* o) { return (dynamic_cast<C*>(o)->*getter)(); }, nullptr);
  }
  template <class C, class G>
  void property(const char* name, G (C::*getter)()) {
    propertyImpl<C, G>(name, [getter](NSObject* o) { return (dynamic_cast<C*>(o)->*getter)(); }, nullptr);
  }
  template <class C, class G, class S>
  void property(const char* name, G (C::*getter)() const, void (C::*setter)(S)) {
    propertyImpl<C, G>(name, [getter](NSObject* o) { return (dynamic_cast<C*>(o)->*getter)(); },
                       [setter](NSObject* o, const Id& v) {
                         (dynamic_cast<C*>(o)->*setter)(Boxing<std::decay_t<S>>::unbox(v));
                       });
  }
  template <class C, class G, class S>
  void property(const char* name, G (C::*getter)(), void (C::*setter)(S)) {
    propertyImpl<C, G>(name, [getter](NSObject* o) { return (dynamic_cast<C*>(o)->*getter)(); },
                       [setter](NSObject* o, const Id& v) {
                         (dynamic_cast<C*>(o)->*setter)(Boxing<std::decay_t<S>>::unbox(v));
                       });
  }

private:
  template <class C, class G, class Get>
  void propertyImpl(const char* name, Get get, std::function<void(NSObject*, const Id&)> set) {
    using V = std::decay_t<G>;
    NSPropertyDescriptor d;
    d.name = NSKeyFromString(QString::fromUtf8(name));
    d.scalarType = HB::detail::scalarCode<V>();
    d.isString = std::is_same_v<V, QString>;
    if constexpr (requires { Boxing<V>::valueClass(); }) d.valueClassFn = &Boxing<V>::valueClass;
    d.readOnly = !set;
    d.get = [get](NSObject* o) { return Boxing<V>::box(get(o)); };
    d.set = std::move(set);
    addProperty(std::move(d));
  }

  NSClass* cls_;
};

// A class object: immortal, compared by identity. Tables are immutable snapshots published
// through atomic pointers: readers never lock; writers copy, change and publish under the
// class's mutex; old snapshots live for the process.
class NSClass : public NSObject {
  HB_OBJECT(NSClass, NSObject)
public:
  template <class T>
  static NSClass* registerClass(const char* name, const char* bundleIdentifier);

  QString name() const { return name_; }
  NSClass* superclass() const { return superclass_; }
  const char* bundleIdentifier() const { return bundleIdentifier_; }
  bool isSubclassOfClass(const NSClass* other) const;  // reflexive
  bool isAbstract() const { return !factory_; }

  // The entry for the selector: own table, then the superclasses', then resolution.
  const NSMethodEntry* instanceMethodForSelector(SEL selector) const;
  const NSMethodEntry* classMethodForSelector(SEL selector) const;
  bool instancesRespondToSelector(SEL selector) const { return instanceMethodForSelector(selector); }
  void addMethod(SEL selector, NSMethodEntry entry);
  void addClassMethod(SEL selector, NSMethodEntry entry);
  // Swaps the two entries' thunks, both looked up through the superclass chain and copied
  // into this class; false when either is missing.
  bool exchangeMethods(SEL a, SEL b);
  bool exchangeClassMethods(SEL a, SEL b);  // the same for class methods
  // The entry of this class's own table, without superclasses or resolution.
  const NSMethodEntry* ownInstanceMethodForSelector(SEL selector) const;
  const NSMethodEntry* ownClassMethodForSelector(SEL selector) const;
  // Copies this class's entry for `from` into `target` (this class or a subclass) as `to`.
  bool copyMethod(SEL from, SEL to, NSClass* target);
  // Own entries in registration order.
  void enumerateMethods(HB::FunctionRef<void(SEL, const NSMethodEntry&, bool& stop)> block) const;

  // Own and inherited rows.
  const NSPropertyDescriptor* propertyWithName(NSKey name) const;
  const NSPropertyDescriptor* propertyWithName(const QString& name) const {
    return propertyWithName(NSKeyFromString(name));
  }
  void enumerateProperties(HB::FunctionRef<void(const NSPropertyDescriptor&, bool& stop)> block) const;
  // The rows this class itself declares, in declaration order.
  void enumerateOwnProperties(HB::FunctionRef<void(const NSPropertyDescriptor&, bool& stop)> block) const;

  bool conformsToProtocol(const NSProtocol* protocol) const;
  std::vector<NSProtocol*> protocols() const;  // own adopted ones

  // The class-level operations of the nearest class that declares a ClassMethods.
  NSObject::ClassMethods& classMethods() const { return *classMethods_; }
  template <class CM>
  CM& methods() const {
    return dynamic_cast<CM&>(*classMethods_);
  }

  // A new instance through the class's factory; nil for an abstract class. With a
  // selector, the registered initialiser is performed on it.
  Id createInstance() const;
  Id createInstance(SEL initializer, std::span<const Id> arguments) const;

  QString description() const override { return name_; }

  // Key-value coding's view of the tables. The generation changes whenever any method
  // table or property table changes, so caches of resolved keys (negative ones included)
  // compare it instead of being told. The overrides say whether the class (or a superclass
  // below NSObject) overrides valueForKey / setValueForKey, in which case resolved rows
  // must not be used in their place.
  static uint64_t tablesGeneration() { return tablesGeneration_.load(std::memory_order_acquire); }
  bool overridesValueForKey() const { return overridesValueForKey_; }
  bool overridesSetValueForKey() const { return overridesSetValueForKey_; }
  // Owned by key-value coding (Foundation): its per-class snapshot of resolved keys.
  std::atomic<const void*>& keyValueCodingCache() const { return keyValueCodingCache_; }

protected:
  NSClass() = default;
  const NSMethodEntry* methodEntryForSelector(SEL selector) const override {
    return classMethodForSelector(selector);
  }

private:
  struct MethodTable {
    std::vector<std::pair<SEL, NSMethodEntry>> ordered;
    std::unordered_map<SEL, size_t> index;
    const NSMethodEntry* find(SEL s) const {
      auto it = index.find(s);
      return it == index.end() ? nullptr : &ordered[it->second].second;
    }
  };
  struct PropertyTable {
    std::vector<NSPropertyDescriptor> rows;  // own and inherited
    std::unordered_map<NSKey, size_t> index;
  };

  static NSClass* makeClass(const char* name, NSClass* superclass, const char* bundleIdentifier,
                            NSObject::ClassMethods* classMethods, Id (*factory)(),
                            void (*declare)(NSClassBuilder&), bool overridesValueForKey = false,
                            bool overridesSetValueForKey = false);
  static void publish(std::atomic<const MethodTable*>& slot, SEL selector, NSMethodEntry entry);

  QString name_;
  NSClass* superclass_ = nullptr;
  const char* bundleIdentifier_ = "";
  Id (*factory_)() = nullptr;
  NSObject::ClassMethods* classMethods_ = nullptr;
  std::atomic<const MethodTable*> methods_{nullptr};
  std::atomic<const MethodTable*> classMethodTable_{nullptr};
  std::atomic<const PropertyTable*> properties_{nullptr};
  std::atomic<const std::vector<NSProtocol*>*> protocols_{nullptr};
  mutable std::mutex mutex_;
  bool overridesValueForKey_ = false, overridesSetValueForKey_ = false;
  mutable std::atomic<const void*> keyValueCodingCache_{nullptr};
  static inline std::atomic<uint64_t> tablesGeneration_{0};

  friend class NSClassBuilder;
};

namespace HB::detail {
// True when T reaches NSObject's own member: the address has NSObject's member type only
// when no class between T and NSObject declares one (an overload set counts as declared).
template <class T>
constexpr bool inheritsRootValueForKey() {
  if constexpr (requires { &T::valueForKey; }) {
    return std::is_same_v<decltype(&T::valueForKey), Id (NSObject::*)(const QString&)>;
  } else {
    return false;
  }
}
template <class T>
constexpr bool inheritsRootSetValueForKey() {
  if constexpr (requires { &T::setValueForKey; }) {
    return std::is_same_v<decltype(&T::setValueForKey), void (NSObject::*)(const Id&, const QString&)>;
  } else {
    return false;
  }
}
}  // namespace HB::detail

template <class T>
NSClass* NSClass::registerClass(const char* name, const char* bundleIdentifier) {
  Id (*factory)() = nullptr;
  if constexpr (!std::is_abstract_v<T>) factory = [] { return Id(T::alloc()); };
  NSClass* superclass = nullptr;
  if constexpr (!std::is_same_v<T, NSObject>) superclass = T::super::classObject();
  return makeClass(name, superclass, bundleIdentifier, new typename T::ClassMethods(), factory,
                   &T::declareMembers, !HB::detail::inheritsRootValueForKey<T>(),
                   !HB::detail::inheritsRootSetValueForKey<T>());
}

template <class T>
typename T::ClassMethods& meta() {
  return static_cast<typename T::ClassMethods&>(T::classObject()->classMethods());
}

template <class CM, class R, class... A>
void NSClassBuilder::classMethod(SEL selector, R (CM::*member)(A...)) {
  addClassMethod(selector, {uint8_t(sizeof...(A)), [member](NSObject* o, std::span<const Id> args) -> Id {
                              auto& cm = dynamic_cast<CM&>(static_cast<NSClass*>(o)->classMethods());
                              return [&]<size_t... I>(std::index_sequence<I...>) -> Id {
                                if constexpr (std::is_void_v<R>) {
                                  (cm.*member)(HB::detail::unboxArgument<A>(args[I])...);
                                  return Id();
                                } else {
                                  return Boxing<std::decay_t<R>>::box(
                                      (cm.*member)(HB::detail::unboxArgument<A>(args[I])...));
                                }
                              }(std::index_sequence_for<A...>());
                            }});
}

template <class CM, class R, class... A>
void NSClassBuilder::classMethod(SEL selector, R (CM::*member)(A...) const) {
  addClassMethod(selector, {uint8_t(sizeof...(A)), [member](NSObject* o, std::span<const Id> args) -> Id {
                              auto& cm = dynamic_cast<CM&>(static_cast<NSClass*>(o)->classMethods());
                              return [&]<size_t... I>(std::index_sequence<I...>) -> Id {
                                if constexpr (std::is_void_v<R>) {
                                  (cm.*member)(HB::detail::unboxArgument<A>(args[I])...);
                                  return Id();
                                } else {
                                  return Boxing<std::decay_t<R>>::box(
                                      (cm.*member)(HB::detail::unboxArgument<A>(args[I])...));
                                }
                              }(std::index_sequence_for<A...>());
                            }});
}

// Registration inside HB_IMPLEMENT_CLASS bodies; the naming rule is checked at compile time.
#define HB_METHOD(b, selector, Class, member)                                         \
  do {                                                                                \
    static_assert(HB::selectorMatchesMemberName(selector, #member),                   \
                  "member name does not follow the selector naming rule");            \
    (b).method(HB_SEL(selector), &Class::member);                                     \
  } while (0)
#define HB_CLASS_METHOD(b, selector, Class, member)                                   \
  do {                                                                                \
    static_assert(HB::selectorMatchesMemberName(selector, #member),                   \
                  "member name does not follow the selector naming rule");            \
    (b).classMethod(HB_SEL(selector), &Class::ClassMethods::member);                  \
  } while (0)
#define HB_INITIALIZER(b, selector, Class, member) HB_METHOD(b, selector, Class, member)
#define HB_MARKER(b, selector) (b).marker(HB_SEL(selector))

// The class registry: NSClassFromString and its companions.
NSClass* NSClassFromString(const QString& name);  // nullptr when unknown
QString NSStringFromClass(const NSClass* cls);
// Every registered class, in no particular order (the platform's class list).
std::vector<NSClass*> NSCopyClassList();
