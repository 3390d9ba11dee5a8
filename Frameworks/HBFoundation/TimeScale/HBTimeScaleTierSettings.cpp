// HBTimeScaleTierSettings: values, merging, mutability, equality and the property-list, XML
// and keyed-archive forms.
#include "HBFoundation/TimeScale/HBTimeScaleTierSettings.h"

#include "HBFoundation/Collections/HBMutableOrderedDictionary.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/ValueTypes/HBBoolValueType.h"
#include "HBFoundation/ValueTypes/HBDurationUnit.h"
#include "HBFoundation/ValueTypes/HBDurationUnitValueType.h"
#include "HBFoundation/ValueTypes/HBIntegerValueType.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBTimeScaleTierSettings, NSObject) {
  b.adopts(HBMutability::protocolObject());
  b.adopts(NSSecureCoding::protocolObject());
  b.adopts(HBPListCoding::protocolObject());
  HB_INITIALIZER(b, "init", HBTimeScaleTierSettings, init);
  HB_INITIALIZER(b, "initWithCoder:", HBTimeScaleTierSettings, initWithCoder);
  HB_CLASS_METHOD(b, "showsCurrentUnitValueType", HBTimeScaleTierSettings, showsCurrentUnitValueType);
  HB_CLASS_METHOD(b, "durationUnitValueType", HBTimeScaleTierSettings, durationUnitValueType);
  HB_CLASS_METHOD(b, "isUnitLockedValueType", HBTimeScaleTierSettings, isUnitLockedValueType);
  HB_CLASS_METHOD(b, "clusterSizeValueType", HBTimeScaleTierSettings, clusterSizeValueType);
  // The XML coder reads and sets the values by key.
  b.property("showsCurrentUnit", &HBTimeScaleTierSettings::showsCurrentUnit, &HBTimeScaleTierSettings::setShowsCurrentUnit);
  b.property("durationUnit", &HBTimeScaleTierSettings::durationUnit, &HBTimeScaleTierSettings::setDurationUnit);
  b.property("isUnitLocked", &HBTimeScaleTierSettings::isUnitLocked, &HBTimeScaleTierSettings::setIsUnitLocked);
  b.property("clusterSize", &HBTimeScaleTierSettings::clusterSize, &HBTimeScaleTierSettings::setClusterSize);
  b.property("styleIdentifiers", &HBTimeScaleTierSettings::styleIdentifiers,
             &HBTimeScaleTierSettings::setStyleIdentifiers);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBTimeScaleTierSettings>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBTimeScaleTierSettings::classObject(),
                                                           u"timeScaleTierSettings"_qs);
}

namespace {

HB_STRING_CONSTANT(kShowsCurrentUnitKey, "showsCurrentUnit");
HB_STRING_CONSTANT(kDurationUnitKey, "durationUnit");
HB_STRING_CONSTANT(kIsUnitLockedKey, "isUnitLocked");
HB_STRING_CONSTANT(kStyleIdentifiersKey, "styleIdentifiers");
HB_STRING_CONSTANT(kClusterSizeKey, "clusterSize");
HB_STRING_CONSTANT(kStyleElement, "style");
HB_STRING_CONSTANT(kIdentifierAttribute, "identifier");

constexpr int64_t kInvalidPListCode = 33;

// The units whose styles the stored forms write, in this order.
constexpr int32_t kFirstWrittenUnit = HBDurationUnitSecond;
constexpr int32_t kLastWrittenUnit = HBDurationUnitYear;

Ref<NSError> invalidPListError(const Id& pList) {
  return NSError::errorWithDomainCodeLocalizationContextFormat(
      HBErrorDomain, kInvalidPListCode, Id(), u"Could not time scale tier settings from pList '%@'."_qs, pList);
}

// The shared duration-unit type (singular names, no "none"): style keys of property lists.
Ref<NSFormatter> styleKeyFormatter(const Id& context, const Ref<NSDictionary>& options) {
  return meta<HBDurationUnitValueType>().valueType()->formatterForContextOptionsObjectKeyPath(context, options, nullptr,
                                                                                              QString());
}

QString attributeText(const Ref<NSXMLElement>& element, const QString& name) {
  const Ref<NSXMLNode> attribute = element->attributeForName(name);
  return attribute ? attribute->stringValue() : QString();
}

// The unit a formatter reads from the text; nil when the text does not parse to a number.
Ref<NSNumber> parsedUnit(const Ref<NSFormatter>& formatter, const QString& text) {
  if (!formatter || text.isNull()) return nullptr;
  Id value;
  if (!formatter->getObjectValueForStringError(&value, text, nullptr)) return nullptr;
  return value.as<NSNumber>();
}

uint64_t hashOf(const Id& value) { return value ? value->hash() : 0; }

}  // namespace

