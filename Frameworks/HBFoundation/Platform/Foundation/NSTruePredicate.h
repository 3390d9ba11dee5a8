// NSTruePredicate: TRUEPREDICATE, which every object satisfies.
#pragma once

#include "HBFoundation/Platform/Foundation/NSPredicate.h"

// One shared instance (NSPredicate::predicateWithValue(true)); any thread.
class NSTruePredicate : public NSPredicate {
  HB_OBJECT(NSTruePredicate, NSPredicate)
public:
  static Ref<NSTruePredicate> truePredicate();

  bool evaluateWithObjectSubstitutionVariables(const Id&, const Ref<NSDictionary>&) override { return true; }
  QString predicateFormat() const override { return QStringLiteral("TRUEPREDICATE"); }
  bool isEqual(const NSObject* other) const override { return dynamic_cast<const NSTruePredicate*>(other); }
  uint64_t hash() const override { return 1; }

protected:
  NSTruePredicate() = default;
};
