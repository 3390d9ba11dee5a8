// HBMediaDescriptionBase: fields, equality, value types and the keyed, XML and property-list forms.
#include "HBFoundation/Files/HBMediaDescriptionBase.h"

#include "HBFoundation/Files/HBFilesCoding-Internal.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBISODateFormatter.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"
#include "HBFoundation/ValueTypes/HBSystemDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBValueType.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Foundation/UTType.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

HB_IMPLEMENT_CLASS(HBMediaDescriptionBase, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  b.adopts(HBPListCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", HBMediaDescriptionBase, initWithCoder);
  HB_CLASS_METHOD(b, "nameValueType", HBMediaDescriptionBase, nameValueType);
  HB_CLASS_METHOD(b, "typeValueType", HBMediaDescriptionBase, typeValueType);
  HB_CLASS_METHOD(b, "digestValueType", HBMediaDescriptionBase, digestValueType);
  HB_CLASS_METHOD(b, "typeDescriptionValueType", HBMediaDescriptionBase, typeDescriptionValueType);
  HB_CLASS_METHOD(b, "createdValueType", HBMediaDescriptionBase, createdValueType);
  HB_CLASS_METHOD(b, "modifiedValueType", HBMediaDescriptionBase, modifiedValueType);
  HB_CLASS_METHOD(b, "systemCreatedValueType", HBMediaDescriptionBase, systemCreatedValueType);
  HB_CLASS_METHOD(b, "systemModifiedValueType", HBMediaDescriptionBase, systemModifiedValueType);
}

HB_ON_LOAD { HB::registerXMLCoding<HBMediaDescriptionBase>(); }

namespace {

using HB::Files::decodeOfClass;
using HB::Files::stringOrNull;

// The names of the fields in every stored form.
HB_STRING_CONSTANT(kNameKey, "name");
HB_STRING_CONSTANT(kSizeKey, "size");
HB_STRING_CONSTANT(kDigestKey, "digest");
HB_STRING_CONSTANT(kTypeKey, "type");
HB_STRING_CONSTANT(kCreatedKey, "created");
HB_STRING_CONSTANT(kModifiedKey, "modified");
HB_STRING_CONSTANT(kMetadataKey, "metadata");
HB_STRING_CONSTANT(kValueAttribute, "value");
HB_STRING_CONSTANT(kTypeAttribute, "type");
HB_STRING_CONSTANT(kNumberType, "number");

constexpr int kDigestLength = 40;  // SHA-1 in hexadecimal digits

template <class... A>
Ref<NSError> invalidInputError(const QString& format, A&&... arguments) {
  return NSError::errorWithDomainCodeFormat(HBErrorDomain, HBErrorCodeInvalidXMLElement, format,
                                            std::forward<A>(arguments)...);
}

// The platform's rounding of dates to the second: floor(t + 0.5) of the reference interval.
Ref<NSDate> dateByRoundingToSeconds(const Ref<NSDate>& date) {
  if (!date) return nullptr;
  return NSDate::dateWithTimeIntervalSinceReferenceDate(std::floor(date->timeIntervalSinceReferenceDate() + 0.5));
}

QString attributeText(const Ref<NSXMLElement>& element, const QString& name) {
  const Ref<NSXMLNode> attribute = element->attributeForName(name);
  return attribute ? attribute->stringValue() : QString();
}

// An absent date attribute gives nil and succeeds; unreadable text fails with the XML date
// formatter's error.
bool readXMLDate(const Ref<NSXMLElement>& element, const QString& name, Ref<NSDate>* date, Ref<NSError>* error) {
  const QString text = attributeText(element, name);
  if (text.isNull()) return true;
  Id value;
  if (!HBXMLCoder::XMLDateFormatter()->getObjectValueForStringError(&value, text, error)) return false;
  *date = value.as<NSDate>();
  return true;
}

void addAttribute(const Ref<NSXMLElement>& element, const QString& name, const QString& value) {
  if (!value.isNull()) element->addAttribute(NSXMLNode::attributeWithNameStringValue(name, value));
}

// The metadata's keys in case-insensitive order, so the element reads the same every time.
std::vector<QString> sortedMetadataKeys(const Ref<NSDictionary>& metadata) {
  std::vector<QString> keys;
  const Ref<NSArray> allKeys = metadata->allKeys();
  for (const Id& key : NS::enumerable(allKeys)) keys.push_back(key->description());
  std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
    const NSComparisonResult order = NS::caseInsensitiveCompare(a, b);
    return order == NSOrderedAscending || (order == NSOrderedSame && a < b);
  });
  return keys;
}

