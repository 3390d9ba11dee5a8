// HBManagedObject(CrossStoreRelationships): connecting a project's link to a pool that lives in
// another document: loaded and unloaded target stores, the store checks and their errors, the
// inverse check, records that no longer match, and the context delegate. Two real SQLite
// documents in a temporary folder.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBCrossStoreRelationshipRecord.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBManagedObjectContextCSRDelegate.h"
#include "HBFoundation/CoreData/HBManagedObjectModel.h"
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"
#include "HBFoundation/CoreData/HBPersistentStoreCoordinator.h"
#include "HBFoundation/CoreData/NSError-HBCoreData.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Answers the optional operations it was told to: a replacement document URL (or an error),
// and counts the failed implicit connections.
class CSRTestDelegate : public NSObject, virtual public HBManagedObjectContextCSRDelegate {
  HB_OBJECT(CSRTestDelegate, NSObject)
public:
  Ref<NSURL> targetDocumentURLForCrossStoreRelationshipRecordError(const Ref<HBCrossStoreRelationshipRecord>&,
                                                                   Ref<NSError>* error) override {
    if (!replacementURL && error) *error = NSError::errorWithDomainCodeUserInfo(u"test"_qs, 42, nullptr);
    return replacementURL;
  }
  void managedObjectContextObjectFailedToImplicitlyConnectCSRWithError(const Ref<HBManagedObjectContext>&,
                                                                       const Ref<HBManagedObject>& object,
                                                                       HBPersistentRelationshipDefinition* relationship,
                                                                       const Ref<NSError>& error) override {
    ++failures;
    failedObject = object;
    failedRelationship = relationship;
    lastError = error;
  }
  Ref<NSURL> replacementURL;
  int failures = 0;
  Ref<HBManagedObject> failedObject;
  HBPersistentRelationshipDefinition* failedRelationship = nullptr;
  Ref<NSError> lastError;

protected:
  CSRTestDelegate() = default;
};

class CSRProject : public HBManagedObject {
  HB_OBJECT(CSRProject, HBManagedObject)
protected:
  CSRProject() = default;
};

// Records point at pools by their object-ID URIs: pools read back from the store do not answer
// typed accessors on main yet, which unique URIs need.
class CSRPool : public HBManagedObject {
  HB_OBJECT(CSRPool, HBManagedObject)
protected:
  CSRPool() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(CSRProject, HBManagedObject) {}
HB_IMPLEMENT_CLASS(CSRPool, HBManagedObject) {}

HB_IMPLEMENT_CLASS(CSRTestDelegate, NSObject) {
  b.adopts(HBManagedObjectContextCSRDelegate::protocolObject());
  HB_METHOD(b, "targetDocumentURLForCrossStoreRelationshipRecord:error:", CSRTestDelegate,
            targetDocumentURLForCrossStoreRelationshipRecordError);
  HB_METHOD(b, "managedObjectContext:object:failedToImplicitlyConnectCSR:withError:", CSRTestDelegate,
            managedObjectContextObjectFailedToImplicitlyConnectCSRWithError);
}

namespace {

// Projects (in Plan) link to a pool (in Pool) through the transient to-one "pool" recorded in
// "poolCSR"; the pool's inverse "project" holds the one project using it. Accessors made at run
// time stay bound to one entity per class: one model for the file.
objectgraph::ModelBuilder& describeLinkModel(objectgraph::ModelBuilder& b) {
  b.entity(u"Project"_qs).className(u"CSRProject"_qs);
  b.attribute(u"name"_qs, NSStringAttributeType);
  b.toOne(u"pool"_qs, u"Pool"_qs).transient().inverse(u"project"_qs);
  b.attribute(u"poolCSR"_qs, NSTransformableAttributeType).transient();
  b.entity(u"Pool"_qs).className(u"CSRPool"_qs);
  b.attribute(u"name"_qs, NSStringAttributeType);
  b.attribute(u"uniqueID"_qs, NSStringAttributeType);
  b.toOne(u"project"_qs, u"Project"_qs).transient().inverse(u"pool"_qs);
  return b;
}

Ref<HBManagedObjectModel> linkModel() { return HBManagedObjectTesting::sharedPreparedModel<describeLinkModel>(); }

class CrossStoreRelationshipsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    model = linkModel();
    planURL = NSURL::fileURLWithPath(folder.filePath(u"Plan.sqlite"_qs));
    poolURL = NSURL::fileURLWithPath(folder.filePath(u"Pool.sqlite"_qs));

