// HBPropertyCalculationStep: one running calculation of a context: what it evaluates and what
// its reads must be registered with.
#pragma once

#include "HBFoundation/CoreData/HBInlineIDSet.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <boost/container/small_vector.hpp>

#include <cstdint>

class HBDynamicDependency;
class HBManagedObjectContext;
struct HBDerivedPropertyInstance;

// Made on the stack by the operation that runs a calculation (a derived property's, or an
// observer access) and ended before that operation returns, also when it throws. Steps nest
// through the previous-step links; the context points at the innermost one.
class HBPropertyCalculationStep {
public:
  // Begins: becomes the context's current step with `dependency` on its stack.
  HBPropertyCalculationStep(HBDerivedPropertyInstance* owner, HBDynamicDependency* dependency,
                            HBManagedObjectContext* context);
  // Ends: the previous step is current again.
  ~HBPropertyCalculationStep();
  HBPropertyCalculationStep(const HBPropertyCalculationStep&) = delete;
  HBPropertyCalculationStep& operator=(const HBPropertyCalculationStep&) = delete;

  HBDerivedPropertyInstance* owner = nullptr;  // none for an observer access
  // The dependencies evaluated in this step, innermost last.
  boost::container::small_vector<Ref<HBDynamicDependency>, 4> dependencyStack;
  Ref<HBManagedObjectContext> context;
  // Derived-property dependencies (of properties with delayed flushing) the calculation reached,
  // to prepare before the next access.
  HB::InlineIDSet<10> accessPreparers;
  HBPropertyCalculationStep* previousStep = nullptr;
  uint32_t accessRegistrationSuspensionCount = 0;  // reads register nothing while above 0
  bool accessPreparerRegistration = false;         // reads collect preparers only
};
