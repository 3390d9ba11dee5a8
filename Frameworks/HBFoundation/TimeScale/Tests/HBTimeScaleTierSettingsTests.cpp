// HBTimeScaleTierSettings: the three stored forms and their refusals, merging, and how copying,
// freezing, equality and hash work together.
#include "HBFoundation/TimeScale/HBTimeScaleTierSettings.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/TimeScale/HBTimeScaleTierSettingsArrayValueType.h"
#include "HBFoundation/ValueTypes/HBDurationUnit.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <map>

namespace {

Ref<NSNumber> num(int64_t value) { return NSNumber::numberWithLongLong(value); }
Ref<NSNumber> flag(bool value) { return NSNumber::numberWithBool(value); }

// Settings from optional values; styles maps units to identifiers.
Ref<HBTimeScaleTierSettings> settings(const Ref<NSNumber>& shows, const Ref<NSNumber>& unit,
                                      const Ref<NSNumber>& locked, const Ref<NSNumber>& cluster,
                                      const std::map<int64_t, const char*>& styles = {}) {
  const Ref<HBTimeScaleTierSettings> made = HBTimeScaleTierSettings::alloc()->init();
  made->setShowsCurrentUnit(shows);
  made->setDurationUnit(unit);
  made->setIsUnitLocked(locked);
  made->setClusterSize(cluster);
  for (const auto& [styleUnit, identifier] : styles) {
    made->setStyleIdentifierForDurationUnit(QString::fromUtf8(identifier), num(styleUnit));
  }
  return made;
}

Ref<HBLocality> locality(const QString& locale, const QString& language) {
  return HBLocality::alloc()->initWithLocaleIdentifierLanguage(locale, language);
}

Ref<HBLocality> nonLocalized() { return locality(u"en_US"_qs, HBLanguageNonLocalized); }

Ref<NSXMLElement> element(const char* xml) {
  return NSXMLDocument::alloc()
      ->initWithXMLStringOptionsError(QString::fromUtf8(xml), NSXMLNodeOptionsNone, nullptr)
      ->rootElement();
}

Ref<HBTimeScaleTierSettings> fromPList(const Id& pList, const Id& context, Ref<NSError>* error) {
  return HBTimeScaleTierSettings::alloc()->initWithPListContextError(pList, context, error).as<HBTimeScaleTierSettings>();
}

Ref<HBTimeScaleTierSettings> fromXML(const char* xml, Ref<NSError>* error) {
  return HBXMLCoder::alloc()->init()->decodeObjectFromXMLElementError(element(xml), error).as<HBTimeScaleTierSettings>();
}

Ref<HBTimeScaleTierSettings> fromArchive(const Ref<HBTimeScaleTierSettings>& original, Ref<NSError>* error) {
  const QByteArray archive = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(original, true, error);
  return NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(HBTimeScaleTierSettings::classObject(), archive, error)
      .as<HBTimeScaleTierSettings>();
}

struct FormRow {
  const char* name;
  Ref<HBTimeScaleTierSettings> settings;
  bool pListReadsBack;  // the property-list reader requires both flags and the unit
};

std::vector<FormRow> formRows() {
  return {
      {"Everything", settings(flag(true), num(HBDurationUnitDay), flag(false), num(2), {{4, "dd"}, {5, "ww"}}), true},
      {"EveryUnitStyled",
       settings(flag(false), num(HBDurationUnitYear), flag(true), nullptr,
                {{1, "s"}, {2, "m"}, {3, "h"}, {4, "d"}, {5, "w"}, {6, "M"}, {7, "Q"}, {8, "Y"}}),
       true},
      {"RequiredOnly", settings(flag(false), num(HBDurationUnitSecond), flag(false), nullptr), true},
      // What a time scale hands out for a tier fitted to a given width: no unit, lock or cluster
      // size. The property list leaves them out and its reader then refuses it (code 33).
      {"WithoutUnit", settings(flag(true), nullptr, nullptr, nullptr, {{6, "monthStyle"}}), false},
      {"Empty", HBTimeScaleTierSettings::alloc()->init(), false},
  };
}

TEST(HBTimeScaleTierSettings, StoredFormsReadBackEqualAndMutable) {
  const Ref<HBLocality> contexts[] = {nonLocalized(), locality(u"de_DE"_qs, u"de"_qs), locality(u"en_US"_qs, u"en"_qs)};
  for (const FormRow& row : formRows()) {
    SCOPED_TRACE(row.name);
    for (const bool frozen : {false, true}) {
      SCOPED_TRACE(frozen ? "immutable" : "mutable");
      const Ref<HBTimeScaleTierSettings> original = frozen ? row.settings->copy().as<HBTimeScaleTierSettings>()
                                                           : row.settings;
      std::vector<std::pair<const char*, Ref<HBTimeScaleTierSettings>>> readBack;

      for (const Ref<HBLocality>& context : contexts) {
        SCOPED_TRACE(context->language().toStdString());
        const Id pList = original->pListRepresentationWithOptionsContext(nullptr, context);
        Ref<NSError> error;
        const Ref<HBTimeScaleTierSettings> read = fromPList(pList, context, &error);
        if (row.pListReadsBack) {
          readBack.emplace_back("pList", read);
        } else {
          EXPECT_FALSE(read);
          ASSERT_TRUE(error);
          EXPECT_EQ(error->code(), 33);
        }
      }

      const Ref<NSXMLElement> xml = original->XMLElementWithNameCoder(QString(), nullptr);
      EXPECT_EQ(xml->name(), u"timeScaleTierSettings"_qs);
      Ref<NSError> xmlError;
      readBack.emplace_back(
          "XML", HBXMLCoder::alloc()->init()->decodeObjectFromXMLElementError(xml, &xmlError).as<HBTimeScaleTierSettings>());
      EXPECT_FALSE(xmlError) << NS::description(xmlError).toStdString();

      Ref<NSError> archiveError;
      readBack.emplace_back("archive", fromArchive(original, &archiveError));
      EXPECT_FALSE(archiveError) << NS::description(archiveError).toStdString();

      for (const auto& [form, read] : readBack) {
        SCOPED_TRACE(form);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->isEqual(original.get())) << read->description().toStdString();
        EXPECT_EQ(read->hash(), original->hash());
        EXPECT_FALSE(read->isImmutable());
        read->setStyleIdentifierForDurationUnit(u"added"_qs, num(HBDurationUnitHour));  // a mutable map
      }
    }
  }
}