    // The pool document, written by its own coordinator and closed again.
    {
      const Ref<HBPersistentStoreCoordinator> writer = HBPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
      const Ref<NSPersistentStore> store = addStore(writer, poolURL);
      ASSERT_TRUE(store);
      poolStoreID = store->identifier();
      const Ref<HBManagedObjectContext> writing = newContext(writer);
      const Ref<CSRPool> pool = insert(writing, u"Pool"_qs, u"Staff"_qs, store).as<CSRPool>();
      ASSERT_TRUE(writing->obtainPermanentIDsForObjectsError(NSArray::of({Id(pool)}), nullptr));
      poolURI = pool->objectID()->URIRepresentation();
      ASSERT_TRUE(writing->saveError(nullptr));
      ASSERT_TRUE(writer->removePersistentStoreError(store, nullptr));
      writer->dispose();
    }

    coordinator = HBPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    planStore = addStore(coordinator, planURL);
    ASSERT_TRUE(planStore);
    context = newContext(coordinator);
    project = insert(context, u"Project"_qs, u"Build"_qs, planStore).as<HBManagedObject>();
    ASSERT_TRUE(project);
    link = hbEntity(u"Project"_qs)->propertyForKey(u"pool"_qs).as<HBPersistentRelationshipDefinition>();
    ASSERT_TRUE(link && link->crossStoreRelationshipRecordProperty());
  }
  void TearDown() override {
    if (coordinator) coordinator->dispose();
  }

  static Ref<NSPersistentStore> addStore(const Ref<NSPersistentStoreCoordinator>& to, const Ref<NSURL>& url,
                                         Ref<NSError>* error = nullptr) {
    return to->addPersistentStoreWithTypeConfigurationURLOptionsError(NSSQLiteStoreType, QString(), url, nullptr, error);
  }
  static Ref<HBManagedObjectContext> newContext(const Ref<NSPersistentStoreCoordinator>& with) {
    return HBManagedObjectTesting::newContext(with);
  }
  static Ref<NSManagedObject> insert(const Ref<HBManagedObjectContext>& into, const QString& entity, const QString& name,
                                     const Ref<NSPersistentStore>& store) {
    const Ref<NSManagedObject> object = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, into);
    object->setValueForKey(name, u"name"_qs);
    into->assignObjectToPersistentStore(object, store);
    return object;
  }
  Ref<HBEntityDescription> hbEntity(const QString& name) const { return model->entityNamed(name).as<HBEntityDescription>(); }

  Ref<HBCrossStoreRelationshipRecord> record(const Ref<NSURL>& uri, const Ref<NSURL>& documentURL) const {
    return HBCrossStoreRelationshipRecord::alloc()->initWithTargetObjectURIDocumentURLOriginName(uri, documentURL, Id(),
                                                                                                 u"Pool"_qs);
  }
  void setRecord(const Ref<HBCrossStoreRelationshipRecord>& value) { project->setValueForKey(Id(value), u"poolCSR"_qs); }
  Id target() const { return project->valueForKey(u"pool"_qs); }
  bool connect(int32_t mode, Ref<NSError>* error) {
    return project->connectCrossStoreRelationshipWithUserNamePasswordModeError(link.get(), QString(), QString(), mode,
                                                                               error);
  }
  Ref<NSPersistentStore> poolStore() const { return coordinator->persistentStoreWithIdentifierIncludeAssociatedCoordinators(poolStoreID, false); }

  QTemporaryDir folder;
  Ref<HBManagedObjectModel> model;
  Ref<NSURL> planURL, poolURL, poolURI;
  QString poolStoreID;
  Ref<HBPersistentStoreCoordinator> coordinator;
  Ref<NSPersistentStore> planStore;
  Ref<HBManagedObjectContext> context;
  Ref<HBManagedObject> project;
  Ref<HBPersistentRelationshipDefinition> link;
};

