// HBManagedObjectContext(Observers): calculation steps, observer access and observer sweeps.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

// stub: replaced by its owner (ctx)
void HBManagedObjectContext::suspendPropertyAccessRegistration() {}
void HBManagedObjectContext::resumePropertyAccessRegistration() {}
void HBManagedObjectContext::performWithoutPropertyAccessRegistration(const std::function<void()>& block) { block(); }
void HBManagedObjectContext::performWithAccessPreparerRegistration(const std::function<void()>& block) { block(); }
