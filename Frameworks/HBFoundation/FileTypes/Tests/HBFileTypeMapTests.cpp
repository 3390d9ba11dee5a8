// HBFileTypeMap: importing declarations with parents declared later, prototypes completed
// from the platform, lookups by identifier and extension, and the main map.
#include "HBFoundation/FileTypes/HBFileTypeMap.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/UTType.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Ref<NSArray> strings(const QStringList& list) {
  std::vector<Id> elements(list.begin(), list.end());
  return NSArray::arrayWithVector(std::move(elements));
}

Ref<NSDictionary> declaration(const QString& identifier, const QStringList& parents, const QStringList& extensions,
                              const QString& description = QString(), const QStringList& mimeTypes = {}) {
  return NSDictionary::of({{kUTTypeIdentifierKey.string(), identifier},
                           {kUTTypeDescriptionKey.string(), description.isNull() ? identifier : description},
                           {kUTTypeConformsToKey.string(), strings(parents)},
                           {kUTTypeTagSpecificationKey.string(),
                            NSDictionary::of({{kUTTagClassFilenameExtension.string(), strings(extensions)},
                                              {kUTTagClassMIMEType.string(), strings(mimeTypes)}})}});
}

// The child names its parent before the parent's declaration; both name platform types.
Ref<NSDictionary> planInfo() {
  return NSDictionary::of({
      {kUTExportedTypeDeclarationsKey.string(),
       NSArray::of({declaration(u"test.plan.document"_qs, {u"test.plan.base"_qs}, {u"plan"_qs}, u"exported"_qs,
                                {u"application/x-plan"_qs}),
                    declaration(u"test.plan.base"_qs, {u"public.plain-text"_qs, u"test.undeclared"_qs}, {}),
                    declaration(u"test.plan.twice"_qs, {u"public.data"_qs}, {u"twice"_qs}, u"exported"_qs)})},
      {kUTImportedTypeDeclarationsKey.string(),
       NSArray::of({declaration(u"test.plan.twice"_qs, {u"public.data"_qs}, {u"twice"_qs}, u"imported"_qs)})},
  });
}

Ref<HBFileTypeMap> planMap() {
  Ref<HBFileTypeMap> map = HBFileTypeMap::alloc()->init();
  map->importDeclarationFromInfoDictionary(planInfo());
  return map;
}

TEST(HBFileTypeMap, AParentDeclaredLaterIsCompletedInPlace) {
  const Ref<HBFileTypeMap> map = planMap();
  const Ref<HBFileType> document = map->fileTypeForUTICeatePrototypeIfMissing(u"test.plan.document"_qs, false);
  const Ref<HBFileType> base = map->fileTypeForUTICeatePrototypeIfMissing(u"test.plan.base"_qs, false);
  ASSERT_TRUE(document && base);
  EXPECT_EQ(document->parentTypes()->firstObject(), Id(base));  // the same object the map holds
  EXPECT_FALSE(base->isPrototype());
  EXPECT_EQ(base->domain(), HBFileTypeDomainApplication);
  EXPECT_EQ(base->childTypes()->firstObject(), Id(document));
  EXPECT_TRUE(document->conformsToUTI(u"public.text"_qs));  // through the platform's parents
  EXPECT_TRUE(document->conformsToUTI(u"public.item"_qs));
  EXPECT_FALSE(map->hasPrototypes());
}

TEST(HBFileTypeMap, PlatformParentsCloseTheGraphUpward) {
  const Ref<HBFileTypeMap> map = planMap();
  struct Row {
    const char* identifier;
    HBFileTypeDomain domain;
  };
  const Row rows[] = {
      {"public.plain-text", HBFileTypeDomainSystem}, {"public.text", HBFileTypeDomainSystem},
      {"public.data", HBFileTypeDomainSystem},       {"public.content", HBFileTypeDomainSystem},
      {"public.item", HBFileTypeDomainSystem},       {"test.plan.document", HBFileTypeDomainApplication},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.identifier);
    const Ref<HBFileType> type =
        map->fileTypeForUTICeatePrototypeIfMissing(QString::fromUtf8(row.identifier), false);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->domain(), row.domain);
    EXPECT_FALSE(type->isPrototype());
  }
  EXPECT_EQ(map->fileTypeForUTICeatePrototypeIfMissing(u"public.plain-text"_qs, false)->preferredPathExtension(),
            u"txt"_qs);
  // Nobody declares it: it keeps its name and nothing else.
  const Ref<HBFileType> undeclared = map->fileTypeForUTICeatePrototypeIfMissing(u"test.undeclared"_qs, false);
  ASSERT_TRUE(undeclared);
  EXPECT_EQ(undeclared->pathExtensions()->count(), 0u);
  // Walking down from public.text reaches the application's type.
  QStringList below;
  map->fileTypeForUTI(u"public.text"_qs)->enumerateConformingTypesWithPathExtension(
      [&](const Ref<HBFileType>& type, bool&) { below.append(type->UTI()); });
  EXPECT_TRUE(below.contains(u"test.plan.document"_qs));
  EXPECT_TRUE(below.contains(u"public.plain-text"_qs));
  EXPECT_EQ(map->fileTypesForDomain(HBFileTypeDomainApplication)->count(), 3u);
}

