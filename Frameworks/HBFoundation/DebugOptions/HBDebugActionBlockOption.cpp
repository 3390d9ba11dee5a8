// HBDebugActionBlockOption: runs its block when the menu performs it.
#include "HBFoundation/DebugOptions/HBDebugActionBlockOption.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDebugActionBlockOption, HBDebugOption) {
  HB_METHOD(b, "execute:", HBDebugActionBlockOption, execute);
}

Ref<HBDebugActionBlockOption> HBDebugActionBlockOption::initWithTitleToolTipActionBlock(const QString& title,
                                                                                       const QString& toolTip,
                                                                                       std::function<void()> actionBlock) {
  initWithTitleToolTipObserveUserDefaults(title, toolTip, false);
  block_ = std::move(actionBlock);
  return this;
}

void HBDebugActionBlockOption::execute(const Id&) {
  if (block_) block_();
}
