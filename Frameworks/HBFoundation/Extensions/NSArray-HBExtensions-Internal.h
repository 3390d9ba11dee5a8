// NSArray-HBExtensions-Internal: the descriptor comparison shared by the array and mutable-array categories.
#pragma once

#include "HBFoundation/Platform/Foundation/NSArray.h"

#include <vector>

namespace HB::detail {

// Stable sort by NSArray(HBExtensions)'s descriptor comparison. Each object is mapped and
// its values read once, before sorting. Without descriptors the order stays.
std::vector<Id> sortedByDescriptors(std::vector<Id> objects, const Ref<NSArray>& descriptors, const Id& locale,
                                    NSArray::Mapping mapping);

}  // namespace HB::detail