TEST_F(CrossStoreRelationshipsTest, ConnectingLoadsTheTargetStoreOnlyWhenAllowed) {
  setRecord(record(poolURI, poolURL));
  Ref<NSError> error;
  EXPECT_FALSE(connect(0, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 6)) << NS::description(error).toStdString();
  EXPECT_TRUE(error->localizedDescription().startsWith(u"Target store not yet loaded for CSR record "_qs));
  EXPECT_FALSE(poolStore());
  EXPECT_FALSE(target());

  ASSERT_TRUE(connect(1, &error)) << NS::description(error).toStdString();
  ASSERT_TRUE(poolStore());
  const Ref<NSManagedObject> pool = target().as<NSManagedObject>();
  ASSERT_TRUE(pool);
  EXPECT_EQ(Boxing<QString>::unbox(pool->valueForKey(u"name"_qs)), u"Staff"_qs);
  EXPECT_EQ(pool->objectID()->persistentStoreObject(), Id(poolStore()));
  EXPECT_EQ(pool->valueForKey(u"project"_qs), Id(project));
  // The record now comes from the target: it names the pool document.
  const Ref<HBCrossStoreRelationshipRecord> filled = project->recordForCrossStoreRelationshipForKey(u"pool"_qs);
  ASSERT_TRUE(filled);
  ASSERT_TRUE(filled->targetDocumentURL());
  EXPECT_TRUE(filled->targetDocumentURL()->targetsSameResourceAsURL(poolURL));
  EXPECT_TRUE(project->hasCrossStoreRelationships());

  // Connecting again with the record of that very target changes nothing.
  ASSERT_TRUE(connect(0, &error));
  EXPECT_EQ(target(), Id(pool));
  EXPECT_EQ(project->recordForCrossStoreRelationshipForKey(u"pool"_qs), filled);
}

TEST_F(CrossStoreRelationshipsTest, ALoadedTargetStoreIsFoundByTheURIsStoreID) {
  ASSERT_TRUE(addStore(coordinator, poolURL));
  // The bookmark names a document that is not there: the loaded store is taken before it is
  // resolved.
  setRecord(record(poolURI, NSURL::fileURLWithPath(folder.filePath(u"elsewhere/Pool.sqlite"_qs))));
  Ref<NSError> error;
  ASSERT_TRUE(connect(0, &error)) << NS::description(error).toStdString();
  EXPECT_TRUE(target());
}

TEST_F(CrossStoreRelationshipsTest, ClearingTheRecordAndConnectingClearsTheLink) {
  setRecord(record(poolURI, poolURL));
  ASSERT_TRUE(connect(1, nullptr));
  ASSERT_TRUE(target());
  setRecord(nullptr);
  ASSERT_TRUE(connect(0, nullptr));
  EXPECT_FALSE(target());
  EXPECT_FALSE(project->hasCrossStoreRelationships());
}

TEST_F(CrossStoreRelationshipsTest, ARecordOfAnotherDocumentInvalidatesTheTarget) {
  setRecord(record(poolURI, poolURL));
  ASSERT_TRUE(connect(1, nullptr));
  const Ref<HBManagedObject> pool = target().as<HBManagedObject>();
  ASSERT_TRUE(pool);
  // No object URI: any object of the pool document counts, none of another document.
  EXPECT_TRUE(pool->isTargetOfCrossStoreRelationshipRecord(record(nullptr, poolURL)));
  EXPECT_FALSE(pool->isTargetOfCrossStoreRelationshipRecord(record(nullptr, planURL)));
  project->setRecordForCrossStoreRelationshipForKey(record(nullptr, poolURL), u"pool"_qs);
  EXPECT_EQ(target(), Id(pool));
  project->setRecordForCrossStoreRelationshipForKey(record(nullptr, planURL), u"pool"_qs);
  EXPECT_FALSE(target());
}

TEST_F(CrossStoreRelationshipsTest, WithoutStoreIDTheStoreIsFoundByDocumentAndAddedWithoutMetadataCheck) {
  const Ref<HBCrossStoreRelationshipRecord> storeless = record(nullptr, poolURL);
  Ref<NSError> error;
  const Ref<NSPersistentStore> added = project->targetStoreForCrossStoreRelationshipRecordUserNamePasswordAddIfNeededError(
      storeless, QString(), QString(), true, &error);
  ASSERT_TRUE(added) << NS::description(error).toStdString();
  EXPECT_EQ(added->identifier(), poolStoreID);
  EXPECT_EQ(project->targetStoreForCrossStoreRelationshipRecordUserNamePasswordAddIfNeededError(
                storeless, QString(), QString(), false, &error),
            added);
  EXPECT_EQ(coordinator->persistentStores()->count(), 2u);
}

