// NSMethodEntries: method-table entries made from members and small readers, for classes that
// register many of their public methods at once (the platform classes).
#pragma once

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <initializer_list>
#include <type_traits>
#include <utility>

namespace HB::detail {

// An entry calling a member; the arity is the member's parameter count.
template <class C, class R, class... A>
NSMethodEntry memberEntry(R (C::*member)(A...)) {
  return {uint8_t(sizeof...(A)), [member](NSObject* o, std::span<const Id> args) {
            return callMember(member, o, args, std::index_sequence_for<A...>());
          }};
}
template <class C, class R, class... A>
NSMethodEntry memberEntry(R (C::*member)(A...) const) {
  return {uint8_t(sizeof...(A)), [member](NSObject* o, std::span<const Id> args) {
            return callConstMember(member, o, args, std::index_sequence_for<A...>());
          }};
}

// A zero-argument entry answering `read(const C&)`, boxed: a method whose C++ spelling is not
// a member of C (a QString function behind an NSString method, say).
template <class C, class F>
NSMethodEntry readerEntry(F read) {
  return {0, [read](NSObject* o, std::span<const Id>) -> Id {
            const C* self = HB::objectCast<const C>(o);
            if (!self) raiseInvalidArgument(QStringLiteral("receiver of the wrong class"));
            using R = std::decay_t<decltype(read(*self))>;
            return Boxing<R>::box(read(*self));
          }};
}

// A one-argument entry answering `call(const C&, argument)`, the argument unboxed to A.
template <class C, class A, class F>
NSMethodEntry unaryEntry(F call) {
  return {1, [call](NSObject* o, std::span<const Id> args) -> Id {
            const C* self = HB::objectCast<const C>(o);
            if (!self) raiseInvalidArgument(QStringLiteral("receiver of the wrong class"));
            using R = std::decay_t<decltype(call(*self, unboxArgument<A>(args[0])))>;
            return Boxing<R>::box(call(*self, unboxArgument<A>(args[0])));
          }};
}

// The entry of "compare:" for a class whose compare() override orders its instances.
inline NSMethodEntry compareEntry() {
  return {1, [](NSObject* o, std::span<const Id> args) { return Boxing<NSComparisonResult>::box(o->compare(args[0])); }};
}

// Registers the entries in order (at load, inside HB_IMPLEMENT_CLASS).
inline void addMethods(NSClassBuilder& b, std::initializer_list<std::pair<SEL, NSMethodEntry>> entries) {
  for (const auto& [selector, entry] : entries) b.addMethod(selector, entry);
}

}  // namespace HB::detail

// One {selector, entry} pair for HB::detail::addMethods, checked like HB_METHOD.
#define HB_METHOD_ENTRY(selector, Class, member)                                      \
  std::pair<SEL, NSMethodEntry>(HB_SEL(selector), [] {                                \
    static_assert(HB::selectorMatchesMemberName(selector, #member),                   \
                  "member name does not follow the selector naming rule");            \
    return HB::detail::memberEntry(&Class::member);                                   \
  }())
