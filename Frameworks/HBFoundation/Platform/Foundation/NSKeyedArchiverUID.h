// NSKeyedArchiverUID: the object reference of keyed archives, a property-list value of its own.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

// Immutable: an index into the "$objects" array of a keyed archive. Binary property lists
// hold it as a node type of its own, which is how an archive tells a reference from an
// integer; keyed archives are written as binary property lists only.
class NSKeyedArchiverUID : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSKeyedArchiverUID, NSObject)
public:
  static Ref<NSKeyedArchiverUID> UIDWithValue(uint64_t value);
  uint64_t value() const { return value_; }

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override { return value_; }
  QString description() const override;  // "<CFKeyedArchiverUID>{value = 3}"
  Id copyWithZone(void*) const override { return Id(const_cast<NSKeyedArchiverUID*>(this)); }

protected:
  NSKeyedArchiverUID() = default;

private:
  uint64_t value_ = 0;
};