// MARK: Value types

Ref<HBValueType> HBTimeScaleTierSettings::ClassMethods::showsCurrentUnitValueType() {
  return meta<HBBoolValueType>().valueType();
}

Ref<HBValueType> HBTimeScaleTierSettings::ClassMethods::durationUnitValueType() {
  // Value types are immutable, so one instance serves every call.
  static HBDurationUnitValueType* const shared =
      HBDurationUnitValueType::alloc()->initWithUsesPluralFormIncludesNoUnit(false, false).detach();
  return shared;
}

Ref<HBValueType> HBTimeScaleTierSettings::ClassMethods::isUnitLockedValueType() {
  return meta<HBBoolValueType>().valueType();
}

Ref<HBValueType> HBTimeScaleTierSettings::ClassMethods::clusterSizeValueType() {
  return meta<HBIntegerValueType>().valueType();
}

// MARK: Values

Ref<HBTimeScaleTierSettings> HBTimeScaleTierSettings::init() {
  if (!super::init()) return nullptr;
  return this;
}

void HBTimeScaleTierSettings::assertMutable() const {
  if (isImmutable_) {
    NSException::raiseFormat(NSInternalInconsistencyException, u"%@ is immutable"_qs, description());
  }
}

void HBTimeScaleTierSettings::setShowsCurrentUnit(const Ref<NSNumber>& showsCurrentUnit) {
  assertMutable();
  showsCurrentUnit_ = showsCurrentUnit;
}

void HBTimeScaleTierSettings::setDurationUnit(const Ref<NSNumber>& durationUnit) {
  assertMutable();
  durationUnit_ = durationUnit;
}

void HBTimeScaleTierSettings::setIsUnitLocked(const Ref<NSNumber>& isUnitLocked) {
  assertMutable();
  isUnitLocked_ = isUnitLocked;
}

void HBTimeScaleTierSettings::setClusterSize(const Ref<NSNumber>& clusterSize) {
  assertMutable();
  clusterSize_ = clusterSize;
}

Ref<NSDictionary> HBTimeScaleTierSettings::styleIdentifiers() const { return styleIdentifiers_; }

void HBTimeScaleTierSettings::setStyleIdentifiers(const Ref<NSDictionary>& styleIdentifiers) {
  assertMutable();
  styleIdentifiers_ = styleIdentifiers ? NSMutableDictionary::dictionaryWithDictionary(styleIdentifiers) : nullptr;
}

void HBTimeScaleTierSettings::setStyleIdentifierForDurationUnit(const QString& styleIdentifier,
                                                                const Ref<NSNumber>& durationUnit) {
  assertMutable();
  HBAssert(durationUnit, "A style identifier needs a duration unit");
  if (!styleIdentifiers_) styleIdentifiers_ = NSMutableDictionary::dictionary();
  // While mutable the map is always our own mutable dictionary (see setStyleIdentifiers).
  const Ref<NSMutableDictionary> map = styleIdentifiers_.as<NSMutableDictionary>();
  if (styleIdentifier.isNull()) {
    map->removeObjectForKey(durationUnit);
  } else {
    map->setObjectForKey(Id(styleIdentifier), durationUnit);  // QString is a value: a copy already
  }
}

QString HBTimeScaleTierSettings::styleIdentifierForDurationUnit(const Ref<NSNumber>& durationUnit) const {
  if (!styleIdentifiers_ || !durationUnit) return QString();
  return HB::detail::unboxString(styleIdentifiers_->objectForKey(durationUnit));
}

void HBTimeScaleTierSettings::mergeWithSettings(const Ref<HBTimeScaleTierSettings>& other) {
  if (!other) return;
  if (other->showsCurrentUnit_) setShowsCurrentUnit(other->showsCurrentUnit_);
  if (other->durationUnit_) setDurationUnit(other->durationUnit_);
  if (other->isUnitLocked_) setIsUnitLocked(other->isUnitLocked_);
  if (other->styleIdentifiers_) setStyleIdentifiers(other->styleIdentifiers_);
  if (other->clusterSize_) setClusterSize(other->clusterSize_);
}