Ref<NSXMLElement> metadataElement(const Ref<NSDictionary>& metadata) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(kMetadataKey);
  for (const QString& key : sortedMetadataKeys(metadata)) {
    const Id value = metadata->objectForKey(key);
    const Ref<NSXMLElement> entry = NSXMLNode::elementWithName(key);
    entry->addAttribute(NSXMLNode::attributeWithNameStringValue(kValueAttribute, NS::description(value)));
    if (value.as<NSNumber>()) entry->addAttribute(NSXMLNode::attributeWithNameStringValue(kTypeAttribute, kNumberType));
    element->addChild(entry);
  }
  return element;
}

// The metadata of the element's first "metadata" child (nil without one); false with the
// error for a value type other than "number".
bool readXMLMetadata(const Ref<NSXMLElement>& element, Ref<NSDictionary>* metadata, Ref<NSError>* error) {
  const Ref<NSArray> found = element->elementsForName(kMetadataKey);
  const Ref<NSXMLElement> metadataElement = NS::count(found) ? found->objectAtIndex(0).as<NSXMLElement>() : nullptr;
  if (!metadataElement) return true;
  const Ref<NSMutableDictionary> entries = NSMutableDictionary::dictionary();
  const Ref<NSArray> children = metadataElement->children();
  for (const Id& child : NS::enumerable(children)) {
    const Ref<NSXMLElement> entry = child.as<NSXMLElement>();
    if (!entry) continue;  // text and comments between the entries
    const QString text = attributeText(entry, kValueAttribute);
    if (text.isNull()) continue;
    const QString type = attributeText(entry, kTypeAttribute);
    if (type.isNull()) {
      entries->setObjectForKey(text, entry->name());
    } else if (type == kNumberType.string()) {
      entries->setObjectForKey(NSNumber::numberWithDouble(NS::doubleValue(text)), entry->name());
    } else {
      if (error) *error = invalidInputError(u"Invalid media XML element: %@. Invalid metadata type: %@"_qs, element, type);
      return false;
    }
  }
  *metadata = entries;
  return true;
}

// The value of the leading decimal digits after white space, as the platform reads integer
// text: "12 bytes" is 12, text without digits 0.
uint64_t decimalValue(const QString& text) {
  uint64_t value = 0;
  for (const QChar c : text.trimmed()) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + uint64_t(c.unicode() - u'0');
  }
  return value;
}

template <class T>
bool isAbsentOrKindOf(const Id& value) {
  return !value || value.as<T>();
}

}  // namespace

// MARK: Value types

Ref<HBValueType> HBMediaDescriptionBase::ClassMethods::nameValueType() { return meta<HBStringValueType>().valueType(); }
Ref<HBValueType> HBMediaDescriptionBase::ClassMethods::typeValueType() { return meta<HBStringValueType>().valueType(); }
Ref<HBValueType> HBMediaDescriptionBase::ClassMethods::digestValueType() {
  return meta<HBStringValueType>().valueType();
}
Ref<HBValueType> HBMediaDescriptionBase::ClassMethods::typeDescriptionValueType() {
  return meta<HBStringValueType>().valueType();
}
Ref<HBValueType> HBMediaDescriptionBase::ClassMethods::createdValueType() {
  return meta<HBDateTimeValueType>().valueType();
}
Ref<HBValueType> HBMediaDescriptionBase::ClassMethods::modifiedValueType() {
  return meta<HBDateTimeValueType>().valueType();
}
// The file system's times show in the machine's time zone, not the document's.
Ref<HBValueType> HBMediaDescriptionBase::ClassMethods::systemCreatedValueType() {
  return meta<HBSystemDateTimeValueType>().valueType();
}
Ref<HBValueType> HBMediaDescriptionBase::ClassMethods::systemModifiedValueType() {
  return meta<HBSystemDateTimeValueType>().valueType();
}

