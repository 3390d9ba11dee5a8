// NSKeyValueCoding: registering validate<Key>:error: members for validateValueForKeyError.
#pragma once

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

class NSError;

namespace HB::detail {

// Raises NSUnknownKeyException for valueForKey of a key the object does not know.
[[noreturn]] void raiseValueForUndefinedKey(NSObject* object, const QString& key);

// Carries the in-out value and the error out-parameter through a method-table entry, whose
// arguments can only be objects. Made by validateValueForKeyError, read by HB_VALIDATOR thunks.
class KeyValueValidationArguments : public NSObject {
  HB_OBJECT(KeyValueValidationArguments, NSObject)
public:
  Id* value = nullptr;             // the caller's value, which the validator may replace
  Ref<NSError>* error = nullptr;   // nullptr: not wanted

protected:
  KeyValueValidationArguments() = default;
};

template <class C>
void addValidator(NSClassBuilder& b, SEL selector, bool (C::*member)(Id&, Ref<NSError>*)) {
  b.addMethod(selector, {2, [member](NSObject* o, std::span<const Id> args) -> Id {
                           auto* arguments = dynamic_cast<KeyValueValidationArguments*>(args[0].get());
                           C* self = dynamic_cast<C*>(o);
                           if (!arguments || !self) raiseInvalidArgument(QStringLiteral("validator called by name"));
                           return NS::box((self->*member)(*arguments->value, arguments->error));
                         }});
}

}  // namespace HB::detail

// In HB_IMPLEMENT_CLASS: HB_VALIDATOR(b, "validateDuration:error:", OVTask, validateDurationError)
// for a member bool validateDurationError(Id& value, Ref<NSError>* error).
#define HB_VALIDATOR(b, selector, Class, member)                                  \
  do {                                                                            \
    static_assert(HB::selectorMatchesMemberName(selector, #member),               \
                  "member name does not follow the selector naming rule");        \
    HB::detail::addValidator<Class>((b), HB_SEL(selector), &Class::member);       \
  } while (0)
