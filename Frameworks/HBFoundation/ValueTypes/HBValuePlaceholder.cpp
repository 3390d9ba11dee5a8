// HBValuePlaceholder: made from its description.
#include "HBFoundation/ValueTypes/HBValuePlaceholder.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBValuePlaceholder, NSObject) {
  b.adopts(HBStringRepresentation::protocolObject());
}

Ref<HBValuePlaceholder> HBValuePlaceholder::initWithStringRepresentationError(const QString& string, Ref<NSError>*) {
  if (!super::init()) return nullptr;
  valueDescription_ = string;
  return this;
}
