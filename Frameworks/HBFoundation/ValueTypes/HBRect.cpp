// HBRect: text, property-list, archive and XML forms; equality at single precision.
#include "HBFoundation/ValueTypes/HBRect.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QStringList>

#include <array>
#include <cmath>

HB_IMPLEMENT_CLASS(HBRect, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  b.adopts(HBPListCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", HBRect, initWithCoder);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBRect>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBRect::classObject(), QStringLiteral("rect"));
}

namespace {

std::array<double, 4> componentsOf(const NSRect& rect) {
  return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// Equal at single precision, NaN equal to NaN.
bool sameComponent(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return float(a) == float(b);
}

const char* const kAttributeNames[4] = {"x", "y", "w", "h"};

// The wrap-around conversion the hash wants, defined for every double (C++ leaves negative
// and huge values undefined).
uint64_t truncatedToUInt64(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
  return uint64_t(int64_t(value));
}

}  // namespace

Ref<HBRect> HBRect::initWithCGRect(NSRect rect) {
  if (!super::init()) return nullptr;
  rect_ = rect;
  return this;
}

Ref<HBRect> HBRect::initWithStringRepresentation(const QString& string) {
  const QStringList parts = string.split(u',');
  if (parts.size() != 4) return nullptr;
  std::array<double, 4> values{};
  for (int i = 0; i < 4; ++i) {
    const QString part = HB::stringByTrimmingSpaces(parts[i]);
    values[i] = part == u"nan" ? NAN : NS::doubleValue(part);
  }
  return initWithCGRect(NSMakeRect(values[0], values[1], values[2], values[3]));
}

Ref<HBRect> HBRect::initWithCoder(const Ref<NSCoder>& coder) {
  const double x = coder->decodeDoubleForKey(u"x"_qs), y = coder->decodeDoubleForKey(u"y"_qs);
  const double w = coder->decodeDoubleForKey(u"w"_qs), h = coder->decodeDoubleForKey(u"h"_qs);
  if (coder->error()) return nullptr;
  return initWithCGRect(NSMakeRect(x, y, w, h));
}

void HBRect::encodeWithCoder(const Ref<NSCoder>& coder) {
  coder->encodeDoubleForKey(rect_.origin.x, u"x"_qs);
  coder->encodeDoubleForKey(rect_.origin.y, u"y"_qs);
  coder->encodeDoubleForKey(rect_.size.width, u"w"_qs);
  coder->encodeDoubleForKey(rect_.size.height, u"h"_qs);
}

QString HBRect::stringRepresentation() const {
  return NS::stringWithFormat(u"%g, %g, %g, %g"_qs, rect_.origin.x, rect_.origin.y, rect_.size.width,
                              rect_.size.height);
}

Id HBRect::initWithPListContextError(const Id& pList, const Id&, Ref<NSError>* error) {
  const Ref<NSString> string = pList.as<NSString>();
  if (!string) {
    if (error) {
      *error = NSError::errorWithDomainCodeLocalizationContextFormat(HBErrorDomain, 33, Id(),
                                                                     u"Illegal rect value: %@"_qs, pList);
    }
    return nullptr;
  }
  return Id(initWithStringRepresentation(string->string()));
}

Id HBRect::pListRepresentationWithOptionsContext(const Ref<NSDictionary>&, const Id&) {
  return stringRepresentation();
}

Ref<NSXMLElement> HBRect::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"rect"_qs : name);
  const std::array<double, 4> values = componentsOf(rect_);
  for (int i = 0; i < 4; ++i) {
    if (std::isnan(values[i])) continue;
    element->addAttribute(NSXMLNode::attributeWithNameStringValue(QString::fromLatin1(kAttributeNames[i]),
                                                                  HBXMLCoder::XMLCodingForFloat(float(values[i]))));
  }
  return element;
}

Ref<HBRect> HBRect::initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>&,
                                                 Ref<NSError>*) {
  std::array<double, 4> values{NAN, NAN, NAN, NAN};
  for (int i = 0; i < 4; ++i) {
    const Ref<NSXMLNode> attribute = element ? element->attributeForName(QString::fromLatin1(kAttributeNames[i])) : nullptr;
    if (attribute) values[i] = double(float(NS::doubleValue(attribute->stringValue())));
  }
  return initWithCGRect(NSMakeRect(values[0], values[1], values[2], values[3]));
}

NSComparisonResult HBRect::compare(const Id& other) {
  const Ref<HBRect> rect = other.as<HBRect>();
  if (!rect) return NSOrderedDescending;
  const std::array<double, 4> mine = componentsOf(rect_), theirs = componentsOf(rect->rect_);
  for (int i = 0; i < 4; ++i) {
    if (sameComponent(mine[i], theirs[i])) continue;
    return std::isnan(mine[i]) && !std::isnan(theirs[i]) ? NSOrderedDescending : NSOrderedAscending;
  }
  return NSOrderedSame;
}

bool HBRect::isEqual(const NSObject* other) const {
  const auto* rect = dynamic_cast<const HBRect*>(other);
  if (!rect) return false;
  const std::array<double, 4> mine = componentsOf(rect_), theirs = componentsOf(rect->rect_);
  for (int i = 0; i < 4; ++i) {
    if (!sameComponent(mine[i], theirs[i])) return false;
  }
  return true;
}

uint64_t HBRect::hash() const {
  // Hashes the components at single precision, so that equal rectangles hash alike.
  const std::array<double, 4> values = componentsOf(rect_);
  const auto single = [](double v) { return double(float(v)); };
  uint64_t h = std::isnan(values[0]) ? 17 : truncatedToUInt64(10 * single(values[0]) + 629);
  for (int i = 1; i < 4; ++i) {
    if (std::isnan(values[i])) continue;
    h = truncatedToUInt64(10 * single(values[i])) + 37 * h;
  }
  return h;
}

QString HBRect::description() const {
  return NS::stringWithFormat(u"%@ - %g %g %g %g"_qs, super::description(), rect_.origin.x, rect_.origin.y,
                              rect_.size.width, rect_.size.height);
}
