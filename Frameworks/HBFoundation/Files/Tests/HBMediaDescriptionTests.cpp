// HBMediaDescription family: rounding and copying when made, equality across the classes,
// the keyed, XML and property-list forms and their refusals, combining import descriptions.
#include "HBFoundation/Files/HBImportExportMediaDescription.h"
#include "HBFoundation/Files/HBMediaDescription.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLCoder.h"
#include "HBFoundation/ValueTypes/HBValueType.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiverUID.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Testing/HBKeyedArchiveEditing.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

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


TEST(HBMediaDescription, EqualityTakesClassesButNotTheNoSyncFlag) {
  const Ref<HBMediaDescription> plain = media();
  const Ref<HBMediaDescription> flagged =
      HBMediaDescription::alloc()->initWithNameSizeDigestTypeCreatedModifiedMetadataExcludedNoSyncFiles(
          u"photo.png"_qs, 1234, kDigest, u"public.png"_qs, date(700000000), date(700000100), sampleMetadata(), true);
  EXPECT_TRUE(NS::isEqual(plain, flagged));
  EXPECT_EQ(plain->hash(), flagged->hash());
  const Ref<HBImportExportMediaDescription> sameFields = exported(nullptr, plain);
  EXPECT_FALSE(NS::isEqual(plain, sameFields));
  EXPECT_FALSE(NS::isEqual(sameFields, plain));
  EXPECT_FALSE(NS::isEqual(plain, media(u"other.png"_qs)));
  EXPECT_FALSE(NS::isEqual(plain, media(u"photo.png"_qs, 1235)));
  EXPECT_FALSE(NS::isEqual(exported(NSURL::URLWithString(u"media/a.png"_qs), plain), sameFields));
}

TEST(HBMediaDescription, OrdersByNameThenType) {
  EXPECT_EQ(media(u"a"_qs)->compare(media(u"b"_qs)), NSOrderedAscending);
  EXPECT_EQ(media(u"b"_qs)->compare(media(u"a"_qs)), NSOrderedDescending);
  EXPECT_EQ(media()->compare(media()), NSOrderedSame);
}

TEST(HBMediaDescription, ConformsThroughTheTypeRegistry) {
  EXPECT_TRUE(media()->conformsToType(u"public.image"_qs));
  EXPECT_FALSE(media()->conformsToType(u"public.movie"_qs));
  EXPECT_FALSE(media()->conformsToType(QString()));
}

TEST(HBMediaDescription, KeysHaveValueTypes) {
  for (const char* key : {"name", "digest", "type", "typeDescription", "created", "modified", "systemCreated"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(media()->valueTypeForKey(QString::fromLatin1(key)));
  }
}

Id unarchived(NSClass* cls, const QByteArray& data, bool secure, Ref<NSError>* error) {
  const Ref<NSKeyedUnarchiver> reader = NSKeyedUnarchiver::alloc()->initForReadingFromDataError(data, error);
  if (!reader) return nullptr;
  reader->setRequiresSecureCoding(secure);
  const Id root = reader->decodeObjectOfClassForKey(cls, NSKeyedArchiveRootObjectKey);
  if (error) *error = reader->error();
  return root;
}

struct Sample {
  const char* name;
  Ref<HBMediaDescriptionBase> description;
};

std::vector<Sample> samples() {
  return {
      {"Full", media()},
      {"WithoutOptionalFields", HBMediaDescription::alloc()->initWithNameSizeDigestTypeCreatedModifiedMetadata(
                                    u"a b.pdf"_qs, 0, kDigest, QString(), nullptr, nullptr, nullptr)},
      {"ExportedWithURL", exported(NSURL::URLWithString(u"media/photo%20one.png"_qs), media())},
      {"ExportedWithoutDigest",
       HBImportExportMediaDescription::alloc()->initWithURLNameSizeDigestTypeCreatedModifiedMetadata(
           NSURL::URLWithString(u"file:///tmp/x.png"_qs), u"x.png"_qs, HBMediaDescriptionUnknownSize, QString(),
           QString(), nullptr, nullptr, nullptr)},
  };
}

TEST(HBMediaDescription, EveryStoredFormReadsBackEqual) {
  const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->init();
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    const Ref<HBMediaDescriptionBase> original = sample.description;
    Ref<NSError> error;
    // XML, through the class map.
    const Id fromXML = coder->decodeObjectFromXMLElementError(original->XMLElementWithNameCoder(QString(), coder), &error);
    ASSERT_TRUE(fromXML) << NS::description(error).toStdString();
    EXPECT_TRUE(NS::isEqual(fromXML, original)) << NS::description(fromXML).toStdString();
    EXPECT_EQ(fromXML->hash(), original->hash());
    // Property list.
    const Id pList = original->pListRepresentationWithOptionsContext(nullptr, nullptr);
    const Ref<HBMediaDescriptionBase> fresh = original->class_()->createInstance().as<HBMediaDescriptionBase>();
    const Id fromPList = fresh->initWithPListContextError(pList, nullptr, &error);
    ASSERT_TRUE(fromPList) << NS::description(error).toStdString();
    EXPECT_TRUE(NS::isEqual(fromPList, original));
    // Keyed archive, with and without secure coding.
    for (const bool secure : {true, false}) {
      const QByteArray data = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(original, secure, &error);
      ASSERT_FALSE(data.isNull()) << NS::description(error).toStdString();
      const Id back = unarchived(original->class_(), data, secure, &error);
      ASSERT_TRUE(back) << NS::description(error).toStdString();
      EXPECT_TRUE(NS::isEqual(back, original));
    }
  }
}