Ref<NSArray> HBTimeScaleTierSettings::settingsByMergingSettingsWithSettings(const Ref<NSArray>& first,
                                                                            const Ref<NSArray>& second) {
  const uint64_t count = NS::count(first);
  if (count != NS::count(second)) return second;
  const Ref<NSMutableArray> merged = NSMutableArray::arrayWithCapacity(count);
  for (uint64_t i = 0; i < count; ++i) {
    const Ref<HBTimeScaleTierSettings> settings = first->objectAtIndex(i)->mutableCopy().as<HBTimeScaleTierSettings>();
    HBAssert(settings, "Only tier settings can be merged, not %@", first->objectAtIndex(i));
    settings->mergeWithSettings(second->objectAtIndex(i).as<HBTimeScaleTierSettings>());
    merged->addObject(settings);
  }
  return merged;
}

// MARK: HBMutability

void HBTimeScaleTierSettings::makeImmutable() {
  if (isImmutable_) return;
  isImmutable_ = true;
  if (styleIdentifiers_) styleIdentifiers_ = styleIdentifiers_->copy().as<NSDictionary>();
}

Id HBTimeScaleTierSettings::copyWithZone(void* zone) const {
  if (isImmutable_) return Id(const_cast<HBTimeScaleTierSettings*>(this));
  const Ref<HBTimeScaleTierSettings> copy = mutableCopyWithZone(zone).as<HBTimeScaleTierSettings>();
  copy->makeImmutable();
  return copy;
}

Id HBTimeScaleTierSettings::mutableCopyWithZone(void*) const {
  const Ref<HBTimeScaleTierSettings> copy = class_()->createInstance().as<HBTimeScaleTierSettings>();
  HBAssert(copy, "%@ cannot make tier settings", class_());
  copy->init();
  copy->showsCurrentUnit_ = showsCurrentUnit_;
  copy->durationUnit_ = durationUnit_;
  copy->isUnitLocked_ = isUnitLocked_;
  copy->clusterSize_ = clusterSize_;
  copy->setStyleIdentifiers(styleIdentifiers_);
  return copy;
}

// MARK: Equality

bool HBTimeScaleTierSettings::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* settings = dynamic_cast<const HBTimeScaleTierSettings*>(other);
  return settings && NS::isEqual(showsCurrentUnit_, settings->showsCurrentUnit_) &&
         NS::isEqual(durationUnit_, settings->durationUnit_) && NS::isEqual(isUnitLocked_, settings->isUnitLocked_) &&
         NS::isEqual(styleIdentifiers_, settings->styleIdentifiers_) && NS::isEqual(clusterSize_, settings->clusterSize_);
}

uint64_t HBTimeScaleTierSettings::hash() const {
  uint64_t hash = 17;
  for (const Id& value : {Id(showsCurrentUnit_), Id(durationUnit_), Id(isUnitLocked_), Id(styleIdentifiers_),
                          Id(clusterSize_)}) {
    hash = 37 * hash + hashOf(value);
  }
  return hash;
}

QString HBTimeScaleTierSettings::description() const {
  return NS::stringWithFormat(u"<%@ showsCurrentUnit=%@ durationUnit=%@ isUnitLocked=%@ clusterSize=%@ styles=%@%@>"_qs,
                              className(), NS::description(showsCurrentUnit_), NS::description(durationUnit_),
                              NS::description(isUnitLocked_), NS::description(clusterSize_),
                              NS::description(styleIdentifiers_), isImmutable_ ? u" immutable"_qs : u""_qs);
}

// MARK: Keyed archive

Ref<HBTimeScaleTierSettings> HBTimeScaleTierSettings::initWithCoder(const Ref<NSCoder>& coder) {
  if (!init()) return nullptr;
  NSClass* number = NSNumber::classObject();
  showsCurrentUnit_ = coder->decodeObjectOfClassForKey(number, kShowsCurrentUnitKey).as<NSNumber>();
  durationUnit_ = coder->decodeObjectOfClassForKey(number, kDurationUnitKey).as<NSNumber>();
  isUnitLocked_ = coder->decodeObjectOfClassForKey(number, kIsUnitLockedKey).as<NSNumber>();
  clusterSize_ = coder->decodeObjectOfClassForKey(number, kClusterSizeKey).as<NSNumber>();
  const Id styles = coder->decodeObjectOfClassesForKey(
      NSSet::of({Id(NSDictionary::classObject()), Id(NSNumber::classObject()), Id(NSString::classObject())}),
      kStyleIdentifiersKey);
  if (coder->error()) return nullptr;
  // The allowed classes admit a number or a string on its own, and the map's entries may mix
  // them; only units to identifiers make a style map.
  const Ref<NSDictionary> map = styles.as<NSDictionary>();
  if (styles && !map) return nullptr;
  if (map) {
    for (const auto& [unit, identifier] : *map) {
      if (!HB::detail::isNumber(unit) || !HB::detail::isString(identifier)) return nullptr;
    }
    setStyleIdentifiers(map);
  }
  return this;
}

