// HBMultipleValuesMarker: the value of a selection of objects that hold different values.
#pragma once

#include "HBFoundation/ValueTypes/HBMarkerBase.h"

// Inspectors and bindings show it instead of a value. The user-interface framework sets the
// window toolkit's own marker as the overriding marker when it loads, before other threads
// use it; afterwards marker() is that object and the class object is no marker any more.
class HBMultipleValuesMarker : public HBMarkerBase {
  HB_OBJECT(HBMultipleValuesMarker, HBMarkerBase)
public:
  struct ClassMethods : HBMarkerBase::ClassMethods {
    Id marker() override;  // the overriding marker when set, else the class object
    // Whether the value is marker() (identity). Virtual: the user-interface framework also
    // recognises the toolkit's other selection markers.
    virtual bool isBindingSelectionMarker(const Id& value);
    Id mapBindingSelectionMarkedCaseOfTo(const Id& value, const Id& replacement);
  };
  // For the whole process; nil returns to the class object.
  static void setMarker(const Id& marker);

protected:
  HBMultipleValuesMarker() = default;
};
