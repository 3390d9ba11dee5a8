// NSPropertyListSerialization-Internal: the OpenStep text parser, shared with user defaults.
#pragma once

#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"

#include <QString>

namespace HB::detail {

// Parses OpenStep text: quoted or bare strings, { key = value; } dictionaries, ( a, b )
// arrays, <hex> data, comments; a top level of "key = value;" pairs (or "key";) without
// braces is a dictionary, and empty text is an empty dictionary. Nil plus a reason on
// failure; nesting deeper than kOpenStepMaximumDepth fails rather than exhausting the stack.
Id parseOpenStepPropertyList(const QString& text, NSPropertyListMutabilityOptions options, QString* reason);

// Decodes the bytes of OpenStep text: UTF-16 with a byte-order mark, else UTF-8 (an optional
// UTF-8 mark is skipped). False for invalid UTF-8 or an odd UTF-16 length.
bool decodePropertyListText(const QByteArray& data, QString* text);

inline constexpr int kOpenStepMaximumDepth = 512;

}  // namespace HB::detail