TEST(HBTimeScaleTierSettings, WrittenFormsInOrderWithUnitNames) {
  // Unit 9 (beyond year) is kept and compared, but written to neither form.
  const Ref<HBTimeScaleTierSettings> original =
      settings(flag(true), num(HBDurationUnitDay), flag(false), num(2), {{9, "beyond"}, {5, "ww"}, {4, "dd"}});
  EXPECT_EQ(original->XMLElementWithNameCoder(QString(), nullptr)->XMLString(),
            u"<timeScaleTierSettings><showsCurrentUnit value=\"true\"/><durationUnit value=\"day\"/>"
            "<isUnitLocked value=\"false\"/><style durationUnit=\"day\" identifier=\"dd\"/>"
            "<style durationUnit=\"week\" identifier=\"ww\"/><clusterSize value=\"2\"/></timeScaleTierSettings>"_qs);
  EXPECT_EQ(settings(nullptr, nullptr, nullptr, num(3))->XMLElementWithNameCoder(u"tier"_qs, nullptr)->XMLString(),
            u"<tier><clusterSize value=\"3\"/></tier>"_qs);

  const Ref<NSDictionary> pList =
      original->pListRepresentationWithOptionsContext(nullptr, nonLocalized()).as<NSDictionary>();
  ASSERT_TRUE(pList);
  QStringList keys;
  for (const auto& [key, value] : *pList) keys << NS::description(key);
  EXPECT_EQ(keys, QStringList({u"showsCurrentUnit"_qs, u"durationUnit"_qs, u"isUnitLocked"_qs, u"styleIdentifiers"_qs,
                               u"clusterSize"_qs}));
  EXPECT_EQ(NS::description(pList->objectForKey(u"durationUnit"_qs)), u"day"_qs);
  QStringList styleKeys;
  for (const auto& [key, value] : *pList->objectForKey(u"styleIdentifiers"_qs).as<NSDictionary>()) {
    styleKeys << NS::description(key) + u"="_qs + NS::description(value);
  }
  EXPECT_EQ(styleKeys, QStringList({u"day=dd"_qs, u"week=ww"_qs}));
  // German names through the locality's tables.
  EXPECT_EQ(NS::description(original->pListRepresentationWithOptionsContext(nullptr, locality(u"de_DE"_qs, u"de"_qs))
                                .as<NSDictionary>()
                                ->objectForKey(u"durationUnit"_qs)),
            u"Tag"_qs);

  const Ref<HBTimeScaleTierSettings> read = fromPList(pList, nonLocalized(), nullptr);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->isEqual(original.get()));  // the unit 9 entry is gone
  EXPECT_TRUE(original->mutableCopy().as<HBTimeScaleTierSettings>()->isEqual(original.get()));
  EXPECT_EQ(original->copy().as<HBTimeScaleTierSettings>()->styleIdentifierForDurationUnit(num(9)), u"beyond"_qs);
  read->setStyleIdentifierForDurationUnit(u"beyond"_qs, num(9));
  EXPECT_TRUE(read->isEqual(original.get()));
}

