// HBManagedObjectContext: set-up, queues, localisation and life cycle.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBManagedObjectContext, NSManagedObjectContext) { b.adopts(HBDispatchQueueing::protocolObject()); }

// stub: replaced by its owner (ctx)
QString HBManagedObjectContext::dispatchQueueLabel() { return {}; }
void HBManagedObjectContext::asynchronouslyDispatchBlock(dispatch::Block) {}
void HBManagedObjectContext::asynchronouslyDispatchAfterDelayUseWallTimeBlock(double, bool, dispatch::Block) {}
void HBManagedObjectContext::asynchronouslyDispatchAfterDateBlock(const Ref<NSDate>&, dispatch::Block) {}
void HBManagedObjectContext::synchronouslyDispatchBlock(dispatch::Block) {}
void HBManagedObjectContext::dynamicallyDispatchBlock(dispatch::Block) {}
void HBManagedObjectContext::withDispatchKindDispatchBlock(HBDispatchKind, dispatch::Block) {}
void HBManagedObjectContext::asCurrentQueuePerformBlock(dispatch::Block) {}
bool HBManagedObjectContext::isCurrentDispatchQueue() { return false; }
ProtoRef<HBDispatchQueueing> HBManagedObjectContext::dispatchQueueForNativeAPIs() { return {}; }
