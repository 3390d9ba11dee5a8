// HBScrollViewState: archive, property-list and XML forms, exact and fuzzy equality.
#include "HBFoundation/ValueTypes/HBScrollViewState.h"

#include "HBFoundation/Collections/HBOrderedDictionary.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>
#include <cmath>

HB_IMPLEMENT_CLASS(HBScrollViewState, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", HBScrollViewState, initWithCoder);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBScrollViewState>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBScrollViewState::classObject(),
                                                           QStringLiteral("scrollState"));
}

namespace {

bool nearlyEqual(double a, double b) { return std::fabs(a - b) <= 0.0000001 * std::max(std::fabs(a), std::fabs(b)); }

// The hash's truncation to 64 unsigned bits, defined for every double.
uint64_t truncatedOffsetToUInt64(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
  return uint64_t(int64_t(value));
}

}  // namespace

Ref<HBScrollViewState> HBScrollViewState::initWithVerticalPositionHorizontalPositionScaling(double verticalPosition,
                                                                                            double horizontalPosition,
                                                                                            double scaling) {
  if (!super::init()) return nullptr;
  verticalPosition_ = verticalPosition, horizontalPosition_ = horizontalPosition, scaling_ = scaling;
  return this;
}

Ref<HBScrollViewState> HBScrollViewState::initWithCoder(const Ref<NSCoder>& coder) {
  const double vertical = coder->decodeDoubleForKey(u"verticalPosition"_qs);
  const double horizontal = coder->decodeDoubleForKey(u"horizontalPosition"_qs);
  const double scaling = coder->decodeDoubleForKey(u"scaling"_qs);
  if (coder->error()) return nullptr;
  return initWithVerticalPositionHorizontalPositionScaling(vertical, horizontal, scaling);
}

void HBScrollViewState::encodeWithCoder(const Ref<NSCoder>& coder) {
  coder->encodeDoubleForKey(verticalPosition_, u"verticalPosition"_qs);
  coder->encodeDoubleForKey(horizontalPosition_, u"horizontalPosition"_qs);
  coder->encodeDoubleForKey(scaling_, u"scaling"_qs);
}

Ref<HBScrollViewState> HBScrollViewState::initWithPList(const Id& pList) {
  const Ref<NSDictionary> dictionary = pList.as<NSDictionary>();
  const auto value = [&](const QString& key) {
    const Ref<NSNumber> number = dictionary ? dictionary->objectForKey(key).as<NSNumber>() : Ref<NSNumber>();
    return number ? number->doubleValue() : 0.0;
  };
  return initWithVerticalPositionHorizontalPositionScaling(value(u"verticalPosition"_qs),
                                                          value(u"horizontalPosition"_qs), value(u"scaling"_qs));
}

Ref<NSDictionary> HBScrollViewState::pListRepresentation() const {
  return HBOrderedDictionary::of({{u"verticalPosition"_qs, NSNumber::numberWithDouble(verticalPosition_)},
                                  {u"horizontalPosition"_qs, NSNumber::numberWithDouble(horizontalPosition_)},
                                  {u"scaling"_qs, NSNumber::numberWithDouble(scaling_)}});
}

Ref<NSXMLElement> HBScrollViewState::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"scrollState"_qs : name);
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"v"_qs, HBXMLCoder::XMLCodingForDouble(verticalPosition_)));
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"h"_qs, HBXMLCoder::XMLCodingForDouble(horizontalPosition_)));
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"s"_qs, HBXMLCoder::XMLCodingForDouble(scaling_)));
  return element;
}

Ref<HBScrollViewState> HBScrollViewState::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                       const Ref<HBXMLCoder>&, Ref<NSError>* error) {
  const Ref<NSXMLNode> v = element ? element->attributeForName(u"v"_qs) : nullptr;
  const Ref<NSXMLNode> h = element ? element->attributeForName(u"h"_qs) : nullptr;
  const Ref<NSXMLNode> s = element ? element->attributeForName(u"s"_qs) : nullptr;
  if (!v || !h || !s) {
    if (error) {
      *error = NSError::errorWithDomainCodeLocalizationContextFormat(HBErrorDomain, HBErrorCodeInvalidXMLElement, Id(),
                                                                     u"Invalid scrollState XML element: %@"_qs, element);
    }
    return nullptr;
  }
  return initWithVerticalPositionHorizontalPositionScaling(
      NS::doubleValue(v->stringValue()), NS::doubleValue(h->stringValue()), NS::doubleValue(s->stringValue()));
}

bool HBScrollViewState::isEqual(const NSObject* other) const {
  const auto* state = dynamic_cast<const HBScrollViewState*>(other);
  return state && state->verticalPosition_ == verticalPosition_ && state->horizontalPosition_ == horizontalPosition_ &&
         state->scaling_ == scaling_;
}

bool HBScrollViewState::isEqualFuzzy(const Id& other) {
  const Ref<HBScrollViewState> state = other.as<HBScrollViewState>();
  return state && nearlyEqual(state->verticalPosition_, verticalPosition_) &&
         nearlyEqual(state->horizontalPosition_, horizontalPosition_) && nearlyEqual(state->scaling_, scaling_);
}

uint64_t HBScrollViewState::hash() const {
  const uint64_t a = 37 * truncatedOffsetToUInt64(1000 * verticalPosition_ + 629);
  const uint64_t b = 37 * truncatedOffsetToUInt64(1000 * horizontalPosition_ + double(a));
  return truncatedOffsetToUInt64(1000 * scaling_ + double(b));
}

QString HBScrollViewState::description() const {
  return NS::stringWithFormat(u"verticalPosition: %g horizontalPosition: %g scaling: %g"_qs, verticalPosition_,
                              horizontalPosition_, scaling_);
}
