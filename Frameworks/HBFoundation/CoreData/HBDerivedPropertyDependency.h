// HBDerivedPropertyDependency: the dependency of one derived property, which flushes it on its
// objects when something the calculation read changes.
#pragma once

#include "HBFoundation/CoreData/HBDynamicDependency.h"

#include <QString>

class HBDerivedPropertyDefinition;

// Each derived property instance of a managed object owns one, made on first use. Registered
// with every property the last calculation read (in the per-property sets of the objects
// read), it flushes the derived property on its objects when fired. Its objects are the
// object whose property it is, or the collection of objects that one calculation served. The
// access preparers are the dependencies of properties with delayed flushing that the last
// calculation reached: nil, one dependency or an array; written by the calculation and dropped
// by a flush. Lives on its objects' context queue.
class HBDerivedPropertyDependency : public HBDynamicDependency {
  HB_OBJECT(HBDerivedPropertyDependency, HBDynamicDependency)
public:
  Ref<HBDerivedPropertyDependency> initWithProperty(HBDerivedPropertyDefinition* property);

  // Flushes the property on each of its objects, in the enumerable's order.
  void fire() override;
  void flush();
  // Reads the property through its getter on each of its objects.
  void access();
  // No object left that is not being deleted and still has a context (also: no objects).
  bool isDead() override;
  // The objects' short descriptions joined by "/", then "." and the property name.
  QString description() const override;

  HBDerivedPropertyDefinition* property() const;
  Id objects() const { return objects_; }
  void setObjects(const Id& objects) { objects_ = objects; }
  Id accessPreparers() const { return accessPreparers_; }
  void setAccessPreparers(const Id& accessPreparers) { accessPreparers_ = accessPreparers; }

protected:
  HBDerivedPropertyDependency();
  ~HBDerivedPropertyDependency() override;

private:
  Ref<HBDerivedPropertyDefinition> property_;
  Id objects_;          // HBEnumerable of managed objects
  Id accessPreparers_;  // HBEnumerable of HBDerivedPropertyDependency
};
