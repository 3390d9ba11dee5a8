// HBTimeScaleParameters: the default resource, the faults of a parameters dictionary, the unit
// and style value types, and the time scale's debug option.
#include "HBFoundation/TimeScale/HBTimeScaleParameters.h"

#include "HBFoundation/DebugOptions/HBDebugOption.h"
#include "HBFoundation/DebugOptions/HBTimeScaleDebugGroup.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleClusterInfo.h"
#include "HBFoundation/TimeScale/HBTimeScaleSnappingInfo.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyleValueType.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitValueType.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

Ref<NSDate> date(double seconds) { return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds); }

// The reason of the exception the block raises, or "" when it raises none.
QString reasonRaisedBy(const std::function<void()>& block) {
  try {
    block();
  } catch (const HB::ExceptionBox& box) {
    EXPECT_EQ(box.exception()->name(), NSInternalInconsistencyException.string());
    return box.exception()->reason();
  }
  return QString();
}

TEST(HBTimeScaleParameters, DefaultResourceHoldsMinutesToYearsWithResolvedSnapping) {
  const Ref<HBTimeScaleParameters> parameters = HBTimeScaleParameters::defaultParameters();
  ASSERT_TRUE(parameters);
  EXPECT_EQ(HBTimeScaleParameters::defaultParameters(), parameters);  // made once
  EXPECT_EQ(parameters->minDurationUnit(), 2);
  EXPECT_EQ(parameters->maxDurationUnit(), 8);
  EXPECT_EQ(parameters->finestUnit()->unlocalizedTitle(), u"Minutes"_qs);
  EXPECT_EQ(parameters->coarsestUnit()->unlocalizedTitle(), u"Years"_qs);
  EXPECT_EQ(parameters->oneUnitCoarserThanUnit(parameters->coarsestUnit()), parameters->coarsestUnit());
  EXPECT_EQ(parameters->oneUnitFinerThanUnit(parameters->finestUnit()), parameters->finestUnit());
  EXPECT_EQ(parameters->oneUnitCoarserThanUnit(parameters->unitForDurationUnit(4))->durationUnit(), 5);
  EXPECT_FALSE(parameters->unitForDurationUnit(1));
  EXPECT_FALSE(parameters->unitForDurationUnit(9));
  ASSERT_GT(parameters->unitsForStandardTiers()->count(), 0u);

  const Ref<HBLocalizer> english =
      NSBundle::bundleForClass(HBTimeScaleParameters::classObject())->localizerForLanguage(u"English"_qs);
  const Ref<HBLocalizer> german =
      NSBundle::bundleForClass(HBTimeScaleParameters::classObject())->localizerForLanguage(u"de"_qs);
  for (const Id& object : *parameters->units()) {
    const Ref<HBTimeScaleUnit> unit = object.as<HBTimeScaleUnit>();
    SCOPED_TRACE(unit->description().toStdString());
    EXPECT_EQ(unit, parameters->unitForDurationUnit(unit->durationUnit()));
    EXPECT_FALSE(english->localizedStringForKeyValue(u"timescale."_qs + unit->unlocalizedTitle(), QString()).isNull());
    EXPECT_NE(german->localizedStringForKeyValue(u"timescale."_qs + unit->unlocalizedTitle(), QString()),
              unit->unlocalizedTitle());
    for (uint64_t i = 0; i < unit->numberOfClusterSizes(); ++i) {
      const Ref<HBTimeScaleClusterInfo> info = unit->clusterInfoAtIndex(i);
      ASSERT_TRUE(info->regularSnappingInfo()->unit());
      ASSERT_TRUE(info->fineSnappingInfo()->unit());
      EXPECT_EQ(info->regularSnappingInfo()->unit()->durationUnit(), info->regularSnappingInfo()->durationUnit());
      // Fine snapping is never coarser than regular snapping.
      EXPECT_LE(info->fineSnappingInfo()->unit()->secondsPerUnit() * info->fineSnappingInfo()->clusterSize(),
                info->regularSnappingInfo()->unit()->secondsPerUnit() * info->regularSnappingInfo()->clusterSize());
      if (i > 0) {
        EXPECT_GT(info->clusterSize(), unit->clusterInfoAtIndex(i - 1)->clusterSize());
      }
    }
  }
}

