// HBPersistentStoreCoordinator: its queue, custom store identifiers when adding and migrating,
// stores whose files move, metadata helpers and the store extensions, on real SQLite files.
#include "HBFoundation/CoreData/HBPersistentStoreCoordinator.h"

#include "HBFoundation/CoreData/HBPersistentStoreCoordinatorDelegate.h"
#include "HBFoundation/CoreData/NSError-HBCoreData.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/GCD/HBDispatchGroup.h"
#include "HBFoundation/ValueTypes/HBVersion.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>

namespace {

Ref<NSManagedObjectModel> itemModel(const QString& entity = u"Item"_qs) {
  objectgraph::ModelBuilder b;
  b.entity(entity).attribute(u"name"_qs, NSStringAttributeType);
  b.attribute(u"uniqueID"_qs, NSStringAttributeType);
  QString problem;
  Ref<NSManagedObjectModel> model = b.build(&problem);
  EXPECT_TRUE(model) << problem.toStdString();
  return model;
}

class MoveCountingDelegate : public NSObject, virtual public HBPersistentStoreCoordinatorDelegate {
  HB_OBJECT(MoveCountingDelegate, NSObject)
public:
  void persistentStoreCoordinatorStoreDidMove(const Ref<HBPersistentStoreCoordinator>& coordinator,
                                              const Ref<NSPersistentStore>& store) override {
    EXPECT_FALSE(coordinator->isCurrentDispatchQueue());  // told outside the queue block
    lastStore = store;
    if (moves++ == 0 && firstMove) firstMove->leave();
  }
  std::atomic<int> moves{0};
  Ref<NSPersistentStore> lastStore;
  Ref<HBDispatchGroup> firstMove;

protected:
  MoveCountingDelegate() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(MoveCountingDelegate, NSObject) { b.adopts(HBPersistentStoreCoordinatorDelegate::protocolObject()); }

namespace {

class HBPersistentStoreCoordinatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    model = itemModel();
    coordinator = newCoordinator();
  }
  void TearDown() override {
    if (coordinator) coordinator->dispose();
  }

  Ref<HBPersistentStoreCoordinator> newCoordinator() {
    return HBPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
  }
  Ref<NSURL> fileURL(const QString& name) const { return NSURL::fileURLWithPath(folder.filePath(name)); }

  Ref<NSPersistentStore> addSQLite(const Ref<NSPersistentStoreCoordinator>& to, const Ref<NSURL>& url,
                                   const Ref<NSDictionary>& options = nullptr, Ref<NSError>* error = nullptr) {
    return to->addPersistentStoreWithTypeConfigurationURLOptionsError(NSSQLiteStoreType, QString(), url, options, error);
  }

  // A store file with the given custom identifier (none for a null one) and its own UUID.
  QString makeStoreFile(const Ref<NSURL>& url, const QString& customIdentifier) {
    const Ref<NSPersistentStoreCoordinator> plain = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    const Ref<NSPersistentStore> store = addSQLite(plain, url);
    EXPECT_TRUE(store);
    if (!store) return QString();
    if (!customIdentifier.isNull()) store->setCustomIdentifier(customIdentifier);
    Ref<NSError> error;
    EXPECT_TRUE(store->commitMetadata(&error)) << NS::description(error).toStdString();
    const QString uuid = store->identifier();
    plain->removePersistentStoreError(store, nullptr);
    return uuid;
  }

  static QString metadataString(const Ref<NSPersistentStore>& store, const QString& key) {
    return Boxing<QString>::unbox(store->metadata()->objectForKey(key));
  }

