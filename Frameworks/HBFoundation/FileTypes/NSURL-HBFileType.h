// NSURL-HBFileType: which type identifiers a file-name extension, a MIME type or an item
// stands for, and whether an item conforms to a type (the category NSURL(HBFileType)).
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSArray;
class NSURL;

// Every answer comes from the platform's type registry (Platform/Foundation/UTType.h):
// usesFileTypeMap answers false, so HBFileTypeMap is never consulted here. Until the URL
// class carries these operations, the instance operations take the URL's path and whether it
// is a file URL; the forms on NSURL below pass them on (the URL class belongs to the platform
// layer, which cannot reach these). Identifier and extension arguments may be nil; lists are
// never nil.
namespace HB {

bool usesFileTypeMap();  // false

// MARK: Class-level operations

Ref<NSArray> UTIsForPathExtension(const QString& extension);
Ref<NSArray> UTIsForMIMEType(const QString& mimeType);
QString preferredExtensionForUTI(const QString& type);  // nil when none
Ref<NSArray> pathExtensionsForUTI(const QString& type);
QString MIMETypeForFileType(const QString& type);       // nil when none
Ref<NSArray> MIMETypesForPathExtension(const QString& extension);
// The identifier followed by the other identifiers of its extensions that agree with it on
// being a package, in order and without repeats.
Ref<NSArray> UTIsHavingSamePathExtensionAsUTI(const QString& type);
Ref<NSArray> UTIsByAddingUTIsHavingSamePathExtensionAsUTIs(const Ref<NSArray>& types);
// NSArray(HBFileType).arrayByCompletingUTIs.
inline Ref<NSArray> arrayByCompletingUTIs(const Ref<NSArray>& types) {
  return UTIsByAddingUTIsHavingSamePathExtensionAsUTIs(types);
}

// MARK: Operations on one item (a URL's path; isFileURL false for any other URL)

// The item's own type when it exists, else the identifiers of its path extension.
Ref<NSArray> conformingUTIsOfPath(const QString& path, bool isFileURL = true);
bool pathConformsToUTI(const QString& path, const QString& type, bool isFileURL = true);
bool pathIsEqualToUTI(const QString& path, const QString& type, bool isFileURL = true);
// True for a nil or empty list; else whether the item conforms to one of them, tried in order.
bool pathConformsToAnyOfUTIs(const QString& path, const Ref<NSArray>& types, bool isFileURL = true);

// MARK: The instance operations of NSURL(HBFileType); a nil URL conforms to nothing, but a nil
// or empty list still accepts it.

Ref<NSArray> conformingUTIs(const Ref<NSURL>& url);
bool conformsToUTI(const Ref<NSURL>& url, const QString& type);
bool isEqualToUTI(const Ref<NSURL>& url, const QString& type);
bool conformsToAnyOfUTIs(const Ref<NSURL>& url, const Ref<NSArray>& types);

}  // namespace HB