// Every format of the resource must parse and render something in both languages; a broken
// pattern raises in the date-display formatter.
TEST(HBTimeScaleParameters, EveryStyleOfTheResourceRendersInEnglishAndGerman) {
  const Ref<HBTimeScaleParameters> parameters = HBTimeScaleParameters::defaultParameters();
  for (const char* localeAndLanguage : {"en_US|English", "de_DE|de"}) {
    const QStringList parts = QString::fromUtf8(localeAndLanguage).split(u'|');
    const Ref<HBLocality> locality = HBLocality::alloc()->initWithLocaleIdentifierLanguage(parts[0], parts[1]);
    const Ref<HBDateDisplayFormatter> formatter = HBDateDisplayFormatter::alloc()->initWithLocality(locality);
    const Ref<HBLocalizer> localizer =
        NSBundle::bundleForClass(HBTimeScaleParameters::classObject())->localizerForLanguage(parts[1]);
    formatter->setLocalizingContext(localizer);
    formatter->setLocalizationPrefix(u"timescale."_qs);
    formatter->setStartDate(date(7.5e8));
    formatter->setEndDate(date(7.6e8));
    for (const Id& unitObject : *parameters->units()) {
      for (const Id& styleObject : *unitObject.as<HBTimeScaleUnit>()->styles()) {
        const Ref<HBTimeScaleUnitStyle> style = styleObject.as<HBTimeScaleUnitStyle>();
        SCOPED_TRACE(parts[0].toStdString() + " " + style->identifier().toStdString());
        for (const QString& format : {style->format(), style->descriptionFormat()}) {
          formatter->setDateFormat(format);
          const QString text = formatter->stringFromDate(date(7.55e8));
          EXPECT_FALSE(text.trimmed().isEmpty());
          EXPECT_FALSE(text.contains(u'@'));
          EXPECT_FALSE(text.contains(u"timescale."_qs));  // every label word is translated
        }
      }
    }
  }
}

// A valid two-unit dictionary (days and weeks) that each row below breaks in one place.
Ref<NSMutableDictionary> validParameters() {
  const auto snapping = [](int32_t unit) {
    return NSMutableDictionary::dictionaryWithDictionary(NSDictionary::of(
        {{Id(u"durationUnit"_qs), NSNumber::numberWithInt(unit)}, {Id(u"clusterSize"_qs), NSNumber::numberWithInt(1)}}));
  };
  const auto unit = [&](const char* title, int32_t durationUnit) {
    const Ref<NSMutableDictionary> cluster = NSMutableDictionary::dictionary();
    cluster->setObjectForKey(NSNumber::numberWithInt(1), Id(u"clusterSize"_qs));
    cluster->setObjectForKey(snapping(durationUnit), Id(u"regularSnappingInfo"_qs));
    cluster->setObjectForKey(snapping(4), Id(u"fineSnappingInfo"_qs));
    const Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    dictionary->setObjectForKey(Id(QString::fromUtf8(title)), Id(u"title"_qs));
    dictionary->setObjectForKey(NSNumber::numberWithInt(durationUnit), Id(u"durationUnit"_qs));
    dictionary->setObjectForKey(NSNumber::numberWithInt(86400), Id(u"secondsPerUnit"_qs));
    dictionary->setObjectForKey(
        NSArray::of({NSMutableDictionary::dictionaryWithDictionary(NSDictionary::of({{Id(u"format"_qs), Id(u"@P{d}"_qs)}}))}),
        Id(u"styles"_qs));
    dictionary->setObjectForKey(NSArray::of({cluster}), Id(u"clusterInfos"_qs));
    return dictionary;
  };
  const Ref<NSMutableDictionary> parameters = NSMutableDictionary::dictionary();
  // Out of order on purpose: the parameters sort by duration unit.
  parameters->setObjectForKey(NSArray::of({unit("Weeks", 5), unit("Days", 4)}), Id(u"units"_qs));
  parameters->setObjectForKey(NSArray::of({NSNumber::numberWithInt(4)}), Id(u"unitsForStandardTiers"_qs));
  return parameters;
}

Ref<NSMutableDictionary> unitAt(const Ref<NSMutableDictionary>& parameters, uint64_t index) {
  return parameters->objectForKey(u"units"_qs).as<NSArray>()->objectAtIndex(index).as<NSMutableDictionary>();
}

Ref<NSMutableDictionary> clusterOf(const Ref<NSMutableDictionary>& unit) {
  return unit->objectForKey(u"clusterInfos"_qs).as<NSArray>()->firstObject().as<NSMutableDictionary>();
}

