// NSError(HBCoreData): which errors count as needing migration, double stores and cross-store
// cycles, and where the offending store's metadata is found.
#include "HBFoundation/CoreData/NSError-HBCoreData.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

// Every store of this type has one UUID, as two opens of one file have.
class HBTestSameUUIDStore : public NSPersistentStore {
  HB_OBJECT(HBTestSameUUIDStore, NSPersistentStore)
public:
  QString type() const override { return u"HBTestSameUUID"_qs; }
  bool loadMetadata(Ref<NSError>* error) override {
    if (!super::loadMetadata(error)) return false;
    setIdentifier(u"6D0E1B2A-3C4D-4E5F-9A0B-1C2D3E4F5A6B"_qs);
    return true;
  }

protected:
  HBTestSameUUIDStore() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(HBTestSameUUIDStore, NSPersistentStore) {}

namespace {

Ref<NSError> error(const QString& domain, int64_t code, const Ref<NSDictionary>& userInfo = nullptr) {
  return NSError::errorWithDomainCodeUserInfo(domain, code, userInfo);
}

Ref<NSDictionary> withException(const QString& reason) {
  return NSDictionary::of(
      {{u"NSUnderlyingException"_qs, NSException::exceptionWithNameReasonUserInfo(u"NSInternalInconsistencyException"_qs,
                                                                                 reason, nullptr)}});
}

TEST(NSErrorHBCoreData, RecognisesErrorsThatNeedMigration) {
  struct Row {
    const char* name;
    QString domain;
    int64_t code;
    bool expected;
  };
  const Row rows[] = {
      {"IncompatibleSchema", NSCocoaErrorDomain, 134020, true},
      {"IncompatibleVersionHash", NSCocoaErrorDomain, 134100, true},
      {"MissingSourceModel", NSCocoaErrorDomain, 134130, true},
      {"OtherCocoaCode", NSCocoaErrorDomain, 134080, false},
      {"SameCodeOtherDomain", NSPOSIXErrorDomain, 134100, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(error(row.domain, row.code)->isNeedsMigrationError(), row.expected);
  }
}

TEST(NSErrorHBCoreData, RecognisesDoubleStoresAndCrossStoreCycles) {
  struct Row {
    const char* name;
    Ref<NSError> error;
    bool doubleStore;
    bool cycle;
  };
  const QString twice = u"Can't add the same store twice"_qs;
  const Row rows[] = {
      {"OpenErrorAddedTwice", error(NSCocoaErrorDomain, 134080, withException(twice)), true, true},
      {"FollowUpCodeAddedTwice", error(NSCocoaErrorDomain, 134081, withException(twice)), true, true},
      {"OtherReason", error(NSCocoaErrorDomain, 134080, withException(u"Disk full"_qs)), false, false},
      {"NoException", error(NSCocoaErrorDomain, 134080), false, false},
      {"ReasonAsPlainString", error(NSCocoaErrorDomain, 134080, NSDictionary::of({{u"NSUnderlyingException"_qs, twice}})),
       false, false},
      {"OtherDomain", error(u"d"_qs, 134080, withException(twice)), false, false},
      {"MarkedCycle",
       error(u"d"_qs, 7, NSDictionary::of({{HBIsCrossStoreRelationshipCycleErrorUserInfoKey.string(), NSNumber::yes()}})),
       false, true},
      {"MarkedNotACycle",
       error(u"d"_qs, 7, NSDictionary::of({{HBIsCrossStoreRelationshipCycleErrorUserInfoKey.string(), NSNumber::no()}})),
       false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.error->isDoubleStoreUUIDError(), row.doubleStore);
    EXPECT_EQ(row.error->isCrossStoreRelationshipCycleError(), row.cycle);
  }
}

TEST(NSErrorHBCoreData, FindsTheOffendingStoreMetadataDownTheChain) {
  const Ref<NSDictionary> metadata = NSDictionary::of({{u"HBStoreCustomUUID"_qs, u"1234"_qs}});
  const Ref<NSError> innermost =
      error(NSCocoaErrorDomain, 134100, NSDictionary::of({{HBOffendingStoreMetadataUserInfoKey.string(), metadata}}));
  const Ref<NSError> middle = error(u"d"_qs, 2, NSDictionary::of({{NSUnderlyingErrorKey.string(), innermost}}));
  const Ref<NSError> outer = error(u"d"_qs, 3, NSDictionary::of({{NSUnderlyingErrorKey.string(), middle}}));
  EXPECT_TRUE(NS::isEqual(outer->offendingStoreMetadata(), metadata));

  // The nearest error that has it wins; a chain without it answers nil.
  const Ref<NSDictionary> nearer = NSDictionary::of({{u"HBStoreCustomUUID"_qs, u"near"_qs}});
  const Ref<NSError> top = error(u"d"_qs, 4, NSDictionary::of({{HBOffendingStoreMetadataUserInfoKey.string(), nearer},
                                                               {NSUnderlyingErrorKey.string(), outer}}));
  EXPECT_TRUE(NS::isEqual(top->offendingStoreMetadata(), nearer));
  EXPECT_FALSE(error(u"d"_qs, 5, NSDictionary::of({{NSUnderlyingErrorKey.string(), error(u"d"_qs, 6)}}))
                   ->offendingStoreMetadata());
  EXPECT_EQ(HBOffendingStoreMetadataUserInfoKey.string(), u"HBOffendingStoreMetadataUserInfo"_qs);
}

TEST(NSErrorHBCoreData, RecognisesTheCoordinatorsErrorForAStoreAddedTwice) {
  objectgraph::ModelBuilder builder;
  builder.entity(u"Note"_qs).attribute(u"text"_qs, NSStringAttributeType);
  const Ref<NSPersistentStoreCoordinator> coordinator =
      NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(builder.build());
  ASSERT_TRUE(coordinator);
  NSPersistentStoreCoordinator::registerStoreClassForStoreType(HBTestSameUUIDStore::classObject(), u"HBTestSameUUID"_qs);
  Ref<NSError> first, second;
  EXPECT_TRUE(coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(u"HBTestSameUUID"_qs, QString(),
                                                                                   nullptr, nullptr, &first));
  EXPECT_FALSE(coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(u"HBTestSameUUID"_qs, QString(),
                                                                                    nullptr, nullptr, &second));
  NSPersistentStoreCoordinator::registerStoreClassForStoreType(nullptr, u"HBTestSameUUID"_qs);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->isDoubleStoreUUIDError());
  EXPECT_FALSE(second->isNeedsMigrationError());
}

}  // namespace
