// HBSplitViewState: the divider position, orientation and collapse state of a split view,
// as an immutable stored value.
#pragma once

#include "HBFoundation/ValueTypes/HBPListCoding.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

class NSNumber;

// Extents and orientation are numbers or nil (not set); orientation 0 is vertical, 1
// horizontal; collapse state 0 none, 1 first pane, 2 second pane. Stored forms: keyed
// archive "firstExtent", "secondExtent", "orientation" (numbers) and "collapseState" (32-bit);
// property list an ordered dictionary of "firstExtent", "secondExtent", "orientation" (each
// when set) and "collapseState", in this order; XML
// element "splitState" with "collapse" ("first", "second", "none"), "orientation"
// ("horizontal", "vertical"; when set), "first" and "second" (when set). Immutable; any thread.
class HBSplitViewState : public NSObject,
                         virtual public NSSecureCoding,
                         virtual public HBXMLCoding,
                         virtual public HBPListCoding,
                         virtual public NSCopying {
  HB_OBJECT(HBSplitViewState, NSObject)
public:
  Ref<HBSplitViewState> initWithFirstExtentSecondExtentOrientationCollapseState(const Ref<NSNumber>& firstExtent,
                                                                                const Ref<NSNumber>& secondExtent,
                                                                                const Ref<NSNumber>& orientation,
                                                                                uint32_t collapseState);
  Ref<HBSplitViewState> initWithCoder(const Ref<NSCoder>& coder);
  // Never fails: missing keys are nil, a missing collapse state 0; values of the wrong kind
  // count as missing.
  Id initWithPListContextError(const Id& pList, const Id& context, Ref<NSError>* error) override;
  // Fails (HBErrorDomain 32) when "collapse" is missing or none of "first", "second", "none".
  Ref<HBSplitViewState> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                                     Ref<NSError>* error);

  Ref<NSNumber> firstExtent() const { return firstExtent_; }
  Ref<NSNumber> secondExtent() const { return secondExtent_; }
  Ref<NSNumber> orientation() const { return orientation_; }
  uint32_t collapseState() const { return collapseState_; }

  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  Id pListRepresentationWithOptionsContext(const Ref<NSDictionary>& options, const Id& context) override;
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // "horizontal-200:450"; "none-…" without orientation, "empty" for a missing extent, the
  // collapsed pane's extent in brackets.
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBSplitViewState*>(this)); }

protected:
  HBSplitViewState() = default;

private:
  Ref<NSNumber> firstExtent_;
  Ref<NSNumber> secondExtent_;
  Ref<NSNumber> orientation_;
  uint32_t collapseState_ = 0;
};