TEST(HBTimeScaleParameters, FaultsOfTheDictionaryRaiseWithTheirMessage) {
  struct Row {
    const char* name;
    std::function<void(const Ref<NSMutableDictionary>&)> breakIt;
    const char* reason;  // the start of the reason
  };
  const Row rows[] = {
      {"no units", [](const Ref<NSMutableDictionary>& p) { p->removeObjectForKey(Id(u"units"_qs)); },
       "No 'units' for time scale parameters"},
      {"no standard tiers",
       [](const Ref<NSMutableDictionary>& p) { p->setObjectForKey(NSArray::array(), Id(u"unitsForStandardTiers"_qs)); },
       "No 'unitsForStandardTiers' for time scale parameters"},
      {"standard tier of an unknown unit",
       [](const Ref<NSMutableDictionary>& p) {
         p->setObjectForKey(NSArray::of({NSNumber::numberWithInt(8)}), Id(u"unitsForStandardTiers"_qs));
       },
       "No 'unitsForStandardTiers' for time scale parameters"},
      {"empty title", [](const Ref<NSMutableDictionary>& p) { unitAt(p, 0)->setObjectForKey(Id(u""_qs), Id(u"title"_qs)); },
       "Time scale unit misses 'title'"},
      {"duration unit 9",
       [](const Ref<NSMutableDictionary>& p) {
         unitAt(p, 0)->setObjectForKey(NSNumber::numberWithInt(9), Id(u"durationUnit"_qs));
       },
       "Invalid 'durationUnit' for time scale unit"},
      {"zero seconds",
       [](const Ref<NSMutableDictionary>& p) {
         unitAt(p, 0)->setObjectForKey(NSNumber::numberWithInt(0), Id(u"secondsPerUnit"_qs));
       },
       "Invalid 'secondsPerUnit' for time scale unit"},
      {"no styles",
       [](const Ref<NSMutableDictionary>& p) { unitAt(p, 0)->setObjectForKey(NSArray::array(), Id(u"styles"_qs)); },
       "No 'styles' for time scale unit"},
      {"style without format",
       [](const Ref<NSMutableDictionary>& p) {
         unitAt(p, 0)->setObjectForKey(NSArray::of({NSDictionary::dictionary()}), Id(u"styles"_qs));
       },
       "Invalid 'format' for time scale unit"},
      {"identifier not a string",
       [](const Ref<NSMutableDictionary>& p) {
         unitAt(p, 0)->setObjectForKey(
             NSArray::of({NSDictionary::of({{Id(u"format"_qs), Id(u"@P{d}"_qs)},
                                            {Id(u"identifier"_qs), NSNumber::numberWithInt(3)}})}),
             Id(u"styles"_qs));
       },
       "Invalid 'identifier' for time scale unit"},
      {"unknown style identifier",
       [](const Ref<NSMutableDictionary>& p) { unitAt(p, 0)->setObjectForKey(Id(u"long"_qs), Id(u"defaultStyle"_qs)); },
       "Invalid style reference (long) for time scale unit"},
      {"style index beyond the end",
       [](const Ref<NSMutableDictionary>& p) {
         unitAt(p, 0)->setObjectForKey(NSNumber::numberWithInt(1), Id(u"standaloneStyle"_qs));
       },
       "Invalid style reference (1) for time scale unit"},
      {"default cluster size not offered",
       [](const Ref<NSMutableDictionary>& p) {
         unitAt(p, 0)->setObjectForKey(NSNumber::numberWithInt(3), Id(u"defaultClusterSize"_qs));
       },
       "Default cluster size (3) not in cluster sizes of time scale unit"},
      {"switch cluster size not offered",
       [](const Ref<NSMutableDictionary>& p) {
         unitAt(p, 0)->setObjectForKey(NSNumber::numberWithInt(2), Id(u"switchClusterSize"_qs));
       },
       "Switch cluster size (2) not in cluster sizes of time scale unit"},
      {"cluster without size",
       [](const Ref<NSMutableDictionary>& p) { clusterOf(unitAt(p, 0))->removeObjectForKey(Id(u"clusterSize"_qs)); },
       "Invalid 'clusterSize' for cluster info"},
      {"no fine snapping",
       [](const Ref<NSMutableDictionary>& p) { clusterOf(unitAt(p, 0))->removeObjectForKey(Id(u"fineSnappingInfo"_qs)); },
       "Invalid 'fineSnappingInfo' for cluster info"},
      {"snapping without duration unit",
       [](const Ref<NSMutableDictionary>& p) {
         clusterOf(unitAt(p, 0))->objectForKey(u"regularSnappingInfo"_qs).as<NSMutableDictionary>()->removeObjectForKey(
             Id(u"durationUnit"_qs));
       },
       "Invalid 'durationUnit' for snapping info"},
      {"snapping to a unit the parameters lack",
       [](const Ref<NSMutableDictionary>& p) {
         clusterOf(unitAt(p, 0))->objectForKey(u"regularSnappingInfo"_qs).as<NSMutableDictionary>()->setObjectForKey(
             NSNumber::numberWithInt(3), Id(u"durationUnit"_qs));
       },
       "Impossible to find 'unit' for 'durationUnit'."},
      {"gap between the units",
       [](const Ref<NSMutableDictionary>& p) {
         unitAt(p, 0)->setObjectForKey(NSNumber::numberWithInt(6), Id(u"durationUnit"_qs));
       },
       "Time scale units do not cover the duration units 4 to 6 once each"},
  };
  ASSERT_TRUE(HBTimeScaleParameters::alloc()->initWithDictionary(validParameters()));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSMutableDictionary> parameters = validParameters();
    row.breakIt(parameters);
    EXPECT_TRUE(reasonRaisedBy([&] { HBTimeScaleParameters::alloc()->initWithDictionary(parameters); })
                    .startsWith(QString::fromUtf8(row.reason)));
  }
}

