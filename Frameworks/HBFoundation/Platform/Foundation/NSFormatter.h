// NSFormatter: the base of formatters, which turn values into text and text back into values.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>

class NSError;

// Where a formatter's text stands, which decides its capitalisation (the platform's numbers).
enum NSFormattingContext : int64_t {
  NSFormattingContextUnknown = 0,
  NSFormattingContextDynamic = 1,
  NSFormattingContextStandalone = 2,
  NSFormattingContextListItem = 3,
  NSFormattingContextBeginningOfSentence = 4,
  NSFormattingContextMiddleOfSentence = 5,
};

// Abstract in behaviour: the base formats and parses nothing; subclasses override both.
// Formatters belong to the thread that uses them.
class NSFormatter : public NSObject {
  HB_OBJECT(NSFormatter, NSObject)
public:
  // The text of the value; QString() when the formatter has none for it.
  virtual QString stringForObjectValue(const Id& value);
  // True with *value set on success; on failure *errorDescription (when given) may say why.
  virtual bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription);

  // MARK: NSFormatter(HBExtensions)
  // Parsing with an error object: NSCocoaErrorDomain 2048 (the platform's formatting error)
  // carrying the formatter's description (the empty string when it gave none), the recovery
  // text of "error.formatting.recovery" and the place it was made.
  bool getObjectValueForStringError(Id* value, const QString& string, Ref<NSError>* error);
  // Nothing here; formatters whose texts depend on a reference value override it.
  virtual void setReferenceObjectValue(const Id& value);

  // MARK: NSFormatter(HBEnumFormatter)
  // The unlocalised name of a value; QString() here. Enumeration formatters answer it, and a
  // fallback formatter passes the question to its inner formatter.
  virtual QString hb_unlocalizedNameForValue(const Id& value);

protected:
  NSFormatter() = default;
};