TEST(HBFileTypeMap, AnIdentifierExportedAndImportedEndsAsImported) {
  const Ref<HBFileTypeMap> map = planMap();
  EXPECT_EQ(map->fileTypeForUTI(u"test.plan.twice"_qs)->typeDescription(), u"imported"_qs);
  const Ref<NSArray> twice = map->fileTypesForPathExtension(u"twice"_qs);
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->count(), 1u);

  // A type that conforms to the replaced one keeps conforming, and the parents of the first
  // declaration no longer list it.
  Ref<HBFileTypeMap> relinked = HBFileTypeMap::alloc()->init();
  relinked->importDeclarationFromInfoDictionary(NSDictionary::of({
      {kUTExportedTypeDeclarationsKey.string(),
       NSArray::of({declaration(u"test.base"_qs, {u"public.data"_qs}, {}, u"exported"_qs),
                    declaration(u"test.child"_qs, {u"test.base"_qs}, {u"child"_qs})})},
      {kUTImportedTypeDeclarationsKey.string(),
       NSArray::of({declaration(u"test.base"_qs, {u"public.plain-text"_qs}, {}, u"imported"_qs)})},
  }));
  const Ref<HBFileType> child = relinked->fileTypeForUTI(u"test.child"_qs);
  const Ref<HBFileType> base = relinked->fileTypeForUTI(u"test.base"_qs);
  EXPECT_EQ(base->typeDescription(), u"imported"_qs);
  EXPECT_TRUE(child->conformsToUTI(u"test.base"_qs));
  EXPECT_TRUE(child->conformsToUTI(u"public.text"_qs));
  EXPECT_EQ(base->childTypes()->count(), 1u);
  EXPECT_EQ(base->parentTypes()->count(), 1u);
  const Ref<NSArray> dataChildren = relinked->fileTypeForUTI(u"public.data"_qs)->childTypes();
  for (const Id& each : *dataChildren) {
    EXPECT_NE(each.as<HBFileType>(), base);  // no longer a direct child of public.data
  }
}

TEST(HBFileTypeMap, LookupsFallBackToThePlatformWithoutStoring) {
  const Ref<HBFileTypeMap> map = planMap();
  const uint64_t stored = map->allFileTypes()->count();
  const Ref<NSArray> plans = map->fileTypesForPathExtension(u"PLAN"_qs);
  ASSERT_TRUE(plans);
  EXPECT_EQ(plans->firstObject().as<HBFileType>()->UTI(), u"test.plan.document"_qs);
  EXPECT_EQ(map->mimeTypesForPathExtension(u"plan"_qs)->componentsJoinedByString(u","_qs), u"application/x-plan"_qs);

  const Ref<NSArray> pictures = map->fileTypesForPathExtension(u"jpg"_qs);
  ASSERT_TRUE(pictures);
  const Ref<HBFileType> jpeg = pictures->firstObject().as<HBFileType>();
  EXPECT_EQ(jpeg->UTI(), u"public.jpeg"_qs);
  EXPECT_EQ(jpeg->domain(), HBFileTypeDomainDynamic);
  EXPECT_TRUE(jpeg->conformsToUTI(u"public.image"_qs));
  EXPECT_FALSE(map->fileTypesForPathExtension(u"nosuchextension"_qs));

  const Ref<HBFileType> pdf = map->fileTypeForUTI(u"com.adobe.pdf"_qs);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->domain(), HBFileTypeDomainSystem);
  EXPECT_EQ(pdf->parentTypes()->count(), 0u);
  EXPECT_FALSE(map->fileTypeForUTI(u"test.nobody"_qs));
  EXPECT_EQ(map->allFileTypes()->count(), stored);
}

TEST(HBFileTypeMap, DeclarationFilesMakeAndReplaceTheMainMap) {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"Types.plist"_qs);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(NSPropertyListSerialization::dataWithPropertyListFormatOptionsError(planInfo(), NSPropertyListXMLFormat_v1_0,
                                                                                0, nullptr));
  file.close();

  EXPECT_TRUE(HBFileTypeMap::mapWithDeclarationOfPath(path)->fileTypeForUTICeatePrototypeIfMissing(
      u"test.plan.document"_qs, false));
  EXPECT_EQ(HBFileTypeMap::mapWithDeclarationOfPath(folder.filePath(u"none.plist"_qs))->allFileTypes()->count(), 0u);

  HBFileTypeMap::loadMainMapFromPath(path);
  const Ref<HBFileTypeMap> installed = HBFileTypeMap::mainBundleMap();
  ASSERT_TRUE(installed);
  EXPECT_TRUE(installed->fileTypeForUTICeatePrototypeIfMissing(u"test.plan.document"_qs, false));
  EXPECT_EQ(HBFileTypeMap::mainBundleMap(), installed);
  HBFileTypeMap::loadMainMapFromPath(folder.filePath(u"none.plist"_qs));
  EXPECT_NE(HBFileTypeMap::mainBundleMap(), installed);
  EXPECT_EQ(HBFileTypeMap::mainBundleMap()->allFileTypes()->count(), 0u);
}

}  // namespace