TEST(HBTimeScaleParameters, UnitValueTypeOffersTheUnitsByTitle) {
  const Ref<HBTimeScaleParameters> parameters = HBTimeScaleParameters::alloc()->initWithDictionary(validParameters());
  const Ref<HBTimeScaleUnitValueType> type = parameters->unitValueType();
  EXPECT_EQ(parameters->finestUnit()->unlocalizedTitle(), u"Days"_qs);
  EXPECT_TRUE(type->unlocalizedValueNamesForContext(nullptr)->isEqual(NSArray::of({Id(u"Days"_qs), Id(u"Weeks"_qs)}).get()));
  EXPECT_EQ(type->localizationKeyPrefixForContext(nullptr), u"timescale."_qs);
  Ref<HBValueGroup> group;
  EXPECT_EQ(type->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &group),
            HBPresetValuesModeExclusive);
  ASSERT_TRUE(group);
  EXPECT_EQ(type->unlocalizedNameForValue(parameters->coarsestUnit()), u"Weeks"_qs);
}

// A stand-in for a time-scale tier and its time scale: just the keys the style value type reads.
class StyleTestTimeScale : public NSObject {
  HB_OBJECT(StyleTestTimeScale, NSObject)
public:
  Ref<NSDate> startDate() const { return startDate_; }
  Ref<NSDate> endDate() const { return endDate_; }
  Ref<NSDate> startDate_, endDate_;

protected:
  StyleTestTimeScale() = default;
};
HB_IMPLEMENT_CLASS(StyleTestTimeScale, NSObject) {
  b.property("startDate", &StyleTestTimeScale::startDate);
  b.property("endDate", &StyleTestTimeScale::endDate);
}

class StyleTestTier : public NSObject {
  HB_OBJECT(StyleTestTier, NSObject)
public:
  Ref<HBTimeScaleUnit> unit() const { return unit_; }
  Ref<HBTimeScaleUnitStyle> style() const { return style_; }
  Ref<StyleTestTimeScale> timeScale() const { return timeScale_; }
  Ref<HBTimeScaleUnit> unit_;
  Ref<HBTimeScaleUnitStyle> style_;
  Ref<StyleTestTimeScale> timeScale_;

protected:
  StyleTestTier() = default;
};
HB_IMPLEMENT_CLASS(StyleTestTier, NSObject) {
  b.property("unit", &StyleTestTier::unit);
  b.property("style", &StyleTestTier::style);
  b.property("timeScale", &StyleTestTier::timeScale);
}

Ref<HBTimeScaleUnitStyle> style(const char* identifier, const char* format) {
  return HBTimeScaleUnitStyle::alloc()->initWithDictionary(NSDictionary::of(
      {{Id(u"identifier"_qs), Id(QString::fromUtf8(identifier))}, {Id(u"format"_qs), Id(QString::fromUtf8(format))}}));
}

std::vector<QString> identifiers(const Ref<NSArray>& styles) {
  std::vector<QString> result;
  for (const Id& object : *styles) result.push_back(object.as<HBTimeScaleUnitStyle>()->identifier());
  return result;
}

