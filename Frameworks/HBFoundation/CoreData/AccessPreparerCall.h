// AccessPreparerCall: the stack record of one call of an access preparer, and the guard
// against runaway recursion of access preparation.
#pragma once

#include <QString>

#include <cstdint>

class HBDerivedPropertyDependency;
class HBManagedObject;
class HBManagedObjectContext;

// Made on the stack around each preparing read. Constructed with a context it becomes the
// context's current call, one deeper than the call that was current; its scope's end (also by
// an exception) makes that call current again. A call made while the current one is already
// at depth kMaximumDepth or deeper reports the chain of calls through the assertion handler
// (an internal-inconsistency exception, "Deep recursion in access preparation: %@") and is
// not linked. Nothing is retained: every pointer is kept alive by the preparing code above.
struct AccessPreparerCall {
  static constexpr int32_t kMaximumDepth = 500;

  AccessPreparerCall(HBDerivedPropertyDependency* dependency, HBManagedObject* object,
                     HBManagedObjectContext* context);
  ~AccessPreparerCall();
  AccessPreparerCall(const AccessPreparerCall&) = delete;
  AccessPreparerCall& operator=(const AccessPreparerCall&) = delete;

  // The chain from the outermost call to `innermost`, each as "%@<%p>.%@" (class, address,
  // property name) with " (parent:<%p>)" for an object that has a "parentActivity_", joined by
  // " -> ". Walking outward stops after the first (property, object) pair seen twice, so a
  // cycle shows its repeated entry at both ends.
  static QString chainDescription(const AccessPreparerCall* innermost);

  HBManagedObjectContext* context = nullptr;  // not retained
  AccessPreparerCall* previous = nullptr;
  HBDerivedPropertyDependency* dependency = nullptr;
  HBManagedObject* object = nullptr;
  int32_t depth = 0;
};
