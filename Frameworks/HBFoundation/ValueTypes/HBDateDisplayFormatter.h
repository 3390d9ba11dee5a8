// HBDateDisplayFormatter: label texts of time-based displays from a small template language
// over the platform's date patterns, and the maximum-width strings of a format.
#pragma once

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBStringLocalizing.h"

#include <QString>

#include <cstdint>

class NSMutableArray;

// A format mixes literal text with patterns "@X{content}":
//   L  localised text of the key (localizationPrefix + content), joined with the literal
//      text around it;
//   P  a date pattern, T a date template (fields in any order; the locale's pattern is
//      used); in both "@d", "@M", "@h" … stand for the letter once or twice by the
//      locality's leading zeros;
//   M  "dateStyle timeStyle modifiers…": the locale's pattern for the two styles, then each
//      modifier in turn: +'text' rewrites it ("%@" the pattern so far, "%%" a percent sign),
//      a word [<]letters[>] removes the first unquoted field of each letter (with "<" the
//      literal text before it, with ">" the literal text after it);
//   S, E  one unit letter (M q y d h m w): the number of that unit counted from startDate,
//      or back from endDate; the unit holding the reference is 1, the one before -1;
//   W  "w" shows the calendar week, "S" makes later parts see the start of that week
//      ("Sy": 1 January instead, for week 1);
//   Q  dropped.
// "\@" writes "@"; "\}" stands for "}" inside a content. The format is parsed into parts
// whenever it, the localizing context, the prefix or the leading zeros change; an M pattern
// with fewer than two words is a programming error and raises
// NSInternalInconsistencyException. A formatter belongs to its owner's thread.
class HBDateDisplayFormatter : public NSFormatter, virtual public NSCopying {
  HB_OBJECT(HBDateDisplayFormatter, NSFormatter)
 public:
  // For debugging output: "'88. ', {'January', …}".
  static QString discriptionOfMaximumWidthStringsArray(const Ref<NSArray>& array);

  // No format, context or prefix; leading zeros determined on first use.
  Ref<HBDateDisplayFormatter> initWithLocality(const Ref<HBLocality>& locality);

  Ref<HBLocality> locality() const { return locality_; }
  // Held weakly; compared by identity. Without one, the main bundle's strings are used.
  ProtoRef<HBStringLocalizing> localizingContext() const;
  void setLocalizingContext(const ProtoRef<HBStringLocalizing>& context);
  QString localizationPrefix() const { return localizationPrefix_; }
  void setLocalizationPrefix(const QString& prefix);
  // Determined from the locality on first use (all 0 without one).
  HBDateFormatLeadingZeros leadingZeros();
  void setLeadingZeros(const HBDateFormatLeadingZeros& leadingZeros);
  // Reference dates of S and E patterns; changing them never parses.
  Ref<NSDate> startDate() const { return startDate_; }
  void setStartDate(const Ref<NSDate>& date) { startDate_ = date; }
  Ref<NSDate> endDate() const { return endDate_; }
  void setEndDate(const Ref<NSDate>& date) { endDate_ = date; }
  // Never null: nil is stored as "".
  QString dateFormat() const { return dateFormat_; }
  void setDateFormat(const QString& format);
  // The parsed format (HBDateDisplayFormatterPart elements), never nil.
  Ref<NSArray> parts() const { return parts_; }
  bool dependsOnDates() const { return dependsOnDates_; }
  void setDependsOnDates(bool dependsOnDates) { dependsOnDates_ = dependsOnDates; }

  // "" for nil.
  QString stringFromDate(const Ref<NSDate>& date);
  // A mutable string of fixed-width text ("8" the widest digit) first, then one array of
  // alternatives per name field; the widest label is the first string's width plus, for each
  // further element, that of its widest alternative.
  Ref<NSMutableArray> maximumWidthStringsForDateRangeFromTo(const Ref<NSDate>& from, const Ref<NSDate>& to);

  // Dates only; QString() for anything else. The formatter does not parse.
  QString stringForObjectValue(const Id& value) override;
  // Same locality, context, prefix, leading zeros (when determined), dates, format and the
  // same parts, not parsed again.
  Id copyWithZone(void*) const override;

 protected:
  HBDateDisplayFormatter() = default;

 private:
  void parseFormat();

  Ref<HBLocality> locality_;
  WeakRef<NSObject> localizingContext_;  // adopts HBStringLocalizing
  QString localizationPrefix_;
  HBDateFormatLeadingZeros leadingZeros_;  // meaningful once _leadingZerosAreValid
  bool _leadingZerosAreValid = false;
  Ref<NSDate> startDate_;
  Ref<NSDate> endDate_;
  QString dateFormat_ = QStringLiteral("");
  Ref<NSArray> parts_;
  bool dependsOnDates_ = false;
};
