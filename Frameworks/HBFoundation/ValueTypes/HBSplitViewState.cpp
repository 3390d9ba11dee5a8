// HBSplitViewState: archive, property-list and XML forms, equality and description.
#include "HBFoundation/ValueTypes/HBSplitViewState.h"

#include "HBFoundation/Collections/HBMutableOrderedDictionary.h"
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

HB_IMPLEMENT_CLASS(HBSplitViewState, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  b.adopts(HBPListCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", HBSplitViewState, initWithCoder);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBSplitViewState>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBSplitViewState::classObject(), QStringLiteral("splitState"));
}

namespace {

// A double number from an XML attribute; nil when the attribute is missing.
Ref<NSNumber> numberAttribute(const Ref<NSXMLElement>& element, const QString& name) {
  const Ref<NSXMLNode> attribute = element->attributeForName(name);
  if (!attribute) return nullptr;
  return NSNumber::numberWithDouble(NS::doubleValue(attribute->stringValue()));
}

QString extentText(const Ref<NSNumber>& extent) { return extent ? extent->description() : u"empty"_qs; }

}  // namespace

Ref<HBSplitViewState> HBSplitViewState::initWithFirstExtentSecondExtentOrientationCollapseState(
    const Ref<NSNumber>& firstExtent, const Ref<NSNumber>& secondExtent, const Ref<NSNumber>& orientation,
    uint32_t collapseState) {
  if (!super::init()) return nullptr;
  firstExtent_ = firstExtent, secondExtent_ = secondExtent, orientation_ = orientation;
  collapseState_ = collapseState;
  return this;
}

Ref<HBSplitViewState> HBSplitViewState::initWithCoder(const Ref<NSCoder>& coder) {
  NSClass* number = NSNumber::classObject();
  const Ref<NSNumber> first = coder->decodeObjectOfClassForKey(number, u"firstExtent"_qs).as<NSNumber>();
  const Ref<NSNumber> second = coder->decodeObjectOfClassForKey(number, u"secondExtent"_qs).as<NSNumber>();
  const Ref<NSNumber> orientation = coder->decodeObjectOfClassForKey(number, u"orientation"_qs).as<NSNumber>();
  const uint32_t collapse = uint32_t(coder->decodeInt32ForKey(u"collapseState"_qs));
  if (coder->error()) return nullptr;
  return initWithFirstExtentSecondExtentOrientationCollapseState(first, second, orientation, collapse);
}

void HBSplitViewState::encodeWithCoder(const Ref<NSCoder>& coder) {
  coder->encodeObjectForKey(firstExtent_, u"firstExtent"_qs);
  coder->encodeObjectForKey(secondExtent_, u"secondExtent"_qs);
  coder->encodeObjectForKey(orientation_, u"orientation"_qs);
  coder->encodeInt32ForKey(int32_t(collapseState_), u"collapseState"_qs);
}

Id HBSplitViewState::initWithPListContextError(const Id& pList, const Id&, Ref<NSError>*) {
  const Ref<NSDictionary> dictionary = pList.as<NSDictionary>();
  const auto number = [&](const QString& key) {
    return dictionary ? dictionary->objectForKey(key).as<NSNumber>() : Ref<NSNumber>();
  };
  const Ref<NSNumber> collapse = number(u"collapseState"_qs);
  return Id(initWithFirstExtentSecondExtentOrientationCollapseState(number(u"firstExtent"_qs), number(u"secondExtent"_qs),
                                                                   number(u"orientation"_qs),
                                                                   collapse ? uint32_t(collapse->unsignedLongLongValue()) : 0));
}

Id HBSplitViewState::pListRepresentationWithOptionsContext(const Ref<NSDictionary>&, const Id&) {
  // Ordered, so that the written form lists the extents, the orientation and the collapse state
  // in this order.
  const Ref<HBMutableOrderedDictionary> pList = HBMutableOrderedDictionary::dictionaryWithCapacity(4);
  if (firstExtent_) pList->setObjectForKey(firstExtent_, u"firstExtent"_qs);
  if (secondExtent_) pList->setObjectForKey(secondExtent_, u"secondExtent"_qs);
  if (orientation_) pList->setObjectForKey(orientation_, u"orientation"_qs);
  pList->setObjectForKey(NSNumber::numberWithUnsignedLongLong(collapseState_), u"collapseState"_qs);
  return pList;
}

Ref<NSXMLElement> HBSplitViewState::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"splitState"_qs : name);
  const QString collapse = collapseState_ == 1 ? u"first"_qs : collapseState_ == 2 ? u"second"_qs : u"none"_qs;
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"collapse"_qs, collapse));
  if (orientation_) {
    element->addAttribute(NSXMLNode::attributeWithNameStringValue(
        u"orientation"_qs, orientation_->longLongValue() != 0 ? u"horizontal"_qs : u"vertical"_qs));
  }
  if (firstExtent_) {
    element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"first"_qs, HBXMLCoder::XMLCodingForNumber(firstExtent_)));
  }
  if (secondExtent_) {
    element->addAttribute(
        NSXMLNode::attributeWithNameStringValue(u"second"_qs, HBXMLCoder::XMLCodingForNumber(secondExtent_)));
  }
  return element;
}

