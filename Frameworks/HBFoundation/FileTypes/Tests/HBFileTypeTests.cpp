// HBFileType: cleaning of declared tags, tag matching, copies, conformance and the walk
// through conforming types.
#include "HBFoundation/FileTypes/HBFileType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/UTType.h"

#include <gtest/gtest.h>

namespace {

Ref<NSArray> strings(const QStringList& list) {
  std::vector<Id> elements(list.begin(), list.end());
  return NSArray::arrayWithVector(std::move(elements));
}

Ref<NSDictionary> declaration(const QString& identifier, const QStringList& parents, const QStringList& extensions,
                              const QStringList& mimeTypes = {}) {
  return NSDictionary::of({{kUTTypeIdentifierKey.string(), identifier},
                           {kUTTypeDescriptionKey.string(), identifier + u" files"_qs},
                           {kUTTypeConformsToKey.string(), strings(parents)},
                           {kUTTypeTagSpecificationKey.string(),
                            NSDictionary::of({{kUTTagClassFilenameExtension.string(), strings(extensions)},
                                              {kUTTagClassMIMEType.string(), strings(mimeTypes)}})}});
}

Ref<HBFileType> type(const QString& identifier, const QStringList& extensions = {}, const QStringList& mimeTypes = {}) {
  return HBFileType::fileTypeWithDictDomain(declaration(identifier, {}, extensions, mimeTypes),
                                            HBFileTypeDomainApplication);
}

TEST(HBFileType, DeclaredTagsAreTrimmedAndMatchedAsStored) {
  const Ref<HBFileType> plan = type(u"test.plan"_qs, {u" plan "_qs, u""_qs, u"\n\t"_qs, u"PLX\n"_qs},
                                    {u"text/x-plan; charset=utf-8"_qs, u"Application/X-Caps"_qs});
  EXPECT_EQ(plan->pathExtensions()->componentsJoinedByString(u","_qs), u"plan,PLX"_qs);
  EXPECT_EQ(plan->preferredPathExtension(), u"plan"_qs);
  EXPECT_EQ(plan->preferredMimeType(), u"text/x-plan; charset=utf-8"_qs);
  EXPECT_EQ(plan->typeDescription(), u"test.plan files"_qs);
  struct Row {
    const char* name;
    bool isExtension;
    QString argument;
    bool matches;
  };
  const Row rows[] = {
      {"ExtensionExact", true, u"plan"_qs, true},
      {"ExtensionCapitals", true, u"PLAN"_qs, true},       // the argument is lower-cased
      {"StoredCapitalsNeverMatch", true, u"PLX"_qs, false},
      {"MimeCapitals", false, u"TEXT/X-PLAN"_qs, true},    // against the part before ";"
      {"MimeWithParameters", false, u"text/x-plan; charset=utf-8"_qs, false},
      {"StoredMimeCapitals", false, u"application/x-caps"_qs, false},
      {"Nil", true, QString(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.isExtension ? plan->hasPathExtension(row.argument) : plan->hasMimeType(row.argument), row.matches);
  }
  const Ref<HBFileType> bare = HBFileType::alloc()->init();
  EXPECT_TRUE(bare->preferredPathExtension().isNull());
  EXPECT_TRUE(bare->preferredMimeType().isNull());
}

TEST(HBFileType, CopiesCarryEverythingAndTellTheirMutability) {
  const Ref<HBFileType> parent = type(u"test.parent"_qs);
  const Ref<HBFileType> original = type(u"test.original"_qs, {u"orig"_qs}, {u"application/x-orig"_qs});
  const Ref<HBFileType> child = type(u"test.child"_qs);
  original->addParentType(parent);
  original->addChildType(child);
  original->setDomain(HBFileTypeDomainDynamic);

  const Ref<HBFileType> copy = original->copy().as<HBFileType>();
  const Ref<HBFileType> mutableCopy = original->mutableCopy().as<HBFileType>();
  for (const Ref<HBFileType>& each : {copy, mutableCopy}) {
    ASSERT_TRUE(each);
    EXPECT_NE(each, original);
    EXPECT_EQ(each->UTI(), u"test.original"_qs);
    EXPECT_EQ(each->typeDescription(), original->typeDescription());
    EXPECT_TRUE(NS::isEqual(each->pathExtensions(), original->pathExtensions()));
    EXPECT_TRUE(NS::isEqual(each->mimeTypes(), original->mimeTypes()));
    EXPECT_TRUE(NS::isEqual(each->typeDeclaration(), original->typeDeclaration()));
    EXPECT_EQ(each->domain(), HBFileTypeDomainDynamic);
    EXPECT_EQ(each->parentTypes()->firstObject(), Id(parent));
    EXPECT_EQ(each->childTypes()->firstObject(), Id(child));
  }
  EXPECT_TRUE(copy->isImmutable());
  EXPECT_FALSE(mutableCopy->isImmutable());
  EXPECT_FALSE(original->isImmutable());
  EXPECT_TRUE(original->description().endsWith(u", identifier: test.original"_qs));
}

TEST(HBFileType, ConformanceFollowsParentsAndThePlatformForDynamicTypes) {
  const Ref<HBFileType> grand = type(u"test.grand"_qs);
  const Ref<HBFileType> parent = type(u"test.parent"_qs);
  const Ref<HBFileType> child = type(u"test.child"_qs);
  child->addParentType(parent);
  parent->addParentType(grand);
  EXPECT_TRUE(child->conformsToUTI(u"test.grand"_qs));
  EXPECT_TRUE(child->conformsToUTI(u"test.child"_qs));
  EXPECT_FALSE(grand->conformsToUTI(u"test.child"_qs));
  EXPECT_FALSE(child->conformsToUTI(u"public.data"_qs));  // mapped types ask only their parents
  grand->addParentType(child);  // a declared cycle still ends
  EXPECT_FALSE(child->conformsToUTI(u"test.none"_qs));

  const Ref<HBFileType> dynamic =
      HBFileType::fileTypeWithDictDomain(UTTypeCopyDeclaration(u"public.jpeg"_qs), HBFileTypeDomainDynamic);
  EXPECT_TRUE(dynamic->conformsToUTI(u"public.image"_qs));
  EXPECT_FALSE(dynamic->conformsToUTI(u"public.text"_qs));
}

TEST(HBFileType, EnumerationVisitsEachPathAndStopsEverywhere) {
  // root → a → grandchild, root → b → grandchild: the grandchild is reached twice.
  const Ref<HBFileType> root = type(u"root"_qs, {}, {u"x/root"_qs});
  const Ref<HBFileType> a = type(u"a"_qs, {u"a"_qs});
  const Ref<HBFileType> b = type(u"b"_qs);
  const Ref<HBFileType> grandchild = type(u"grandchild"_qs, {u"g"_qs}, {u"x/g"_qs});
  root->addChildType(a);
  root->addChildType(b);
  a->addChildType(grandchild);
  b->addChildType(grandchild);
  auto visit = [&](auto enumerate, const QString& stopAt) {
    QStringList visited;
    enumerate([&](const Ref<HBFileType>& each, bool& stop) {
      visited.append(each->UTI());
      if (each->UTI() == stopAt) stop = true;
    });
    return visited.join(u',');
  };
  auto all = [&](auto block) { root->enumerateConformingTypes(block); };
  auto withExtension = [&](auto block) { root->enumerateConformingTypesWithPathExtension(block); };
  auto withMime = [&](auto block) { root->enumerateConformingTypesWithMimeType(block); };
  EXPECT_EQ(visit(all, QString()), u"root,a,grandchild,b,grandchild"_qs);
  EXPECT_EQ(visit(all, u"grandchild"_qs), u"root,a,grandchild"_qs);
  EXPECT_EQ(visit(withExtension, QString()), u"a,grandchild,grandchild"_qs);
  EXPECT_EQ(visit(withMime, QString()), u"root,grandchild,grandchild"_qs);
  EXPECT_EQ(visit(withMime, u"grandchild"_qs), u"root,grandchild"_qs);
  grandchild->addChildType(root);  // a cycle: the walk does not run into it again
  EXPECT_EQ(visit(all, QString()), u"root,a,grandchild,b,grandchild"_qs);
  grandchild->removeChildType(root);  // children are owned: the cycle would keep all four alive
}

}  // namespace
