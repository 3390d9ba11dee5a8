// HBDateDisplayFormatterFormatterPart: rendering through the platform formatter, and the
// widest texts a pattern can give.
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterFormatterPart.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDateDisplayFormatterFormatterPart, HBDateDisplayFormatterPart) {}

namespace {

// Only at most this many characters of a pattern are read for the maximum width.
constexpr qsizetype kMaximumPatternLength = 100;

bool isAsciiAlpha(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

Ref<HBDateDisplayFormatterFormatterPart> HBDateDisplayFormatterFormatterPart::initWithDateFormatter(
    const Ref<NSDateFormatter>& dateFormatter) {
  if (!super::init()) return nullptr;
  dateFormatter_ = dateFormatter;
  return this;
}

Ref<NSDate> HBDateDisplayFormatterFormatterPart::appendStringForDateToStringWithFormatter(
    const Ref<NSDate>& date, QString& string, HBDateDisplayFormatter*) const {
  if (dateFormatter_) string.append(dateFormatter_->stringFromDate(date));
  return date;
}

void HBDateDisplayFormatterFormatterPart::appendMaximumWidthStringsToForDateRangeFromToWithFormatter(
    const Ref<NSMutableArray>& array, const Ref<NSDate>&, const Ref<NSDate>&, HBDateDisplayFormatter*) const {
  if (!dateFormatter_) return;
  const QString pattern = dateFormatter_->dateFormat().left(kMaximumPatternLength);
  QString fixedText;
  bool quoted = false;
  qsizetype i = 0;
  while (i < pattern.size()) {
    const char16_t c = pattern[i].unicode();
    if (c == u'\'') {
      // "''" is one apostrophe in the text, in or out of quotes; it does not toggle quoting.
      if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
        fixedText.append(u"''");
        i += 2;
        continue;
      }
      quoted = !quoted;
      fixedText.append(QChar(c));
      ++i;
      continue;
    }
    if (quoted || !isAsciiAlpha(c)) {
      fixedText.append(QChar(c));
      ++i;
      continue;
    }
    qsizetype end = i + 1;
    while (end < pattern.size() && pattern[end] == QChar(c)) ++end;
    appendMaximumWidthOfFieldLengthTo(c, int(end - i), array);
    i = end;
  }
  if (!fixedText.isEmpty()) addStringToMaxStringsArray(fixedText, array);
}

void HBDateDisplayFormatterFormatterPart::appendMaximumWidthOfFieldLengthTo(
    char16_t letter, int length, const Ref<NSMutableArray>& array) const {
  const auto eights = [&](int count) { addStringToMaxStringsArray(QString(count, u'8'), array); };
  const auto names = [&](const Ref<NSArray>& symbols) {
    if (symbols) array->addObject(symbols);
  };
  const NSDateFormatter& f = *dateFormatter_;
  switch (letter) {
    case u'D':
      return eights(3);
    case u'F':
    case u'W':
      return eights(1);
    case u'H':
    case u'K':
    case u'd':
    case u'h':
    case u'k':
    case u'm':
    case u's':
    case u'w':
      return eights(2);
    case u'y':
    case u'Y':
      return eights(length == 2 ? 2 : 4);
    case u'u':
      return eights(length == 2 ? 3 : 5);
    case u'M':
      if (length <= 2) return eights(2);
      if (length == 3) return names(f.shortMonthSymbols());
      if (length == 4) return names(f.monthSymbols());
      if (length == 5) return names(f.veryShortMonthSymbols());
      return;
    case u'L':
      if (length <= 2) return eights(2);
      if (length == 3) return names(f.shortStandaloneMonthSymbols());
      if (length == 4) return names(f.standaloneMonthSymbols());
      if (length == 5) return names(f.veryShortStandaloneMonthSymbols());
      return;
    case u'Q':
      if (length <= 2) return eights(length);
      return names(length == 3 ? f.shortQuarterSymbols() : f.quarterSymbols());
    case u'q':
      if (length <= 2) return eights(length);
      return names(length == 3 ? f.shortStandaloneQuarterSymbols() : f.standaloneQuarterSymbols());
    case u'E':
      if (length <= 3) return names(f.shortWeekdaySymbols());
      if (length == 4) return names(f.weekdaySymbols());
      if (length == 5) return names(f.veryShortWeekdaySymbols());
      return;
    case u'e':
      if (length <= 2) return eights(length);
      if (length == 3) return names(f.shortWeekdaySymbols());
      if (length == 4) return names(f.weekdaySymbols());
      if (length == 5) return names(f.veryShortWeekdaySymbols());
      return;
    case u'c':
      if (length == 1) return eights(1);
      if (length == 3) return names(f.shortStandaloneWeekdaySymbols());
      if (length == 4) return names(f.standaloneWeekdaySymbols());
      if (length == 5) return names(f.veryShortStandaloneWeekdaySymbols());
      return;
    case u'a':
      return names(NSArray::of({f.AMSymbol(), f.PMSymbol()}));
    default:
      return;  // eras, zones and the rest add nothing
  }
}

QString HBDateDisplayFormatterFormatterPart::description() const {
  return QStringLiteral("<formatter '%1'>").arg(dateFormatter_ ? dateFormatter_->dateFormat() : QString());
}
