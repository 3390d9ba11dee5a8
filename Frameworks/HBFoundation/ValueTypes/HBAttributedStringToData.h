// HBAttributedStringToData: a transformer that stores attributed strings as data.
#pragma once

#include "HBFoundation/Platform/Foundation/NSValueTransformer.h"

// Forward: an attributed string with attributes becomes a keyed archive (a binary property
// list, starting with "bplist"); one without attributes its plain text in UTF-8; nil stays nil.
// Reverse: data of at least 7 bytes starting with "bplist" is unarchived as an attributed
// string; when that gives nothing, or for other data, the data is read as UTF-8 text without
// attributes. Registered as "HBAttributedStringToData". No state; any thread.
class HBAttributedStringToData : public NSValueTransformer {
  HB_OBJECT(HBAttributedStringToData, NSValueTransformer)
public:
  struct ClassMethods : NSValueTransformer::ClassMethods {
    NSClass* transformedValueClass() const override;  // NSData
    bool allowsReverseTransformation() const override { return true; }
  };

  Id transformedValue(const Id& value) override;
  Id reverseTransformedValue(const Id& value) override;

protected:
  HBAttributedStringToData() = default;
};
