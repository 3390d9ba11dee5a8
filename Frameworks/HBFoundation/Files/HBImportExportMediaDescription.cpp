// HBImportExportMediaDescription: the exchange formats' media entry with its URL, its stored
// forms and the combination with the description of an imported file.
#include "HBFoundation/Files/HBImportExportMediaDescription.h"

#include "HBFoundation/Files/HBFilesCoding-Internal.h"
#include "HBFoundation/Files/HBMediaDescription.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBImportExportMediaDescription, HBMediaDescriptionBase) {
  HB_INITIALIZER(b, "initWithCoder:", HBImportExportMediaDescription, initWithCoder);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBImportExportMediaDescription>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBImportExportMediaDescription::classObject(),
                                                           QStringLiteral("media"));
}

namespace {

HB_STRING_CONSTANT(kURLKey, "URL");

constexpr int64_t kMediaMismatchCode = 200;  // a digest that does not match, an incomplete description

// The text written for the URL: its description (a URL without base: its string).
QString URLText(const Ref<NSURL>& url) { return url->description(); }

}  // namespace

Ref<HBImportExportMediaDescription> HBImportExportMediaDescription::initWithURLNameSizeDigestTypeCreatedModifiedMetadata(
    const Ref<NSURL>& url, const QString& name, uint64_t size, const QString& digest, const QString& type,
    const Ref<NSDate>& created, const Ref<NSDate>& modified, const Ref<NSDictionary>& metadata) {
  if (!super::initWithNameSizeDigestTypeCreatedModifiedMetadata(name, size, digest, type, created, modified, metadata)) {
    return nullptr;
  }
  URL_ = url ? url->copy().as<NSURL>() : nullptr;
  return this;
}

Ref<HBImportExportMediaDescription> HBImportExportMediaDescription::initWithURLMediaDescription(
    const Ref<NSURL>& url, const Ref<HBMediaDescriptionBase>& description) {
  if (!description) {
    return initWithURLNameSizeDigestTypeCreatedModifiedMetadata(url, QString(), HBMediaDescriptionUnknownSize,
                                                                QString(), QString(), nullptr, nullptr, nullptr);
  }
  return initWithURLNameSizeDigestTypeCreatedModifiedMetadata(
      url, description->name(), description->size(), description->digest(), description->type(),
      description->created(), description->modified(), description->metadata());
}

Ref<HBImportExportMediaDescription> HBImportExportMediaDescription::initWithCoder(const Ref<NSCoder>& coder) {
  if (!coder) return nullptr;
  const Ref<NSURL> url = HB::Files::decodeOfClass<NSURL>(coder, kURLKey);
  if (coder->error() || !super::initWithCoder(coder)) return nullptr;
  URL_ = url;
  return this;
}

void HBImportExportMediaDescription::encodeWithCoder(const Ref<NSCoder>& coder) {
  super::encodeWithCoder(coder);
  if (URL_) coder->encodeObjectForKey(URL_, kURLKey);
}

bool HBImportExportMediaDescription::hasRequiredFieldsWithoutURL(const Fields& fields) const {
  return !fields.digest.isEmpty() && !fields.name.isEmpty() && fields.size != HBMediaDescriptionUnknownSize;
}

Ref<HBImportExportMediaDescription> HBImportExportMediaDescription::initWithXMLElementCoderError(
    const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>&, Ref<NSError>* error) {
  Fields read;
  if (!readXMLElementError(element, &read, error)) return nullptr;
  const Ref<NSXMLNode> urlAttribute = element->attributeForName(kURLKey);
  if (!urlAttribute && !hasRequiredFieldsWithoutURL(read)) {
    if (error) {
      *error = NSError::errorWithDomainCodeFormat(HBErrorDomain, HBErrorCodeInvalidXMLElement,
                                                  u"Invalid import/export media XML element: %@"_qs, element);
    }
    return nullptr;
  }
  if (!initWithFields(read)) return nullptr;
  // Text that is no URL leaves the URL out and still reads.
  URL_ = urlAttribute ? NSURL::URLWithString(urlAttribute->stringValue()) : nullptr;
  return this;
}