Ref<HBSplitViewState> HBSplitViewState::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                     const Ref<HBXMLCoder>&, Ref<NSError>* error) {
  const Ref<NSXMLNode> collapseAttribute = element ? element->attributeForName(u"collapse"_qs) : nullptr;
  const QString collapse = collapseAttribute ? collapseAttribute->stringValue() : QString();
  uint32_t collapseState = 0;
  if (collapse == u"first") {
    collapseState = 1;
  } else if (collapse == u"second") {
    collapseState = 2;
  } else if (collapse != u"none") {
    if (error) {
      *error = NSError::errorWithDomainCodeLocalizationContextFormat(
          HBErrorDomain, HBErrorCodeInvalidXMLElement, Id(),
          u"Invalid collapse state in split view state element: %@"_qs, element);
    }
    return nullptr;
  }
  const Ref<NSXMLNode> orientationAttribute = element->attributeForName(u"orientation"_qs);
  const QString orientationText = orientationAttribute ? orientationAttribute->stringValue() : QString();
  Ref<NSNumber> orientation;
  if (orientationText == u"horizontal") orientation = NSNumber::numberWithLongLong(1);
  if (orientationText == u"vertical") orientation = NSNumber::numberWithLongLong(0);
  return initWithFirstExtentSecondExtentOrientationCollapseState(numberAttribute(element, u"first"_qs),
                                                                 numberAttribute(element, u"second"_qs), orientation,
                                                                 collapseState);
}

bool HBSplitViewState::isEqual(const NSObject* other) const {
  const auto* state = dynamic_cast<const HBSplitViewState*>(other);
  return state && state->collapseState_ == collapseState_ && NS::isEqual(state->orientation_, orientation_) &&
         NS::isEqual(state->firstExtent_, firstExtent_) && NS::isEqual(state->secondExtent_, secondExtent_);
}

uint64_t HBSplitViewState::hash() const {
  const auto part = [](const Ref<NSNumber>& n) { return n ? n->hash() : 0; };
  return ((17 * 37 + collapseState_) * 37 + part(orientation_)) * 37 + part(firstExtent_) * 37 + part(secondExtent_);
}

QString HBSplitViewState::description() const {
  const QString orientation =
      !orientation_ ? u"none"_qs : orientation_->longLongValue() != 0 ? u"horizontal"_qs : u"vertical"_qs;
  const char16_t* format = collapseState_ == 1 ? u"%@-(%@):%@" : collapseState_ == 2 ? u"%@-%@:(%@)" : u"%@-%@:%@";
  return NS::stringWithFormat(QString::fromUtf16(format), orientation, extentText(firstExtent_), extentText(secondExtent_));
}
