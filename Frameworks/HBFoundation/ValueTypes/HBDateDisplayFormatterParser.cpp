// HBDateDisplayFormatterParser: the pattern language of date display formats.
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterParser.h"

#include "HBFoundation/Logging/HBLog.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSRegularExpression.h"
#include "HBFoundation/Platform/Foundation/NSTextCheckingResult.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterFormatterPart.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterRelativePart.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterStringPart.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterWeekPart.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBDateDisplayFormatterParser, NSObject) {}

namespace {

struct RegularExpressions {
  Ref<NSRegularExpression> main, weekNumber, modifyingPattern, leadingZeros;
};

Ref<NSRegularExpression> compile(const QString& pattern) {
  Ref<NSError> error;
  const Ref<NSRegularExpression> expression = NSRegularExpression::regularExpressionWithPatternOptionsError(
      pattern, NSRegularExpressionOptions(0), &error);
  HBAssert(expression, "date display pattern %@ does not compile", pattern);
  return expression;
}

const RegularExpressions& regularExpressions() {
  // Immortal and made once, thread-safely, by the static's initialisation.
  static const RegularExpressions* expressions = new RegularExpressions{
      compile(QStringLiteral(R"((?<!\\)@([LTPMWQSE])\{((?:[^}\\]*(?:\\\}?)?)*)\})")),
      compile(QStringLiteral(R"((w)?(Sy?)?)")),
      compile(QStringLiteral(R"((?:\+'((?:[^']|(?:\\'))*)')|(\S+))")),
      compile(QStringLiteral(R"(@[MdhHkKms])")),
  };
  return *expressions;
}

NSRange wholeRange(const QString& string) { return NSRange{0, uint64_t(string.size())}; }

bool tookPart(NSRange range) { return range.location != uint64_t(NSNotFound); }

QString substring(const QString& string, NSRange range) {
  return tookPart(range) ? string.mid(qsizetype(range.location), qsizetype(range.length)) : QString();
}

std::vector<Ref<NSTextCheckingResult>> matches(const Ref<NSRegularExpression>& expression,
                                               const QString& string) {
  std::vector<Ref<NSTextCheckingResult>> results;
  expression->enumerateMatchesInStringOptionsRangeUsingBlock(
      string, NSMatchingOptions(0), wholeRange(string),
      [&](const Ref<NSTextCheckingResult>& result, NSMatchingFlags, bool*) { results.push_back(result); });
  return results;
}

// The relative units: letter, whether counted in calendar months, and the divisor.
struct RelativeUnit {
  char16_t letter;
  bool basedOnMonths;
  double divisor;
};
constexpr RelativeUnit kRelativeUnits[] = {
    {u'M', true, 1},     {u'q', true, 3},   {u'y', true, 12},      {u'd', false, 86400},
    {u'h', false, 3600}, {u'm', false, 60}, {u'w', false, 604800},
};

bool isAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

void removeField(QString& pattern, char16_t letter, bool before, bool after) {
  qsizetype start = 0;
  bool inField = false;
  int quotes = 0;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i].unicode();
    if (c == u'\'') ++quotes;
    const bool quoted = quotes % 2 == 1;
    const bool letterOutsideQuotes = !quoted && isAsciiLetter(c);
    if (!inField) {
      if (!letterOutsideQuotes) continue;
      if (c != letter) {
        start = i + 1;
        continue;
      }
      inField = true;
      if (!before) start = i;
      continue;
    }
    if (letterOutsideQuotes && c == letter) continue;
    if (!letterOutsideQuotes && after) continue;  // ">" takes the literal text up to the next field
    pattern.remove(start, i - start);
    return;
  }
  if (inField) pattern.remove(start, pattern.size() - start);
}

// A modifier's format with the pattern as its one string argument: "%@" is the pattern,
// "%%" a percent sign; anything else stays as written, so a stray "%" cannot fail.
QString applyTemplate(const QString& templ, const QString& pattern) {
  QString result;
  for (qsizetype i = 0; i < templ.size(); ++i) {
    if (templ[i] == u'%' && i + 1 < templ.size() && (templ[i + 1] == u'@' || templ[i + 1] == u'%')) {
      result.append(templ[i + 1] == u'@' ? pattern : u"%"_qs);
      ++i;
      continue;
    }
    result.append(templ[i]);
  }
  return result;
}

}  // namespace

