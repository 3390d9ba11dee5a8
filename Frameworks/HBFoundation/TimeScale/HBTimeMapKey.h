// HBTimeMapKey: the key of a shared time map: its data sources and mix mode.
#pragma once

#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>


// Immutable; copy answers the receiver. Equal to another key with an equal set (members by
// isEqual) and the same mix mode. A one-member set mixes nothing, so its mode counts as 0.
class HBTimeMapKey : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBTimeMapKey, NSObject)
public:
  Ref<HBTimeMapKey> initWithDataSourcesMixMode(const Ref<NSSet>& dataSources, uint32_t mixMode);  // set not nil

  Ref<NSSet> dataSources() const { return dataSources_; }
  uint32_t mixMode() const { return mixMode_; }

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBTimeMapKey*>(this)); }

protected:
  HBTimeMapKey() = default;

private:
  Ref<NSSet> dataSources_;
  uint32_t mixMode_ = 0;
};
