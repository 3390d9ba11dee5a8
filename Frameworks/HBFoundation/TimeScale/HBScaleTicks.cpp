// HBScaleTicks: equal-step ranges, tick enumeration and the value types' tick generator.
#include "HBFoundation/TimeScale/HBScaleTicks.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

#include <cmath>

HB_IMPLEMENT_CLASS(HBScaleTicks, NSObject) {}

HB_ON_LOAD {
  HBValueType::setNiceTicksGenerator([](double minimum, double maximum, uint32_t desiredCount, uint32_t algorithm,
                                        HB::FunctionRef<void(double tick, bool& stop)> block) {
    HBScaleTicks::enumerateNiceTicksForMinimumMaximumDesiredCountAlgorithmUsingBlock(minimum, maximum, desiredCount,
                                                                                    algorithm, block);
  });
}

HBTickRange HBScaleTicks::niceRangeForMinimumMaximumDesiredCountAlgorithm(double minimum, double maximum,
                                                                         uint32_t desiredCount, uint32_t algorithm) {
  switch (algorithm) {
    case HBScaleTicksAlgorithmExtendedWilkinson:
      return extendedWilkinson_rangeForMinimumMaximumDesiredCount(minimum, maximum, desiredCount);
    case HBScaleTicksAlgorithmEqualSteps: {
      const double step = (maximum - minimum) / desiredCount;
      // A zero, negative, NaN or infinite step has no multiples to put ticks on.
      if (!(step > 0) || !std::isfinite(step)) return {};
      return {step * std::ceil(minimum / step), step * std::floor(maximum / step), step};
    }
    default:
      return {};
  }
}

void HBScaleTicks::enumerateTicksBetweenMinimumMaximumWithStepUsingBlock(
    double a, double b, double step, HB::FunctionRef<void(double tick, bool& stop)> block) {
  if (a == b) return;
  const double count = (b - a) / step;
  // A step of 0 or the wrong sign, or a NaN bound, gives no count to walk; converting such a
  // value to an integer would be undefined and could loop for ever.
  if (!(count >= 0) || count >= 9.0e18) return;
  const uint64_t n = uint64_t(count);
  double tick = a;
  bool stop = false;
  for (uint64_t i = 0; i < n; ++i) {
    block(tick, stop);
    if (stop) return;
    tick += step;
  }
  // Repeated addition drifts; snapping keeps the last tick exactly on the maximum.
  block(std::fabs(tick - b) < 1e-10 ? b : tick, stop);
}

void HBScaleTicks::enumerateTicksWithRangeUsingBlock(const HBTickRange& range,
                                                     HB::FunctionRef<void(double tick, bool& stop)> block) {
  enumerateTicksBetweenMinimumMaximumWithStepUsingBlock(range.minimum, range.maximum, range.step, block);
}

void HBScaleTicks::enumerateNiceTicksForMinimumMaximumDesiredCountAlgorithmUsingBlock(
    double minimum, double maximum, uint32_t desiredCount, uint32_t algorithm,
    HB::FunctionRef<void(double tick, bool& stop)> block) {
  enumerateTicksWithRangeUsingBlock(
      niceRangeForMinimumMaximumDesiredCountAlgorithm(minimum, maximum, desiredCount, algorithm), block);
}
