// HBTimeMapKey: equality and hash over the set of sources and the mix mode.
#include "HBFoundation/TimeScale/HBTimeMapKey.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBTimeMapKey, NSObject) {
  b.property("dataSources", &HBTimeMapKey::dataSources);
  b.property("mixMode", &HBTimeMapKey::mixMode);
}

Ref<HBTimeMapKey> HBTimeMapKey::initWithDataSourcesMixMode(const Ref<NSSet>& dataSources, uint32_t mixMode) {
  HBAssert(dataSources, "a time-map key needs its set of sources");
  if (!super::init()) return nullptr;
  dataSources_ = dataSources->copy().as<NSSet>();
  mixMode_ = dataSources_->count() == 1 ? 0 : mixMode;
  return this;
}

bool HBTimeMapKey::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* key = dynamic_cast<const HBTimeMapKey*>(other);
  return key && mixMode_ == key->mixMode_ && dataSources_->isEqual(key->dataSources_.get());
}

uint64_t HBTimeMapKey::hash() const { return dataSources_->hash() * 37 + mixMode_ + 23273; }
