// HBFileValueType: the value type of file wrappers (files kept inside a document).
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are HBFileWrappers; it only names its value class, so it has no formatter, presets
// or typical values. Immutable; any thread.
class HBFileValueType : public HBValueType {
  HB_OBJECT(HBFileValueType, HBValueType)
public:
  NSClass* valueClass() override;  // HBFileWrapper

protected:
  HBFileValueType() = default;
};
