// NSObject-HBExtensions: the free functions beside NSObject(HBExtensions): association
// policies, comparing objects, names of classes and protocols, copying methods, per-key
// selectors, the crash-report note, and registering members with out-parameters.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstddef>
#include <string_view>
#include <typeinfo>

class NSProtocol;

// The system's association policies; any other value is assign. Assign and weak are both
// held by a zeroing weak reference here (the platform's assign would dangle).
enum HBAssociationPolicy : int32_t {
  HBAssociationPolicyAssign = 0,
  HBAssociationPolicyRetainNonatomic = 1,
  HBAssociationPolicyRetain = 2,
  HBAssociationPolicyCopyNonatomic = 3,
  HBAssociationPolicyCopy = 4,
  HBAssociationPolicyWeak = 5,
};

// 0 for the same object (both nil too); -1 when only a is nil; 1 when only b is nil;
// otherwise a's compare with b.
NSComparisonResult HBCompareObjects(const Id& a, const Id& b);
// The class of that name, else the protocol of that name (both as objects), else nil.
Id HBClassOrProtocolFromString(const QString& name);
QString HBStringFromClass(const Id& classOrInstance);             // the class name; QString() for nil
QString HBStringFromClassOrProtocol(const Id& classInstanceOrProtocol);  // the protocol's or the class's name
// The protocols that `protocol` adopts, depth first when recursive; whether the block stopped.
bool HBEnumerateSubProtocolsOfProtocol(NSProtocol* protocol, bool recursive,
                                       HB::FunctionRef<void(NSProtocol*, bool&)> block);
// The properties the protocol itself declares.
void HBEnumeratePropertiesOfProtocol(NSProtocol* protocol, HB::FunctionRef<void(NSKey, bool&)> block);
// Adds the source's method (own or inherited) to the target under the new selector; false when
// the source has none or the target itself has the new selector already. The copy calls the
// source's member, so it suits targets that are the source class or its subclasses.
bool HBCopyInstanceMethod(NSClass* source, SEL selector, NSClass* target, SEL newSelector);
bool HBCopyClassMethod(NSClass* source, SEL selector, NSClass* target, SEL newSelector);
bool HBCopyMethod(NSClass* source, SEL selector, NSClass* target, SEL newSelector, bool classLevel);

// The interned selector prefix + key + suffix; with a prefix the key's first letter is
// upper-cased (C locale): ("title", "set", ":") → setTitle:, ("title", nullptr, "ValueType") →
// titleValueType. Keys are ASCII; others are not passed here.
SEL HBSelectorByExtendingKey(const QString& key, const char* prefix, size_t prefixLength, const char* suffix,
                             size_t suffixLength);
inline SEL HBSelectorByExtendingKey(const QString& key, std::string_view prefix, std::string_view suffix) {
  return HBSelectorByExtendingKey(key, prefix.empty() ? nullptr : prefix.data(), prefix.size(),
                                  suffix.empty() ? nullptr : suffix.data(), suffix.size());
}

// The note the crash handler copies into a crash report of the process (UTF-8, or nullptr).
// One process-wide pointer, meant for one thread at a time.
extern "C" const char* __crashreporter_info__;
// Runs the block with the note in place and restores the previous note afterwards.
void HBNoteInCrashReportForPerformingBlock(const QString& note, HB::FunctionRef<void()> block);

// MARK: Members with an out-parameter, reached by selector

namespace HB::detail {

// Carries one out-parameter through a method-table entry, whose arguments are objects.
class OutArgument : public NSObject {
  HB_OBJECT(OutArgument, NSObject)
public:
  void* pointer = nullptr;  // nullptr: the caller does not want the value
  const std::type_info* type = nullptr;

protected:
  OutArgument() = default;
};

Ref<OutArgument> makeOutArgument(void* pointer, const std::type_info& type);

template <class C, class R, class T>
void addOutMethod(NSClassBuilder& b, SEL selector, R (C::*member)(T*)) {
  b.addMethod(selector, {1, [member](NSObject* o, std::span<const Id> args) -> Id {
                           auto* out = dynamic_cast<OutArgument*>(args[0].get());
                           C* self = dynamic_cast<C*>(o);
                           if (!out || !self || *out->type != typeid(T)) {
                             raiseInvalidArgument(QStringLiteral("out-parameter member called without its carrier"));
                           }
                           return NS::box((self->*member)(static_cast<T*>(out->pointer)));
                         }});
}

}  // namespace HB::detail

// Performs a member registered with HB_OUT_METHOD, passing `out` (nullptr: not wanted).
template <class R, class T>
R HBPerformWithOutArgument(NSObject* receiver, SEL selector, T* out) {
  const Id argument[1] = {Id(HB::detail::makeOutArgument(out, typeid(T)))};
  return NS::unbox<R>(receiver->performWithArguments(selector, std::span<const Id>(argument, 1)));
}

// In HB_IMPLEMENT_CLASS, for per-key operations whose one argument is an out-parameter:
//   HB_OUT_METHOD(b, "mayChangeTitleError:", OVTask, mayChangeTitleError);   // bool (Ref<NSError>*)
//   HB_OUT_METHOD(b, "presentationModeForTitleDescription:", OVTask, presentationModeForTitleDescription);
//                                                                           // uint64_t (Id*)
#define HB_OUT_METHOD(b, selector, Class, member)                                 \
  do {                                                                            \
    static_assert(HB::selectorMatchesMemberName(selector, #member),               \
                  "member name does not follow the selector naming rule");        \
    HB::detail::addOutMethod<Class>((b), HB_SEL(selector), &Class::member);       \
  } while (0)