TEST(HBTimeScaleTierSettings, PropertyListReads) {
  const auto pList = [](std::initializer_list<std::pair<Id, Id>> extra) {
    const Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionaryWithDictionary(NSDictionary::of(
        {{u"showsCurrentUnit"_qs, flag(true)}, {u"durationUnit"_qs, Id(u"week"_qs)}, {u"isUnitLocked"_qs, flag(false)}}));
    for (const auto& [key, value] : extra) dictionary->setValueForKey(value, NS::description(key));
    return dictionary;
  };
  struct Row {
    const char* name;
    Id pList;
    int64_t code;  // 0: reads
  };
  const Row rows[] = {
      {"Minimal", pList({}), 0},
      {"StyleByUnitName", pList({{u"styleIdentifiers"_qs, NSDictionary::of({{u"day"_qs, u"dayStyle"_qs}})}}), 0},
      {"WithoutIsUnitLocked", pList({{u"isUnitLocked"_qs, Id()}}), 33},
      {"WithoutShowsCurrentUnit", pList({{u"showsCurrentUnit"_qs, Id()}}), 33},
      {"UnitAsNumber", pList({{u"durationUnit"_qs, num(4)}}), 33},
      {"ClusterSizeAsText", pList({{u"clusterSize"_qs, Id(u"2"_qs)}}), 33},
      {"StylesNotADictionary", pList({{u"styleIdentifiers"_qs, Id(u"day"_qs)}}), 33},
      {"StyleKeyNamesNoUnit", pList({{u"styleIdentifiers"_qs, NSDictionary::of({{u"fortnight"_qs, u"f"_qs}})}}), 33},
      {"StyleIdentifierNotText", pList({{u"styleIdentifiers"_qs, NSDictionary::of({{u"day"_qs, num(1)}})}}), 33},
      {"NotADictionary", NSArray::of({Id(u"week"_qs)}), 33},
      {"Nil", Id(), 33},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const Ref<HBTimeScaleTierSettings> read = fromPList(row.pList, nonLocalized(), &error);
    if (row.code == 0) {
      ASSERT_TRUE(read) << NS::description(error).toStdString();
      EXPECT_TRUE(NS::isEqual(read->durationUnit(), num(HBDurationUnitWeek)));
      continue;
    }
    EXPECT_FALSE(read);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), HBErrorDomain.string());
    EXPECT_EQ(error->code(), row.code);
    EXPECT_EQ(error->localizedDescription(),
              NS::stringWithFormat(u"Could not time scale tier settings from pList '%@'."_qs, row.pList));
  }
  const Ref<HBTimeScaleTierSettings> styled = fromPList(rows[1].pList, nonLocalized(), nullptr);
  ASSERT_TRUE(styled);
  EXPECT_EQ(styled->styleIdentifierForDurationUnit(num(HBDurationUnitDay)), u"dayStyle"_qs);

  // An unknown unit name fails with what the unit's parse reports, not the list's error.
  Ref<NSError> error;
  EXPECT_FALSE(fromPList(pList({{u"durationUnit"_qs, Id(u"fortnight"_qs)}}), nonLocalized(), &error));
  ASSERT_TRUE(error);
  EXPECT_NE(error->code(), 33);
}

