// HBBooleanToString: a binding transformer: the localised "Yes" or "No" of a truth value.
#pragma once

#include "HBFoundation/Platform/Foundation/NSValueTransformer.h"

// The text of "Yes" for a true value and of "No" otherwise (nil counts as false), from the
// localizer of the transformer's bundle for the user's preferred languages. Found by its
// class name.
class HBBooleanToString : public NSValueTransformer {
  HB_OBJECT(HBBooleanToString, NSValueTransformer)
public:
  struct ClassMethods : NSValueTransformer::ClassMethods {
    NSClass* transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return false; }
  };

  Id transformedValue(const Id& value) override;

protected:
  HBBooleanToString() = default;
};
