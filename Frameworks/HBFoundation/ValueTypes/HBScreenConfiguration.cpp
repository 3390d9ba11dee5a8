// HBScreenConfiguration: the shared configurations, ordering, and the archive, XML and
// property-list forms.
#include "HBFoundation/ValueTypes/HBScreenConfiguration.h"

#include "HBFoundation/Collections/HBMutableOrderedDictionary.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/ValueTypes/HBRect.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QStringList>

#include <array>

HB_IMPLEMENT_CLASS(HBScreenConfiguration, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  b.adopts(HBPListCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", HBScreenConfiguration, initWithCoder);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBScreenConfiguration>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBScreenConfiguration::classObject(),
                                                           QStringLiteral("screenConfiguration"));
}

namespace {

const std::array<const char16_t*, 5> kTypeTexts = {u"none", u"mac", u"iphone", u"ipad", u"web"};

// Made once, safely from any thread, and kept for the process.
HBScreenConfiguration* sharedConfiguration(int32_t type) {
  return HBScreenConfiguration::alloc()->initWithTypeScreenFrames(type, nullptr).detach();
}

Ref<NSError> configurationError(int64_t code, const QString& format, const Id& argument) {
  return NSError::errorWithDomainCodeLocalizationContextFormat(HBErrorDomain, code, Id(), format, argument);
}

}  // namespace

Ref<HBScreenConfiguration> HBScreenConfiguration::noneScreenConfiguration() {
  static HBScreenConfiguration* const shared = sharedConfiguration(HBScreenConfigurationTypeNone);
  return shared;
}

Ref<HBScreenConfiguration> HBScreenConfiguration::defaultiPhoneScreenConfiguration() {
  static HBScreenConfiguration* const shared = sharedConfiguration(HBScreenConfigurationTypeiPhone);
  return shared;
}

Ref<HBScreenConfiguration> HBScreenConfiguration::defaultiPadScreenConfiguration() {
  static HBScreenConfiguration* const shared = sharedConfiguration(HBScreenConfigurationTypeiPad);
  return shared;
}

Ref<HBScreenConfiguration> HBScreenConfiguration::defaultWebScreenConfiguration() {
  static HBScreenConfiguration* const shared = sharedConfiguration(HBScreenConfigurationTypeWeb);
  return shared;
}

QString HBScreenConfiguration::stringForType(int32_t type) {
  if (type < 0 || type >= int32_t(kTypeTexts.size())) return QString();
  return QString::fromUtf16(kTypeTexts[size_t(type)]);
}

bool HBScreenConfiguration::typeForString(int32_t* type, const QString& string) {
  for (size_t i = 0; i < kTypeTexts.size(); ++i) {
    if (string != QStringView(kTypeTexts[i])) continue;
    if (type) *type = int32_t(i);
    return true;
  }
  return false;
}

Ref<HBScreenConfiguration> HBScreenConfiguration::initWithTypeScreenFrames(int32_t type,
                                                                           const Ref<NSArray>& screenFrames) {
  if (!super::init()) return nullptr;
  type_ = type;
  if (NS::count(screenFrames) > 0) screenFrames_ = screenFrames->copy().as<NSArray>();
  return this;
}

Ref<HBScreenConfiguration> HBScreenConfiguration::initWithCoder(const Ref<NSCoder>& coder) {
  const int32_t type = coder->decodeInt32ForKey(u"type"_qs);
  const Id frames = coder->decodeObjectOfClassesForKey(
      NSSet::of({Id(NSArray::classObject()), Id(HBRect::classObject())}), u"screenFrames"_qs);
  if (coder->error()) return nullptr;
  // The allowed classes admit a rectangle on its own, and an array may hold any of them.
  const Ref<NSArray> array = frames.as<NSArray>();
  if (frames && !array) return nullptr;
  if (array) {
    for (const Id& frame : *array) {
      if (!frame.as<HBRect>()) return nullptr;
    }
  }
  return initWithTypeScreenFrames(type, array);
}

void HBScreenConfiguration::encodeWithCoder(const Ref<NSCoder>& coder) {
  coder->encodeInt32ForKey(type_, u"type"_qs);
  coder->encodeObjectForKey(screenFrames_, u"screenFrames"_qs);
}

Ref<NSXMLElement> HBScreenConfiguration::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"screenConfiguration"_qs : name);
  // A type outside 0 to 4 has no text; the attribute is then left out, so that reading the
  // element refuses it instead of taking another type.
  const QString typeText = stringForType(type_);
  if (!typeText.isNull()) element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"type"_qs, typeText));
  if (screenFrames_) {
    for (const Id& frame : *screenFrames_) element->addChild(frame.as<HBRect>()->XMLElementWithNameCoder(u"screen"_qs, coder));
  }
  return element;
}