void HBTimeScaleTierSettings::encodeWithCoder(const Ref<NSCoder>& coder) {
  coder->encodeObjectForKey(showsCurrentUnit_, kShowsCurrentUnitKey);
  coder->encodeObjectForKey(durationUnit_, kDurationUnitKey);
  coder->encodeObjectForKey(isUnitLocked_, kIsUnitLockedKey);
  coder->encodeObjectForKey(styleIdentifiers_, kStyleIdentifiersKey);
  coder->encodeObjectForKey(clusterSize_, kClusterSizeKey);
}

// MARK: Property list

Id HBTimeScaleTierSettings::pListRepresentationWithOptionsContext(const Ref<NSDictionary>& options, const Id& context) {
  // Ordered, so that the written list reads in the order of the keys here.
  const Ref<HBMutableOrderedDictionary> pList = HBMutableOrderedDictionary::dictionaryWithCapacity(5);
  if (showsCurrentUnit_) pList->setObjectForKey(showsCurrentUnit_, Id(kShowsCurrentUnitKey.string()));
  if (durationUnit_) {
    const QString unit = formattedValueForKeyContextOptions(kDurationUnitKey, context, options);
    if (!unit.isNull()) pList->setObjectForKey(Id(unit), Id(kDurationUnitKey.string()));
  }
  if (isUnitLocked_) pList->setObjectForKey(isUnitLocked_, Id(kIsUnitLockedKey.string()));
  if (NS::count(styleIdentifiers_) > 0) {
    const Ref<NSFormatter> formatter = styleKeyFormatter(context, options);
    const Ref<HBMutableOrderedDictionary> styles = HBMutableOrderedDictionary::dictionary();
    for (int32_t unit = kFirstWrittenUnit; unit <= kLastWrittenUnit; ++unit) {
      const Ref<NSNumber> number = NSNumber::numberWithLongLong(unit);
      const QString identifier = styleIdentifierForDurationUnit(number);
      const QString key = formatter ? formatter->stringForObjectValue(number) : QString();
      if (!identifier.isNull() && !key.isNull()) styles->setObjectForKey(Id(identifier), Id(key));
    }
    pList->setObjectForKey(styles, Id(kStyleIdentifiersKey.string()));
  }
  if (clusterSize_) pList->setObjectForKey(clusterSize_, Id(kClusterSizeKey.string()));
  return pList;
}

Id HBTimeScaleTierSettings::initWithPListContextError(const Id& pList, const Id& context, Ref<NSError>* error) {
  const auto fail = [&](const Ref<NSError>& reason) -> Id {
    if (error) *error = reason;
    return nullptr;
  };
  const Ref<NSDictionary> dictionary = pList.as<NSDictionary>();
  if (!dictionary) return fail(invalidPListError(pList));
  const Ref<NSNumber> showsCurrentUnit = dictionary->objectForKey(kShowsCurrentUnitKey).as<NSNumber>();
  const Id unitText = dictionary->objectForKey(kDurationUnitKey);
  const Ref<NSNumber> isUnitLocked = dictionary->objectForKey(kIsUnitLockedKey).as<NSNumber>();
  const Id styles = dictionary->objectForKey(kStyleIdentifiersKey);
  const Id clusterSize = dictionary->objectForKey(kClusterSizeKey);
  if (!showsCurrentUnit || !HB::detail::isString(unitText) || !isUnitLocked || (styles && !styles.as<NSDictionary>()) ||
      (clusterSize && !clusterSize.as<NSNumber>())) {
    return fail(invalidPListError(pList));
  }
  if (!init()) return nullptr;

  Id unit;
  Ref<NSError> parseError;
  if (!valueForKeyFromFormattedStringContextOptionsError(&unit, kDurationUnitKey, HB::detail::unboxString(unitText),
                                                         context, nullptr, &parseError)) {
    // A formatter that fails without saying why still must not fail silently.
    return fail(parseError ? parseError : invalidPListError(pList));
  }
  showsCurrentUnit_ = showsCurrentUnit;
  durationUnit_ = unit.as<NSNumber>();
  isUnitLocked_ = isUnitLocked;
  clusterSize_ = clusterSize.as<NSNumber>();

  if (const Ref<NSDictionary> map = styles.as<NSDictionary>()) {
    const Ref<NSFormatter> formatter = styleKeyFormatter(context, nullptr);
    for (const auto& [key, identifier] : *map) {
      const Ref<NSNumber> styleUnit =
          HB::detail::isString(key) ? parsedUnit(formatter, HB::detail::unboxString(key)) : Ref<NSNumber>();
      if (!styleUnit || !HB::detail::isString(identifier)) return fail(invalidPListError(pList));
      setStyleIdentifierForDurationUnit(HB::detail::unboxString(identifier), styleUnit);
    }
  }
  return Id(this);
}

