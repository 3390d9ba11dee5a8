// NSAttributedString: text with attribute dictionaries over consecutive runs of it.
#pragma once

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <vector>

// The runs cover the string without gaps; adjacent runs with equal attributes are merged, and
// a run without attributes holds an empty dictionary. Attribute values are any objects.
// Keyed archives keep "NSString", "NSAttributes" (one dictionary per run) and
// "NSAttributeLengths" (the runs' lengths); decoding allows the property-list classes, null,
// URLs and UUIDs as attribute values, plus the classes the caller allows. Immutable; copy
// answers the receiver; any thread.
class NSAttributedString : public NSObject, virtual public NSSecureCoding, virtual public NSCopying {
  HB_OBJECT(NSAttributedString, NSObject)
public:
  struct Run {
    uint64_t length = 0;  // UTF-16 units
    Ref<NSDictionary> attributes;  // nil: none
  };

  Ref<NSAttributedString> initWithString(const QString& string);  // null: the empty string
  Ref<NSAttributedString> initWithStringAttributes(const QString& string, const Ref<NSDictionary>& attributes);
  // The lengths of the runs must add up to the string's length (NSInvalidArgumentException).
  Ref<NSAttributedString> initWithStringRuns(const QString& string, std::vector<Run> runs);
  Ref<NSAttributedString> initWithAttributedString(const Ref<NSAttributedString>& other);
  Ref<NSAttributedString> initWithCoder(const Ref<NSCoder>& coder);

  QString string() const { return string_; }
  uint64_t length() const { return uint64_t(string_.size()); }
  // The attributes at the index (below the length, else NSRangeException) and the run's range.
  Ref<NSDictionary> attributesAtIndexEffectiveRange(uint64_t index, NSRange* range) const;
  const std::vector<Run>& runs() const { return runs_; }

  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  bool isEqual(const NSObject* other) const override;  // same text and same attributes per unit
  uint64_t hash() const override;
  QString description() const override;  // each run's text followed by its attributes
  Id copyWithZone(void*) const override { return Id(const_cast<NSAttributedString*>(this)); }

  // MARK: NSAttributedString(HBExtensions)
  // Defined in HBFoundation/Extensions/NSAttributedString-HBExtensions.cpp.
  // Whether any run has an attribute.
  bool hasAttributes() const;

protected:
  NSAttributedString() = default;

private:
  QString string_;
  std::vector<Run> runs_;  // merged; empty only for the empty string
};
