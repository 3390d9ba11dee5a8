// HBProcessActivity: beginning, ending and counting activities.
#include "HBFoundation/CoreData/HBProcessActivity.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <atomic>

HB_IMPLEMENT_CLASS(HBProcessActivity, NSObject) {}

namespace {
std::atomic<int64_t> activeActivities{0};
}  // namespace

Ref<HBProcessActivity> HBProcessActivity::beginActivityWithOptionsReason(uint64_t options, const QString& reason) {
  Ref<HBProcessActivity> activity = alloc();
  activity->options_ = options;
  activity->reason_ = reason;
  activeActivities.fetch_add(1);
  return activity;
}

void HBProcessActivity::endActivity() {
  if (ended_.exchange(true)) return;
  activeActivities.fetch_sub(1);
}

int64_t HBProcessActivity::activeActivityCount() { return activeActivities.load(); }