Id HBImportExportMediaDescription::initWithPListContextError(const Id& pList, const Id&, Ref<NSError>* error) {
  Fields read;
  if (!readPListError(pList, &read, error)) return nullptr;
  const Id urlValue = pList.as<NSDictionary>()->objectForKey(kURLKey);
  const Ref<NSString> urlText = urlValue.as<NSString>();
  if ((urlValue && !urlText) || (!urlValue && !hasRequiredFieldsWithoutURL(read))) {
    if (error) {
      *error = NSError::errorWithDomainCodeFormat(HBErrorDomain, HBErrorCodeInvalidXMLElement,
                                                  u"Invalid import/export media description pList: %@"_qs, pList);
    }
    return nullptr;
  }
  if (!initWithFields(read)) return nullptr;
  URL_ = urlText ? NSURL::URLWithString(urlText->string()) : nullptr;
  return Id(this);
}

Ref<NSXMLElement> HBImportExportMediaDescription::XMLElementWithNameCoder(const QString& name,
                                                                          const Ref<HBXMLCoder>&) {
  const Ref<NSXMLElement> element = baseXMLElementWithName(name.isNull() ? u"media"_qs : name);
  if (URL_) element->addAttribute(NSXMLNode::attributeWithNameStringValue(kURLKey, URLText(URL_)));
  return element;
}

Id HBImportExportMediaDescription::pListRepresentationWithOptionsContext(const Ref<NSDictionary>& options,
                                                                        const Id& context) {
  const Ref<NSMutableDictionary> pList = super::pListRepresentationWithOptionsContext(options, context).as<NSMutableDictionary>();
  if (URL_) pList->setObjectForKey(URLText(URL_), kURLKey.string());
  return pList;
}

Ref<HBMediaDescription> HBImportExportMediaDescription::mediaByCombiningWithMediaError(
    const Ref<HBMediaDescriptionBase>& media, Ref<NSError>* error) const {
  if (media) {
    if (!digest().isEmpty() && digest() != media->digest()) {
      if (error) {
        *error = NSError::errorWithDomainCodeFormat(
            HBErrorDomain, kMediaMismatchCode,
            u"Digest '%@' of media description does not match import/export digest '%@'."_qs, media->digest(),
            digest());
      }
      return nullptr;
    }
    return HBMediaDescription::alloc()->initWithNameSizeDigestTypeCreatedModifiedMetadata(
        media->name(), media->size(), media->digest(), type().isNull() ? media->type() : type(),
        created() ? created() : media->created(), modified() ? modified() : media->modified(),
        metadata() ? metadata() : media->metadata());
  }
  if (name().isEmpty() || size() == HBMediaDescriptionUnknownSize || digest().isEmpty()) {
    if (error) {
      *error = NSError::errorWithDomainCodeFormat(HBErrorDomain, kMediaMismatchCode,
                                                  u"Incomplete media description error: %@"_qs, this);
    }
    return nullptr;
  }
  return HBMediaDescription::alloc()->initWithNameSizeDigestTypeCreatedModifiedMetadata(
      name(), size(), digest(), type(), created(), modified(), metadata());
}

bool HBImportExportMediaDescription::isEqual(const NSObject* other) const {
  const auto* description = dynamic_cast<const HBImportExportMediaDescription*>(other);
  return description && super::isEqual(other) && NS::isEqual(URL_, description->URL_);
}

uint64_t HBImportExportMediaDescription::hash() const { return super::hash() * 37 + NS::hash(URL_); }

QString HBImportExportMediaDescription::description() const {
  return NS::stringWithFormat(u"%@ URL: %@"_qs, super::description(), URL_);
}
