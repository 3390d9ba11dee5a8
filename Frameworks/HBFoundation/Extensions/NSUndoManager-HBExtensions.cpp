// NSUndoManager(HBExtensions): emptying the redo stack.
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"

#include "HBFoundation/Platform/Foundation/NSString.h"

void NSUndoManager::clearRedoList() {
  if (!canRedo()) return;
  // Registering any action empties the redo stack; the action on a throw-away target is then
  // removed, so nothing of it stays on the undo stack.
  const Ref<NSMutableString> target = NSMutableString::stringWithString(QStringLiteral(""));
  registerUndoWithTargetSelectorObject(target, HB_SEL("length"), nullptr);
  removeAllActionsWithTarget(target);
}