TEST(HBTimeScaleTierSettings, XMLReads) {
  struct Row {
    const char* name;
    const char* xml;
    int64_t code;  // 0: reads
  };
  const Row rows[] = {
      {"WithoutClusterSize", "<timeScaleTierSettings><durationUnit value=\"month\"/><other/></timeScaleTierSettings>", 0},
      {"StyleWithoutIdentifier",
       "<timeScaleTierSettings><style durationUnit=\"day\"/></timeScaleTierSettings>", HBErrorCodeInvalidXMLElement},
      {"StyleWithoutUnit", "<timeScaleTierSettings><style identifier=\"x\"/></timeScaleTierSettings>",
       HBErrorCodeInvalidXMLElement},
      {"StyleUnitNamesNoUnit",
       "<timeScaleTierSettings><style durationUnit=\"fortnight\" identifier=\"x\"/></timeScaleTierSettings>",
       HBErrorCodeInvalidXMLElement},
      {"ValueElementWithoutValue", "<timeScaleTierSettings><durationUnit/></timeScaleTierSettings>",
       HBErrorCodeInvalidXMLElement},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const Ref<HBTimeScaleTierSettings> read = fromXML(row.xml, &error);
    if (row.code == 0) {
      ASSERT_TRUE(read) << NS::description(error).toStdString();
      EXPECT_TRUE(NS::isEqual(read->durationUnit(), num(HBDurationUnitMonth)));
      EXPECT_FALSE(read->clusterSize());
      EXPECT_FALSE(read->showsCurrentUnit());
      continue;
    }
    EXPECT_FALSE(read);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), HBErrorDomain.string());
    EXPECT_EQ(error->code(), row.code);
  }
  Ref<NSError> error;
  EXPECT_FALSE(fromXML("<timeScaleTierSettings><style durationUnit=\"day\"/></timeScaleTierSettings>", &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->localizedDescription().startsWith(u"Invalid timescale tier element: <timeScaleTierSettings>"_qs))
      << error->localizedDescription().toStdString();
  // An unreadable value fails with the unit formatter's own error.
  error = nullptr;
  EXPECT_FALSE(fromXML("<timeScaleTierSettings><durationUnit value=\"fortnight\"/></timeScaleTierSettings>", &error));
  EXPECT_TRUE(error);
}

