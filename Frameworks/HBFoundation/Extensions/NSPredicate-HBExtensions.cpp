// NSPredicate(HBExtensions): the custom format, whose {ClassName:text} placeholders stand for
// typed values written inline.
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/ValueTypes/HBStringRepresentation.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSRegularExpression.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTextCheckingResult.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <utility>
#include <vector>

namespace {

// A placeholder {name:text} or {name}, or a parameter marker.
const NSRegularExpression& customFormatExpression() {
  static NSRegularExpression* const expression =
      NSRegularExpression::regularExpressionWithPatternOptionsError(
          u"\\{([a-zA-Z0-9_]+):?([^\\}]*)\\}|%@|%K"_qs, NSRegularExpressionOptions(0), nullptr)
          .detach();  // kept for the process; matching does not change it
  return *expression;
}

QString textOfRange(const QString& string, NSRange range) {
  if (range.location == NSNotFound) return QString();
  return string.mid(qsizetype(range.location), qsizetype(range.length));
}

// The value a placeholder stands for: an instance made from its text, else the class or
// protocol it names.
Id placeholderValue(const QString& name, const QString& text) {
  const Id named = HBClassOrProtocolFromString(name);
  if (!named) {
    NSException::raiseFormat(NSInvalidArgumentException, u"Unknown class in the placeholder {%@:%@}"_qs, name,
                             text);
  }
  if (text.isEmpty()) return named;
  Ref<NSError> error;
  const Id value = HBInstanceFromStringRepresentation(dynamic_cast<NSClass*>(named.get()), text, &error);
  if (!value) {
    NSException::raiseFormat(NSInvalidArgumentException,
                             u"The placeholder {%@:%@} does not make a value%@%@"_qs, name, text,
                             error ? u": "_qs : u""_qs, error ? error->localizedDescription() : u""_qs);
  }
  return value;
}

}  // namespace

QString NSPredicate::customPredicateFormat() const { return predicateFormat(); }

uint64_t NSPredicate::numberOfParameterMarkersInString(const QString& format) {
  return HB::countOfStringOptions(format, u"%@"_qs, NSLiteralSearch) +
         HB::countOfStringOptions(format, u"%K"_qs, NSLiteralSearch);
}

Ref<NSArray> NSPredicate::valuesFromCustomFormatStringGivenArguments(QString& format,
                                                                     const Ref<NSArray>& arguments) {
  const QString original = format;
  const Ref<NSArray> matches = customFormatExpression().matchesInStringOptionsRange(
      original, NSMatchingOptions(0), NSRange{0, uint64_t(original.size())});
  std::vector<Id> values;
  std::vector<QString> placeholders;
  uint64_t nextArgument = 0;
  for (const Id& item : *matches) {
    const Ref<NSTextCheckingResult> match = item.as<NSTextCheckingResult>();
    const QString whole = textOfRange(original, match->range());
    if (whole == u"%@"_qs || whole == u"%K"_qs) {
      if (!arguments || nextArgument >= arguments->count()) {
        NSException::raiseFormat(NSInvalidArgumentException, u"No argument for the marker %@ in \"%@\""_qs,
                                 whole, original);
      }
      values.push_back(arguments->objectAtIndex(nextArgument++));
      continue;
    }
    const QString name = HB::stringByTrimmingSpaces(textOfRange(original, match->rangeAtIndex(1)));
    const QString text = HB::stringByTrimmingSpaces(textOfRange(original, match->rangeAtIndex(2)));
    values.push_back(placeholderValue(name, text));
    placeholders.push_back(whole);
  }
  for (const QString& placeholder : placeholders) format.replace(placeholder, u"%@"_qs);
  if (values.empty()) return nullptr;
  return NSArray::arrayWithVector(std::move(values));
}

Ref<NSPredicate> NSPredicate::predicateWithCustomFormatArgumentArray(const QString& format,
                                                                     const Ref<NSArray>& arguments) {
  QString rewritten = format;
  const Ref<NSArray> values = valuesFromCustomFormatStringGivenArguments(rewritten, arguments);
  return predicateWithFormatArgumentArray(rewritten, values ? values : NSArray::array());
}
