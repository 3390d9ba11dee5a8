// NSFetchIndexElementDescription: one property of a fetch index, with its direction.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

class NSFetchIndexDescription;
class NSPropertyDescription;

enum NSFetchIndexElementType : uint64_t {
  NSFetchIndexElementTypeBinary = 0,
  NSFetchIndexElementTypeRTree = 1,  // kept; indexes are always B-trees here
};

// Settable while its model is editable, immutable afterwards. Holds its property without
// ownership (weakly): the entity owns it.
class NSFetchIndexElementDescription : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSFetchIndexElementDescription, NSObject)
public:
  Ref<NSFetchIndexElementDescription> initWithPropertyCollationType(const Ref<NSPropertyDescription>& property,
                                                                    NSFetchIndexElementType collationType);

  Ref<NSPropertyDescription> property() const;
  void setProperty(const Ref<NSPropertyDescription>& property);
  NSFetchIndexElementType collationType() const { return collationType_; }
  void setCollationType(NSFetchIndexElementType type);
  bool isAscending() const { return isAscending_; }  // true by default
  void setAscending(bool ascending);
  Ref<NSFetchIndexDescription> indexDescription() const;  // nil before it is in an index

  Id copyWithZone(void*) const override;

protected:
  NSFetchIndexElementDescription() = default;
  ~NSFetchIndexElementDescription() override;

private:
  friend class NSFetchIndexDescription;
  void checkEditable() const;

  WeakRef<NSPropertyDescription> property_;
  NSFetchIndexElementType collationType_ = NSFetchIndexElementTypeBinary;
  bool isAscending_ = true;
  NSFetchIndexDescription* index_ = nullptr;  // held without ownership: the index holds this
};
