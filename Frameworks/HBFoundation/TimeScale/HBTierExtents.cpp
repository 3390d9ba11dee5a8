// HBTierExtents: sharing extra extent among entries that may each grow up to a maximum.
#include "HBFoundation/TimeScale/HBTierExtents.h"

#include <algorithm>
#include <limits>

namespace HBFoundation {

namespace {

constexpr double kNegligibleExtent = 0.001;
// Rooms above this count as this much, so an entry without a real limit still takes part
// in the smallest-room test without overflowing it.
constexpr double kRoomCap = 1000000.0;

}  // namespace

double TierExtents::distributeExtent(double extraExtent) {
  if (!(extraExtent > kNegligibleExtent)) return extraExtent;
  // An infinite extra (or one so large that nothing could measure it) cannot be shared out.
  if (!(std::numeric_limits<double>::max() - extraExtent > kNegligibleExtent)) return extraExtent;

  double remaining = extraExtent;
  for (;;) {
    const double before = remaining;
    uint64_t growing = 0;
    double smallestRoom = kRoomCap;
    for (const TierExtent& entry : entries_) {
      const double room = entry.maximumExtent - entry.extent;
      if (room > 0) {
        ++growing;
        smallestRoom = std::min(smallestRoom, room);
      }
    }
    if (growing == 0) break;  // everything is at its maximum: nothing more can be placed
    const double share = std::min(before / double(growing), smallestRoom);
    for (TierExtent& entry : entries_) {
      if (entry.extent < entry.maximumExtent) {
        entry.extent += share;
        entry.addedExtent += share;
        remaining -= share;
      }
    }
    if (!(remaining > kNegligibleExtent) || !(before - remaining > kNegligibleExtent)) break;
  }
  return remaining;
}

}  // namespace HBFoundation