TEST_F(CrossStoreRelationshipsTest, TargetStoreFailuresCarryTheirCodes) {
  struct Row {
    const char* name;
    QString uriHost;       // replaces the store ID of the pool's URI; null keeps it
    QString documentPath;  // inside the folder
    int64_t code;
    const char* descriptionStart;
  };
  const Row rows[] = {
      {"document that is not there", QString(), u"gone/Pool.sqlite"_qs, 1, "The linked document “"},
      {"document holding another store", u"6F1D1C0A-0000-4000-8000-00000000000A"_qs, u"Pool.sqlite"_qs, 7,
       "CSR record requests store ID 6F1D1C0A-0000-4000-8000-00000000000A, but URL ("},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QString uri = poolURI->absoluteString();
    if (!row.uriHost.isNull()) uri.replace(poolStoreID, row.uriHost);
    const Ref<NSURL> documentURL = NSURL::fileURLWithPath(folder.filePath(row.documentPath));
    // The delegate hands out the document the row names (bookmarks of missing files do not
    // resolve at all).
    const Ref<CSRTestDelegate> delegate = CSRTestDelegate::alloc()->init().as<CSRTestDelegate>();
    delegate->replacementURL = documentURL;
    context->setCrossStoreRelationshipDelegate(delegate);
    Ref<NSError> error;
    EXPECT_FALSE(project->targetStoreForCrossStoreRelationshipRecordUserNamePasswordAddIfNeededError(
        record(NSURL::URLWithString(uri), poolURL), QString(), QString(), true, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, row.code)) << NS::description(error).toStdString();
    EXPECT_TRUE(error->localizedDescription().startsWith(QString::fromUtf8(row.descriptionStart)))
        << error->localizedDescription().toStdString();
    EXPECT_EQ(coordinator->persistentStores()->count(), 1u);
  }
}

TEST_F(CrossStoreRelationshipsTest, AnUnresolvableDocumentIsError5WithTheDelegatesErrorUnderneath) {
  const Ref<CSRTestDelegate> delegate = CSRTestDelegate::alloc()->init().as<CSRTestDelegate>();  // gives no URL
  context->setCrossStoreRelationshipDelegate(delegate);
  setRecord(record(poolURI, poolURL));
  Ref<NSError> error;
  EXPECT_FALSE(connect(1, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 5));
  EXPECT_TRUE(error->localizedDescription().startsWith(u"Could not resolve URL of CSR record "_qs));
  EXPECT_TRUE(error->localizedDescription().endsWith(u" Pool"_qs)) << error->localizedDescription().toStdString();
  ASSERT_TRUE(error->hb_underlyingError());
  EXPECT_TRUE(error->hb_underlyingError()->isEqualToDomainCode(u"test"_qs, 42));

  // A record without bookmarks does not resolve either.
  setRecord(HBCrossStoreRelationshipRecord::alloc()->initWithTargetObjectURITargetDocumentBookmarksOriginName(
      poolURI, nullptr, Id(), QString()));
  context->setCrossStoreRelationshipDelegate(Id());
  EXPECT_FALSE(connect(1, &error));
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 5));
}

TEST_F(CrossStoreRelationshipsTest, ATargetUsedByAnotherProjectIsRefusedWithError3) {
  setRecord(record(poolURI, poolURL));
  ASSERT_TRUE(connect(1, nullptr));
  const Ref<NSManagedObject> pool = target().as<NSManagedObject>();
  ASSERT_TRUE(pool);

  const Ref<HBManagedObject> other = insert(context, u"Project"_qs, u"Other"_qs, planStore).as<HBManagedObject>();
  const Ref<HBCrossStoreRelationshipRecord> wanted = record(poolURI, poolURL);
  other->setValueForKey(Id(wanted), u"poolCSR"_qs);
  Ref<NSError> error;
  EXPECT_FALSE(other->connectCrossStoreRelationshipWithUserNamePasswordModeError(link.get(), QString(), QString(), 1, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 3));
  const Ref<NSDictionary> info = error->userInfo();
  EXPECT_EQ(info->objectForKey(u"existingSource"_qs), Id(project));
  EXPECT_EQ(info->objectForKey(u"target"_qs), Id(pool));
  EXPECT_TRUE(error->localizedDescription().contains(u"“pool”"_qs)) << error->localizedDescription().toStdString();
  EXPECT_FALSE(Boxing<QString>::unbox(info->objectForKey(QString(NSLocalizedRecoverySuggestionErrorKey))).isEmpty());
  // The failed link stays empty with its record as it was; the first link is untouched.
  EXPECT_FALSE(other->valueForKey(u"pool"_qs));
  EXPECT_EQ(other->valueForKey(u"poolCSR"_qs), Id(wanted));
  EXPECT_EQ(pool->valueForKey(u"project"_qs), Id(project));
}

