// ValueTypesBench: 100,000 numbers, dates and durations formatted and parsed through the value
// types' formatters, fetched from a context's formatter cache for every value as an outline
// cell does, against ICU's formatters called directly with the same patterns and locale
// (de_DE). Prints ours/ICU for each of the six operations, and the same with the formatters
// fetched once before the loop.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/RunLoop/HBFoundationInitialize.h"
#include "HBFoundation/ValueTypes/HBDateFormatter.h"
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBDuration.h"
#include "HBFoundation/ValueTypes/HBDurationUnitValueType.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueTypeContext.h"
#include "HBFoundation/ValueTypes/HBValueTypeFormatterCache.h"

#include "BenchRatioReporter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 100'000;
constexpr const char* kLocale = "de_DE";
// 2000-01-01 to 2030-01-01 from the reference date, in whole minutes: the short style drops seconds.
constexpr double kDateSpan = 946'684'800.0;

icu::UnicodeString toICU(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

// The same conversion to the string type our signatures use.
QString fromICU(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// A long-lived context with a formatter cache, as documents and managed object contexts are.
class BenchContext : public NSObject, virtual public HBValueTypeContext {
  HB_OBJECT(BenchContext, NSObject)
public:
  Ref<HBValueType> valueTypeForKeyOfClass(const QString&, const NSClass*) override { return nullptr; }
  Ref<HBLocality> locality() override { return locality_; }
  Ref<NSFormatter> cachedValueTypeFormatterForKey(const Id& key) override {
    return cache_.formatterForKey(key);
  }
  void cacheValueTypeFormatterForKey(const Ref<NSFormatter>& formatter, const Id& key) override {
    cache_.setFormatterForKey(formatter, key);
  }
  const HBValueTypeFormatterCache* valueTypeFormatterCache() override { return &cache_; }

protected:
  BenchContext() = default;

private:
  Ref<HBLocality> locality_ =
      HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromLatin1(kLocale), u"de"_qs);
  HBValueTypeFormatterCache cache_;
};

}  // namespace

HB_IMPLEMENT_CLASS(BenchContext, NSObject) {
  b.adopts(HBValueTypeContext::protocolObject());
  HB_METHOD(b, "cachedValueTypeFormatterForKey:", BenchContext, cachedValueTypeFormatterForKey);
}

namespace {

// Shared objects of the bench are immortal, so nothing is released after the runtime at exit.
const ProtoRef<HBValueTypeContext>& context() {
  static const auto* made = new ProtoRef<HBValueTypeContext>(Id(BenchContext::alloc()->init()));
  return *made;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "ValueTypesBench: %s\n", what);
  std::exit(1);
}

// MARK: Our formatters, fetched for every value

// Two decimals, trailing zeros shown: "1.234,50".
const Ref<NSDictionary>& numberOptions() {
  static const auto* options = new Ref<NSDictionary>(
      NSDictionary::of({{Id(u"numberOfDecimals"_qs), Id(u"2"_qs)}, {Id(u"trailingZeros"_qs), Id(u"show"_qs)}}));
  return *options;
}

// Up to two decimals: "12,25", "3".
const Ref<NSDictionary>& amountOptions() {
  static const auto* options = new Ref<NSDictionary>(NSDictionary::of({{Id(u"numberOfDecimals"_qs), Id(u"2"_qs)}}));
  return *options;
}

const Ref<HBValueType>& doubleType() {
  static const auto* type = new Ref<HBValueType>(meta<HBDoubleValueType>().valueType());
  return *type;
}

// Units named in the plural ("Tage"), as amounts show them.
const Ref<HBValueType>& unitType() {
  static const auto* type =
      new Ref<HBValueType>(HBDurationUnitValueType::alloc()->initWithUsesPluralFormIncludesNoUnit(true, false));
  return *type;
}

Ref<NSFormatter> numberFormatter() {
  return doubleType()->formatterForContextOptionsObjectKeyPath(context(), numberOptions(), nullptr, QString());
}

