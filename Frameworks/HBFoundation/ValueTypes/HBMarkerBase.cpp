// HBMarkerBase: the class object as the marker.
#include "HBFoundation/ValueTypes/HBMarkerBase.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBMarkerBase, NSObject) {}

Id HBMarkerBase::ClassMethods::marker() { return Id(self()); }

Id HBMarkerBase::ClassMethods::mapMarkedCaseOfTo(const Id& value, const Id& replacement) {
  return value && value == marker() ? replacement : value;
}
