// HBImportExportMediaDescription: a media item as the exchange formats list it, with the URL
// of the exported file.
#pragma once

#include "HBFoundation/Files/HBMediaDescriptionBase.h"

class HBMediaDescription;
class NSURL;

// As the base plus `URL` (usually relative to the exchange file). Its readers demand nothing
// of the base fields, but without a "URL" they demand a digest, a name and a known size.
// The XML element is "media" unless named; the keyed archive adds "URL", the property list
// and the XML element the URL's text.
class HBImportExportMediaDescription : public HBMediaDescriptionBase {
  HB_OBJECT(HBImportExportMediaDescription, HBMediaDescriptionBase)
public:
  Ref<HBImportExportMediaDescription> initWithURLNameSizeDigestTypeCreatedModifiedMetadata(
      const Ref<NSURL>& url, const QString& name, uint64_t size, const QString& digest, const QString& type,
      const Ref<NSDate>& created, const Ref<NSDate>& modified, const Ref<NSDictionary>& metadata);
  // The seven fields of any description (nil: all absent).
  Ref<HBImportExportMediaDescription> initWithURLMediaDescription(const Ref<NSURL>& url,
                                                                  const Ref<HBMediaDescriptionBase>& description);
  Ref<HBImportExportMediaDescription> initWithCoder(const Ref<NSCoder>& coder);
  Ref<HBImportExportMediaDescription> initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                   const Ref<HBXMLCoder>& coder, Ref<NSError>* error);
  Id initWithPListContextError(const Id& pList, const Id& context, Ref<NSError>* error) override;

  Ref<NSURL> URL() const { return URL_; }

  // The description of the file an import incorporated, combined with the receiver: with a
  // description whose digest matches (or when the receiver has none), its name, size and
  // digest and the receiver's other fields where present; without one, the receiver's own
  // fields when they are complete. Nil and HBErrorDomain 200 otherwise.
  Ref<HBMediaDescription> mediaByCombiningWithMediaError(const Ref<HBMediaDescriptionBase>& media,
                                                         Ref<NSError>* error) const;

  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;
  Id pListRepresentationWithOptionsContext(const Ref<NSDictionary>& options, const Id& context) override;

  // Equal as the base, the other an HBImportExportMediaDescription, URLs equal or both nil.
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;

protected:
  HBImportExportMediaDescription() = default;

private:
  // What the readers of both forms check once the base fields are read.
  bool hasRequiredFieldsWithoutURL(const Fields& fields) const;

  Ref<NSURL> URL_;
};
