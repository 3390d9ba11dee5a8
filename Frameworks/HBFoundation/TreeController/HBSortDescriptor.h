// HBSortDescriptor: the system's sort descriptor: a key path, a direction and the classes it applies to.
#pragma once

#include "HBFoundation/ValueTypes/HBPListCoding.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSArray;
class NSClass;
class NSKeyPath;
class NSSet;

// Immutable; any thread. Does no comparing itself: NSArray(HBExtensions) compares objects
// under a list of these (compareObjectWithObjectUsingDescriptorsLocaleMapping), reading each
// object's value with valueForObject(). Limited to classes, a descriptor gives no value for
// objects of other classes, so in a list mixing classes the next descriptor decides for them.
//
// Stored forms, classes always by their names sorted ascending:
// - property list: an ordered dictionary "keyPath", "ascending" and, when asked for and there
//   are classes, "objectClasses" (array of names);
// - XML: element "sortDescriptor" (registered in the shared class map) with the attribute
//   "ascending" ("true"/"false"), one child "key value=…" per key path segment and one child
//   "class name=…" per class;
// - keyed archive: "keyPath", "ascending" (boolean), "objectClasses" (array, empty without).
// A stored class name that names no class refuses the whole descriptor in every form, so that
// a descriptor never silently applies to more objects than it was written for.
class HBSortDescriptor : public NSObject,
                         virtual public NSSecureCoding,
                         virtual public HBXMLCoding,
                         virtual public HBPListCoding,
                         virtual public NSCopying {
  HB_OBJECT(HBSortDescriptor, NSObject)
 public:
  static Ref<HBSortDescriptor> sortDescriptorWithKeyPathAscending(const QString& keyPath, bool ascending);
  // objectClasses: a set of class objects; nil applies to every object, an empty set to none.
  static Ref<HBSortDescriptor> sortDescriptorWithKeyPathAscendingObjectClasses(
      const QString& keyPath, bool ascending, const Ref<NSSet>& objectClasses);
  Ref<HBSortDescriptor> initWithKeyPathAscendingObjectClasses(const QString& keyPath, bool ascending,
                                                              const Ref<NSSet>& objectClasses);
  Ref<HBSortDescriptor> initWithCoder(const Ref<NSCoder>& coder);
  // Fails (HBErrorDomain 33, "Invalid sort descriptor plist: %@") unless a dictionary with a
  // string "keyPath", a number "ascending" when present (missing: ascending) and an array
  // "objectClasses" when present (missing or empty: all classes).
  Id initWithPListContextError(const Id& pList, const Id& context, Ref<NSError>* error) override;
  // Fails (HBErrorDomain 32) without a key segment or "ascending", or for an unknown class.
  Ref<HBSortDescriptor> initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                     const Ref<HBXMLCoder>& coder, Ref<NSError>* error);

  // The class names sorted ascending; empty without classes.
  Ref<NSArray> objectClassesNames() const;
  // Nil for a missing or empty list; else the classes named (nil when one names no class).
  static Ref<NSSet> objectClassesFromNames(const Ref<NSArray>& names);
  // For each descriptor that applies to the class (no classes, or a class it is a kind of):
  // a new descriptor limited to exactly that class; the others are left out.
  static Ref<NSArray> descriptorsMatchingObjectClassInDescriptors(const NSClass* cls,
                                                                  const Ref<NSArray>& descriptors);
  // The descriptors limited to classes none of which the class is a kind of.
  static Ref<NSArray> descriptorsNotMatchingObjectClassInDescriptors(const NSClass* cls,
                                                                     const Ref<NSArray>& descriptors);
  // 0: other key path; 1: same key path and direction; -1: same key path, other direction.
  int64_t compareToSortDescriptor(const Ref<HBSortDescriptor>& other) const;
  // Over the common length: the pairs' shared result, else 0 (also for no common part).
  static int64_t compareSortDescriptorsWithDescriptors(const Ref<NSArray>& first, const Ref<NSArray>& second);

  QString keyPath() const;
  bool ascending() const { return ascending_; }
  const Ref<NSSet>& objectClasses() const { return objectClasses_; }
  Ref<HBSortDescriptor> reversedSortDescriptor() const;

  // True when there are no classes (nil) or the object is of kind of one of them.
  bool isObjectInClasses(const Id& object) const;
  // The object's value for the key path when it is in the classes; else nil (nil for nil).
  Id valueForObject(const Id& object) const;

  Id pListRepresentationWithObjectClasses(bool withObjectClasses) const;
  // Always with the classes; options and context are not used.
  Id pListRepresentationWithOptionsContext(const Ref<NSDictionary>& options, const Id& context) override;
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;
  void encodeWithCoder(const Ref<NSCoder>& coder) override;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBSortDescriptor*>(this)); }

 protected:
  HBSortDescriptor();
  ~HBSortDescriptor() override;

 private:
  Ref<NSKeyPath> keyPath_;  // split once; nil for an empty key path (the object itself)
  bool ascending_ = true;
  Ref<NSSet> objectClasses_;
};
