// HBDerivedPropertyInstance: the flags in the dependency word and the ownership of copies.
#include "HBFoundation/CoreData/HBDerivedPropertyInstance.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDependency.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class InstanceTestObject : public HBManagedObject {
  HB_OBJECT(InstanceTestObject, HBManagedObject)
protected:
  InstanceTestObject() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(InstanceTestObject, HBManagedObject) {}

namespace {

TEST(HBDerivedPropertyInstance, FlagsLiveBesideTheDependencyPointer) {
  const Ref<InstanceTestObject> object = InstanceTestObject::alloc();
  HBDerivedPropertyInstance instance;
  EXPECT_EQ(instance.dependency(), nullptr);
  instance.setValid(true);
  instance.setCalculating(true);
  HBDerivedPropertyDependency* dependency = instance.ensureDependency(object.get(), nullptr);
  ASSERT_NE(dependency, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(dependency) % 16, 0u);
  // Made once, flags kept across the making, and the object is the dependency's objects.
  EXPECT_EQ(instance.ensureDependency(object.get(), nullptr), dependency);
  EXPECT_TRUE(instance.isValid());
  EXPECT_TRUE(instance.isCalculating());
  EXPECT_EQ(dependency->objects().get(), object.get());
  instance.setCalculating(false);
  EXPECT_TRUE(instance.isValid());
  EXPECT_FALSE(instance.isCalculating());
  EXPECT_EQ(instance.dependency(), dependency);
  instance.setValid(false);
  EXPECT_FALSE(instance.isValid());
  EXPECT_EQ(instance.dependency(), dependency);
}

TEST(HBDerivedPropertyInstance, CopiesRetainValueAndDependencyAndKeepFlags) {
  const Ref<InstanceTestObject> object = InstanceTestObject::alloc();
  const Ref<NSObject> value = NSObject::alloc();
  Ref<HBDerivedPropertyDependency> dependency;
  {
    HBDerivedPropertyInstance instance;
    instance.value = value;
    dependency = instance.ensureDependency(object.get(), nullptr);
    instance.setValid(true);
    const uint32_t dependencyCount = dependency->retainCount();
    const uint32_t valueCount = value->retainCount();
    {
      const HBDerivedPropertyInstance copy = instance;  // NOLINT(performance-unnecessary-copy-initialization)
      EXPECT_EQ(dependency->retainCount(), dependencyCount + 1);
      EXPECT_EQ(value->retainCount(), valueCount + 1);
      EXPECT_TRUE(copy.isValid());
      EXPECT_FALSE(copy.isCalculating());
      EXPECT_EQ(copy.dependency(), dependency.get());
    }
    EXPECT_EQ(dependency->retainCount(), dependencyCount);
    HBDerivedPropertyInstance moved = std::move(instance);
    EXPECT_EQ(dependency->retainCount(), dependencyCount);  // a move takes the reference over
    EXPECT_TRUE(moved.isValid());
    EXPECT_EQ(instance.dependency(), nullptr);  // NOLINT(bugprone-use-after-move)
    HBDerivedPropertyInstance assigned;
    assigned = moved;
    EXPECT_EQ(dependency->retainCount(), dependencyCount + 1);
    EXPECT_TRUE(assigned.isValid());
  }
  // Destroying the records released everything they held.
  EXPECT_EQ(dependency->retainCount(), 1u);
}

TEST(HBDerivedPropertyInstance, VectorOfInstancesKeepsDependenciesWhenMoved) {
  const Ref<InstanceTestObject> object = InstanceTestObject::alloc();
  std::vector<HBDerivedPropertyInstance> instances(2);
  HBDerivedPropertyDependency* dependency = instances[1].ensureDependency(object.get(), nullptr);
  instances[1].setValid(true);
  std::vector<HBDerivedPropertyInstance> taken = std::move(instances);
  EXPECT_EQ(taken[1].dependency(), dependency);
  EXPECT_TRUE(taken[1].isValid());
  EXPECT_FALSE(taken[0].isValid());
}

}  // namespace