// MARK: Making

bool HBMediaDescriptionBase::validateMetadataPlist(const Id& metadata) {
  if (!metadata) return true;
  const Ref<NSDictionary> dictionary = metadata.as<NSDictionary>();
  if (!dictionary) return false;
  bool valid = true;
  dictionary->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool& stop) {
    valid = key.as<NSString>() && (value.as<NSString>() || value.as<NSNumber>());
    stop = !valid;
  });
  return valid;
}

Ref<HBMediaDescriptionBase> HBMediaDescriptionBase::initWithNameSizeDigestTypeCreatedModifiedMetadata(
    const QString& name, uint64_t size, const QString& digest, const QString& type, const Ref<NSDate>& created,
    const Ref<NSDate>& modified, const Ref<NSDictionary>& metadata) {
  if (!super::init()) return nullptr;
  name_ = name;
  size_ = size;
  digest_ = digest;
  type_ = type;
  created_ = dateByRoundingToSeconds(created);
  modified_ = dateByRoundingToSeconds(modified);
  // A mutable dictionary given by the caller must not change the value afterwards.
  if (NS::count(metadata) > 0) metadata_ = metadata->copy().as<NSDictionary>();
  return this;
}

Ref<HBMediaDescriptionBase> HBMediaDescriptionBase::initWithFields(const Fields& fields) {
  return initWithNameSizeDigestTypeCreatedModifiedMetadata(fields.name, fields.size, fields.digest, fields.type,
                                                           fields.created, fields.modified, fields.metadata);
}

HBMediaDescriptionBase::Fields HBMediaDescriptionBase::fields() const {
  return Fields{name_, size_, digest_, type_, created_, modified_, metadata_};
}

Ref<HBMediaDescriptionBase> HBMediaDescriptionBase::initWithCoder(const Ref<NSCoder>& coder) {
  if (!coder) return nullptr;
  static const Ref<NSSet> metadataClasses = HB::Files::classSet(
      {NSDictionary::classObject(), NSString::classObject(), NSNumber::classObject()});
  Fields read;
  read.name = stringOrNull(decodeOfClass<NSString>(coder, kNameKey));
  read.size = uint64_t(coder->decodeInt64ForKey(kSizeKey));
  read.digest = stringOrNull(decodeOfClass<NSString>(coder, kDigestKey));
  read.type = stringOrNull(decodeOfClass<NSString>(coder, kTypeKey));
  read.created = decodeOfClass<NSDate>(coder, kCreatedKey);
  read.modified = decodeOfClass<NSDate>(coder, kModifiedKey);
  read.metadata = decodeOfClass<NSDictionary>(coder, kMetadataKey, metadataClasses);
  if (!validateMetadataPlist(read.metadata)) {
    HB::Files::failCorrupt(coder, u"metadata of media description holds a value that is no string or number"_qs);
  }
  if (coder->error()) return nullptr;
  return initWithFields(read);
}

void HBMediaDescriptionBase::encodeWithCoder(const Ref<NSCoder>& coder) {
  if (!name_.isNull()) coder->encodeObjectForKey(name_, kNameKey);
  coder->encodeInt64ForKey(int64_t(size_), kSizeKey);
  if (!digest_.isNull()) coder->encodeObjectForKey(digest_, kDigestKey);
  if (!type_.isNull()) coder->encodeObjectForKey(type_, kTypeKey);
  if (created_) coder->encodeObjectForKey(created_, kCreatedKey);
  if (modified_) coder->encodeObjectForKey(modified_, kModifiedKey);
  if (metadata_) coder->encodeObjectForKey(metadata_, kMetadataKey);
}

// MARK: XML form

