// HBPropertyCalculationStep: beginning and ending a calculation step.
#include "HBFoundation/CoreData/HBPropertyCalculationStep.h"

#include "HBFoundation/CoreData/HBDynamicDependency.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

HBPropertyCalculationStep::HBPropertyCalculationStep(HBDerivedPropertyInstance* owner, HBDynamicDependency* dependency,
                                                     HBManagedObjectContext* context)
    : owner(owner), context(context) {
  previousStep = context->currentCalculationStep();
  context->setCurrentCalculationStep(this);
  dependencyStack.push_back(Ref<HBDynamicDependency>(dependency));
}

HBPropertyCalculationStep::~HBPropertyCalculationStep() {
  context->setCurrentCalculationStep(previousStep);
  dependencyStack.clear();
  accessPreparers.clear();
}
