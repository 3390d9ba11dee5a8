// HBValuePlaceholder: made from its description.
#include "HBFoundation/ValueTypes/HBValuePlaceholder.h"
#include "HBFoundation/ValueTypes/HBStringRepresentationInitializer.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBValuePlaceholder, NSObject) {
  b.adopts(HBStringRepresentation::protocolObject());
  HB_STRING_REPRESENTATION_INITIALIZER(b, HBValuePlaceholder);
}

Ref<HBValuePlaceholder> HBValuePlaceholder::initWithStringRepresentationError(const QString& string, Ref<NSError>*) {
  if (!super::init()) return nullptr;
  valueDescription_ = string;
  return this;
}
