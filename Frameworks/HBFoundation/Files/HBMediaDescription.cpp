// HBMediaDescription: the held-media description: required fields, ordering and type conformance.
#include "HBFoundation/Files/HBMediaDescription.h"

#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Foundation/UTType.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBMediaDescription, HBMediaDescriptionBase) {
  HB_INITIALIZER(b, "initWithCoder:", HBMediaDescription, initWithCoder);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBMediaDescription>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBMediaDescription::classObject(),
                                                           QStringLiteral("mediaDescription"));
}

Ref<HBMediaDescription> HBMediaDescription::initWithNameSizeDigestTypeCreatedModifiedMetadata(
    const QString& name, uint64_t size, const QString& digest, const QString& type, const Ref<NSDate>& created,
    const Ref<NSDate>& modified, const Ref<NSDictionary>& metadata) {
  return initWithNameSizeDigestTypeCreatedModifiedMetadataExcludedNoSyncFiles(name, size, digest, type, created,
                                                                              modified, metadata, false);
}

Ref<HBMediaDescription> HBMediaDescription::initWithNameSizeDigestTypeCreatedModifiedMetadataExcludedNoSyncFiles(
    const QString& name, uint64_t size, const QString& digest, const QString& type, const Ref<NSDate>& created,
    const Ref<NSDate>& modified, const Ref<NSDictionary>& metadata, bool excludedNoSyncFiles) {
  if (!super::initWithNameSizeDigestTypeCreatedModifiedMetadata(name, size, digest, type, created, modified, metadata)) {
    return nullptr;
  }
  excludedNoSyncFiles_ = excludedNoSyncFiles;
  return this;
}

Ref<HBMediaDescription> HBMediaDescription::initWithCoder(const Ref<NSCoder>& coder) {
  return super::initWithCoder(coder) ? Ref<HBMediaDescription>(this) : nullptr;
}

Ref<HBMediaDescription> HBMediaDescription::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                         const Ref<HBXMLCoder>& coder,
                                                                         Ref<NSError>* error) {
  return super::initWithXMLElementCoderError(element, coder, error) ? Ref<HBMediaDescription>(this) : nullptr;
}

bool HBMediaDescription::conformsToType(const QString& typeIdentifier) const {
  if (type().isNull() || typeIdentifier.isNull()) return false;
  return UTTypeConformsTo(type(), typeIdentifier);
}

Ref<NSXMLElement> HBMediaDescription::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) {
  return baseXMLElementWithName(name.isNull() ? u"mediaDescription"_qs : name);
}

bool HBMediaDescription::isEqual(const NSObject* other) const {
  return dynamic_cast<const HBMediaDescription*>(other) && super::isEqual(other);
}

NSComparisonResult HBMediaDescription::compare(const Id& other) {
  const Ref<HBMediaDescription> description = other.as<HBMediaDescription>();
  if (!description) {
    NSException::raiseFormat(NSInvalidArgumentException, u"compare: needs a media description, not %@"_qs, other);
  }
  if (const NSComparisonResult order = NS::compareOptions(name(), description->name(), NSStringCompareOptions(0)); order != NSOrderedSame) {
    return order;
  }
  if (const NSComparisonResult order = NS::compareOptions(type(), description->type(), NSStringCompareOptions(0)); order != NSOrderedSame) {
    return order;
  }
  const uint64_t mine = hash();
  const uint64_t theirs = description->hash();
  return mine < theirs ? NSOrderedAscending : mine > theirs ? NSOrderedDescending : NSOrderedSame;
}
