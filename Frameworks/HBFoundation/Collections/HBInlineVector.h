// HBInlineVector: HBFoundation::inline_vector, a vector that keeps its first N elements inside itself.
#pragma once

#include <boost/container/small_vector.hpp>

#include <cstddef>

namespace HBFoundation {

// For short lists built on the stack: up to N elements live in the object, so the common case
// allocates nothing; beyond N the elements move to the heap and the vector grows as usual.
// Moving one that is still inline moves its elements one by one, so iterators do not survive.
template <class T, std::size_t N>
using inline_vector = boost::container::small_vector<T, N>;

}  // namespace HBFoundation
