// NumberFormatterBench: formatting and parsing 100,000 numbers through NSNumberFormatter against
// icu::DecimalFormat called directly with the same pattern and locale; prints ours/baseline.
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"

#include "BenchRatioReporter.h"

#include <benchmark/benchmark.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 100'000;

const std::vector<double>& values() {
  static const std::vector<double>* made = [] {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    auto* list = new std::vector<double>;
    for (int i = 0; i < kCount; ++i) list->push_back(spread(random));
    return list;
  }();
  return *made;
}

// Both sides: de_DE, grouping, two fraction digits.
Ref<NSNumberFormatter> ours() {
  const Ref<NSNumberFormatter> f = NSNumberFormatter::alloc()->init();
  f->setNumberStyle(NSNumberFormatterDecimalStyle);
  f->setLocaleIdentifier(QStringLiteral("de_DE"));
  f->setMinimumFractionDigits(2);
  f->setMaximumFractionDigits(2);
  return f;
}

std::unique_ptr<icu::DecimalFormat> baseline() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols symbols(icu::Locale("de_DE"), status);
  auto f = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(u"#,##0.00"), symbols, status);
  f->setLenient(false);
  return f;
}

const std::vector<QString>& texts() {
  static const std::vector<QString>* made = [] {
    const Ref<NSNumberFormatter> f = ours();
    auto* list = new std::vector<QString>;
    for (double v : values()) list->push_back(f->stringFromNumber(NSNumber::numberWithDouble(v)));
    return list;
  }();
  return *made;
}

void BM_OursFormat(benchmark::State& state) {
  const Ref<NSNumberFormatter> f = ours();
  for (auto _ : state)
    for (double v : values()) benchmark::DoNotOptimize(f->stringFromNumber(NSNumber::numberWithDouble(v)));
}

void BM_BaselineFormat(benchmark::State& state) {
  const std::unique_ptr<icu::DecimalFormat> f = baseline();
  for (auto _ : state) {
    for (double v : values()) {
      icu::UnicodeString text;
      f->format(v, text);
      // The same conversion to the string type our signatures use.
      benchmark::DoNotOptimize(QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length()));
    }
  }
}

void BM_OursParse(benchmark::State& state) {
  const Ref<NSNumberFormatter> f = ours();
  texts();
  for (auto _ : state)
    for (const QString& text : texts()) benchmark::DoNotOptimize(f->numberFromString(text));
}

void BM_BaselineParse(benchmark::State& state) {
  const std::unique_ptr<icu::DecimalFormat> f = baseline();
  texts();
  for (auto _ : state) {
    for (const QString& text : texts()) {
      icu::Formattable result;
      icu::ParsePosition position(0);
      f->parse(icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size())), result,
               position);
      UErrorCode status = U_ZERO_ERROR;
      benchmark::DoNotOptimize(NSNumber::numberWithDouble(result.getDouble(status)));
    }
  }
}

BENCHMARK(BM_OursFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineParse)->Unit(benchmark::kMillisecond);

// Prints the ratios ours/baseline.
void printRatios(const HB::Bench::Times& times) {
  for (const char* what : {"Format", "Parse"}) {
    const double ours = times[std::string("BM_Ours") + what], base = times[std::string("BM_Baseline") + what];
    if (ours > 0 && base > 0) std::printf("%s ratio ours/baseline: %.2f\n", what, ours / base);
  }
}

}  // namespace

int main(int argc, char** argv) { return HB::Bench::runBenchmarks(argc, argv, HB::Bench::Clock::Wall, printRatios); }
