// HBTimeMapBatch: adding steps, mixing by sorting every step time once, and integrating.
#include "HBFoundation/TimeScale/HBTimeMapBatch.h"

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>
#include <cmath>
#include <limits>

HB_IMPLEMENT_CLASS(HBTimeMapBatch, NSObject) {
  b.property("startTime", &HBTimeMapBatch::startTime);
  b.property("endTime", &HBTimeMapBatch::endTime);
}

namespace {

// A step time while mixing, with the batch it belongs to.
struct HBTimeMapBatchMixEntry {
  double time;
  uint32_t batchIndex;
};

double combine(uint32_t mixMode, std::span<const Ref<HBTimeMapBatch>> batches, const std::vector<uint64_t>& cursors) {
  switch (mixMode) {
    case HBTimeMapMixModeAdd: {
      double sum = 0;
      for (size_t i = 0; i < batches.size(); ++i) sum += batches[i]->entries()[cursors[i]].availability;
      return sum;
    }
    case HBTimeMapMixModeMinimum: {
      double minimum = std::numeric_limits<double>::infinity();
      for (size_t i = 0; i < batches.size(); ++i) minimum = std::min(minimum, batches[i]->entries()[cursors[i]].availability);
      return minimum;
    }
    case HBTimeMapMixModeMaximum: {
      double maximum = -std::numeric_limits<double>::infinity();
      for (size_t i = 0; i < batches.size(); ++i) maximum = std::max(maximum, batches[i]->entries()[cursors[i]].availability);
      return maximum;
    }
    default: {
      double product = 1;
      for (size_t i = 0; i < batches.size(); ++i) product *= batches[i]->entries()[cursors[i]].availability;
      return product;
    }
  }
}

}  // namespace

Ref<HBTimeMapBatch> HBTimeMapBatch::initWithStartTimeEndTime(double startTime, double endTime) {
  if (!super::init()) return nullptr;
  startTime_ = startTime;
  endTime_ = endTime;
  entries_.push_back({startTime, 0});
  return this;
}

void HBTimeMapBatch::addAvailabilityForStartTime(double availability, double time) {
  if (!entries_.empty()) {
    HBTimeMapBatchEntry& last = entries_.back();
    if (last.availability == availability) return;
    if (last.time == time) {
      last.availability = availability;
      return;
    }
  }
  entries_.push_back({time, availability});
}

void HBTimeMapBatch::addEntriesCount(const HBTimeMapBatchEntry* entries, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) addAvailabilityForStartTime(entries[i].availability, entries[i].time);
}

void HBTimeMapBatch::multiplyBy(double factor) {
  for (HBTimeMapBatchEntry& entry : entries_) entry.availability *= factor;
}

void HBTimeMapBatch::closeBatch() {
  if (entries_.empty() || endTime_ > entries_.back().time) {
    // The closing step repeats the availability on purpose, so it bypasses the adding rule.
    entries_.push_back({endTime_, entries_.empty() ? 0 : entries_.back().availability});
  }
}

void HBTimeMapBatch::copyContentFromBatch(const Ref<HBTimeMapBatch>& batch) {
  if (!batch || batch.get() == this) return;
  startTime_ = batch->startTime_;
  endTime_ = batch->endTime_;
  entries_ = batch->entries_;
}

void HBTimeMapBatch::restrictToMinStartTimeMaxEndTimeAndApplyBlock(double minStartTime, double maxEndTime,
                                                                   HB::FunctionRef<void()> block) {
  if (!(minStartTime < endTime_ && maxEndTime > startTime_)) return;
  const double savedStart = startTime_, savedEnd = endTime_;
  HB::ScopeExit restore([&] {
    startTime_ = savedStart;
    endTime_ = savedEnd;
  });
  startTime_ = std::max(minStartTime, startTime_);
  endTime_ = std::min(maxEndTime, endTime_);
  block();
}

double HBTimeMapBatch::netTimeInterval() const {
  double sum = 0;
  for (size_t i = 1; i < entries_.size(); ++i) {
    sum += (entries_[i].time - entries_[i - 1].time) * entries_[i - 1].availability;
  }
  return sum;
}