Ref<NSFormatter> amountFormatter() {
  return doubleType()->formatterForContextOptionsObjectKeyPath(context(), amountOptions(), nullptr, QString());
}

Ref<NSFormatter> unitFormatter() { return unitType()->formatterForContext(context()); }

// The date type's formatter when it gives one; until then the formatter of editable date
// fields in the locality's conventions (short date, short time, lenient), kept in the same
// cache the way the type keeps its formatters.
Ref<NSFormatter> dateFormatter() {
  static const bool typeGivesFormatter = bool(meta<HBDateTimeValueType>().valueType()->formatterForContext(context()));
  if (typeGivesFormatter) return meta<HBDateTimeValueType>().valueType()->formatterForContext(context());
  const Id key = NSArray::of({Id(HBDateTimeValueType::classObject()), Id(NSNull::null())});
  if (Ref<NSFormatter> cached = context()->cachedValueTypeFormatterForKey(key)) return cached;
  const Ref<HBDateFormatter> made = HBDateFormatter::alloc()->init();
  made->setLocality(context()->locality());
  made->setDateStyle(NSDateFormatterShortStyle);
  made->setTimeStyle(NSDateFormatterShortStyle);
  made->setLenient(true);
  context()->cacheValueTypeFormatterForKey(made, key);
  return made;
}

// MARK: The ICU formatters, with the patterns ours use

std::unique_ptr<icu::DecimalFormat> baselineNumberFormat(const Ref<NSFormatter>& ours) {
  const Ref<NSNumberFormatter> number = ours.as<NSNumberFormatter>();
  if (!number) fail("the number value type gives no number formatter");
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols symbols(icu::Locale(kLocale), status);
  auto format = std::make_unique<icu::DecimalFormat>(toICU(number->positiveFormat()), symbols, status);
  if (U_FAILURE(status)) fail("ICU refused the number pattern");
  format->setLenient(number->isLenient());
  return format;
}

std::unique_ptr<icu::SimpleDateFormat> baselineDateFormat() {
  const Ref<NSDateFormatter> ours = dateFormatter().as<NSDateFormatter>();
  if (!ours) fail("the date formatter is no NSDateFormatter; its pattern is unknown");
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(toICU(ours->dateFormat()),
                                                        icu::Locale("de_DE@calendar=gregorian"), status);
  if (U_FAILURE(status)) fail("ICU refused the date pattern");
  format->adoptTimeZone(icu::TimeZone::createDefault());
  format->setLenient(ours->isLenient());
  return format;
}

// The unit texts ours writes, read once: the baseline's "unit text" is a table lookup.
const std::array<QString, 9>& unitTexts() {
  static const auto* texts = [] {
    auto* made = new std::array<QString, 9>;
    for (int32_t unit = HBDurationUnitSecond; unit <= HBDurationUnitYear; ++unit)
      (*made)[size_t(unit)] = unitFormatter()->stringForObjectValue(NS::box(int64_t(unit)));
    return made;
  }();
  return *texts;
}

// MARK: Values and texts

struct Values {
  std::vector<Ref<NSNumber>> numbers;
  std::vector<Ref<NSDate>> dates;
  std::vector<Ref<HBDuration>> durations;
  std::vector<QString> numberTexts, dateTexts, durationTexts;  // written by ours
};

const Values& values() {
  static const Values* made = [] {
    auto* v = new Values;
    std::mt19937 random(42);
    std::uniform_real_distribution<double> numbers(-1e6, 1e6);
    std::uniform_int_distribution<int64_t> minutes(0, int64_t(kDateSpan / 60));
    std::uniform_int_distribution<int> quarters(0, 4000);
    std::uniform_int_distribution<int> units(HBDurationUnitSecond, HBDurationUnitYear);
    for (int i = 0; i < kCount; ++i) {
      v->numbers.push_back(NSNumber::numberWithDouble(numbers(random)));
      v->dates.push_back(NSDate::dateWithTimeIntervalSinceReferenceDate(double(minutes(random)) * 60));
      v->durations.push_back(HBDuration::alloc()->initWithAmountUnit(quarters(random) / 4.0, HBDurationUnit(units(random))));
    }
    for (const Ref<NSNumber>& number : v->numbers) v->numberTexts.push_back(numberFormatter()->stringForObjectValue(number));
    for (const Ref<NSDate>& date : v->dates) v->dateTexts.push_back(dateFormatter()->stringForObjectValue(date));
    for (const Ref<HBDuration>& duration : v->durations) {
      v->durationTexts.push_back(amountFormatter()->stringForObjectValue(NSNumber::numberWithDouble(duration->amount())) +
                                 u' ' + unitTexts()[size_t(duration->unit())]);
    }
    return v;
  }();
  return *made;
}

