// UTType: the platform's registry of uniform type identifiers: declarations, conformance
// and the file-name extension and MIME type tags of each identifier.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QString>

class NSArray;
class NSDictionary;

// Identifiers the system names.
HB_STRING_CONSTANT(kUTTypeItem, "public.item");
HB_STRING_CONSTANT(kUTTypeContent, "public.content");
HB_STRING_CONSTANT(kUTTypeData, "public.data");
HB_STRING_CONSTANT(kUTTypeDirectory, "public.directory");
HB_STRING_CONSTANT(kUTTypeFolder, "public.folder");
HB_STRING_CONSTANT(kUTTypePackage, "com.apple.package");
HB_STRING_CONSTANT(kUTTypeSymLink, "public.symlink");
HB_STRING_CONSTANT(kUTTypeURL, "public.url");
HB_STRING_CONSTANT(kUTTypeFileURL, "public.file-url");
HB_STRING_CONSTANT(kUTTypeText, "public.text");
HB_STRING_CONSTANT(kUTTypePlainText, "public.plain-text");
HB_STRING_CONSTANT(kUTTypeXML, "public.xml");
HB_STRING_CONSTANT(kUTTypeImage, "public.image");
HB_STRING_CONSTANT(kUTTypeMovie, "public.movie");
HB_STRING_CONSTANT(kUTTypeAudio, "public.audio");
HB_STRING_CONSTANT(kUTTypePDF, "com.adobe.pdf");
HB_STRING_CONSTANT(kUTTypeArchive, "public.archive");
HB_STRING_CONSTANT(kUTTypeZipArchive, "public.zip-archive");

// Tag classes.
HB_STRING_CONSTANT(kUTTagClassFilenameExtension, "public.filename-extension");
HB_STRING_CONSTANT(kUTTagClassMIMEType, "public.mime-type");

// Keys of a declaration dictionary (the form of the information property list's
// "UTExportedTypeDeclarations" and "UTImportedTypeDeclarations" entries).
HB_STRING_CONSTANT(kUTExportedTypeDeclarationsKey, "UTExportedTypeDeclarations");
HB_STRING_CONSTANT(kUTImportedTypeDeclarationsKey, "UTImportedTypeDeclarations");
HB_STRING_CONSTANT(kUTTypeIdentifierKey, "UTTypeIdentifier");
HB_STRING_CONSTANT(kUTTypeDescriptionKey, "UTTypeDescription");
HB_STRING_CONSTANT(kUTTypeConformsToKey, "UTTypeConformsTo");
HB_STRING_CONSTANT(kUTTypeTagSpecificationKey, "UTTypeTagSpecification");

// The registry holds the public types this system meets (text, images, movies, audio,
// archives, office documents, folders, packages, links, URLs) and every type declared in the
// main bundle's information property list, read on first use; UTTypeRegisterDeclarations
// adds more, as installing an application does on the platform. Identifiers compare without
// regard to case; tags of the extension class too, MIME types exactly after lower-casing.
// Any thread. Departure: a tag no type declares answers no identifier (the platform makes a
// "dyn." identifier for it).

// Whether `type` is `conformsTo` or declares conformance to it, directly or through its
// declared parents; an unknown type conforms only to itself.
bool UTTypeConformsTo(const QString& type, const QString& conformsTo);
bool UTTypeEqual(const QString& a, const QString& b);
// Every identifier with that tag, in registration order (later registrations first), limited
// to those conforming to `conformingTo` unless it is nil; empty when none.
Ref<NSArray> UTTypeCreateAllIdentifiersForTag(const QString& tagClass, const QString& tag, const QString& conformingTo);
QString UTTypeCreatePreferredIdentifierForTag(const QString& tagClass, const QString& tag,
                                              const QString& conformingTo);  // nil when none
QString UTTypeCopyPreferredTagWithClass(const QString& type, const QString& tagClass);  // nil when none
Ref<NSArray> UTTypeCopyAllTagsWithClass(const QString& type, const QString& tagClass);   // nil when none
Ref<NSDictionary> UTTypeCopyDeclaration(const QString& type);                            // nil when unknown

// Registers declaration dictionaries; a later declaration of a known identifier replaces it.
void UTTypeRegisterDeclarations(const Ref<NSArray>& declarations);

// The type of the item at the path, as the platform's file URL resource value gives it: a
// symbolic link is public.symlink; a folder is the package type of its extension when one is
// declared, else public.folder; a file is the first non-package type of its extension, else
// public.data. nil when nothing is there.
QString UTTypeIdentifierOfItemAtPath(const QString& path);
