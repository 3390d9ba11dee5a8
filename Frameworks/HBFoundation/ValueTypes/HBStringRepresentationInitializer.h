// HBStringRepresentationInitializer: registers an adopting class's string initialiser by selector.
#pragma once

#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBStringRepresentation.h"

#include <span>
#include <typeinfo>

namespace HB::detail {
template <class C>
void addStringRepresentationInitializer(NSClassBuilder& b) {
  b.addMethod(
      HB_SEL("initWithStringRepresentation:error:"),
      {2, [](NSObject* o, std::span<const Id> args) -> Id {
         C* self = dynamic_cast<C*>(o);
         auto* out = dynamic_cast<OutArgument*>(args[1].get());
         Ref<NSError>* error =
             out && *out->type == typeid(Ref<NSError>) ? static_cast<Ref<NSError>*>(out->pointer) : nullptr;
         return self ? Id(self->initWithStringRepresentationError(Boxing<QString>::unbox(args[0]), error))
                     : Id();
       }});
}
}  // namespace HB::detail

// In HB_IMPLEMENT_CLASS of an adopting class: makes its initialiser reachable through the class
// object, so that text naming the class (placeholders of custom predicate formats) can make
// instances (HBInstanceFromStringRepresentation).
#define HB_STRING_REPRESENTATION_INITIALIZER(b, Class) \
  HB::detail::addStringRepresentationInitializer<Class>(b)
