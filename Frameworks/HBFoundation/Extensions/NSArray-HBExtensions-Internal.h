// NSArray-HBExtensions-Internal: the descriptor comparison and deep copies shared by the collection categories.
#pragma once

#include "HBFoundation/Platform/Foundation/NSArray.h"

#include <vector>

namespace HB::detail {

// Stable sort by NSArray(HBExtensions)'s descriptor comparison. Each object is mapped and
// its values read once, before sorting. Without descriptors the order stays.
std::vector<Id> sortedByDescriptors(std::vector<Id> objects, const Ref<NSArray>& descriptors, const Id& locale,
                                    NSArray::Mapping mapping);

// An element's deep mutable copy: arrays and dictionaries (and anything registering
// "deepMutableCopy") deep-copied, else mutableCopy, else copy, else the element itself.
Id deepMutableCopyOf(const Id& element);

}  // namespace HB::detail
