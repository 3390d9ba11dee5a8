// HBScaleTicks(ExtendedWilkinson): the search of Talbot, Lin and Hanrahan's extension of
// Wilkinson's algorithm over nice steps, tick counts and exponents, cut by score bounds.
#include "HBFoundation/TimeScale/HBScaleTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kNiceBases[] = {1, 5, 2, 2.5, 4, 3};  // in order of preference
constexpr int kBaseCount = 6;
constexpr double kSimplicityWeight = 0.25;
constexpr double kCoverageWeight = 0.2;
constexpr double kDensityWeight = 0.5;
constexpr double kLegibilityWeight = 0.05;  // legibility is always 1
constexpr double kZeroTolerance = 2.220446049250313e-14;
constexpr int64_t kLoopBound = 1000000;
// Beyond 2^53 consecutive integers are no longer distinct doubles, so a start index there
// would not move the ticks (and a loop over it might not end).
constexpr double kLargestExactIndex = 9007199254740992.0;

double score(double simplicity, double coverage, double density) {
  return kSimplicityWeight * simplicity + kCoverageWeight * coverage + kDensityWeight * density + kLegibilityWeight;
}

bool ticksHitZero(double lmin, double lmax, double lstep) {
  if (lmin > 0 || lmax < 0) return false;
  double remainder = std::fmod(lmin, lstep);
  if (remainder < 0) remainder += lstep;  // fmod keeps the sign of lmin; the rule needs [0, lstep)
  return remainder < kZeroTolerance || remainder > lstep - kZeroTolerance;
}

}  // namespace

HBTickRange HBScaleTicks::extendedWilkinson_rangeForMinimumMaximumDesiredCount(double dmin, double dmax,
                                                                              uint32_t desiredCount) {
  const double range = dmax - dmin;
  // A zero, negative or non-finite range makes every score NaN and the exponent undefined; a
  // desired count below 2 makes the density bound grow with the tick count, so the search
  // would never be cut. Neither has a nice range.
  if (!(range > 0) || !std::isfinite(range) || desiredCount < 2) return {};
  const double m = desiredCount;
  // Distances are divided by a tenth of the range before squaring, so huge ranges do not
  // overflow to infinite scores.
  const double tenthOfRange = 0.1 * range;

  HBTickRange best;
  double bestScore = -2;
  for (int64_t j = 1; j < kLoopBound; ++j) {
    for (int i = 0; i < kBaseCount; ++i) {
      const double q = kNiceBases[i];
      const double simplicityBound = 1 - i / 5.0 - j + 1;
      if (bestScore > score(simplicityBound, 1, 1)) return best;  // no later candidate can win

      for (int64_t k = 2; k < kLoopBound; ++k) {
        const double densityBound = m <= k ? 2 - (k - 1) / (m - 1) : 1;
        if (bestScore > score(simplicityBound, 1, densityBound)) break;  // next base

        const double delta = range / (k + 1) / j / q;
        const double firstExponent = std::ceil(std::log10(delta));
        if (!std::isfinite(firstExponent)) break;  // range underflows at this tick count
        for (int64_t zIndex = 0; zIndex < kLoopBound; ++zIndex) {
          const double step = j * q * std::pow(10.0, firstExponent + zIndex);
          const double span = (k - 1) * step;
          double coverageBound = 1;
          if (span > range) {
            const double half = (span - range) / 2 / tenthOfRange;
            coverageBound = 1 - half * half;
          }
          // An overflowing step gives a NaN bound: nothing further up can score.
          if (!(bestScore <= score(simplicityBound, coverageBound, densityBound))) break;  // next tick count

          const double firstStart = std::floor(dmax / step) * j - (k - 1) * j;
          const double lastStart = std::ceil(dmin / step) * j;
          if (firstStart > lastStart) continue;
          if (std::fabs(firstStart) > kLargestExactIndex || std::fabs(lastStart) > kLargestExactIndex) continue;
          const int64_t lastIndex = std::min<int64_t>(int64_t(lastStart), int64_t(firstStart) + kLoopBound);
          for (int64_t start = int64_t(firstStart); start <= lastIndex; ++start) {
            const double lmin = start * step / j;
            const double lmax = lmin + (k - 1) * step;
            const double lstep = step;

            const double simplicity = 1 - i / 5.0 - j + (ticksHitZero(lmin, lmax, lstep) ? 1 : 0);
            const double above = (dmax - lmax) / tenthOfRange, below = (dmin - lmin) / tenthOfRange;
            const double coverage = 1 - 0.5 * (above * above + below * below);
            const double ticksDensity = (k - 1) / (lmax - lmin);
            const double targetDensity = (m - 1) / (std::max(lmax, dmax) - std::min(dmin, lmin));
            const double density = 2 - std::max(ticksDensity / targetDensity, targetDensity / ticksDensity);
            const double candidateScore = score(simplicity, coverage, density);
            if (candidateScore > bestScore && lmin >= dmin && lmax <= dmax) {
              best = {lmin, lmax, lstep};
              bestScore = candidateScore;
            }
          }
        }
      }
    }
  }
  return best;
}
