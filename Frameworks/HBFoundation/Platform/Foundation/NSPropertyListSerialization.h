// NSPropertyListSerialization: property lists (XML, binary, OpenStep text) to and from Id trees.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>

class NSError;

enum NSPropertyListFormat : int64_t {
  NSPropertyListOpenStepFormat = 1,
  NSPropertyListXMLFormat_v1_0 = 100,
  NSPropertyListBinaryFormat_v1_0 = 200,
};

enum NSPropertyListMutabilityOptions : uint64_t {
  NSPropertyListImmutable = 0,
  NSPropertyListMutableContainers = 1,
  NSPropertyListMutableContainersAndLeaves = 2,
};

// The platform's write failure; reading fails with NSPropertyListReadCorruptError (3840).
enum : int64_t { NSPropertyListWriteInvalidError = 3851 };

HB_STRING_CONSTANT(NSDebugDescriptionErrorKey, "NSDebugDescription");

// Class-level only. Values are NSDictionary (string keys), NSArray, NSString, NSNumber
// (booleans, integers and reals stay apart), NSDate, NSData and, for keyed archives,
// NSKeyedArchiverUID.
// XML and binary go through libplist; the OpenStep text form of ".strings" files is read by
// our own parser (libplist 2.2 has none) and, as on the platform, is never written.
// Departures from the platform, from libplist 2.2: integers are 64-bit signed (an unsigned
// value above INT64_MAX reads back negative); dates lie within ±68 years of 2001 (libplist
// keeps 32-bit seconds and microseconds; dates outside are refused when writing, so
// distantPast/distantFuture cannot be stored); XML dates keep whole seconds, as on the
// platform. Writers sort dictionary keys by UTF-16 units, so equal trees give equal bytes.
class NSPropertyListSerialization : public NSObject {
  HB_OBJECT(NSPropertyListSerialization, NSObject)
public:
  // Detects the format (binary, XML, else OpenStep text, whose top level may also be a
  // dictionary without braces, as in ".strings" files). Malformed input gives nil and
  // NSCocoaErrorDomain 3840 with the reason under NSDebugDescription.
  static Id propertyListWithDataOptionsFormatError(const QByteArray& data, NSPropertyListMutabilityOptions options,
                                                   NSPropertyListFormat* format, Ref<NSError>* error);
  // XML or binary; a tree holding anything else (NSNull, non-string keys, other objects)
  // or the OpenStep format gives a null QByteArray and error 3851.
  static QByteArray dataWithPropertyListFormatOptionsError(const Id& propertyList, NSPropertyListFormat format,
                                                           uint64_t options, Ref<NSError>* error);
  static bool propertyListIsValidForFormat(const Id& propertyList, NSPropertyListFormat format);

protected:
  NSPropertyListSerialization() = default;
};