bool HBMediaDescriptionBase::readXMLElementError(const Ref<NSXMLElement>& element, Fields* fields,
                                                 Ref<NSError>* error) const {
  if (!element) {
    if (error) *error = invalidInputError(u"Invalid media XML element: %@"_qs, element);
    return false;
  }
  Fields read;
  read.name = attributeText(element, kNameKey);
  const QString sizeText = attributeText(element, kSizeKey);
  read.digest = attributeText(element, kDigestKey);
  read.type = attributeText(element, kTypeKey);
  if (requiresNameSizeAndLength() && (read.name.isEmpty() || sizeText.isEmpty() || read.digest.isEmpty())) {
    if (error) {
      *error = invalidInputError(
          u"Invalid media XML element: %@. Name, length and digest are required attributes."_qs, element);
    }
    return false;
  }
  if (!read.digest.isEmpty() && read.digest.size() != kDigestLength) {
    if (error) *error = invalidInputError(u"Invalid media XML element: %@. Digest must be a 40 digit hex number."_qs, element);
    return false;
  }
  if (!readXMLDate(element, kCreatedKey, &read.created, error)) return false;
  if (!readXMLDate(element, kModifiedKey, &read.modified, error)) return false;
  if (!readXMLMetadata(element, &read.metadata, error)) return false;
  read.size = sizeText.isNull() ? HBMediaDescriptionUnknownSize : decimalValue(sizeText);
  *fields = read;
  return true;
}

Ref<HBMediaDescriptionBase> HBMediaDescriptionBase::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                                 const Ref<HBXMLCoder>&,
                                                                                 Ref<NSError>* error) {
  Fields read;
  if (!readXMLElementError(element, &read, error)) return nullptr;
  return initWithFields(read);
}

Ref<NSXMLElement> HBMediaDescriptionBase::baseXMLElementWithName(const QString& name) const {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name);
  addAttribute(element, kNameKey, name_);
  if (size_ != HBMediaDescriptionUnknownSize) addAttribute(element, kSizeKey, QString::number(size_));
  addAttribute(element, kDigestKey, digest_);
  addAttribute(element, kTypeKey, type_);
  if (created_) addAttribute(element, kCreatedKey, HBXMLCoder::XMLDateFormatter()->stringFromDate(created_));
  if (modified_) addAttribute(element, kModifiedKey, HBXMLCoder::XMLDateFormatter()->stringFromDate(modified_));
  if (metadata_) element->addChild(metadataElement(metadata_));
  return element;
}

Ref<NSXMLElement> HBMediaDescriptionBase::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) {
  HBAssert(!name.isNull(), "a media description of the base class has no element name of its own");
  return baseXMLElementWithName(name);
}

// MARK: Property-list form

bool HBMediaDescriptionBase::readPListError(const Id& pList, Fields* fields, Ref<NSError>* error) const {
  const Ref<NSDictionary> dictionary = pList.as<NSDictionary>();
  const Id name = dictionary ? dictionary->objectForKey(kNameKey) : nullptr;
  const Id size = dictionary ? dictionary->objectForKey(kSizeKey) : nullptr;
  const Id digest = dictionary ? dictionary->objectForKey(kDigestKey) : nullptr;
  const Id type = dictionary ? dictionary->objectForKey(kTypeKey) : nullptr;
  const Id created = dictionary ? dictionary->objectForKey(kCreatedKey) : nullptr;
  const Id modified = dictionary ? dictionary->objectForKey(kModifiedKey) : nullptr;
  const Id metadata = dictionary ? dictionary->objectForKey(kMetadataKey) : nullptr;
  if (!dictionary || !isAbsentOrKindOf<NSString>(name) || !isAbsentOrKindOf<NSNumber>(size) ||
      !isAbsentOrKindOf<NSString>(digest) || !isAbsentOrKindOf<NSString>(type) || !isAbsentOrKindOf<NSDate>(created) ||
      !isAbsentOrKindOf<NSDate>(modified) || !validateMetadataPlist(metadata)) {
    if (error) *error = invalidInputError(u"Invalid media description pList: %@"_qs, pList);
    return false;
  }
  Fields read;
  read.name = stringOrNull(name.as<NSString>());
  read.digest = stringOrNull(digest.as<NSString>());
  read.type = stringOrNull(type.as<NSString>());
  if (requiresNameSizeAndLength() && (read.name.isEmpty() || read.digest.isEmpty() || !size)) {
    if (error) *error = invalidInputError(u"Invalid media plist: %@. Name, length and digest are required attributes."_qs, pList);
    return false;
  }
  if (!read.digest.isEmpty() && read.digest.size() != kDigestLength) {
    if (error) *error = invalidInputError(u"Invalid media plist: %@. Digest must be a 40 digit hex number."_qs, pList);
    return false;
  }
  read.size = size ? size.as<NSNumber>()->unsignedLongLongValue() : HBMediaDescriptionUnknownSize;
  read.created = created.as<NSDate>();
  read.modified = modified.as<NSDate>();
  read.metadata = metadata.as<NSDictionary>();
  *fields = read;
  return true;
}