Ref<HBScreenConfiguration> HBScreenConfiguration::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                               const Ref<HBXMLCoder>& coder,
                                                                               Ref<NSError>* error) {
  const Ref<NSMutableArray> frames = NSMutableArray::array();
  if (element) {
    for (const Id& child : NS::enumerable(element->elementsForName(u"screen"_qs))) {
      const Ref<HBRect> frame = HBRect::alloc()->initWithXMLElementCoderError(child.as<NSXMLElement>(), coder, error);
      if (!frame) return nullptr;
      frames->addObject(frame);
    }
  }
  const Ref<NSXMLNode> typeAttribute = element ? element->attributeForName(u"type"_qs) : nullptr;
  int32_t type = 0;
  if (!typeAttribute || !typeForString(&type, typeAttribute->stringValue())) {
    if (error) *error = configurationError(HBErrorCodeInvalidXMLElement, u"Invalid screenConfiguration element: %@"_qs, element);
    return nullptr;
  }
  return initWithTypeScreenFrames(type, frames);
}

Id HBScreenConfiguration::pListRepresentationWithOptionsContext(const Ref<NSDictionary>& options, const Id& context) {
  const Ref<HBMutableOrderedDictionary> pList = HBMutableOrderedDictionary::dictionaryWithCapacity(2);
  // A type outside 0 to 4 has no text; as in the XML form it is left out, and reading refuses it.
  const QString typeText = stringForType(type_);
  if (!typeText.isNull()) pList->setObjectForKey(typeText, u"type"_qs);
  if (screenFrames_) {
    const Ref<NSMutableArray> screens = NSMutableArray::arrayWithCapacity(screenFrames_->count());
    for (const Id& frame : *screenFrames_) {
      screens->addObject(frame.as<HBRect>()->pListRepresentationWithOptionsContext(options, context));
    }
    pList->setObjectForKey(screens, u"screens"_qs);
  }
  return pList;
}

Id HBScreenConfiguration::initWithPListContextError(const Id& pList, const Id& context, Ref<NSError>* error) {
  const Ref<NSDictionary> dictionary = pList.as<NSDictionary>();
  if (!dictionary) {
    if (error) *error = configurationError(33, u"Illegal screen configuration pList: %@"_qs, pList);
    return nullptr;
  }
  const Ref<NSString> typeText = dictionary->objectForKey(u"type"_qs).as<NSString>();
  int32_t type = 0;
  if (!typeText || !typeForString(&type, typeText->string())) {
    if (error) *error = configurationError(33, u"Invalid screen configuration pList: %@"_qs, pList);
    return nullptr;
  }
  const Ref<NSMutableArray> frames = NSMutableArray::array();
  for (const Id& screen : NS::enumerable(dictionary->objectForKey(u"screens"_qs))) {
    const Id frame = HBRect::alloc()->initWithPListContextError(screen, context, error);
    if (!frame) return nullptr;
    frames->addObject(frame);
  }
  return Id(initWithTypeScreenFrames(type, frames));
}

QString HBScreenConfiguration::shortDescription() {
  QStringList frames;
  if (screenFrames_) {
    for (const Id& frame : *screenFrames_) frames << frame.as<HBRect>()->stringRepresentation();
  }
  return stringForType(type_) + u'(' + frames.join(u'/') + u')';
}

NSComparisonResult HBScreenConfiguration::compare(const Id& other) {
  const Ref<HBScreenConfiguration> configuration = other.as<HBScreenConfiguration>();
  if (!configuration) return NSOrderedDescending;
  if (type_ != configuration->type_) return type_ < configuration->type_ ? NSOrderedAscending : NSOrderedDescending;
  const uint64_t mine = NS::count(screenFrames_), theirs = NS::count(configuration->screenFrames_);
  if (mine != theirs) return mine < theirs ? NSOrderedAscending : NSOrderedDescending;
  for (uint64_t i = 0; i < mine; ++i) {
    const NSComparisonResult order = screenFrames_->objectAtIndex(i)->compare(configuration->screenFrames_->objectAtIndex(i));
    if (order != NSOrderedSame) return order;
  }
  return NSOrderedSame;
}

bool HBScreenConfiguration::isEqual(const NSObject* other) const {
  const auto* configuration = dynamic_cast<const HBScreenConfiguration*>(other);
  return configuration && configuration->type_ == type_ && NS::isEqual(configuration->screenFrames_, screenFrames_);
}

uint64_t HBScreenConfiguration::hash() const {
  return uint64_t(type_) * 37 + (screenFrames_ ? screenFrames_->hash() : 0);
}

QString HBScreenConfiguration::description() const {
  return NS::stringWithFormat(u"type: %@, screenFrames: %@"_qs, stringForType(type_), screenFrames_);
}