// MARK: Numbers

void BM_OursNumberFormat(benchmark::State& state) {
  for (auto _ : state)
    for (const Ref<NSNumber>& number : values().numbers)
      benchmark::DoNotOptimize(numberFormatter()->stringForObjectValue(number));
}

void BM_BaselineNumberFormat(benchmark::State& state) {
  const std::unique_ptr<icu::DecimalFormat> format = baselineNumberFormat(numberFormatter());
  for (auto _ : state) {
    for (const Ref<NSNumber>& number : values().numbers) {
      icu::UnicodeString text;
      format->format(number->doubleValue(), text);
      benchmark::DoNotOptimize(fromICU(text));
    }
  }
}

void BM_OursNumberParse(benchmark::State& state) {
  for (auto _ : state) {
    for (const QString& text : values().numberTexts) {
      Id value;
      if (!numberFormatter()->getObjectValueForStringErrorDescription(&value, text, nullptr)) fail("a number did not parse");
      benchmark::DoNotOptimize(value);
    }
  }
}

void BM_BaselineNumberParse(benchmark::State& state) {
  const std::unique_ptr<icu::DecimalFormat> format = baselineNumberFormat(numberFormatter());
  for (auto _ : state) {
    for (const QString& text : values().numberTexts) {
      const icu::UnicodeString icuText = toICU(text);
      icu::Formattable result;
      icu::ParsePosition position(0);
      format->parse(icuText, result, position);
      if (position.getIndex() != icuText.length()) fail("ICU did not parse a number");
      UErrorCode status = U_ZERO_ERROR;
      benchmark::DoNotOptimize(NSNumber::numberWithDouble(result.getDouble(status)));
    }
  }
}

// MARK: Dates

void BM_OursDateFormat(benchmark::State& state) {
  for (auto _ : state)
    for (const Ref<NSDate>& date : values().dates) benchmark::DoNotOptimize(dateFormatter()->stringForObjectValue(date));
}

void BM_BaselineDateFormat(benchmark::State& state) {
  const std::unique_ptr<icu::SimpleDateFormat> format = baselineDateFormat();
  for (auto _ : state) {
    for (const Ref<NSDate>& date : values().dates) {
      icu::UnicodeString text;
      format->format((date->timeIntervalSinceReferenceDate() + NSTimeIntervalSince1970) * 1000.0, text);
      benchmark::DoNotOptimize(fromICU(text));
    }
  }
}

void BM_OursDateParse(benchmark::State& state) {
  for (auto _ : state) {
    for (const QString& text : values().dateTexts) {
      Id value;
      if (!dateFormatter()->getObjectValueForStringErrorDescription(&value, text, nullptr)) fail("a date did not parse");
      benchmark::DoNotOptimize(value);
    }
  }
}

void BM_BaselineDateParse(benchmark::State& state) {
  const std::unique_ptr<icu::SimpleDateFormat> format = baselineDateFormat();
  for (auto _ : state) {
    for (const QString& text : values().dateTexts) {
      const icu::UnicodeString icuText = toICU(text);
      icu::ParsePosition position(0);
      const UDate time = format->parse(icuText, position);
      if (position.getIndex() != icuText.length()) fail("ICU did not parse a date");
      benchmark::DoNotOptimize(NSDate::dateWithTimeIntervalSinceReferenceDate(time / 1000.0 - NSTimeIntervalSince1970));
    }
  }
}

