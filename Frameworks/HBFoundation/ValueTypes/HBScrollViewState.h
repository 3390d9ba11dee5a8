// HBScrollViewState: the scroll position and magnification of a scroll view, as an
// immutable stored value.
#pragma once

#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

// Stored forms: keyed archive "verticalPosition", "horizontalPosition", "scaling" (doubles);
// property list an ordered dictionary of the same three numbers in this order; XML element "scrollState" with "v",
// "h" and "s". Not copied (it has no copy). Immutable; any thread.
class HBScrollViewState : public NSObject, virtual public NSSecureCoding, virtual public HBXMLCoding {
  HB_OBJECT(HBScrollViewState, NSObject)
public:
  Ref<HBScrollViewState> initWithVerticalPositionHorizontalPositionScaling(double verticalPosition,
                                                                           double horizontalPosition, double scaling);
  Ref<HBScrollViewState> initWithCoder(const Ref<NSCoder>& coder);
  // Each key's double value, 0 when missing (or not a number).
  Ref<HBScrollViewState> initWithPList(const Id& pList);
  // Fails (HBErrorDomain 32) unless "v", "h" and "s" are all there.
  Ref<HBScrollViewState> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                                      Ref<NSError>* error);

  double verticalPosition() const { return verticalPosition_; }
  double horizontalPosition() const { return horizontalPosition_; }
  double scaling() const { return scaling_; }
  Ref<NSDictionary> pListRepresentation() const;

  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;

  bool isEqual(const NSObject* other) const override;  // all three exactly equal
  // Each value within 1e-7 of the larger magnitude of the pair.
  bool isEqualFuzzy(const Id& other) override;
  uint64_t hash() const override;
  QString description() const override;  // "verticalPosition: %g horizontalPosition: %g scaling: %g"

protected:
  HBScrollViewState() = default;

private:
  double verticalPosition_ = 0;
  double horizontalPosition_ = 0;
  double scaling_ = 0;
};
