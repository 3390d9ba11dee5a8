// HBScopeExit: runs a callable when the scope ends, also while an exception unwinds.
#pragma once

#include <utility>

namespace HB {

template <class F>
class ScopeExit {
public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() {
    if (active_) f_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  void dismiss() { active_ = false; }

private:
  F f_;
  bool active_ = true;
};

}  // namespace HB
