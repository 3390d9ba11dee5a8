// HBFileTypeMap: the system's own registry of file types, built from the application's type
// declarations and closed upward through the platform's declarations.
#pragma once

#include "HBFoundation/FileTypes/HBFileType.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QHash>
#include <QString>
#include <QStringList>

class NSArray;
class NSDictionary;

// Owns every type it holds (prototypes included); parents link within the map. Built and
// installed on one thread before others read it; no lock of its own. Paths stand where the
// system passes file URLs.
class HBFileTypeMap : public NSObject {
  HB_OBJECT(HBFileTypeMap, NSObject)
public:
  // The main map, made once: an installed one, else a map of the main bundle's declarations.
  static Ref<HBFileTypeMap> mainBundleMap();
  static Ref<HBFileTypeMap> mapWithDeclarationOfPath(const QString& path);
  static void loadMainMapFromPath(const QString& path);  // replaces any earlier main map

  Ref<HBFileTypeMap> init();

  // A property list that cannot be read imports nothing.
  void importDeclarationFromPath(const QString& path);
  // Exported declarations, then imported ones (so an identifier in both ends as imported),
  // each with the application domain; then the prototypes are completed.
  void importDeclarationFromInfoDictionary(const Ref<NSDictionary>& info);
  // A declaration without identifier is skipped: nothing could find it. A second declaration
  // of a known identifier replaces the first in place, so links to it stay valid.
  void importFileTypeFromDictDomain(const Ref<NSDictionary>& declaration, HBFileTypeDomain domain);
  Ref<HBFileType> fileTypeForUTICeatePrototypeIfMissing(const QString& identifier, bool createPrototype);
  // Completes prototypes from the platform's declarations, pass after pass (at most 1000),
  // as completing one may name new parents.
  void completeSystemPrototypes();

  Ref<HBFileType> fileTypeForUTI(const QString& identifier);  // mapped, else dynamic_
  Ref<HBFileType> dynamic_fileTypeForUTI(const QString& identifier);  // not stored; nil when undeclared
  Ref<NSArray> allFileTypes() const;  // in the order they entered the map
  Ref<NSArray> fileTypesForDomain(HBFileTypeDomain domain) const;
  // The mapped types with the extension, else the dynamic ones; nil when neither has any.
  Ref<NSArray> fileTypesForPathExtension(const QString& extension);
  Ref<NSArray> tree_fileTypesForPathExtension(const QString& extension) const;
  Ref<NSArray> dynamic_fileTypesForPathExtension(const QString& extension);  // nil when none
  Ref<NSArray> mimeTypesForPathExtension(const QString& extension);  // never nil; repeats kept
  static Ref<NSArray> ut_allUTIsForPathExtension(const QString& extension);
  static Ref<NSDictionary> ut_declarationForUTI(const QString& identifier);

  bool hasPrototypes() const { return !prototypes_.isEmpty(); }

protected:
  HBFileTypeMap() = default;

private:
  void enter(const Ref<HBFileType>& type);

  QHash<QString, Ref<HBFileType>> types_;       // UTIToFileType: every type, prototypes too
  QStringList order_;                           // identifiers in the order they entered
  QHash<QString, Ref<HBFileType>> prototypes_;  // UTIToPrototype: waiting for a declaration
  QStringList prototypeOrder_;
};
