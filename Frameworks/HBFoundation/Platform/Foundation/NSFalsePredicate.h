// NSFalsePredicate: FALSEPREDICATE, which no object satisfies.
#pragma once

#include "HBFoundation/Platform/Foundation/NSPredicate.h"

// One shared instance (NSPredicate::predicateWithValue(false)); any thread.
class NSFalsePredicate : public NSPredicate {
  HB_OBJECT(NSFalsePredicate, NSPredicate)
public:
  static Ref<NSFalsePredicate> falsePredicate();

  bool evaluateWithObjectSubstitutionVariables(const Id&, const Ref<NSDictionary>&) override { return false; }
  QString predicateFormat() const override { return QStringLiteral("FALSEPREDICATE"); }
  bool isEqual(const NSObject* other) const override { return dynamic_cast<const NSFalsePredicate*>(other); }
  uint64_t hash() const override { return 2; }

protected:
  NSFalsePredicate() = default;
};
