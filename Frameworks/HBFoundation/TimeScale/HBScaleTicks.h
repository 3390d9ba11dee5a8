// HBScaleTicks: nice tick values for a numeric axis, chosen by the Extended Wilkinson search.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

// A tick range: the first tick, the last tick and the distance between ticks. The zero range
// (0, 0, 0) means that no range was found.
struct HBTickRange {
  double minimum = 0;
  double maximum = 0;
  double step = 0;

  bool isZero() const { return minimum == 0 && maximum == 0 && step == 0; }
};

// How the nice range is chosen.
enum HBScaleTicksAlgorithm : uint32_t {
  HBScaleTicksAlgorithmEqualSteps = 0,         // (maximum - minimum) / count, ticks on multiples of it
  HBScaleTicksAlgorithmExtendedWilkinson = 1,  // scored by simplicity, coverage, density, legibility
};

// Class-level operations only; no state, so any thread. Loading the class installs the
// nice-tick generator of the value types (HBValueType::setNiceTicksGenerator).
// Input the axes never give (a NaN or infinite bound, a minimum above the maximum, a desired
// count below 2, an unknown algorithm) gives the zero range, which enumerates no ticks.
class HBScaleTicks : public NSObject {
  HB_OBJECT(HBScaleTicks, NSObject)
public:
  static HBTickRange niceRangeForMinimumMaximumDesiredCountAlgorithm(double minimum, double maximum,
                                                                     uint32_t desiredCount, uint32_t algorithm);
  // Calls the block with a, a + step, … (n = (b - a) / step times, by repeated addition), then
  // once more with b when the last value is within 1e-10 of it, else with that value. No
  // ticks when a equals b or the count is not a finite number of at least 0.
  static void enumerateTicksBetweenMinimumMaximumWithStepUsingBlock(
      double a, double b, double step, HB::FunctionRef<void(double tick, bool& stop)> block);
  static void enumerateTicksWithRangeUsingBlock(const HBTickRange& range,
                                                HB::FunctionRef<void(double tick, bool& stop)> block);
  static void enumerateNiceTicksForMinimumMaximumDesiredCountAlgorithmUsingBlock(
      double minimum, double maximum, uint32_t desiredCount, uint32_t algorithm,
      HB::FunctionRef<void(double tick, bool& stop)> block);

  // MARK: HBScaleTicks(ExtendedWilkinson)
  // Defined in HBScaleTicks-ExtendedWilkinson.cpp. The best-scoring range of nice numbers
  // whose ticks all lie within [minimum, maximum]; among equal scores the first found wins.
  static HBTickRange extendedWilkinson_rangeForMinimumMaximumDesiredCount(double minimum, double maximum,
                                                                           uint32_t desiredCount);

protected:
  HBScaleTicks() = default;
};
