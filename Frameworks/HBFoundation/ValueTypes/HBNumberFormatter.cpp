// HBNumberFormatter: the nil symbol both ways and the lenient reading of percentages.
#include "HBFoundation/ValueTypes/HBNumberFormatter.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBNumberFormatter, NSNumberFormatter) {}

QString HBNumberFormatter::stringForObjectValue(const Id& value) {
  if (!value) {
    const QString symbol = nilSymbol();
    return symbol.isEmpty() ? QString() : symbol;
  }
  return super::stringForObjectValue(value);
}

bool HBNumberFormatter::getObjectValueForStringRangeError(Id* value, const QString& string, NSRange* range,
                                                          Ref<NSError>* error) {
  // A view: parsing is asked for every cell typed or pasted, and copies of the text cost.
  const QStringView text = range ? QStringView(string).mid(qsizetype(range->location), qsizetype(range->length)) : string;
  if (text.isNull() || text == nilSymbol()) {
    if (value) *value = nullptr;
    return true;
  }
  if (numberStyle() != NSNumberFormatterPercentStyle || !isLenient()) {
    return super::getObjectValueForStringRangeError(value, string, range, error);
  }
  // Spaces of every kind go: the locale's own (a no-break space before the sign in German,
  // narrow no-break spaces grouping in French) and any the user typed between the digits.
  QString compact;
  compact.reserve(text.size());
  for (const QChar c : text) {
    if (!c.isSpace()) compact.append(c);
  }
  const QString percent = percentSymbol();
  if (!compact.isEmpty() && !compact.contains(percent) && !compact.contains(u'%')) compact.append(percent);
  if (super::getObjectValueForStringRangeError(value, compact, nullptr, error)) return true;
  if (range) range->length = 0;
  return false;
}

Id HBNumberFormatter::copyWithZone(void*) const {
  const Ref<HBNumberFormatter> copy = HBNumberFormatter::alloc()->init();
  copySettingsTo(copy.get());
  return copy;
}
