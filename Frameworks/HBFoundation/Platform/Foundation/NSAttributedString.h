// NSAttributedString: text with attribute dictionaries over ranges of its characters.
#pragma once

#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <vector>

class NSDictionary;

// Immutable; any thread may share one; copy answers the receiver. The characters are kept as
// a string, the attributes as runs that cover the whole text in order; a run without
// attributes holds nil, never an empty dictionary, so texts that differ only in how their
// runs were given compare equal. Only what the system's value types and help texts use is
// here: making a text with one set of attributes, reading the characters and the runs.
class NSAttributedString : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSAttributedString, NSObject)
public:
  // One attribute run over the characters in `range`.
  struct Run {
    NSRange range;
    Ref<NSDictionary> attributes;  // nil: no attributes
  };

  // A null string is taken as empty.
  Ref<NSAttributedString> initWithString(const QString& string);
  // The attributes (nil or empty: none) apply to every character.
  Ref<NSAttributedString> initWithStringAttributes(const QString& string,
                                                   const Ref<NSDictionary>& attributes);
  // Runs that do not cover the text in order without gaps raise NSInvalidArgumentException;
  // neighbouring runs with equal attributes are joined.
  Ref<NSAttributedString> initWithStringRuns(const QString& string, const std::vector<Run>& runs);

  QString string() const { return string_; }
  uint64_t length() const { return uint64_t(string_.size()); }
  // The attributes at a character (nil: none) and the range of its run; an index at or past
  // the end raises NSRangeException.
  Ref<NSDictionary> attributesAtIndexEffectiveRange(uint64_t index, NSRange* effectiveRange) const;
  const std::vector<Run>& runs() const { return runs_; }

  // MARK: NSAttributedString(HBExtensions)
  // Whether any character carries attributes.
  bool hasAttributes() const;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // Each run's characters followed by its attributes in braces ("text{\n}" without any).
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<NSAttributedString*>(this)); }

protected:
  NSAttributedString() = default;

private:
  QString string_ = QStringLiteral("");
  std::vector<Run> runs_;  // empty for the empty text
};