Ref<NSRegularExpression> HBDateDisplayFormatterParser::mainRegEx() { return regularExpressions().main; }
Ref<NSRegularExpression> HBDateDisplayFormatterParser::weekNumberRegEx() {
  return regularExpressions().weekNumber;
}
Ref<NSRegularExpression> HBDateDisplayFormatterParser::modifyingPatternRegEx() {
  return regularExpressions().modifyingPattern;
}
Ref<NSRegularExpression> HBDateDisplayFormatterParser::leadingZerosRegEx() {
  return regularExpressions().leadingZeros;
}

NSDateFormatterStyle HBDateDisplayFormatterParser::formatterStyleForString(const QString& string) {
  if (string == u"short") return NSDateFormatterShortStyle;
  if (string == u"medium") return NSDateFormatterMediumStyle;
  if (string == u"long") return NSDateFormatterLongStyle;
  if (string == u"full") return NSDateFormatterFullStyle;
  return NSDateFormatterNoStyle;
}

QString HBDateDisplayFormatterParser::patternByRemovingFieldsOfWord(const QString& pattern,
                                                                    const QString& word) {
  QString letters = word;
  const bool before = letters.startsWith(u'<');
  if (before) letters.remove(0, 1);
  const bool after = letters.endsWith(u'>');
  if (after) letters.chop(1);
  QString result = pattern;
  for (const QChar letter : letters) removeField(result, letter.unicode(), before, after);
  return result;
}

Ref<NSMutableArray> HBDateDisplayFormatterParser::partsFromDateFormatWithFormatter(
    const QString& format, const Ref<HBDateDisplayFormatter>& formatter) {
  _formatter = formatter;
  _parts = NSMutableArray::array();
  _pendingLiteral.clear();
  qsizetype position = 0;
  for (const Ref<NSTextCheckingResult>& match : matches(mainRegEx(), format)) {
    const NSRange range = match->range();
    if (qsizetype(range.location) > position) {
      addLiteralStringLocalize(format.mid(position, qsizetype(range.location) - position), false);
    }
    const char16_t code = format[qsizetype(match->rangeAtIndex(1).location)].unicode();
    const QString content = substring(format, match->rangeAtIndex(2)).replace(u"\\}"_qs, u"}"_qs);
    switch (code) {
      case u'L':
        addLiteralStringLocalize(content, true);
        break;
      case u'P':
      case u'T': {
        QString pattern = resolveLeadingZerosInPatternFormatWithFormatter(content, _formatter);
        if (code == u'T') {
          const Ref<HBLocality> locality = _formatter ? _formatter->locality() : nullptr;
          const Ref<NSLocale> locale = locality ? locality->locale() : nullptr;
          pattern = NSDateFormatter::dateFormatFromTemplateOptionsLocale(
              pattern, 0, locale ? locale : NSLocale::currentLocale());
        }
        closePendingLiteral();
        const Ref<NSDateFormatter> dateFormatter = makeDateFormatter();
        dateFormatter->setDateFormat(pattern);
        _parts->addObject(HBDateDisplayFormatterFormatterPart::alloc()->initWithDateFormatter(dateFormatter));
        break;
      }
      case u'M':
        closePendingLiteral();
        _parts->addObject(partForModifyingPatternWithContent(content));
        break;
      case u'S':
      case u'E': {
        closePendingLiteral();
        const RelativeUnit* unit = nullptr;
        for (const RelativeUnit& candidate : kRelativeUnits) {
          if (content.size() == 1 && content[0] == QChar(candidate.letter)) unit = &candidate;
        }
        if (!unit) {
          HBLogn(u"Invalid relative unit code (%@)"_qs, content);
          break;
        }
        _parts->addObject(HBDateDisplayFormatterRelativePart::alloc()->initWithFromEndBasedOnMonthsDivisor(
            code == u'E', unit->basedOnMonths, unit->divisor));
        break;
      }
      case u'W': {
        closePendingLiteral();
        const Ref<NSTextCheckingResult> week = weekNumberRegEx()->firstMatchInStringOptionsRange(
            content, NSMatchingAnchored, wholeRange(content));
        const bool displayWeek = week && tookPart(week->rangeAtIndex(1));
        const uint64_t adjustmentLength =
            week && tookPart(week->rangeAtIndex(2)) ? week->rangeAtIndex(2).length : 0;
        const int32_t dateAdjustment = adjustmentLength == 0 ? 0 : adjustmentLength == 1 ? 1 : 2;
        _parts->addObject(HBDateDisplayFormatterWeekPart::alloc()->initWithDisplayWeekDateAdjustment(
            displayWeek, dateAdjustment));
        break;
      }
      default:  // Q: dropped
        break;
    }
    position = qsizetype(range.location + range.length);
  }
  if (position < format.size()) addLiteralStringLocalize(format.mid(position), false);
  closePendingLiteral();
  return _parts;
}

