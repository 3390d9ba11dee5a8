// HBSortDescriptor: the system's sort descriptor: a key path, a direction and the classes it applies to.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSKeyPath;
class NSSet;

// Immutable; any thread. Does no comparing itself: NSArray(HBExtensions) compares objects
// under a list of these (compareObjectWithObjectUsingDescriptorsLocaleMapping), reading each
// object's value with valueForObject(). Limited to classes, a descriptor gives no value for
// objects of other classes, so in a list mixing classes the next descriptor decides for them.
class HBSortDescriptor : public NSObject {
  HB_OBJECT(HBSortDescriptor, NSObject)
public:
  static Ref<HBSortDescriptor> sortDescriptorWithKeyPathAscending(const QString& keyPath, bool ascending);
  // objectClasses: a set of class objects; nil applies to every object, an empty set to none.
  static Ref<HBSortDescriptor> sortDescriptorWithKeyPathAscendingObjectClasses(const QString& keyPath, bool ascending,
                                                                              const Ref<NSSet>& objectClasses);
  Ref<HBSortDescriptor> initWithKeyPathAscendingObjectClasses(const QString& keyPath, bool ascending,
                                                              const Ref<NSSet>& objectClasses);

  QString keyPath() const;
  bool ascending() const { return ascending_; }
  const Ref<NSSet>& objectClasses() const { return objectClasses_; }

  // True when there are no classes (nil) or the object is of kind of one of them.
  bool isObjectInClasses(const Id& object) const;
  // The object's value for the key path when it is in the classes; else nil (nil for nil).
  Id valueForObject(const Id& object) const;

  QString description() const override;

protected:
  HBSortDescriptor() = default;

private:
  Ref<NSKeyPath> keyPath_;  // split once; nil for an empty key path (the object itself)
  bool ascending_ = true;
  Ref<NSSet> objectClasses_;
};