Id HBMediaDescriptionBase::initWithPListContextError(const Id& pList, const Id&, Ref<NSError>* error) {
  Fields read;
  if (!readPListError(pList, &read, error)) return nullptr;
  return Id(initWithFields(read));
}

// The platform writes an ordered dictionary so the keys come out in this order; this
// system's property-list writer orders dictionary keys itself, so a plain dictionary serves.
Id HBMediaDescriptionBase::pListRepresentationWithOptionsContext(const Ref<NSDictionary>&, const Id&) {
  const Ref<NSMutableDictionary> pList = NSMutableDictionary::dictionary();
  if (!name_.isNull()) pList->setObjectForKey(name_, kNameKey.string());
  if (size_ != HBMediaDescriptionUnknownSize) pList->setObjectForKey(NSNumber::numberWithUnsignedLongLong(size_), kSizeKey.string());
  if (!digest_.isNull()) pList->setObjectForKey(digest_, kDigestKey.string());
  if (!type_.isNull()) pList->setObjectForKey(type_, kTypeKey.string());
  if (created_) pList->setObjectForKey(created_, kCreatedKey.string());
  if (modified_) pList->setObjectForKey(modified_, kModifiedKey.string());
  if (metadata_) pList->setObjectForKey(metadata_, kMetadataKey.string());
  return pList;
}

// MARK: Derived values and NSObject

QString HBMediaDescriptionBase::typeDescription() const {
  if (type_.isNull()) return u""_qs;
  if (const Ref<NSString> cached = typeDescriptionCache_.load()) return cached->string();
  const Ref<NSDictionary> declaration = UTTypeCopyDeclaration(type_);
  const Ref<NSString> described = declaration ? declaration->objectForKey(kUTTypeDescriptionKey).as<NSString>() : nullptr;
  if (!described) return QString();  // asked again next time: the registry may learn the type
  typeDescriptionCache_.store(described);
  return described->string();
}

bool HBMediaDescriptionBase::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* description = dynamic_cast<const HBMediaDescriptionBase*>(other);
  if (!description) return false;
  return name_ == description->name_ && name_.isNull() == description->name_.isNull() &&
         size_ == description->size_ && digest_ == description->digest_ &&
         digest_.isNull() == description->digest_.isNull() && type_ == description->type_ &&
         type_.isNull() == description->type_.isNull() && NS::isEqual(created_, description->created_) &&
         NS::isEqual(modified_, description->modified_) && NS::isEqual(metadata_, description->metadata_);
}

uint64_t HBMediaDescriptionBase::hash() const {
  const auto stringHash = [](const QString& string) { return string.isNull() ? 0 : uint64_t(qHash(string, 0)); };
  uint64_t result = 17;  // unsigned arithmetic wraps
  for (const uint64_t part : {stringHash(name_), size_, stringHash(digest_), stringHash(type_), NS::hash(created_),
                              NS::hash(modified_), NS::hash(metadata_)}) {
    result = result * 37 + part;
  }
  return result;
}

QString HBMediaDescriptionBase::description() const {
  return NS::stringWithFormat(u"%@ name: %@ size: %ld digest: %@ type: %@ created: %@ modified: %@ metadata: %@"_qs,
                              super::description(), name_, int64_t(size_), digest_, type_, created_, modified_,
                              metadata_);
}
