// HBMultipleValuesMarker: the overriding marker and the selection-marker questions.
#include "HBFoundation/ValueTypes/HBMultipleValuesMarker.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBMultipleValuesMarker, HBMarkerBase) {}

namespace {
AtomicRef<NSObject>& overridingMarker() {
  static AtomicRef<NSObject>* const marker = new AtomicRef<NSObject>;  // immortal
  return *marker;
}
}  // namespace

void HBMultipleValuesMarker::setMarker(const Id& marker) { overridingMarker().store(marker); }

Id HBMultipleValuesMarker::ClassMethods::marker() {
  if (Id overriding = overridingMarker().load()) return overriding;
  return HBMarkerBase::ClassMethods::marker();
}

bool HBMultipleValuesMarker::ClassMethods::isBindingSelectionMarker(const Id& value) {
  return value && value == marker();
}

Id HBMultipleValuesMarker::ClassMethods::mapBindingSelectionMarkedCaseOfTo(const Id& value, const Id& replacement) {
  return isBindingSelectionMarker(value) ? replacement : value;
}
