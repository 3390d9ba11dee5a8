// HBMediaDescription family: rounding and copying when made, equality across the classes,
// the keyed, XML and property-list forms and their refusals, combining import descriptions.
#include "HBFoundation/Files/HBImportExportMediaDescription.h"
#include "HBFoundation/Files/HBMediaDescription.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLCoder.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiverUID.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Testing/HBKeyedArchiveEditing.h"

#include <gtest/gtest.h>

namespace {

const QString kDigest = u"0123456789abcdef0123456789abcdef01234567"_qs;

Ref<NSDate> date(NSTimeInterval interval) { return NSDate::dateWithTimeIntervalSinceReferenceDate(interval); }

Ref<NSDictionary> sampleMetadata() {
  return NSDictionary::of({{Id(u"pixelWidth"_qs), NSNumber::numberWithDouble(640)},
                           {Id(u"Author"_qs), Id(u"Ann"_qs)},
                           {Id(u"pageCount"_qs), NSNumber::numberWithDouble(2.5)}});
}

Ref<HBMediaDescription> media(const QString& name = u"photo.png"_qs, uint64_t size = 1234,
                              const QString& digest = kDigest, const Ref<NSDictionary>& metadata = sampleMetadata()) {
  return HBMediaDescription::alloc()->initWithNameSizeDigestTypeCreatedModifiedMetadata(
      name, size, digest, u"public.png"_qs, date(700000000), date(700000100), metadata);
}

Ref<HBImportExportMediaDescription> exported(const Ref<NSURL>& url, const Ref<HBMediaDescriptionBase>& from) {
  return HBImportExportMediaDescription::alloc()->initWithURLMediaDescription(url, from);
}

TEST(HBMediaDescription, MakingRoundsDatesToTheSecondAndDropsEmptyMetadata) {
  const Ref<HBMediaDescription> made = HBMediaDescription::alloc()->initWithNameSizeDigestTypeCreatedModifiedMetadata(
      u"a.txt"_qs, 3, kDigest, QString(), date(43200.5), date(43200.49), NSDictionary::dictionary());
  EXPECT_EQ(made->created()->timeIntervalSinceReferenceDate(), 43201);
  EXPECT_EQ(made->modified()->timeIntervalSinceReferenceDate(), 43200);
  EXPECT_FALSE(made->metadata());
  EXPECT_FALSE(made->excludedNoSyncFiles());
  EXPECT_EQ(made->name(), u"a.txt"_qs);
  EXPECT_EQ(made->typeDescription(), u""_qs);
  EXPECT_EQ(made->copy().get(), made.get());
  const Ref<HBMediaDescription> bare = HBMediaDescription::alloc()->initWithNameSizeDigestTypeCreatedModifiedMetadata(
      u"a.txt"_qs, 3, kDigest, QString(), nullptr, nullptr, nullptr);
  EXPECT_FALSE(bare->created());
}

TEST(HBMediaDescription, MetadataIsCopiedWhenMade) {
  const Ref<NSMutableDictionary> metadata = NSMutableDictionary::dictionary();
  metadata->setObjectForKey(u"x"_qs, u"key"_qs);
  const Ref<HBMediaDescription> made = media(u"a"_qs, 1, kDigest, metadata);
  metadata->setObjectForKey(u"y"_qs, u"key"_qs);
  EXPECT_EQ(NS::description(made->metadata()->objectForKey(u"key"_qs)), u"x"_qs);
}

}  // namespace
