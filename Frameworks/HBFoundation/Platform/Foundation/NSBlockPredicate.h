// NSBlockPredicate: a predicate evaluated by a C++ function.
#pragma once

#include "HBFoundation/Platform/Foundation/NSPredicate.h"

// Immutable; the block runs on the evaluating thread and must be safe there. Written
// "BLOCKPREDICATE(0x…)", which does not parse, and equal only to itself, as on the platform;
// stores evaluate it in memory.
class NSBlockPredicate : public NSPredicate {
  HB_OBJECT(NSBlockPredicate, NSPredicate)
public:
  Ref<NSBlockPredicate> initWithBlock(Block block);  // an empty block raises

  const Block& block() const { return block_; }

  bool evaluateWithObjectSubstitutionVariables(const Id& object, const Ref<NSDictionary>& bindings) override;
  QString predicateFormat() const override;

protected:
  NSBlockPredicate() = default;

private:
  Block block_;
};
