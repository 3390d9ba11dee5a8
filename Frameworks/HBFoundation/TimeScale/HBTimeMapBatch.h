// HBTimeMapBatch: availability steps of one time range, as a data source hands them to a time map.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// One step: availability holds from time until the next step's time.
struct HBTimeMapBatchEntry {
  double time;
  double availability;
};
static_assert(sizeof(HBTimeMapBatchEntry) == 16);

// How the availabilities of several sources combine at each time. Any other value mixes as a
// product.
enum HBTimeMapMixMode : uint32_t {
  HBTimeMapMixModeNone = 0,      // product
  HBTimeMapMixModeMultiply = 1,  // product
  HBTimeMapMixModeAdd = 2,       // sum
  HBTimeMapMixModeMinimum = 3,
  HBTimeMapMixModeMaximum = 4,
};

// Made by a time map for one request, filled by a data source (steps in ascending time order,
// inside [startTime, endTime]), closed, read and dropped. One thread.
//
// Kept by the adding operations: the first step lies at startTime (the initialiser puts
// (startTime, 0) there); no two consecutive steps have exactly the same availability (only the
// closing step of closeBatch repeats it) or exactly the same time (a later step at the last
// step's time replaces it). The adders do not sort.
class HBTimeMapBatch : public NSObject {
  HB_OBJECT(HBTimeMapBatch, NSObject)
public:
  // Mixes batches that all start at the same time into a new one whose steps combine the
  // availabilities under mode (HBTimeMapMixMode). The inputs stay unchanged. Nil for none.
  static Ref<HBTimeMapBatch> batchByMixingBatchesWithMode(std::span<const Ref<HBTimeMapBatch>> batches,
                                                          uint32_t mixMode);

  Ref<HBTimeMapBatch> init() { return nullptr; }  // a batch needs its range
  Ref<HBTimeMapBatch> initWithStartTimeEndTime(double startTime, double endTime);

  // Equal availability as the last step: nothing. Same time as the last step: replaces it.
  // Else appended.
  void addAvailabilityForStartTime(double availability, double time);
  void addEntriesCount(const HBTimeMapBatchEntry* entries, uint64_t count);
  void multiplyBy(double factor);
  // Appends (endTime, last availability) unless the last step already lies at or beyond endTime.
  void closeBatch();

  const std::vector<HBTimeMapBatchEntry>& entries() const { return entries_; }
  double startTime() const { return startTime_; }
  double endTime() const { return endTime_; }

  // Takes over the other batch's range and steps (a copy).
  void copyContentFromBatch(const Ref<HBTimeMapBatch>& batch);
  // When [min, max] overlaps the range: narrows the range to it while block runs, then restores
  // it (also when block throws). Otherwise block does not run. The steps are not touched.
  void restrictToMinStartTimeMaxEndTimeAndApplyBlock(double minStartTime, double maxEndTime,
                                                     HB::FunctionRef<void()> block);

  // The integral of the steps; 0 with fewer than two.
  double netTimeInterval() const;
  // The time at which the net interval r is used up, forward from the first step for r > 0,
  // backward from the last for r < 0. On return r holds what the batch could not use (0 when it
  // was long enough); the answer is then the time of the step reached last. With r = 0 or
  // fewer than two steps: 0, r unchanged.
  double timeForNetTimeInterval(double& r) const;

  // From the front: the first step other than the last with positive availability. From the
  // back: the last step whose predecessor has positive availability (where the last available
  // stretch ends). Pointers into entries(), valid until the next change; nullptr for none.
  const HBTimeMapBatchEntry* firstEntryWithNonZeroAvailabilityFromBack(bool fromBack) const;
  // The last step when it has availability 0 and its predecessor a positive one.
  const HBTimeMapBatchEntry* backAvailabilityEndEntry() const;
  // The first step when its availability is positive.
  const HBTimeMapBatchEntry* frontAvailabilityEntry() const;

  QString description() const override;  // "\n<date>: <availability>" per step

protected:
  HBTimeMapBatch() = default;

private:
  std::vector<HBTimeMapBatchEntry> entries_;
  double startTime_ = 0;
  double endTime_ = 0;
};

// One integration step over [start, end] at a constant availability: when |r| reaches the
// step's net interval d = (end - start) * availability, r loses d and the answer is end;
// otherwise the answer is start + r / availability and r becomes 0.
double integrationStep(double start, double end, double availability, double& r);
