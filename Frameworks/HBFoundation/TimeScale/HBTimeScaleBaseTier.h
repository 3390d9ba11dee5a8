// HBTimeScaleBaseTier: what the time-scale base asks of each of its tiers.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <cstdint>

class HBTimeScaleBase;
class HBTimeScaleUnit;

// Adopted `virtual public` by the tiers of real and trial time scales. The base keeps its
// tiers as objects adopting this protocol and reaches them only through it.
class HBTimeScaleBaseTier {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBTimeScaleBaseTier() = default;

  virtual Ref<HBTimeScaleUnit> unit() = 0;
  virtual void setUnit(const Ref<HBTimeScaleUnit>& unit) = 0;
  virtual int64_t clusterSize() = 0;
  virtual void setClusterSize(int64_t clusterSize) = 0;
  // The width in points one cell of this tier needs, by the flavour (label width, the
  // delegate's suggestion, or the larger of the two).
  virtual double cellWidthForFlavor(int32_t flavor) = 0;
  virtual void flushFormatter() = 0;  // the label formatter depends on the locality
  virtual void flush() = 0;           // cached label widths and texts
  virtual void invalidateDelegateCellWidth() = 0;
  // A copy of the tier for another base (a trial time scale); an object adopting this protocol.
  virtual Id copyBaseWithTimeScaleBase(HBTimeScaleBase* base) = 0;
  virtual void dumpDescription() = 0;
};