  QTemporaryDir folder;
  Ref<NSManagedObjectModel> model;
  Ref<HBPersistentStoreCoordinator> coordinator;
};

// MARK: Queue

TEST_F(HBPersistentStoreCoordinatorTest, RunsBlocksOnItsQueueAndReentersInline) {
  EXPECT_FALSE(coordinator->isCurrentDispatchQueue());
  bool inner = false;
  coordinator->synchronouslyDispatchBlock([&] {
    EXPECT_TRUE(coordinator->isCurrentDispatchQueue());
    // Synchronous dispatch and the platform's own gate work run inline from inside.
    coordinator->synchronouslyDispatchBlock([&] { inner = coordinator->isCurrentDispatchQueue(); });
    EXPECT_TRUE(addSQLite(coordinator, fileURL(u"inside.sqlite"_qs)));
  });
  EXPECT_TRUE(inner);
  EXPECT_TRUE(coordinator->dispatchQueueLabel().startsWith(u"HBPersistentStoreCoordinator <"_qs));

  const Ref<HBDispatchGroup> done = HBDispatchGroup::alloc()->init();
  done->enter();
  std::atomic<bool> asyncOnQueue{false};
  coordinator->asynchronouslyDispatchBlock([&] {
    asyncOnQueue = coordinator->isCurrentDispatchQueue();
    done->leave();
  });
  ASSERT_TRUE(done->waitForCompletionWithTimeoutUseWallTime(10, false));
  EXPECT_TRUE(asyncOnQueue);
}

class DisposeCountingCoordinator : public HBPersistentStoreCoordinator {
  HB_OBJECT(DisposeCountingCoordinator, HBPersistentStoreCoordinator)
public:
  std::function<void()> doDisposeOnQueueAndReturnOffQueueBlock() override {
    const std::function<void()> base = super::doDisposeOnQueueAndReturnOffQueueBlock();
    onQueue += isCurrentDispatchQueue() ? 1 : 100;
    return [this, base] {
      base();
      offQueue += isCurrentDispatchQueue() ? 100 : 1;
    };
  }
  int onQueue = 0;
  int offQueue = 0;

protected:
  DisposeCountingCoordinator() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(DisposeCountingCoordinator, HBPersistentStoreCoordinator) {}

namespace {

TEST_F(HBPersistentStoreCoordinatorTest, DisposeRunsItsHooksOnceOnAndOffTheQueue) {
  const Ref<DisposeCountingCoordinator> counting =
      DisposeCountingCoordinator::alloc()->initWithManagedObjectModel(model).as<DisposeCountingCoordinator>();
  ASSERT_TRUE(counting);
  counting->dispose();
  counting->dispose();
  EXPECT_TRUE(counting->isDisposed());
  EXPECT_EQ(counting->onQueue, 1);
  EXPECT_EQ(counting->offQueue, 1);
}

// MARK: Custom identifiers

TEST_F(HBPersistentStoreCoordinatorTest, WritableStoreGetsItsIdentifierAsCustomOneAndReadOnlyStoreNone) {
  const Ref<NSPersistentStore> writable = addSQLite(coordinator, fileURL(u"writable.sqlite"_qs));
  ASSERT_TRUE(writable);
  EXPECT_EQ(metadataString(writable, HBStoreCustomUUIDMetadataKey), writable->identifier());
  EXPECT_EQ(writable->customIdentifier(), writable->identifier());

  const Ref<NSURL> readOnlyURL = fileURL(u"readonly.sqlite"_qs);
  makeStoreFile(readOnlyURL, QString());
  const Ref<NSPersistentStore> readOnly = addSQLite(
      coordinator, readOnlyURL, NSDictionary::of({{Id(QString(NSReadOnlyPersistentStoreOption)), NSNumber::yes()}}));
  ASSERT_TRUE(readOnly);
  EXPECT_TRUE(metadataString(readOnly, HBStoreCustomUUIDMetadataKey).isNull());
  EXPECT_EQ(readOnly->customIdentifier(), readOnly->identifier());  // falls back to the platform's
}

TEST_F(HBPersistentStoreCoordinatorTest, SecondDocumentWithAnOpenCustomIdentifierIsRefusedNamingBothDocuments) {
  const Ref<NSURL> firstURL = fileURL(u"Plan.sqlite"_qs);
  const Ref<NSURL> copyURL = fileURL(u"Plan copy.sqlite"_qs);
  const QString shared = u"C0FFEE00-0000-4000-8000-000000000001"_qs;
  makeStoreFile(firstURL, shared);
  makeStoreFile(copyURL, shared);
  const Ref<NSPersistentStore> first = addSQLite(coordinator, firstURL);
  ASSERT_TRUE(first);

  Ref<NSError> error;
  EXPECT_FALSE(addSQLite(coordinator, copyURL, nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 2));
  const Ref<NSDictionary> info = error->userInfo();
  EXPECT_TRUE(NS::isEqual(info->objectForKey(QString(HBCrossStoreRelationshipDocumentURLErrorKey)), copyURL));
  EXPECT_TRUE(NS::isEqual(info->objectForKey(QString(HBCrossStoreRelationshipExistingDocumentURLErrorKey)), firstURL));
  const QString description = error->localizedDescription();
  EXPECT_TRUE(description.contains(u"Plan copy"_qs)) << description.toStdString();
  EXPECT_FALSE(description.contains(u".sqlite"_qs)) << description.toStdString();
  EXPECT_FALSE(Boxing<QString>::unbox(info->objectForKey(QString(NSLocalizedRecoverySuggestionErrorKey))).isEmpty());
  const Ref<NSArray> stores = coordinator->persistentStores();
  ASSERT_EQ(stores->count(), 1u);
  EXPECT_EQ(stores->firstObject(), Id(first));
}

TEST_F(HBPersistentStoreCoordinatorTest, StoresAreFoundByPlatformOrCustomIdentifier) {
  const Ref<NSURL> url = fileURL(u"custom.sqlite"_qs);
  const QString custom = u"C0FFEE00-0000-4000-8000-000000000002"_qs;
  makeStoreFile(url, custom);
  const Ref<NSPersistentStore> store = addSQLite(coordinator, url);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->customIdentifier(), custom);
  EXPECT_EQ(coordinator->persistentStoreWithIdentifierIncludeAssociatedCoordinators(custom, false), store);
  EXPECT_EQ(coordinator->persistentStoreWithIdentifierIncludeAssociatedCoordinators(store->identifier(), false), store);
  EXPECT_FALSE(coordinator->persistentStoreWithIdentifierIncludeAssociatedCoordinators(u"nothing"_qs, true));
  EXPECT_EQ(coordinator->persistentStoreForDocumentURL(url), store);
  EXPECT_EQ(meta<HBPersistentStoreCoordinator>().customIdentifierForDocumentAtURL(url), custom);
  EXPECT_TRUE(meta<HBPersistentStoreCoordinator>().customIdentifierForDocumentAtURL(fileURL(u"none.sqlite"_qs)).isNull());
}

TEST_F(HBPersistentStoreCoordinatorTest, MigrationKeepsTheCustomIdentifierOrTheOldStoreUUID) {
  struct Row {
    const char* name;
    bool readOnlySource;  // a read-only source has no custom identifier
  };
  for (const Row& row : {Row{"custom identifier kept", false}, Row{"old store UUID becomes it", true}}) {
    SCOPED_TRACE(row.name);
    const Ref<HBPersistentStoreCoordinator> c = newCoordinator();
    const QString base = QString::fromUtf8(row.name).replace(u' ', u'-');
    const Ref<NSURL> sourceURL = fileURL(base + u"-source.sqlite"_qs);
    const QString sourceUUID = makeStoreFile(sourceURL, QString());
    const Ref<NSDictionary> options =
        row.readOnlySource ? NSDictionary::of({{Id(QString(NSReadOnlyPersistentStoreOption)), NSNumber::yes()}}) : nullptr;
    const Ref<NSPersistentStore> source = addSQLite(c, sourceURL, options);
    ASSERT_TRUE(source);
    const Ref<NSMutableDictionary> sourceMetadata = NSMutableDictionary::dictionaryWithDictionary(source->metadata());
    sourceMetadata->setObjectForKey(u"kept"_qs, u"preserved"_qs);
    sourceMetadata->setObjectForKey(u"dropped"_qs, u"other"_qs);
    source->setMetadata(sourceMetadata);

    Ref<NSError> error;
    const Ref<NSURL> targetURL = fileURL(base + u"-target.sqlite"_qs);
    const Ref<NSPersistentStore> migrated = c->migratePersistentStoreToURLOptionsWithTypeMetadataKeysToPreserveError(
        source, targetURL, nullptr, NSSQLiteStoreType, NSArray::of({Id(u"preserved"_qs)}), &error);
    ASSERT_TRUE(migrated) << NS::description(error).toStdString();
    EXPECT_FALSE(c->storeBeingMigrated());
    EXPECT_NE(migrated->identifier(), sourceUUID);
    EXPECT_EQ(migrated->customIdentifier(), sourceUUID);
    EXPECT_EQ(metadataString(migrated, u"preserved"_qs), u"kept"_qs);
    // Committed to the file at once.
    const Ref<NSDictionary> onDisk = NSPersistentStoreCoordinator::metadataForPersistentStoreOfTypeURLOptionsError(
        NSSQLiteStoreType, targetURL, nullptr, nullptr);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(Boxing<QString>::unbox(onDisk->objectForKey(QString(HBStoreCustomUUIDMetadataKey))), sourceUUID);
    c->dispose();
  }
}

// MARK: Moved store files

TEST_F(HBPersistentStoreCoordinatorTest, StoreFollowsItsMovedFileAndTellsTheDelegateOnce) {
  ASSERT_TRUE(QDir(folder.path()).mkdir(u"before"_qs));
  const Ref<NSPersistentStore> store = addSQLite(coordinator, fileURL(u"before/moving.sqlite"_qs));
  ASSERT_TRUE(store);
  const Ref<MoveCountingDelegate> delegate = MoveCountingDelegate::alloc()->init().as<MoveCountingDelegate>();
  delegate->firstMove = HBDispatchGroup::alloc()->init();
  delegate->firstMove->enter();
  coordinator->setDelegate(ProtoRef<HBPersistentStoreCoordinatorDelegate>(delegate));
  store->setHb_tracksFileMovement(true);
  EXPECT_TRUE(store->hb_tracksFileMovement());

  // The whole folder moves, so the store's companion files go with it.
  ASSERT_TRUE(QDir(folder.path()).rename(u"before"_qs, u"after"_qs));
  ASSERT_TRUE(delegate->firstMove->waitForCompletionWithTimeoutUseWallTime(10, false));
  const QString expected = QDir(folder.filePath(u"after"_qs)).canonicalPath() + u"/moving.sqlite"_qs;
  EXPECT_EQ(store->URL()->path(), expected);
  EXPECT_EQ(delegate->lastStore, store);
  coordinator->checkMovementOfPersistentStores();  // nothing moved since
  EXPECT_EQ(delegate->moves, 1);
  store->setHb_tracksFileMovement(false);
  EXPECT_FALSE(store->hb_tracksFileMovement());
}

TEST_F(HBPersistentStoreCoordinatorTest, StoreWhoseFileIsGoneWithoutTraceStaysWhereItWas) {
  const Ref<NSURL> url = fileURL(u"gone.sqlite"_qs);
  const Ref<NSPersistentStore> store = addSQLite(coordinator, url);
  ASSERT_TRUE(store);
  ASSERT_TRUE(QFile::remove(url->path()));
  bool moved = true;
  coordinator->synchronouslyDispatchBlock([&] { moved = coordinator->adjustIfNeededToMovementOfPersistentStore(store); });
  EXPECT_FALSE(moved);
  EXPECT_TRUE(NS::isEqual(store->URL(), url));
}

// MARK: Metadata and options

TEST(HBPersistentStoreCoordinatorMetadata, StoreVersionNeedsOneIdentifierStartingWithV) {
  struct Row {
    const char* name;
    Ref<NSArray> identifiers;
    const char* version;  // nullptr: error 14
  };
  const Row rows[] = {
      {"single V identifier", NSArray::of({Id(u"V2.1.3"_qs)}), "2.1.3"},
      {"without V", NSArray::of({Id(u"2.1"_qs)}), nullptr},
      {"two identifiers", NSArray::of({Id(u"V1"_qs), Id(u"V2"_qs)}), nullptr},
      {"none", NSArray::array(), nullptr},
      {"V alone", NSArray::of({Id(u"V"_qs)}), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const Ref<HBVersion> version = HBPersistentStoreCoordinator::storeVersionFromMetadataError(
        NSDictionary::of({{Id(QString(NSStoreModelVersionIdentifiersKey)), Id(row.identifiers)}}), &error);
    if (!row.version) {
      EXPECT_FALSE(version);
      ASSERT_TRUE(error);
      EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 14));
      EXPECT_TRUE(error->localizedDescription().startsWith(u"Store metadata contains invalid version identifiers: "_qs));
      continue;
    }
    ASSERT_TRUE(version) << NS::description(error).toStdString();
    EXPECT_EQ(version->stringRepresentation(), QString::fromUtf8(row.version));
  }
}

TEST(HBPersistentStoreCoordinatorMetadata, PrivateOptionsAreRemoved) {
  const Ref<NSDictionary> options = NSDictionary::of({{Id(u"_a"_qs), NSNumber::yes()}, {Id(u"b"_qs), NSNumber::yes()}});
  const Ref<NSDictionary> cleaned = HBPersistentStoreCoordinator::removePrivateKeysFromStoreOptions(options);
  ASSERT_EQ(cleaned->count(), 1u);
  EXPECT_TRUE(cleaned->objectForKey(u"b"_qs));
  const Ref<NSDictionary> plain = NSDictionary::of({{Id(u"b"_qs), NSNumber::yes()}});
  EXPECT_EQ(HBPersistentStoreCoordinator::removePrivateKeysFromStoreOptions(plain), plain);  // the same dictionary
}

TEST_F(HBPersistentStoreCoordinatorTest, StoreThatFailsToOpenBringsItsMetadataInTheError) {
  const Ref<NSURL> url = fileURL(u"other-model.sqlite"_qs);
  {
    const Ref<NSPersistentStoreCoordinator> other =
        NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(itemModel(u"Other"_qs));
    const Ref<NSPersistentStore> store = addSQLite(other, url);
    ASSERT_TRUE(store);
    other->removePersistentStoreError(store, nullptr);
  }
  Ref<NSError> error;
  EXPECT_FALSE(addSQLite(coordinator, url, nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isInCocoaDomain());
  const Ref<NSDictionary> metadata = error->offendingStoreMetadata();
  ASSERT_TRUE(metadata);
  EXPECT_TRUE(metadata->objectForKey(QString(NSStoreUUIDKey)));
}

}  // namespace