double HBTimeMapBatch::timeForNetTimeInterval(double& r) const {
  const size_t count = entries_.size();
  if (r == 0 || count < 2) return 0;
  if (r > 0) {
    double reached = entries_[0].time;
    for (size_t i = 0; i + 1 < count && r > 0; ++i) {
      const HBTimeMapBatchEntry& p = entries_[i];
      const HBTimeMapBatchEntry& q = entries_[i + 1];
      const double d = (q.time - p.time) * p.availability;
      if (std::fabs(r) < std::fabs(d)) {
        const double time = p.time + r / p.availability;
        r = 0;
        return time;
      }
      r -= d;
      reached = q.time;
    }
    return reached;
  }
  double reached = entries_[count - 1].time;
  for (size_t i = count - 1; i > 0 && r < 0; --i) {
    const HBTimeMapBatchEntry& p = entries_[i - 1];
    const HBTimeMapBatchEntry& q = entries_[i];
    const double d = (p.time - q.time) * p.availability;
    if (std::fabs(r) < std::fabs(d)) {
      const double time = q.time + r / p.availability;
      r = 0;
      return time;
    }
    r -= d;
    reached = p.time;
  }
  return reached;
}

const HBTimeMapBatchEntry* HBTimeMapBatch::firstEntryWithNonZeroAvailabilityFromBack(bool fromBack) const {
  const size_t count = entries_.size();
  if (fromBack) {
    for (size_t i = count; i-- > 1;) {
      if (entries_[i - 1].availability > 0) return &entries_[i];
    }
    return nullptr;
  }
  for (size_t i = 0; i + 1 < count; ++i) {
    if (entries_[i].availability > 0) return &entries_[i];
  }
  return nullptr;
}

const HBTimeMapBatchEntry* HBTimeMapBatch::backAvailabilityEndEntry() const {
  const size_t count = entries_.size();
  if (count < 2) return nullptr;
  const HBTimeMapBatchEntry& last = entries_[count - 1];
  return last.availability == 0 && entries_[count - 2].availability > 0 ? &last : nullptr;
}

const HBTimeMapBatchEntry* HBTimeMapBatch::frontAvailabilityEntry() const {
  return !entries_.empty() && entries_.front().availability > 0 ? &entries_.front() : nullptr;
}

QString HBTimeMapBatch::description() const {
  QString text;
  for (const HBTimeMapBatchEntry& entry : entries_) {
    text += NS::stringWithFormat(u"\n%@: %g"_qs, NSDate::dateWithTimeIntervalSinceReferenceDate(entry.time),
                                 entry.availability);
  }
  return text;
}

Ref<HBTimeMapBatch> HBTimeMapBatch::batchByMixingBatchesWithMode(std::span<const Ref<HBTimeMapBatch>> batches,
                                                                 uint32_t mixMode) {
  if (batches.empty()) return nullptr;
  std::vector<HBTimeMapBatchMixEntry> mixEntries;
  size_t total = 0;
  for (const Ref<HBTimeMapBatch>& batch : batches) total += batch->entries_.size();
  mixEntries.reserve(total);
  for (uint32_t b = 0; b < batches.size(); ++b) {
    HBAssert(!batches[b]->entries_.empty(), "a batch to mix has at least its first step");
    for (const HBTimeMapBatchEntry& entry : batches[b]->entries_) mixEntries.push_back({entry.time, b});
  }
  // Ties may come in any order: steps of one batch never share a time, and a cursor only moves
  // when its own next step is reached.
  std::sort(mixEntries.begin(), mixEntries.end(),
            [](const HBTimeMapBatchMixEntry& x, const HBTimeMapBatchMixEntry& y) { return x.time < y.time; });

  std::vector<uint64_t> cursors(batches.size(), 0);
  const Ref<HBTimeMapBatch> result =
      HBTimeMapBatch::alloc()->initWithStartTimeEndTime(mixEntries.front().time, mixEntries.back().time);
  // The first N sorted steps are the batches' first steps, on which the cursors already stand.
  double a = mixEntries.front().time;
  for (size_t i = batches.size(); i < mixEntries.size(); ++i) {
    const HBTimeMapBatchMixEntry& mixEntry = mixEntries[i];
    if (mixEntry.time != a) {
      result->addAvailabilityForStartTime(combine(mixMode, batches, cursors), a);
      a = mixEntry.time;
    }
    // Never past a batch's last step, even for steps that do not ascend (a caller's fault):
    // the cursor then stays on the last step instead of reading beyond the batch.
    uint64_t& cursor = cursors[mixEntry.batchIndex];
    if (cursor + 1 < batches[mixEntry.batchIndex]->entries_.size()) ++cursor;
  }
  result->addAvailabilityForStartTime(combine(mixMode, batches, cursors), a);
  return result;
}

double integrationStep(double start, double end, double availability, double& r) {
  const double d = (end - start) * availability;
  if (std::fabs(r) >= std::fabs(d)) {
    r -= d;
    return end;
  }
  const double time = start + r / availability;
  r = 0;
  return time;
}