void HBDateDisplayFormatterParser::addLiteralStringLocalize(const QString& string, bool localize) {
  if (!localize) {
    _pendingLiteral.append(QString(string).replace(u"\\@"_qs, u"@"_qs));
    return;
  }
  const QString prefix = _formatter ? _formatter->localizationPrefix() : QString();
  const QString key = prefix + string;
  const ProtoRef<HBStringLocalizing> context = _formatter ? _formatter->localizingContext() : nullptr;
  if (context) {
    _pendingLiteral.append(context->localizedString(key));
    return;
  }
  const Ref<NSBundle> bundle = NSBundle::mainBundle();
  if (bundle) _pendingLiteral.append(bundle->localizedStringForKeyValueTable(key, u""_qs, QString()));
}

void HBDateDisplayFormatterParser::closePendingLiteral() {
  if (!_pendingLiteral.isEmpty()) {
    _parts->addObject(HBDateDisplayFormatterStringPart::alloc()->initWithString(_pendingLiteral));
  }
  _pendingLiteral.clear();
}

Ref<HBDateDisplayFormatterPart> HBDateDisplayFormatterParser::partForModifyingPatternWithContent(
    const QString& content) {
  const std::vector<Ref<NSTextCheckingResult>> tokens = matches(modifyingPatternRegEx(), content);
  if (tokens.size() < 2) {
    NSException::raiseFormat(NSInternalInconsistencyException,
                             u"invalid contents “%@” of @M{} date pattern"_qs, content);
  }
  // A quoted template in the style places means no style.
  const auto style = [&](const Ref<NSTextCheckingResult>& token) {
    const NSRange word = token->rangeAtIndex(2);
    return tookPart(word) ? formatterStyleForString(substring(content, word)) : NSDateFormatterNoStyle;
  };
  const Ref<NSDateFormatter> dateFormatter = makeDateFormatter();
  dateFormatter->setDateStyle(style(tokens[0]));
  dateFormatter->setTimeStyle(style(tokens[1]));
  if (tokens.size() > 2) {
    QString pattern = dateFormatter->dateFormat();
    for (size_t i = 2; i < tokens.size(); ++i) {
      const NSRange quoted = tokens[i]->rangeAtIndex(1);
      if (tookPart(quoted)) {
        pattern = applyTemplate(substring(content, quoted).replace(u"\\'"_qs, u"'"_qs), pattern);
      } else {
        pattern = patternByRemovingFieldsOfWord(pattern, substring(content, tokens[i]->rangeAtIndex(2)));
      }
      dateFormatter->setDateFormat(pattern);
    }
  }
  return HBDateDisplayFormatterFormatterPart::alloc()->initWithDateFormatter(dateFormatter);
}

QString HBDateDisplayFormatterParser::resolveLeadingZerosInPatternFormatWithFormatter(
    const QString& format, const Ref<HBDateDisplayFormatter>& formatter) {
  const std::vector<Ref<NSTextCheckingResult>> markers = matches(leadingZerosRegEx(), format);
  if (markers.empty()) return format;
  const HBDateFormatLeadingZeros zeros = formatter ? formatter->leadingZeros() : HBDateFormatLeadingZeros{0, 0, 0, 0, 0};
  QString result = format;
  // Last to first, so the earlier markers' positions still hold.
  for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
    const qsizetype at = qsizetype((*it)->range().location);
    const char16_t letter = format[at + 1].unicode();
    const int32_t index = HBLocality::leadingZeroIndexForFormatChar(letter);
    if (index >= 0 && zeros[size_t(index)] == 1) {
      result[at] = QChar(letter);
    } else {
      result.remove(at, 1);
    }
  }
  return result;
}

Ref<NSDateFormatter> HBDateDisplayFormatterParser::makeDateFormatter() const {
  const Ref<NSDateFormatter> dateFormatter = NSDateFormatter::alloc()->init();
  if (_formatter) dateFormatter->setLocality(_formatter->locality());
  return dateFormatter;
}