// MARK: Durations: the amount's number text, a space, the unit's text

// The two parts of a duration's text without copying them: both sides read the parts in place
// (ICU through read-only aliases), so the split costs neither side an allocation.
QString amountPart(const QString& text, qsizetype space) { return QString::fromRawData(text.constData(), space); }
QString unitPart(const QString& text, qsizetype space) {
  return QString::fromRawData(text.constData() + space + 1, text.size() - space - 1);
}

void BM_OursDurationFormat(benchmark::State& state) {
  for (auto _ : state) {
    for (const Ref<HBDuration>& duration : values().durations) {
      const QString amount = amountFormatter()->stringForObjectValue(NSNumber::numberWithDouble(duration->amount()));
      const QString unit = unitFormatter()->stringForObjectValue(NS::box(int64_t(duration->unit())));
      benchmark::DoNotOptimize(amount + u' ' + unit);
    }
  }
}

void BM_BaselineDurationFormat(benchmark::State& state) {
  const std::unique_ptr<icu::DecimalFormat> format = baselineNumberFormat(amountFormatter());
  for (auto _ : state) {
    for (const Ref<HBDuration>& duration : values().durations) {
      icu::UnicodeString text;
      format->format(duration->amount(), text);
      benchmark::DoNotOptimize(fromICU(text) + u' ' + unitTexts()[size_t(duration->unit())]);
    }
  }
}

void BM_OursDurationParse(benchmark::State& state) {
  for (auto _ : state) {
    for (const QString& text : values().durationTexts) {
      const qsizetype space = text.lastIndexOf(u' ');
      Id amount, unit;
      if (!amountFormatter()->getObjectValueForStringErrorDescription(&amount, amountPart(text, space), nullptr) ||
          !unitFormatter()->getObjectValueForStringErrorDescription(&unit, unitPart(text, space), nullptr)) {
        fail("a duration did not parse");
      }
      benchmark::DoNotOptimize(HBDuration::alloc()->initWithAmountUnit(
          Boxing<double>::unbox(amount), HBDurationUnit(Boxing<int32_t>::unbox(unit))));
    }
  }
}

void BM_BaselineDurationParse(benchmark::State& state) {
  const std::unique_ptr<icu::DecimalFormat> format = baselineNumberFormat(amountFormatter());
  for (auto _ : state) {
    for (const QString& text : values().durationTexts) {
      const qsizetype space = text.lastIndexOf(u' ');
      // A read-only alias of the amount, as ours gets one.
      const icu::UnicodeString amountText(false, reinterpret_cast<const char16_t*>(text.utf16()), int32_t(space));
      icu::Formattable amount;
      icu::ParsePosition position(0);
      format->parse(amountText, amount, position);
      const QStringView unitText = QStringView(text).mid(space + 1);
      int32_t unit = HBDurationUnitSecond;
      while (unit <= HBDurationUnitYear && unitTexts()[size_t(unit)] != unitText) ++unit;
      if (position.getIndex() != amountText.length() || unit > HBDurationUnitYear) fail("ICU did not parse a duration");
      UErrorCode status = U_ZERO_ERROR;
      benchmark::DoNotOptimize(HBDuration::alloc()->initWithAmountUnit(amount.getDouble(status), HBDurationUnit(unit)));
    }
  }
}

// MARK: The same with the formatters fetched once before the loop: what the platform layer
// costs over ICU without the per-value fetch from the cache.

void BM_HeldNumberFormat(benchmark::State& state) {
  const Ref<NSFormatter> formatter = numberFormatter();
  for (auto _ : state)
    for (const Ref<NSNumber>& number : values().numbers) benchmark::DoNotOptimize(formatter->stringForObjectValue(number));
}

void BM_HeldNumberParse(benchmark::State& state) {
  const Ref<NSFormatter> formatter = numberFormatter();
  for (auto _ : state) {
    for (const QString& text : values().numberTexts) {
      Id value;
      if (!formatter->getObjectValueForStringErrorDescription(&value, text, nullptr)) fail("a number did not parse");
      benchmark::DoNotOptimize(value);
    }
  }
}

