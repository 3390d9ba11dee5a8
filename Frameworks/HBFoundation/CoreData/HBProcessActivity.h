// HBProcessActivity: a token for work that must keep the process from being ended suddenly.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <atomic>
#include <cstdint>

// The desktop has no process-activity service, so a token only records its options and reason
// and counts the activities begun and not yet ended (a later platform part can hold a
// session-manager inhibitor here). Any thread.
class HBProcessActivity : public NSObject {
  HB_OBJECT(HBProcessActivity, NSObject)
public:
  // Keeps idle system sleep and sudden termination off.
  static constexpr uint64_t kUserInitiatedOptions = 0xFFFFFF;

  static Ref<HBProcessActivity> beginActivityWithOptionsReason(uint64_t options, const QString& reason);
  // Once; later calls do nothing.
  void endActivity();
  bool isEnded() const { return ended_; }
  uint64_t options() const { return options_; }
  QString reason() const { return reason_; }
  // Activities begun and not ended, in the process.
  static int64_t activeActivityCount();

protected:
  HBProcessActivity() = default;

private:
  uint64_t options_ = 0;
  QString reason_;
  std::atomic<bool> ended_{false};
};
