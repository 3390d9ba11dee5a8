// HBDebugActionBlockOption: a debug menu action that runs a block.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugOption.h"

#include <functional>

// Not stored and never following the defaults.
class HBDebugActionBlockOption : public HBDebugOption {
  HB_OBJECT(HBDebugActionBlockOption, HBDebugOption)
public:
  Ref<HBDebugActionBlockOption> initWithTitleToolTipActionBlock(const QString& title, const QString& toolTip,
                                                               std::function<void()> actionBlock);
  const std::function<void()>& block() const { return block_; }
  // Runs the block; the sender is not passed on.
  void execute(const Id& sender);

protected:
  HBDebugActionBlockOption() = default;

private:
  std::function<void()> block_;
};