void BM_HeldDateFormat(benchmark::State& state) {
  const Ref<NSFormatter> formatter = dateFormatter();
  for (auto _ : state)
    for (const Ref<NSDate>& date : values().dates) benchmark::DoNotOptimize(formatter->stringForObjectValue(date));
}

void BM_HeldDateParse(benchmark::State& state) {
  const Ref<NSFormatter> formatter = dateFormatter();
  for (auto _ : state) {
    for (const QString& text : values().dateTexts) {
      Id value;
      if (!formatter->getObjectValueForStringErrorDescription(&value, text, nullptr)) fail("a date did not parse");
      benchmark::DoNotOptimize(value);
    }
  }
}

void BM_HeldDurationFormat(benchmark::State& state) {
  const Ref<NSFormatter> amounts = amountFormatter(), units = unitFormatter();
  for (auto _ : state) {
    for (const Ref<HBDuration>& duration : values().durations) {
      const QString amount = amounts->stringForObjectValue(NSNumber::numberWithDouble(duration->amount()));
      const QString unit = units->stringForObjectValue(NS::box(int64_t(duration->unit())));
      benchmark::DoNotOptimize(amount + u' ' + unit);
    }
  }
}

void BM_HeldDurationParse(benchmark::State& state) {
  const Ref<NSFormatter> amounts = amountFormatter(), units = unitFormatter();
  for (auto _ : state) {
    for (const QString& text : values().durationTexts) {
      const qsizetype space = text.lastIndexOf(u' ');
      Id amount, unit;
      if (!amounts->getObjectValueForStringErrorDescription(&amount, amountPart(text, space), nullptr) ||
          !units->getObjectValueForStringErrorDescription(&unit, unitPart(text, space), nullptr)) {
        fail("a duration did not parse");
      }
      benchmark::DoNotOptimize(HBDuration::alloc()->initWithAmountUnit(
          Boxing<double>::unbox(amount), HBDurationUnit(Boxing<int32_t>::unbox(unit))));
    }
  }
}

constexpr const char* kOperations[] = {"NumberFormat",   "NumberParse",   "DateFormat",
                                       "DateParse",      "DurationFormat", "DurationParse"};

// Prints the ratios ours/ICU, with both times. CPU times: the machine is shared, and waiting
// for a core is no cost of either side.
void printRatios(const HB::Bench::Times& times) {
  for (const char* what : kOperations) {
    const double ours = times[std::string("BM_Ours") + what], base = times[std::string("BM_Baseline") + what];
    const double held = times[std::string("BM_Held") + what];
    if (ours <= 0 || base <= 0) continue;
    std::printf("%-15s ours %8.2f ms  ICU %8.2f ms  ratio ours/ICU %.2f", what, ours, base, ours / base);
    if (held > 0) std::printf("  (formatter held: %8.2f ms, ratio %.2f)", held, held / base);
    std::printf("\n");
  }
}

}  // namespace

BENCHMARK(BM_OursNumberFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineNumberFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldNumberFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursNumberParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineNumberParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldNumberParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursDateFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineDateFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldDateFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursDateParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineDateParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldDateParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursDurationFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineDurationFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldDurationFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursDurationParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineDurationParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldDurationParse)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  HBFoundationInitialize();
  // Made before the runs, so no run pays for building the values or the formatters.
  const Values& made = values();
  std::printf("samples: \"%s\"  \"%s\"  \"%s\"\n", qPrintable(made.numberTexts[0]), qPrintable(made.dateTexts[0]),
              qPrintable(made.durationTexts[0]));
  std::printf("date pattern: \"%s\"\n", qPrintable(dateFormatter().as<NSDateFormatter>()->dateFormat()));
  // Shared machines change speed from one second to the next: each benchmark runs in several
  // repetitions, shuffled among the others', and the median of each stands for it.
  return HB::Bench::runBenchmarks(argc, argv, HB::Bench::Clock::CPU, printRatios,
                                  {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true",
                                   "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.2"});
}
