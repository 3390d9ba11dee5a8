// HBManagedObjectFixture: a prepared model of the system, a coordinator with an in-memory
// store and a main-queue context of the system, shared by the managed object tests.
#pragma once

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"

#include <gtest/gtest.h>

namespace HBManagedObjectTesting {

// The model the builder describes, rebuilt with the system's entities and prepared, under an
// in-memory store, with a context of the system on the main queue. Accessors made at run time
// stay with their class for the process, bound to one entity per class: a test file builds its
// model once (sharedStack) and gives each test a new context.
struct Stack {
  explicit Stack(objectgraph::ModelBuilder& builder) {
    QString problem;
    const Ref<NSManagedObjectModel> source = builder.build(&problem);
    EXPECT_TRUE(source) << problem.toStdString();
    model = HBManagedObjectModel::alloc()->initWithModel(source);
    model->prepareEntities();
    coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    store = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(u"InMemory"_qs, QString(), nullptr,
                                                                                 nullptr, nullptr);
    EXPECT_TRUE(store);
    context = newContext();
  }

  Ref<HBManagedObjectContext> newContext() const {
    const Ref<HBManagedObjectContext> c =
        HBManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType).as<HBManagedObjectContext>();
    c->setPersistentStoreCoordinator(coordinator);
    return c;
  }

  template <class T = HBManagedObject>
  Ref<T> insert(const QString& entityName, const Ref<NSManagedObjectContext>& in = nullptr) const {
    return NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entityName, in ? in : context)
        .template as<T>();
  }

  Ref<HBEntityDescription> entity(const QString& name) const { return model->entityNamed(name).as<HBEntityDescription>(); }

  Ref<HBManagedObjectModel> model;
  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<NSPersistentStore> store;
  Ref<HBManagedObjectContext> context;
};

// A test's view of a shared stack: its model and store with the test's own context.
struct StackView {
  StackView(Stack& shared, Ref<HBManagedObjectContext> own)
      : model(shared.model), coordinator(shared.coordinator), store(shared.store), context(std::move(own)) {}

  template <class T = HBManagedObject>
  Ref<T> insert(const QString& entityName, const Ref<NSManagedObjectContext>& in = nullptr) const {
    return NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entityName, in ? in : context)
        .template as<T>();
  }
  Ref<HBEntityDescription> entity(const QString& name) const { return model->entityNamed(name).as<HBEntityDescription>(); }

  Ref<HBManagedObjectModel> model;
  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<NSPersistentStore> store;
  Ref<HBManagedObjectContext> context;
};

// One stack per describing function, made on first use and kept for the process.
template <objectgraph::ModelBuilder& (*Describe)(objectgraph::ModelBuilder&)>
Stack& sharedStack() {
  static Stack* stack = [] {
    objectgraph::ModelBuilder builder;
    return new Stack(Describe(builder));
  }();
  return *stack;
}

}  // namespace HBManagedObjectTesting