TEST(HBMediaDescription, XMLFormHasTheDocumentedShape) {
  const Ref<NSXMLElement> element = media()->XMLElementWithNameCoder(QString(), HBXMLCoder::alloc()->init());
  EXPECT_EQ(element->name(), u"mediaDescription"_qs);
  EXPECT_EQ(element->attributeForName(u"size"_qs)->stringValue(), u"1234"_qs);
  EXPECT_EQ(element->attributeForName(u"created"_qs)->stringValue(), u"2023-03-08T20:26:40"_qs);
  const Ref<NSXMLElement> metadata = element->elementsForName(u"metadata"_qs)->objectAtIndex(0).as<NSXMLElement>();
  QStringList names;
  for (const Id& child : NS::enumerable(metadata->children())) names << child.as<NSXMLElement>()->name();
  EXPECT_EQ(names, (QStringList{u"Author"_qs, u"pageCount"_qs, u"pixelWidth"_qs}));  // case-insensitive order
  const Ref<NSXMLElement> width = metadata->elementsForName(u"pixelWidth"_qs)->objectAtIndex(0).as<NSXMLElement>();
  EXPECT_EQ(width->attributeForName(u"type"_qs)->stringValue(), u"number"_qs);
  // Metadata numbers come back as numbers, strings as strings.
  const Ref<HBMediaDescription> back =
      HBMediaDescription::alloc()->initWithXMLElementCoderError(element, nullptr, nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->metadata()->objectForKey(u"pageCount"_qs).as<NSNumber>()->doubleValue(), 2.5);
  EXPECT_TRUE(back->metadata()->objectForKey(u"Author"_qs).as<NSString>());
  // Without metadata there is no metadata element; the unknown size writes no size.
  const Ref<NSXMLElement> bare = HBImportExportMediaDescription::alloc()
                                     ->initWithURLNameSizeDigestTypeCreatedModifiedMetadata(
                                         NSURL::URLWithString(u"a.png"_qs), u"a.png"_qs, HBMediaDescriptionUnknownSize,
                                         QString(), QString(), nullptr, nullptr, NSDictionary::dictionary())
                                     ->XMLElementWithNameCoder(QString(), nullptr);
  EXPECT_EQ(bare->name(), u"media"_qs);
  EXPECT_FALSE(bare->attributeForName(u"size"_qs));
  EXPECT_FALSE(NS::count(bare->elementsForName(u"metadata"_qs)));
  EXPECT_EQ(bare->attributeForName(u"URL"_qs)->stringValue(), u"a.png"_qs);
}

// An element made from attribute pairs; a null value leaves the attribute out.
Ref<NSXMLElement> element(const QString& name, std::initializer_list<std::pair<QString, QString>> attributes) {
  const Ref<NSXMLElement> made = NSXMLNode::elementWithName(name);
  for (const auto& [key, value] : attributes) {
    if (!value.isNull()) made->addAttribute(NSXMLNode::attributeWithNameStringValue(key, value));
  }
  return made;
}

