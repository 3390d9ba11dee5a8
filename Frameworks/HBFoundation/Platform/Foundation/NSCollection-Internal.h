// NSCollection-Internal: shared pieces of the collection classes (descriptions, checks).
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

namespace HB::detail {

// The description of an element inside a collection's description: strings are quoted
// unless they are plain words, nested collections are indented one level further.
QString elementDescription(const Id& element, int indentLevel);
QString collectionDescription(const NSObject* collection, int indentLevel);

// Raises NSInvalidArgumentException for a nil element or key: "<operation>: object cannot be nil".
void requireNonNil(const Id& object, const char* operation);
// Raises NSRangeException: "<operation>: index N beyond bounds [0 .. count-1]".
[[noreturn]] void raiseIndexBeyondBounds(const char* operation, uint64_t index, uint64_t count);

}  // namespace HB::detail
