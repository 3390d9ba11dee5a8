// NSBlockPredicate: calling the block and its format text.
#include "HBFoundation/Platform/Foundation/NSBlockPredicate.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSBlockPredicate, NSPredicate) {}

Ref<NSBlockPredicate> NSBlockPredicate::initWithBlock(Block block) {
  if (!block) NSException::raise(NSInvalidArgumentException, QStringLiteral("a block predicate needs a block"));
  block_ = std::move(block);
  return this;
}

bool NSBlockPredicate::evaluateWithObjectSubstitutionVariables(const Id& object, const Ref<NSDictionary>& bindings) {
  return block_(object, bindings);
}

QString NSBlockPredicate::predicateFormat() const {
  return QStringLiteral("BLOCKPREDICATE(0x%1)").arg(quintptr(this), 0, 16);
}