TEST(HBMediaDescription, BadXMLIsRefusedWithCode32) {
  const QString digest39 = kDigest.left(39);
  const QString digest41 = kDigest + u"0"_qs;
  const Ref<NSXMLElement> badMetadata = element(u"mediaDescription"_qs, {{u"name"_qs, u"a"_qs}, {u"size"_qs, u"1"_qs}, {u"digest"_qs, kDigest}});
  const Ref<NSXMLElement> metadata = NSXMLNode::elementWithName(u"metadata"_qs);
  metadata->addChild(element(u"width"_qs, {{u"value"_qs, u"3"_qs}, {u"type"_qs, u"date"_qs}}));
  badMetadata->addChild(metadata);
  struct Row {
    const char* name;
    Ref<NSXMLElement> element;
    const char* message;  // the start of the error's text
  };
  const Row rows[] = {
      {"NoName", element(u"mediaDescription"_qs, {{u"size"_qs, u"1"_qs}, {u"digest"_qs, kDigest}}), "Invalid media XML element"},
      {"NoSize", element(u"mediaDescription"_qs, {{u"name"_qs, u"a"_qs}, {u"digest"_qs, kDigest}}), "Invalid media XML element"},
      {"EmptyDigest", element(u"mediaDescription"_qs, {{u"name"_qs, u"a"_qs}, {u"size"_qs, u"1"_qs}, {u"digest"_qs, u""_qs}}), "Invalid media XML element"},
      {"Digest39", element(u"mediaDescription"_qs, {{u"name"_qs, u"a"_qs}, {u"size"_qs, u"1"_qs}, {u"digest"_qs, digest39}}), "Invalid media XML element"},
      {"Digest41", element(u"mediaDescription"_qs, {{u"name"_qs, u"a"_qs}, {u"size"_qs, u"1"_qs}, {u"digest"_qs, digest41}}), "Invalid media XML element"},
      {"MetadataType", badMetadata, "Invalid media XML element"},
      {"ExportWithoutURLOrDigest", element(u"media"_qs, {{u"name"_qs, u"a"_qs}, {u"size"_qs, u"1"_qs}}), "Invalid import/export media XML element"},
  };
  const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->init();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    EXPECT_FALSE(coder->decodeObjectFromXMLElementError(row.element, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, HBErrorCodeInvalidXMLElement));
    EXPECT_TRUE(error->localizedDescription().startsWith(QString::fromLatin1(row.message)))
        << error->localizedDescription().toStdString();
  }
  // A digest of 40 characters that are not hexadecimal passes: only the length is checked.
  EXPECT_TRUE(coder->decodeObjectFromXMLElementError(
      element(u"mediaDescription"_qs, {{u"name"_qs, u"a"_qs}, {u"size"_qs, u"1"_qs}, {u"digest"_qs, QString(40, u'z')}}), nullptr));
  // An unreadable date fails with the date formatter's error.
  Ref<NSError> error;
  EXPECT_FALSE(coder->decodeObjectFromXMLElementError(
      element(u"media"_qs, {{u"URL"_qs, u"a"_qs}, {u"created"_qs, u"yesterday"_qs}}), &error));
  EXPECT_TRUE(error);
}

