// HBOrderedDictionary-Internal: what the two ordered dictionary classes share.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

class NSArray;
class NSDictionary;
class NSMutableArray;
class NSMutableDictionary;

namespace HB::detail {

// Fills empty containers from parallel lists: each key is copied; a key seen before loses its
// earlier place, so it ends at its last position with its last value. Nil raises.
void buildOrderedEntries(const Id* objects, const Id* keys, uint64_t count, NSMutableDictionary* entries,
                         NSMutableArray* orderedKeys);

// The key list and entries of an ordered dictionary of either class; false for anything else.
bool orderedPartsOf(const NSObject* object, Ref<NSArray>& keys, Ref<NSDictionary>& entries);

// Equality of ordered dictionaries: the other's keys equal `keys` one by one in order, and the
// entries are equal dictionaries.
bool isEqualToOrderedParts(const Ref<NSArray>& keys, const Ref<NSDictionary>& entries, const Id& other);

}  // namespace HB::detail
