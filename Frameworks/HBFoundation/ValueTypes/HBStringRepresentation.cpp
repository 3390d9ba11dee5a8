// HBStringRepresentation: making an instance of a class known only at run time from text.
#include "HBFoundation/ValueTypes/HBStringRepresentation.h"

#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

Id HBInstanceFromStringRepresentation(NSClass* cls, const QString& string, Ref<NSError>* error) {
  const SEL initializer = HB_SEL("initWithStringRepresentation:error:");
  if (!cls || !cls->conformsToProtocol(HBStringRepresentation::protocolObject()) ||
      !cls->instancesRespondToSelector(initializer)) {
    return nullptr;
  }
  const Id arguments[2] = {Id(string), Id(HB::detail::makeOutArgument(error, typeid(Ref<NSError>)))};
  return cls->createInstance(initializer, std::span<const Id>(arguments, 2));
}