TEST(HBMediaDescription, BadPropertyListsAreRefusedWithCode32) {
  const auto dict = [](std::initializer_list<std::pair<Id, Id>> entries) { return Id(NSDictionary::of(entries)); };
  const Id size = NSNumber::numberWithInt(1);
  struct Row {
    const char* name;
    Id pList;
    NSClass* cls;
  };
  const Row rows[] = {
      {"NotADictionary", Id(u"media"_qs), HBMediaDescription::classObject()},
      {"NameNotAString", dict({{Id(u"name"_qs), size}, {Id(u"size"_qs), size}, {Id(u"digest"_qs), Id(kDigest)}}), HBMediaDescription::classObject()},
      {"SizeNotANumber", dict({{Id(u"name"_qs), Id(u"a"_qs)}, {Id(u"size"_qs), Id(u"1"_qs)}, {Id(u"digest"_qs), Id(kDigest)}}), HBMediaDescription::classObject()},
      {"MetadataValueNotPlain", dict({{Id(u"name"_qs), Id(u"a"_qs)}, {Id(u"size"_qs), size}, {Id(u"digest"_qs), Id(kDigest)}, {Id(u"metadata"_qs), dict({{Id(u"k"_qs), NSArray::array()}})}}), HBMediaDescription::classObject()},
      {"MissingSize", dict({{Id(u"name"_qs), Id(u"a"_qs)}, {Id(u"digest"_qs), Id(kDigest)}}), HBMediaDescription::classObject()},
      {"ShortDigest", dict({{Id(u"name"_qs), Id(u"a"_qs)}, {Id(u"size"_qs), size}, {Id(u"digest"_qs), Id(kDigest.left(39))}}), HBMediaDescription::classObject()},
      {"ExportURLNotAString", dict({{Id(u"URL"_qs), size}}), HBImportExportMediaDescription::classObject()},
      {"ExportIncomplete", dict({{Id(u"name"_qs), Id(u"a"_qs)}}), HBImportExportMediaDescription::classObject()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const Ref<HBMediaDescriptionBase> fresh = row.cls->createInstance().as<HBMediaDescriptionBase>();
    EXPECT_FALSE(fresh->initWithPListContextError(row.pList, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, HBErrorCodeInvalidXMLElement));
  }
}

TEST(HBMediaDescription, DamagedKeyedArchivesFailWithAnError) {
  const QByteArray data = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(media(), true, nullptr);
  struct Row {
    const char* from;
    const char* to;
  };
  for (const Row& row : {Row{"name", "created"}, Row{"created", "digest"}, Row{"name", "metadata"}}) {
    SCOPED_TRACE(std::string(row.from) + " as " + row.to);
    const QByteArray damaged = HB::Testing::keyedArchiveWithRootEdited(
        data, [&](const Ref<NSMutableArray>&, const Ref<NSMutableDictionary>& root) {
          root->setObjectForKey(root->objectForKey(QString::fromLatin1(row.from)), QString::fromLatin1(row.to));
        });
    for (const bool secure : {true, false}) {
      SCOPED_TRACE(secure ? "secure" : "not secure");
      Ref<NSError> error;
      EXPECT_FALSE(unarchived(HBMediaDescription::classObject(), damaged, secure, &error));
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code(), NSCoderReadCorruptError);
    }
  }
}

TEST(HBMediaDescription, CombiningTakesTheFileDescriptionsContents) {
  const Ref<HBMediaDescription> file = HBMediaDescription::alloc()->initWithNameSizeDigestTypeCreatedModifiedMetadata(
      u"file.png"_qs, 99, kDigest, u"public.png"_qs, date(1), date(2), nullptr);
  // Without a digest of its own the entry takes the file's; its own type wins.
  const Ref<HBImportExportMediaDescription> entry =
      HBImportExportMediaDescription::alloc()->initWithURLNameSizeDigestTypeCreatedModifiedMetadata(
          NSURL::URLWithString(u"a.png"_qs), u"entry.png"_qs, 5, QString(), u"public.jpeg"_qs, nullptr, date(30),
          nullptr);
  Ref<NSError> error;
  const Ref<HBMediaDescription> combined = entry->mediaByCombiningWithMediaError(file, &error);
  ASSERT_TRUE(combined) << NS::description(error).toStdString();
  EXPECT_EQ(combined->name(), u"file.png"_qs);
  EXPECT_EQ(combined->size(), 99u);
  EXPECT_EQ(combined->digest(), kDigest);
  EXPECT_EQ(combined->type(), u"public.jpeg"_qs);
  EXPECT_TRUE(NS::isEqual(combined->created(), date(1)));
  EXPECT_TRUE(NS::isEqual(combined->modified(), date(30)));
  // A different digest is refused; so is an incomplete entry without a file.
  const Ref<HBImportExportMediaDescription> other = exported(nullptr, media(u"x"_qs, 1, QString(40, u'f')));
  EXPECT_FALSE(other->mediaByCombiningWithMediaError(file, &error));
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 200));
  error = nullptr;
  EXPECT_FALSE(entry->mediaByCombiningWithMediaError(nullptr, &error));
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 200));
  // A complete entry alone makes a plain media description of its own fields.
  const Ref<HBMediaDescription> alone = other->mediaByCombiningWithMediaError(nullptr, nullptr);
  ASSERT_TRUE(alone);
  EXPECT_TRUE(NS::isEqual(alone, media(u"x"_qs, 1, QString(40, u'f'))));
}

}  // namespace