// MARK: XML

void HBTimeScaleTierSettings::addValueUnderNameToElement(const QString& value, const QString& name,
                                                         const Ref<NSXMLElement>& element) {
  if (value.isNull()) return;
  const Ref<NSXMLElement> child = NSXMLNode::elementWithName(name);
  child->addAttribute(NSXMLNode::attributeWithNameStringValue(u"value"_qs, value));
  element->addChild(child);
}

Ref<NSXMLElement> HBTimeScaleTierSettings::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) {
  const Ref<HBXMLCoder> xmlCoder = coder ? coder : HBXMLCoder::alloc()->init();
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"timeScaleTierSettings"_qs : name);
  xmlCoder->addKeyOfObjectToXMLElement(kShowsCurrentUnitKey, this, element);
  xmlCoder->addKeyOfObjectToXMLElement(kDurationUnitKey, this, element);
  xmlCoder->addKeyOfObjectToXMLElement(kIsUnitLockedKey, this, element);
  if (NS::count(styleIdentifiers_) > 0) {
    const Ref<NSFormatter> formatter = xmlCoder->XMLValueFormatterForKeyOfObject(kDurationUnitKey, this);
    for (int32_t unit = kFirstWrittenUnit; unit <= kLastWrittenUnit; ++unit) {
      const Ref<NSNumber> number = NSNumber::numberWithLongLong(unit);
      const QString identifier = styleIdentifierForDurationUnit(number);
      const QString unitText = formatter ? formatter->stringForObjectValue(number) : QString();
      if (identifier.isNull() || unitText.isNull()) continue;
      const Ref<NSXMLElement> style = NSXMLNode::elementWithName(kStyleElement);
      style->addAttribute(NSXMLNode::attributeWithNameStringValue(kDurationUnitKey, unitText));
      style->addAttribute(NSXMLNode::attributeWithNameStringValue(kIdentifierAttribute, identifier));
      element->addChild(style);
    }
  }
  xmlCoder->addKeyOfObjectToXMLElement(kClusterSizeKey, this, element);
  return element;
}

Ref<HBTimeScaleTierSettings> HBTimeScaleTierSettings::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                                   const Ref<HBXMLCoder>& coder,
                                                                                   Ref<NSError>* error) {
  if (!init()) return nullptr;
  if (!element) return this;
  const Ref<HBXMLCoder> xmlCoder = coder ? coder : HBXMLCoder::alloc()->init();
  for (const QString& key : {QString(kShowsCurrentUnitKey), QString(kDurationUnitKey), QString(kIsUnitLockedKey),
                             QString(kClusterSizeKey)}) {
    if (!xmlCoder->setValueForKeyInObjectFromXMLElementOnlyIfExistsError(key, this, element, true, error)) {
      return nullptr;
    }
  }
  const Ref<NSFormatter> formatter = xmlCoder->XMLValueFormatterForKeyOfObject(kDurationUnitKey, this);
  const Ref<NSArray> styles = element->elementsForName(kStyleElement);  // kept alive for the loop
  for (const Id& child : *styles) {
    const Ref<NSXMLElement> style = child.as<NSXMLElement>();
    const QString identifier = attributeText(style, kIdentifierAttribute);
    const Ref<NSNumber> unit = parsedUnit(formatter, attributeText(style, kDurationUnitKey));
    if (identifier.isNull() || !unit) {
      if (error) {
        *error = NSError::errorWithDomainCodeLocalizationContextFormat(
            HBErrorDomain, HBErrorCodeInvalidXMLElement, Id(), u"Invalid timescale tier element: %@"_qs, element);
      }
      return nullptr;
    }
    setStyleIdentifierForDurationUnit(identifier, unit);
  }
  return this;
}
