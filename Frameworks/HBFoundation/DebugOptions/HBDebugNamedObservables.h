// HBDebugNamedObservables: where components name the targets of debug menu actions.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

// No operations of its own: components add class methods "observableFor<Name>" (answering an
// object) and "keyPathFor<Name>" (answering a key path) to this class, and the debug menu
// resolves HBDebugActionWithNamedTargetOption targets through them.
class HBDebugNamedObservables : public NSObject {
  HB_OBJECT(HBDebugNamedObservables, NSObject)
protected:
  HBDebugNamedObservables() = default;
};
