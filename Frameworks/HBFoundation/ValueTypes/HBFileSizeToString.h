// HBFileSizeToString: a binding transformer: a number of bytes as a short text.
#pragma once

#include "HBFoundation/Platform/Foundation/NSValueTransformer.h"

// Below 1024 "%ld Bytes", below 1048576 "%ld kB" (whole kilobytes, cut), else "%2.1f MB";
// nil for anything but a number. Found by its class name.
class HBFileSizeToString : public NSValueTransformer {
  HB_OBJECT(HBFileSizeToString, NSValueTransformer)
public:
  struct ClassMethods : NSValueTransformer::ClassMethods {
    NSClass* transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return false; }
  };

  Id transformedValue(const Id& value) override;

protected:
  HBFileSizeToString() = default;
};