TEST(HBTimeScaleParameters, StyleValueTypeOffersStylesThatLookDifferentAndTheTiersOwn) {
  const Ref<StyleTestTier> tier = StyleTestTier::alloc()->init().as<StyleTestTier>();
  tier->timeScale_ = StyleTestTimeScale::alloc()->init().as<StyleTestTimeScale>();
  tier->timeScale_->startDate_ = date(7.55e8);
  tier->timeScale_->endDate_ = date(7.56e8);
  const Ref<NSArray> styles = NSArray::of({style("month", "@P{MMM}"), style("monthAgain", "@P{MMM}"),
                                           style("year", "@P{y}"), style("counted", "@L{Month} @S{M}")});
  const Ref<HBTimeScaleUnitStyleValueType> type = HBTimeScaleUnitStyleValueType::alloc()->init();
  const Ref<HBLocality> german = HBLocality::alloc()->initWithLocaleIdentifierLanguage(u"de_DE"_qs, u"de"_qs);

  tier->style_ = styles->objectAtIndex(0).as<HBTimeScaleUnitStyle>();
  EXPECT_EQ(identifiers(type->stylesByUniquingStylesForContextTier(styles, german, tier)),
            (std::vector<QString>{u"month"_qs, u"year"_qs, u"counted"_qs}));
  tier->style_ = styles->objectAtIndex(1).as<HBTimeScaleUnitStyle>();
  EXPECT_EQ(identifiers(type->stylesByUniquingStylesForContextTier(styles, german, tier)),
            (std::vector<QString>{u"month"_qs, u"monthAgain"_qs, u"year"_qs, u"counted"_qs}));

  // Names render for the time scale's start, in the context's language.
  const Ref<NSFormatter> formatter = type->formatterForContextOptionsObjectKeyPath(german, nullptr, tier, QString());
  EXPECT_EQ(formatter->stringForObjectValue(styles->objectAtIndex(3)), u"Monat 1"_qs);
  EXPECT_EQ(formatter->stringForObjectValue(styles->objectAtIndex(2)), u"2024"_qs);
}

TEST(HBTimeScaleParameters, StyleDescriptionRendersItsDescriptionFormatInEnglish) {
  EXPECT_EQ(style("week", "@L{Week}")->description(), u"HBTimeScaleStyle 'week' (Week)"_qs);
}

TEST(HBTimeScaleParameters, DebugGroupOffersTheSwitchClusterSizeOption) {
  const Ref<HBDebugOptionGroup> group = HBTimeScaleDebugGroup::alloc()->initWithUserDefaultsSuiteName(QString());
  EXPECT_TRUE(group->optionWithTitle(u"Use “Switch Cluster Size” for Automatic Unit Switching"_qs));
}

}  // namespace

// The tiers' user interface and the style value type reach units, styles and cluster infos
// by key, so their read-only properties answer key-value coding.
TEST(HBTimeScaleParameters, ReadOnlyPropertiesAreReadByKey) {
  const Ref<HBTimeScaleParameters> parameters = HBTimeScaleParameters::defaultParameters();
  const Ref<HBTimeScaleUnit> days = parameters->unitForDurationUnit(4);
  ASSERT_TRUE(days);
  const Ref<HBTimeScaleUnitStyle> style = days->styles()->firstObject().as<HBTimeScaleUnitStyle>();
  const Ref<HBTimeScaleClusterInfo> info = days->clusterInfoAtIndex(0);
  const struct {
    const char* name;
    Id object;
    const char* key;
    Id expected;
  } rows[] = {
      {"FinestUnit", parameters, "finestUnit", parameters->finestUnit()},
      {"Units", parameters, "units", parameters->units()},
      {"MinDurationUnit", parameters, "minDurationUnit", NS::box(2)},
      {"UnitTitle", days, "unlocalizedTitle", Id(days->unlocalizedTitle())},
      {"UnitDurationUnit", days, "durationUnit", NS::box(4)},
      {"UnitSeconds", days, "secondsPerUnit", NS::box(days->secondsPerUnit())},
      {"UnitStyles", days, "styles", days->styles()},
      {"UnitStandaloneStyle", days, "standaloneStyle", days->standaloneStyle()},
      {"UnitMaximalClusterSize", days, "maximalClusterSize", NS::box(days->maximalClusterSize())},
      {"StyleIdentifier", style, "identifier", Id(style->identifier())},
      {"StyleFormat", style, "format", Id(style->format())},
      {"ClusterSize", info, "clusterSize", NS::box(info->clusterSize())},
      {"SnappingUnit", info->regularSnappingInfo(), "unit", info->regularSnappingInfo()->unit()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Id value = row.object->valueForKey(QString::fromUtf8(row.key));
    EXPECT_TRUE(value && NS::isEqual(value, row.expected)) << NS::description(value).toStdString();
  }
}
