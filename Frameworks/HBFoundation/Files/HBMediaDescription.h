// HBMediaDescription: the description of media the system holds: the files, pictures and
// revisions a project keeps, identified by contents.
#pragma once

#include "HBFoundation/Files/HBMediaDescriptionBase.h"

// As the base; its readers demand name, size and digest, and its XML element is
// "mediaDescription" unless named. excludedNoSyncFiles (whether items marked as not to be
// synchronised were left out of the digest) is in no stored form and not compared. Making
// descriptions from files and file wrappers, and checking files against them, come with the
// digest walk.
class HBMediaDescription : public HBMediaDescriptionBase {
  HB_OBJECT(HBMediaDescription, HBMediaDescriptionBase)
public:
  Ref<HBMediaDescription> initWithNameSizeDigestTypeCreatedModifiedMetadata(
      const QString& name, uint64_t size, const QString& digest, const QString& type, const Ref<NSDate>& created,
      const Ref<NSDate>& modified, const Ref<NSDictionary>& metadata);
  Ref<HBMediaDescription> initWithNameSizeDigestTypeCreatedModifiedMetadataExcludedNoSyncFiles(
      const QString& name, uint64_t size, const QString& digest, const QString& type, const Ref<NSDate>& created,
      const Ref<NSDate>& modified, const Ref<NSDictionary>& metadata, bool excludedNoSyncFiles);
  Ref<HBMediaDescription> initWithCoder(const Ref<NSCoder>& coder);
  // Fails with "Invalid media XML element: %@. …" when name, size or digest is missing.
  Ref<HBMediaDescription> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                                       Ref<NSError>* error);

  bool excludedNoSyncFiles() const { return excludedNoSyncFiles_; }
  // Whether the type conforms to the identifier in the type registry; no when either is absent.
  bool conformsToType(const QString& typeIdentifier) const;

  bool requiresNameSizeAndLength() const override { return true; }
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;
  // Equal as the base and the other is an HBMediaDescription too.
  bool isEqual(const NSObject* other) const override;
  // By name (ordinary string comparison), then type, then hash as unsigned numbers; a nil or
  // other object raises NSInvalidArgumentException.
  NSComparisonResult compare(const Id& other) override;

protected:
  HBMediaDescription() = default;

private:
  bool excludedNoSyncFiles_ = false;
};
