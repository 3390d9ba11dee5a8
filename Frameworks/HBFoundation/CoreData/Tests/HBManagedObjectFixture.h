// HBManagedObjectFixture: the set-up the managed object tests share: a model built and prepared
// as the system's, a coordinator with an in-memory store and a main-queue context of the system.
#pragma once

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBManagedObjectModel.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"

#include <gtest/gtest.h>

namespace HBManagedObjectTesting {

// The builder's model as the platform builds it (nil, with the problem reported, when it
// cannot be built).
inline Ref<NSManagedObjectModel> builtModel(objectgraph::ModelBuilder& builder) {
  QString problem;
  const Ref<NSManagedObjectModel> model = builder.build(&problem);
  EXPECT_TRUE(model) << problem.toStdString();
  return model;
}

// The builder's model rebuilt with the system's entities and prepared (nil when it cannot be
// built).
inline Ref<HBManagedObjectModel> preparedModel(objectgraph::ModelBuilder& builder) {
  const Ref<NSManagedObjectModel> source = builtModel(builder);
  if (!source) return nullptr;
  const Ref<HBManagedObjectModel> model = HBManagedObjectModel::alloc()->initWithModel(source);
  model->prepareEntities();
  return model;
}

inline Ref<NSPersistentStore> addInMemoryStore(const Ref<NSPersistentStoreCoordinator>& coordinator) {
  const Ref<NSPersistentStore> store =
      coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(u"InMemory"_qs, QString(), nullptr, nullptr, nullptr);
  EXPECT_TRUE(store);
  return store;
}

// A coordinator of the model with one in-memory store.
inline Ref<NSPersistentStoreCoordinator> inMemoryCoordinator(const Ref<NSManagedObjectModel>& model) {
  const Ref<NSPersistentStoreCoordinator> coordinator =
      NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
  addInMemoryStore(coordinator);
  return coordinator;
}

// A context of the system on the main queue, on the coordinator.
inline Ref<HBManagedObjectContext> newContext(const Ref<NSPersistentStoreCoordinator>& coordinator) {
  const Ref<HBManagedObjectContext> context =
      HBManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType).as<HBManagedObjectContext>();
  context->setPersistentStoreCoordinator(coordinator);
  return context;
}

// One prepared model per describing function, made on first use and kept for the process:
// accessors made at run time stay with their class, bound to one entity per class.
template <objectgraph::ModelBuilder& (*Describe)(objectgraph::ModelBuilder&)>
Ref<HBManagedObjectModel> sharedPreparedModel() {
  static Ref<HBManagedObjectModel>* model = [] {
    objectgraph::ModelBuilder builder;
    return new Ref<HBManagedObjectModel>(preparedModel(Describe(builder)));
  }();
  return *model;
}

// A prepared model under a coordinator with one in-memory store, and a context on it; objects
// are inserted into the context unless another one is given.
struct StackParts {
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

// The model the builder describes, rebuilt with the system's entities and prepared, under an
// in-memory store, with a context of the system on the main queue. Accessors made at run time
// stay with their class for the process, bound to one entity per class: a test file builds its
// model once (sharedStack) and gives each test a new context.
struct Stack : StackParts {
  explicit Stack(objectgraph::ModelBuilder& builder) : Stack(preparedModel(builder)) {}
  explicit Stack(Ref<HBManagedObjectModel> prepared) {
    model = std::move(prepared);
    coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    store = addInMemoryStore(coordinator);
    context = newContext();
  }

  Ref<HBManagedObjectContext> newContext() const { return HBManagedObjectTesting::newContext(coordinator); }
};

// A test's view of a shared stack: its model and store with the test's own context.
struct StackView : StackParts {
  StackView(Stack& shared, Ref<HBManagedObjectContext> own) : StackParts{shared} { context = std::move(own); }
};

// One stack per describing function, made on first use and kept for the process.
template <objectgraph::ModelBuilder& (*Describe)(objectgraph::ModelBuilder&)>
Stack& sharedStack() {
  static Stack* stack = new Stack(sharedPreparedModel<Describe>());
  return *stack;
}

}  // namespace HBManagedObjectTesting
