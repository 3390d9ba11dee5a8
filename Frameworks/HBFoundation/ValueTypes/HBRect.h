// HBRect: an immutable rectangle value (a window frame, say) with its stored forms.
#pragma once

#include "HBFoundation/ValueTypes/HBPListCoding.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

// Any of x, y, width and height may be NaN, meaning no value. Equality, hash and order look
// at the components rounded to single precision, NaN equal to NaN. Stored forms: keyed
// archive "x", "y", "w", "h" (doubles); property list the text "%g, %g, %g, %g"; XML element
// "rect" with the attributes "x", "y", "w", "h" at single precision, each only when not NaN.
// Immutable; any thread.
class HBRect : public NSObject,
               virtual public NSSecureCoding,
               virtual public HBXMLCoding,
               virtual public HBPListCoding,
               virtual public NSCopying {
  HB_OBJECT(HBRect, NSObject)
public:
  Ref<HBRect> initWithCGRect(NSRect rect);
  // "x, y, w, h": each part trimmed; "nan" is NaN, any other text its double value (0 for
  // text that is no number). Nil unless there are exactly four parts.
  Ref<HBRect> initWithStringRepresentation(const QString& string);
  Ref<HBRect> initWithCoder(const Ref<NSCoder>& coder);
  // A string through initWithStringRepresentation (four parts or nil, without an error);
  // anything else fails with HBErrorDomain 33 "Illegal rect value: %@".
  Id initWithPListContextError(const Id& pList, const Id& context, Ref<NSError>* error) override;
  // Never fails: a missing attribute is NaN.
  Ref<HBRect> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                           Ref<NSError>* error);

  NSRect CGRect() const { return rect_; }
  QString stringRepresentation() const;  // "%g, %g, %g, %g"; NaN as "nan"

  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  Id pListRepresentationWithOptionsContext(const Ref<NSDictionary>& options, const Id& context) override;
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;

  // 1 without another rectangle; otherwise the first unequal component (x, y, width, height,
  // at single precision) decides: 1 when only the receiver's is NaN, else -1 (the order the
  // stored configurations have always had); 0 when all are equal.
  NSComparisonResult compare(const Id& other) override;
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;  // "<HBRect: 0x…> - x y w h"
  Id copyWithZone(void*) const override { return Id(const_cast<HBRect*>(this)); }

protected:
  HBRect() = default;

private:
  NSRect rect_;
};
