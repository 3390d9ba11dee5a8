// NSSet(HBWeakSet): a weak copy of any set.
#include "HBFoundation/Platform/Foundation/NSSet.h"

#include "HBFoundation/Collections/HBWeakSet.h"

Ref<HBWeakSet> NSSet::copyWeak() const { return HBWeakSet::setWithSet(Ref<NSSet>(const_cast<NSSet*>(this))); }