TEST_F(CrossStoreRelationshipsTest, FailedImplicitConnectionsAreReportedToTheDelegateThatAnswers) {
  setRecord(record(poolURI, poolURL));
  for (const bool reports : {false, true}) {
    SCOPED_TRACE(reports ? "delegate reports" : "no delegate");
    const Ref<CSRTestDelegate> delegate = CSRTestDelegate::alloc()->init().as<CSRTestDelegate>();
    delegate->replacementURL = poolURL;
    context->setCrossStoreRelationshipDelegate(reports ? Id(delegate) : Id());
    // Mode 0 never loads the pool document: the connection fails.
    project->connectCrossStoreRelationshipWithUserNamePasswordModeNotifyOnFailure(link.get(), QString(), QString(), 0,
                                                                                 true);
    EXPECT_EQ(delegate->failures, reports ? 1 : 0);
    if (!reports) continue;
    EXPECT_EQ(delegate->failedObject, project);
    EXPECT_EQ(delegate->failedRelationship, link.get());
    ASSERT_TRUE(delegate->lastError);
    EXPECT_TRUE(delegate->lastError->isEqualToDomainCode(HBErrorDomain, 6));
    // Without notification asked nothing is told.
    project->connectCrossStoreRelationshipWithUserNamePasswordModeNotifyOnFailure(link.get(), QString(), QString(), 0,
                                                                                 false);
    EXPECT_EQ(delegate->failures, 1);
  }
}

TEST_F(CrossStoreRelationshipsTest, AStoreOpenTwiceBecomesTheDoubleDocumentError) {
  // A copy of the pool document (same store UUID) at another place, while the original is open.
  ASSERT_TRUE(addStore(coordinator, poolURL));
  const QString copyPath = folder.filePath(u"Pool copy.sqlite"_qs);
  ASSERT_TRUE(QFile::copy(poolURL->path(), copyPath));
  const Ref<NSURL> copyURL = NSURL::fileURLWithPath(copyPath);
  Ref<NSError> addError;
  EXPECT_FALSE(project->addTargetStoreForCrossStoreRelationshipRecordWithDocumentURLError(record(nullptr, copyURL),
                                                                                          copyURL, &addError));
  ASSERT_TRUE(addError);

  // The context's form names both documents and keeps the store's error underneath.
  const Ref<NSError> underlying = NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, 134080,
      NSDictionary::dictionaryWithObjectForKey(NSDictionary::dictionaryWithObjectForKey(poolStoreID, QString(NSStoreUUIDKey)),
                                               QString(HBOffendingStoreMetadataUserInfoKey)));
  const Ref<NSError> error = context->doubleUUIDErrorForDocumentURLUnderlyingError(copyURL, underlying);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 2));
  EXPECT_TRUE(error->localizedDescription().contains(u"Pool copy"_qs)) << error->localizedDescription().toStdString();
  EXPECT_TRUE(NS::isEqual(error->userInfo()->objectForKey(QString(HBCrossStoreRelationshipExistingDocumentURLErrorKey)), poolURL));
  EXPECT_TRUE(NS::isEqual(error->userInfo()->objectForKey(QString(HBCrossStoreRelationshipDocumentURLErrorKey)), copyURL));
  EXPECT_EQ(error->hb_underlyingError(), underlying);

  // An identifier no open store has leaves the store's error as it is.
  const Ref<NSError> unknown = NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, 134080,
      NSDictionary::dictionaryWithObjectForKey(
          NSDictionary::dictionaryWithObjectForKey(u"00000000-0000-4000-8000-000000000000"_qs, QString(NSStoreUUIDKey)),
          QString(HBOffendingStoreMetadataUserInfoKey)));
  EXPECT_EQ(context->doubleUUIDErrorForDocumentURLUnderlyingError(copyURL, unknown), unknown);
}

TEST_F(CrossStoreRelationshipsTest, InsertingConnectsAtTheMinimalMomentWithoutLoadingStores) {
  const Ref<CSRTestDelegate> delegate = CSRTestDelegate::alloc()->init().as<CSRTestDelegate>();
  delegate->replacementURL = poolURL;
  context->setCrossStoreRelationshipDelegate(delegate);
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "pool document open" : "pool document closed");
    if (loaded) ASSERT_TRUE(addStore(coordinator, poolURL));
    context->openChangeGroup();
    const Ref<HBManagedObject> inserted = insert(context, u"Project"_qs, u"New"_qs, planStore).as<HBManagedObject>();
    inserted->setValueForKey(Id(record(poolURI, poolURL)), u"poolCSR"_qs);
    EXPECT_FALSE(inserted->valueForKey(u"pool"_qs)) << "not inside the change that inserted it";
    context->closeChangeGroup();
    EXPECT_EQ(bool(inserted->valueForKey(u"pool"_qs)), loaded);
    EXPECT_EQ(delegate->failures, 1) << "only the attempt without the store fails";
    EXPECT_EQ(coordinator->persistentStores()->count(), 2u - !loaded) << "never loads a store itself";
  }
  ASSERT_TRUE(delegate->lastError);
  EXPECT_TRUE(delegate->lastError->isEqualToDomainCode(HBErrorDomain, 6));
}

}  // namespace
