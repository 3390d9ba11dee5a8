// HBFileTypeMap: importing declarations, completing prototypes and the lookups.
#include "HBFoundation/FileTypes/HBFileTypeMap.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/UTType.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QFile>

#include <mutex>

HB_IMPLEMENT_CLASS(HBFileTypeMap, NSObject) {}

namespace {

std::mutex mainMapMutex;
Ref<HBFileTypeMap>& installedMainMap() {
  static Ref<HBFileTypeMap>* const map = new Ref<HBFileTypeMap>;  // lives for the process
  return *map;
}

}  // namespace

Ref<HBFileTypeMap> HBFileTypeMap::mainBundleMap() {
  static std::once_flag once;
  std::call_once(once, [] {
    {
      std::lock_guard lock(mainMapMutex);
      if (installedMainMap()) return;  // installed before the first request: that one stays
    }
    Ref<HBFileTypeMap> map = alloc()->init();
    const Ref<NSBundle> main = NSBundle::mainBundle();
    const Ref<NSDictionary> info = main ? main->infoDictionary() : nullptr;
    if (info && info->count() > 0) map->importDeclarationFromInfoDictionary(info);
    std::lock_guard lock(mainMapMutex);
    if (!installedMainMap()) installedMainMap() = map;
  });
  std::lock_guard lock(mainMapMutex);
  return installedMainMap();
}

Ref<HBFileTypeMap> HBFileTypeMap::mapWithDeclarationOfPath(const QString& path) {
  Ref<HBFileTypeMap> map = alloc()->init();
  map->importDeclarationFromPath(path);
  return map;
}

void HBFileTypeMap::loadMainMapFromPath(const QString& path) {
  Ref<HBFileTypeMap> map = mapWithDeclarationOfPath(path);
  std::lock_guard lock(mainMapMutex);
  installedMainMap() = map;
}

Ref<HBFileTypeMap> HBFileTypeMap::init() { return this; }

void HBFileTypeMap::importDeclarationFromPath(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const Id plist = NSPropertyListSerialization::propertyListWithDataOptionsFormatError(
      file.readAll(), NSPropertyListImmutable, nullptr, nullptr);
  if (const Ref<NSDictionary> info = plist.as<NSDictionary>()) importDeclarationFromInfoDictionary(info);
}

void HBFileTypeMap::importDeclarationFromInfoDictionary(const Ref<NSDictionary>& info) {
  if (!info) return;
  for (const HBStringConstant& key : {kUTExportedTypeDeclarationsKey, kUTImportedTypeDeclarationsKey}) {
    const Ref<NSArray> declarations = info->objectForKey(key.string()).as<NSArray>();
    if (!declarations) continue;
    for (const Id& declaration : *declarations) {
      importFileTypeFromDictDomain(declaration.as<NSDictionary>(), HBFileTypeDomainApplication);
    }
  }
  completeSystemPrototypes();
}

void HBFileTypeMap::importFileTypeFromDictDomain(const Ref<NSDictionary>& declaration, HBFileTypeDomain domain) {
  if (!declaration) return;
  Ref<HBFileType> type = HBFileType::fileTypeWithDictDomain(declaration, domain);
  const QString identifier = type->UTI();
  if (identifier.isEmpty()) return;
  if (const Ref<HBFileType> prototype = prototypes_.take(identifier)) {
    // Completed in place: types that already name it as their parent keep a valid link.
    prototypeOrder_.removeOne(identifier);
    prototype->completePrototypeWith(type);
    type = prototype;
  } else if (const Ref<HBFileType> existing = types_.value(identifier)) {
    // A second declaration of a known identifier (exported, then imported) replaces the
    // first in place: entering a new object would leave the types that name it as their
    // parent linked to a freed one. Its old parents let go of it; its children stay.
    const Ref<NSArray> oldParents = existing->parentTypes();
    for (const Id& parent : *oldParents) parent.as<HBFileType>()->removeChildType(existing);
    existing->completePrototypeWith(type);
    type = existing;
  } else {
    enter(type);
  }
  type->setupInheritanceWithTreeProvider(
      [this](const QString& parent) { return fileTypeForUTICeatePrototypeIfMissing(parent, true); });
}

Ref<HBFileType> HBFileTypeMap::fileTypeForUTICeatePrototypeIfMissing(const QString& identifier, bool createPrototype) {
  if (const Ref<HBFileType> type = types_.value(identifier)) return type;
  if (!createPrototype || identifier.isEmpty()) return nullptr;
  Ref<HBFileType> prototype = HBFileType::prototypeFileTypeWithUTI(identifier);
  enter(prototype);
  prototypes_.insert(identifier, prototype);
  prototypeOrder_.append(identifier);
  return prototype;
}