TEST(HBTimeScaleTierSettings, MergingTakesWhatTheOtherSideHas) {
  const Ref<HBTimeScaleTierSettings> a =
      settings(nullptr, num(HBDurationUnitDay), nullptr, num(2), {{4, "dd"}, {5, "ww"}})->copy().as<HBTimeScaleTierSettings>();
  const Ref<HBTimeScaleTierSettings> b = settings(flag(true), nullptr, nullptr, nullptr);
  const Ref<NSArray> merged = HBTimeScaleTierSettings::settingsByMergingSettingsWithSettings(NSArray::of({a}), NSArray::of({b}));
  ASSERT_EQ(NS::count(merged), 1u);
  const Ref<HBTimeScaleTierSettings> result = merged->firstObject().as<HBTimeScaleTierSettings>();
  EXPECT_TRUE(result->isEqual(settings(flag(true), num(HBDurationUnitDay), nullptr, num(2), {{4, "dd"}, {5, "ww"}}).get()));
  EXPECT_FALSE(result->isImmutable());
  EXPECT_NE(result, a);
  EXPECT_FALSE(a->showsCurrentUnit());  // the inputs stay as they were

  // A style map replaces the other whole.
  result->mergeWithSettings(settings(nullptr, nullptr, nullptr, nullptr, {{6, "MM"}}));
  EXPECT_TRUE(NS::isEqual(result->styleIdentifiers(), NSDictionary::of({{num(6), u"MM"_qs}})));
  EXPECT_TRUE(NS::isEqual(result->durationUnit(), num(HBDurationUnitDay)));

  const Ref<NSArray> two = NSArray::of({b, a});
  EXPECT_EQ(HBTimeScaleTierSettings::settingsByMergingSettingsWithSettings(NSArray::of({a}), two), two);
  EXPECT_EQ(NS::count(HBTimeScaleTierSettings::settingsByMergingSettingsWithSettings(nullptr, nullptr)), 0u);
}

TEST(HBTimeScaleTierSettings, CopyingFreezingEqualityAndHashAgree) {
  const Ref<HBTimeScaleTierSettings> empty = HBTimeScaleTierSettings::alloc()->init();
  EXPECT_EQ(empty->hash(), 1178847269u);  // 17 × 37⁵

  const Ref<HBTimeScaleTierSettings> mutableOne = settings(flag(true), num(HBDurationUnitWeek), flag(true), num(1), {{5, "w"}});
  const Ref<HBTimeScaleTierSettings> frozen = mutableOne->copy().as<HBTimeScaleTierSettings>();
  EXPECT_NE(frozen, mutableOne);
  EXPECT_TRUE(frozen->isImmutable());
  EXPECT_FALSE(mutableOne->isImmutable());
  EXPECT_TRUE(frozen->isEqual(mutableOne.get()));
  EXPECT_TRUE(mutableOne->isEqual(frozen.get()));
  EXPECT_EQ(frozen->hash(), mutableOne->hash());
  EXPECT_EQ(frozen->copy(), Id(frozen));

  // The copy has a map of its own: later changes to the original do not reach it.
  mutableOne->setStyleIdentifierForDurationUnit(u"other"_qs, num(5));
  EXPECT_EQ(frozen->styleIdentifierForDurationUnit(num(5)), u"w"_qs);
  EXPECT_FALSE(frozen->isEqual(mutableOne.get()));
  mutableOne->setStyleIdentifierForDurationUnit(QString(), num(5));
  EXPECT_EQ(NS::count(mutableOne->styleIdentifiers()), 0u);

  // Shared once frozen: changes raise; a mutable copy takes them.
  EXPECT_THROW(frozen->setStyleIdentifierForDurationUnit(u"x"_qs, num(4)), HB::ExceptionBox);
  EXPECT_THROW(frozen->setClusterSize(num(3)), HB::ExceptionBox);
  const Ref<HBTimeScaleTierSettings> thawed = frozen->mutableCopy().as<HBTimeScaleTierSettings>();
  thawed->setStyleIdentifierForDurationUnit(u"x"_qs, num(4));
  EXPECT_EQ(thawed->styleIdentifierForDurationUnit(num(4)), u"x"_qs);
  EXPECT_EQ(frozen->styleIdentifierForDurationUnit(num(4)), QString());

  // A map given by the caller is copied, so changing the caller's map changes nothing here.
  const Ref<NSMutableDictionary> given = NSMutableDictionary::dictionaryWithDictionary(NSDictionary::of({{num(4), u"d"_qs}}));
  thawed->setStyleIdentifiers(given);
  given->setObjectForKey(Id(u"changed"_qs), num(4));
  EXPECT_EQ(thawed->styleIdentifierForDurationUnit(num(4)), u"d"_qs);

  EXPECT_EQ(meta<HBTimeScaleTierSettingsArrayValueType>().valueType().as<HBArrayValueType>()->itemClass(),
            HBTimeScaleTierSettings::classObject());
}

}  // namespace
