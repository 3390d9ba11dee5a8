// NSURL-HBFileType: the category's platform branch over the type registry.
#include "HBFoundation/FileTypes/NSURL-HBFileType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/UTType.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// The platform's pathExtension: after the last dot of the last component, and none for a
// name whose only dot leads it (".profile").
QString pathExtensionOf(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot > 0 ? name.mid(dot + 1) : QString(u""_qs);
}

bool isPackage(const QString& type) { return UTTypeConformsTo(type, kUTTypePackage.string()); }

QStringList stringsOf(const Ref<NSArray>& array) {
  QStringList strings;
  if (!array) return strings;
  for (const Id& element : *array) strings.append(Boxing<QString>::unbox(element));
  return strings;
}

Ref<NSArray> arrayOf(const QStringList& strings) {
  std::vector<Id> elements;
  for (const QString& text : strings) elements.emplace_back(text);
  return NSArray::arrayWithVector(std::move(elements));
}

// The identifiers of the item's extension that may stand for it: when the item's own type is
// known, only those that agree with it on being a package (a folder "x.rtfd" is no plain
// file type of "rtfd", and a file is no package).
QStringList candidatesOf(const QString& path, const QString& ownType) {
  QStringList candidates = stringsOf(HB::UTIsForPathExtension(pathExtensionOf(path)));
  if (!ownType.isNull()) {
    const bool ownIsPackage = isPackage(ownType);
    candidates.removeIf([&](const QString& candidate) { return isPackage(candidate) != ownIsPackage; });
  }
  return candidates;
}

}  // namespace

namespace HB {

bool usesFileTypeMap() { return false; }

// MARK: Class-level operations

Ref<NSArray> UTIsForPathExtension(const QString& extension) {
  if (extension.isEmpty()) return NSArray::array();
  return UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension.string(), extension, QString());
}

Ref<NSArray> UTIsForMIMEType(const QString& mimeType) {
  if (mimeType.isEmpty()) return NSArray::array();
  return UTTypeCreateAllIdentifiersForTag(kUTTagClassMIMEType.string(), mimeType, QString());
}

QString preferredExtensionForUTI(const QString& type) {
  return UTTypeCopyPreferredTagWithClass(type, kUTTagClassFilenameExtension.string());
}

Ref<NSArray> pathExtensionsForUTI(const QString& type) {
  const Ref<NSArray> extensions = UTTypeCopyAllTagsWithClass(type, kUTTagClassFilenameExtension.string());
  return extensions ? extensions : NSArray::array();
}

QString MIMETypeForFileType(const QString& type) {
  return UTTypeCopyPreferredTagWithClass(type, kUTTagClassMIMEType.string());
}

Ref<NSArray> MIMETypesForPathExtension(const QString& extension) {
  QStringList mimeTypes;
  for (const QString& type : stringsOf(UTIsForPathExtension(extension))) {
    const QString mimeType = MIMETypeForFileType(type);
    if (!mimeType.isNull()) mimeTypes.append(mimeType);
  }
  return arrayOf(mimeTypes);
}

Ref<NSArray> UTIsHavingSamePathExtensionAsUTI(const QString& type) {
  if (type.isNull()) return NSArray::array();
  QStringList siblings{type};
  const bool typeIsPackage = isPackage(type);
  for (const QString& extension : stringsOf(pathExtensionsForUTI(type))) {
    for (const QString& candidate : stringsOf(UTIsForPathExtension(extension))) {
      if (UTTypeEqual(candidate, type) || isPackage(candidate) != typeIsPackage) continue;
      if (!siblings.contains(candidate)) siblings.append(candidate);
    }
  }
  return arrayOf(siblings);
}

Ref<NSArray> UTIsByAddingUTIsHavingSamePathExtensionAsUTIs(const Ref<NSArray>& types) {
  QStringList all;
  for (const QString& type : stringsOf(types)) {
    for (const QString& sibling : stringsOf(UTIsHavingSamePathExtensionAsUTI(type))) {
      if (!all.contains(sibling)) all.append(sibling);
    }
  }
  return arrayOf(all);
}

// MARK: Operations on one item

Ref<NSArray> conformingUTIsOfPath(const QString& path, bool isFileURL) {
  const QString ownType = isFileURL ? UTTypeIdentifierOfItemAtPath(path) : QString();
  if (!ownType.isNull()) return NSArray::arrayWithObject(ownType);
  return UTIsForPathExtension(pathExtensionOf(path));
}

bool pathConformsToUTI(const QString& path, const QString& type, bool isFileURL) {
  if (type.isNull()) return false;
  // What the URL itself is needs no registry.
  if (UTTypeEqual(type, isFileURL ? kUTTypeFileURL.string() : kUTTypeURL.string())) return true;
  const QString ownType = isFileURL ? UTTypeIdentifierOfItemAtPath(path) : QString();
  if (!ownType.isNull() && UTTypeConformsTo(ownType, type)) return true;
  for (const QString& candidate : candidatesOf(path, ownType)) {
    if (UTTypeConformsTo(candidate, type)) return true;
  }
  return false;
}

bool pathIsEqualToUTI(const QString& path, const QString& type, bool isFileURL) {
  if (type.isNull()) return false;
  const QString ownType = isFileURL ? UTTypeIdentifierOfItemAtPath(path) : QString();
  if (UTTypeEqual(ownType, type)) return true;
  for (const QString& candidate : candidatesOf(path, ownType)) {
    if (UTTypeEqual(candidate, type)) return true;
  }
  return false;
}

bool pathConformsToAnyOfUTIs(const QString& path, const Ref<NSArray>& types, bool isFileURL) {
  if (!types || types->count() == 0) return true;
  for (const Id& type : *types) {
    if (pathConformsToUTI(path, Boxing<QString>::unbox(type), isFileURL)) return true;
  }
  return false;
}

// MARK: On URLs

Ref<NSArray> conformingUTIs(const Ref<NSURL>& url) {
  if (!url) return NSArray::array();
  return conformingUTIsOfPath(url->path(), url->isFileURL());
}

bool conformsToUTI(const Ref<NSURL>& url, const QString& type) {
  return url && pathConformsToUTI(url->path(), type, url->isFileURL());
}

bool isEqualToUTI(const Ref<NSURL>& url, const QString& type) {
  return url && pathIsEqualToUTI(url->path(), type, url->isFileURL());
}

bool conformsToAnyOfUTIs(const Ref<NSURL>& url, const Ref<NSArray>& types) {
  if (!types || types->count() == 0) return true;
  return url && pathConformsToAnyOfUTIs(url->path(), types, url->isFileURL());
}

}  // namespace HB
