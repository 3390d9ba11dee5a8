// ObjectGraphFixture: a small model, a coordinator with an in-memory store and a main-queue
// context, shared by the object-graph tests.
#pragma once

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace ObjectGraphTesting {

// Person ⟷ partner (one-to-one), Person → employer ⟷ Company.employees (cascade from the
// company), Person.projects ⟷ Project.members (many-to-many), Employee under Person; Folder
// trees (children cascade); Vault.items deny; Checked carries validation rules.
inline Ref<NSManagedObjectModel> makeModel() {
  objectgraph::ModelBuilder b;
  b.entity(u"Person"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.attribute(u"age"_qs, NSInteger64AttributeType).defaultValue(NS::box(int64_t(7)));
  b.attribute(u"note"_qs, NSStringAttributeType).transient();
  b.toOne(u"partner"_qs, u"Person"_qs).inverse(u"partner"_qs);
  b.toOne(u"employer"_qs, u"Company"_qs).inverse(u"employees"_qs);
  b.toMany(u"projects"_qs, u"Project"_qs).inverse(u"members"_qs);
  b.entity(u"Employee"_qs).parent(u"Person"_qs).attribute(u"badge"_qs, NSInteger64AttributeType);
  b.entity(u"Company"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.toMany(u"employees"_qs, u"Person"_qs).inverse(u"employer"_qs).deleteRule(NSCascadeDeleteRule);
  b.entity(u"Project"_qs).attribute(u"title"_qs, NSStringAttributeType);
  b.toMany(u"members"_qs, u"Person"_qs).inverse(u"projects"_qs);
  b.entity(u"Folder"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.toOne(u"parent"_qs, u"Folder"_qs).inverse(u"children"_qs);
  b.toMany(u"children"_qs, u"Folder"_qs).inverse(u"parent"_qs).deleteRule(NSCascadeDeleteRule);
  b.entity(u"Vault"_qs).toMany(u"items"_qs, u"Item"_qs).inverse(u"vault"_qs).deleteRule(NSDenyDeleteRule);
  b.entity(u"Item"_qs).toOne(u"vault"_qs, u"Vault"_qs).inverse(u"items"_qs);
  b.entity(u"Checked"_qs).attribute(u"title"_qs, NSStringAttributeType).optional(false);
  b.attribute(u"level"_qs, NSInteger64AttributeType);
  b.attribute(u"code"_qs, NSStringAttributeType);
  b.toMany(u"tags"_qs, u"Tag"_qs).inverse(u"owner"_qs).counts(2, 3);
  b.entity(u"Tag"_qs).toOne(u"owner"_qs, u"Checked"_qs).inverse(u"tags"_qs);
  QString problem;
  Ref<NSManagedObjectModel> model = b.build(&problem);
  EXPECT_TRUE(model) << problem.toStdString();
  return model;
}

class ObjectGraphTest : public ::testing::Test {
protected:
  void SetUp() override {
    model = makeModel();
    coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    ASSERT_TRUE(coordinator);
    store = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(u"InMemory"_qs, QString(), nullptr,
                                                                                 nullptr, nullptr);
    ASSERT_TRUE(store);
    context = newContext();
  }

  Ref<NSManagedObjectContext> newContext(NSManagedObjectContextConcurrencyType type = NSMainQueueConcurrencyType) {
    Ref<NSManagedObjectContext> c = NSManagedObjectContext::alloc()->initWithConcurrencyType(type);
    c->setPersistentStoreCoordinator(coordinator);
    return c;
  }

  Ref<NSManagedObject> insert(const QString& entity, const Ref<NSManagedObjectContext>& in = nullptr) {
    return NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, in ? in : context);
  }

  bool save(const Ref<NSManagedObjectContext>& in = nullptr) {
    Ref<NSError> error;
    const bool ok = (in ? in : context)->saveError(&error);
    EXPECT_TRUE(ok) << NS::description(error).toStdString();
    return ok;
  }

  static Ref<NSSet> related(const Ref<NSManagedObject>& o, const QString& key) { return o->valueForKey(key).as<NSSet>(); }

  Ref<NSManagedObjectModel> model;
  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<NSPersistentStore> store;
  Ref<NSManagedObjectContext> context;
};

}  // namespace ObjectGraphTesting