void HBFileTypeMap::completeSystemPrototypes() {
  for (int pass = 0; pass < 1000 && !prototypes_.isEmpty(); ++pass) {
    const QStringList snapshot = prototypeOrder_;
    for (const QString& identifier : snapshot) {
      const Ref<HBFileType> prototype = prototypes_.take(identifier);
      prototypeOrder_.removeOne(identifier);
      if (!prototype) continue;
      // An identifier nobody declares keeps its identifier and stays without extensions or
      // description, rather than losing the name that links point to.
      const Ref<NSDictionary> declaration = ut_declarationForUTI(identifier);
      const Ref<HBFileType> system = HBFileType::fileTypeWithDictDomain(declaration, HBFileTypeDomainSystem);
      if (!declaration) system->setUTI(identifier);
      prototype->completePrototypeWith(system);
      prototype->setupInheritanceWithTreeProvider(
          [this](const QString& parent) { return fileTypeForUTICeatePrototypeIfMissing(parent, true); });
    }
  }
}

Ref<HBFileType> HBFileTypeMap::fileTypeForUTI(const QString& identifier) {
  if (const Ref<HBFileType> type = types_.value(identifier)) return type;
  return dynamic_fileTypeForUTI(identifier);
}

Ref<HBFileType> HBFileTypeMap::dynamic_fileTypeForUTI(const QString& identifier) {
  const Ref<NSDictionary> declaration = ut_declarationForUTI(identifier);
  if (!declaration) return nullptr;
  return HBFileType::fileTypeWithDictDomain(declaration, HBFileTypeDomainSystem);
}

Ref<NSArray> HBFileTypeMap::allFileTypes() const {
  std::vector<Id> types;
  for (const QString& identifier : order_) types.emplace_back(types_.value(identifier));
  return NSArray::arrayWithVector(std::move(types));
}

Ref<NSArray> HBFileTypeMap::fileTypesForDomain(HBFileTypeDomain domain) const {
  return allFileTypes()->select([&](const Id& type) { return type.as<HBFileType>()->domain() == domain; });
}

Ref<NSArray> HBFileTypeMap::tree_fileTypesForPathExtension(const QString& extension) const {
  return allFileTypes()->select([&](const Id& type) { return type.as<HBFileType>()->hasPathExtension(extension); });
}

Ref<NSArray> HBFileTypeMap::dynamic_fileTypesForPathExtension(const QString& extension) {
  Ref<NSMutableArray> types = NSMutableArray::array();
  const Ref<NSArray> identifiers = ut_allUTIsForPathExtension(extension);  // kept: the loop reads it
  for (const Id& identifier : *identifiers) {
    const Ref<NSDictionary> declaration = ut_declarationForUTI(Boxing<QString>::unbox(identifier));
    if (declaration) types->addObject(HBFileType::fileTypeWithDictDomain(declaration, HBFileTypeDomainDynamic));
  }
  return types->count() ? types->copy().as<NSArray>() : nullptr;
}

Ref<NSArray> HBFileTypeMap::fileTypesForPathExtension(const QString& extension) {
  const Ref<NSArray> mapped = tree_fileTypesForPathExtension(extension);
  if (mapped->count() > 0) return mapped;
  return dynamic_fileTypesForPathExtension(extension);
}

Ref<NSArray> HBFileTypeMap::mimeTypesForPathExtension(const QString& extension) {
  Ref<NSMutableArray> mimeTypes = NSMutableArray::array();
  if (const Ref<NSArray> types = fileTypesForPathExtension(extension)) {
    for (const Id& type : *types) mimeTypes->addObjectsFromArray(type.as<HBFileType>()->mimeTypes());
  }
  return mimeTypes->copy().as<NSArray>();
}

Ref<NSArray> HBFileTypeMap::ut_allUTIsForPathExtension(const QString& extension) {
  return UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension.string(), extension, QString());
}

Ref<NSDictionary> HBFileTypeMap::ut_declarationForUTI(const QString& identifier) {
  return UTTypeCopyDeclaration(identifier);
}

void HBFileTypeMap::enter(const Ref<HBFileType>& type) {
  const QString identifier = type->UTI();
  if (!types_.contains(identifier)) order_.append(identifier);
  types_.insert(identifier, type);
}
