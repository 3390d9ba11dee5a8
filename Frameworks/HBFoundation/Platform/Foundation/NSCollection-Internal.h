// NSCollection-Internal: shared pieces of the collection classes (descriptions, checks).
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <new>
#include <type_traits>

namespace HB::detail {

// The description of an element inside a collection's description: strings are quoted
// unless they are plain words, nested collections are indented one level further.
QString elementDescription(const Id& element, int indentLevel);
QString collectionDescription(const NSObject* collection, int indentLevel);

// Raises NSInvalidArgumentException for a nil element or key: "<operation>: object cannot be nil".
void requireNonNil(const Id& object, const char* operation);
// Raises NSRangeException: "<operation>: index N beyond bounds [0 .. count-1]".
[[noreturn]] void raiseIndexBeyondBounds(const char* operation, uint64_t index, uint64_t count);

// Collections hash their elements down to a few levels of nesting; a collection deeper than
// that answers its count. That bounds the cost and ends the walk for a collection that holds
// itself, and equal collections still hash alike (their counts agree). One per hash() call.
class CollectionHashNesting {
public:
  CollectionHashNesting() { ++level(); }
  ~CollectionHashNesting() { --level(); }
  CollectionHashNesting(const CollectionHashNesting&) = delete;
  CollectionHashNesting& operator=(const CollectionHashNesting&) = delete;
  bool isTooDeep() const { return level() > kMaxLevels; }
  // Whether a collection nesting `depth` levels of collections (itself included) would hash
  // in full if asked here, inside the hash() calls now running on this thread. Collections
  // that keep their hash answer it only where it is the one a fresh walk would give.
  static bool hashesInFull(int depth) { return level() + depth <= kMaxLevels; }

private:
  static constexpr int kMaxLevels = 4;
  static int& level() {
    thread_local int current = 0;
    return current;
  }
};

// Spreads the bits of an element's hash (a 64-bit finaliser), so that sums and chains of
// small hashes (counts, integers) do not cancel or collide.
inline uint64_t mixHash(uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  h ^= h >> 31;
  return h;
}

// The storage iterator lives in the state's extra bytes between calls.
template <class Storage>
uint64_t enumerateStorage(const Storage& storage, NSFastEnumerationState& state, Id* buffer, uint64_t length,
                          const Id& (*pick)(const typename Storage::value_type&)) {
  using Iterator = typename Storage::const_iterator;
  static_assert(sizeof(Iterator) <= sizeof(state.extra) && std::is_trivially_copyable_v<Iterator> &&
                std::is_trivially_destructible_v<Iterator>);
  if (state.state == 0) {
    new (state.extra) Iterator(storage.begin());
    state.state = 1;
  }
  Iterator& position = *std::launder(reinterpret_cast<Iterator*>(state.extra));
  uint64_t filled = 0;
  while (filled < length && position != storage.end()) buffer[filled++] = pick(*position++);
  return filled;
}

}  // namespace HB::detail
