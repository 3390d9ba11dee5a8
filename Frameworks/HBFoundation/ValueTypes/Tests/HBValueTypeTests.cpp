// HBValueType: one shared instance per class, made once even under concurrent first
// requests; the formatter cache and its fallback keys; preset enumerations; default values;
// comparison; conversion between types; localisation and help; property-list support;
// scale ticks through the generator seam; the combination of options with descending widths.
#include "HBFoundation/ValueTypes/HBValueType.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Help/HBHelp.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBAttributedStringValueType.h"
#include "HBFoundation/ValueTypes/HBBoolValueType.h"
#include "HBFoundation/ValueTypes/HBDataValueType.h"
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBFallbackFormatter.h"
#include "HBFoundation/ValueTypes/HBIntegerValueType.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

namespace {

// Its own init gives the shared instance a cumulation mode, as subclasses with defaults do.
class SummingValueType : public HBDoubleValueType {
  HB_OBJECT(SummingValueType, HBDoubleValueType)
public:
  Ref<SummingValueType> init() {
    return initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
               QString(), HBValueCumulationModeSum, nullptr, nullptr)
        .as<SummingValueType>();
  }

protected:
  SummingValueType() = default;
};
HB_IMPLEMENT_CLASS(SummingValueType, HBDoubleValueType) { HB_INITIALIZER(b, "init", SummingValueType, init); }

TEST(HBValueType, OneSharedInstancePerClass) {
  const Ref<HBValueType> base = meta<HBValueType>().valueType();
  const Ref<HBValueType> doubles = meta<HBDoubleValueType>().valueType();
  const Ref<HBValueType> integers = meta<HBIntegerValueType>().valueType();
  ASSERT_TRUE(base && doubles && integers);
  EXPECT_NE(base, doubles);
  EXPECT_NE(doubles, integers);
  EXPECT_EQ(meta<HBIntegerValueType>().valueType(), integers);
  EXPECT_TRUE(integers->isMemberOfClass(HBIntegerValueType::classObject()));
  EXPECT_EQ(meta<SummingValueType>().valueType()->valueCumulationMode(), HBValueCumulationModeSum);
  EXPECT_EQ(doubles->valueCumulationMode(), HBValueCumulationModeNone);
  EXPECT_TRUE(doubles->fallbackKeyPath().isNull());
}

class ConcurrentValueType : public HBValueType {
  HB_OBJECT(ConcurrentValueType, HBValueType)
protected:
  ConcurrentValueType() = default;
};
HB_IMPLEMENT_CLASS(ConcurrentValueType, HBValueType) {}

TEST(HBValueType, ConcurrentFirstRequestsGetOneInstance) {
  constexpr size_t kThreads = 16;
  std::array<HBValueType*, kThreads> seen{};
  dispatch::Queue::global(dispatch::Priority::Default)->apply(kThreads, [&](size_t i) {
    seen[i] = meta<ConcurrentValueType>().valueType().get();
  });
  for (HBValueType* one : seen) EXPECT_EQ(one, seen[0]);
  EXPECT_TRUE(seen[0]);
}

TEST(HBValueType, InitialiserKeepsItsFields) {
  int compared = 0;
  const Ref<HBValueType> type = HBValueType::alloc()->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      u"parent.duration"_qs, HBValueCumulationModeMaximum, nullptr,
      [&](const ProtoRef<HBValueTypeContext>&, const Id&, const Id&) {
        ++compared;
        return NSOrderedSame;
      });
  EXPECT_EQ(type->fallbackKeyPath(), u"parent.duration"_qs);
  EXPECT_EQ(type->valueCumulationMode(), HBValueCumulationModeMaximum);
  EXPECT_FALSE(type->presetValuesBlock());
  ASSERT_TRUE(type->compareBlock());
  type->compareBlock()(nullptr, nullptr, nullptr);
  EXPECT_EQ(compared, 1);
  EXPECT_FALSE(type->formatterForContext(nullptr));  // the base has no formatter
}

TEST(HBValueType, ValueClassesOfTheBasicTypes) {
  struct Row {
    const char* name;
    Ref<HBValueType> type;
    NSClass* valueClass;
  };
  const Row rows[] = {
      {"Base", meta<HBValueType>().valueType(), NSObject::classObject()},
      {"Double", meta<HBDoubleValueType>().valueType(), NSNumber::classObject()},
      {"Integer", meta<HBIntegerValueType>().valueType(), NSNumber::classObject()},
      {"Bool", meta<HBBoolValueType>().valueType(), NSNumber::classObject()},
      {"String", meta<HBStringValueType>().valueType(), NSString::classObject()},
      {"DateTime", meta<HBDateTimeValueType>().valueType(), NSDate::classObject()},
      {"Data", meta<HBDataValueType>().valueType(), NSData::classObject()},
      {"AttributedString", meta<HBAttributedStringValueType>().valueType(),
       NSClassFromString(u"NSAttributedString"_qs)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.type);
    EXPECT_EQ(row.type->valueClass(), row.valueClass);
  }
  EXPECT_TRUE(HBBoolValueType::classObject()->isSubclassOfClass(HBDoubleValueType::classObject()));
}

// MARK: Test doubles

// Integers as "#n"; parses "#n" or "n"; nil as `nilText`. Knows unlocalised names of values.
class CountingFormatter : public NSFormatter {
  HB_OBJECT(CountingFormatter, NSFormatter)
public:
  QString stringForObjectValue(const Id& value) override {
    if (!value) return nilText;
    const Ref<NSNumber> number = value.as<NSNumber>();
    return number ? u"#"_qs + QString::number(number->longLongValue()) : QString();
  }
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* description) override {
    QString digits = string.trimmed();
    if (digits.startsWith(u'#')) digits.remove(0, 1);
    bool ok = false;
    const qlonglong parsed = digits.toLongLong(&ok);
    if (!ok) {
      if (description) *description = u"Not a count: "_qs + string;
      return false;
    }
    *value = NS::box(int64_t(parsed));
    return true;
  }
  QString hb_unlocalizedNameForValue(const Id& value) override { return names.value(NS::description(value)); }

  QString nilText;
  QHash<QString, QString> names;  // description of a value → its unlocalised name
  Id configuredObject;
  QString configuredKeyPath;
  int configurations = 0;

protected:
  CountingFormatter() = default;
};
HB_IMPLEMENT_CLASS(CountingFormatter, NSFormatter) {}

// A type whose hooks the tests set; counts the formatters it makes.
class ProbeValueType : public HBValueType {
  HB_OBJECT(ProbeValueType, HBValueType)
public:
  Ref<ProbeValueType> initWithFallbackKeyPath(const QString& fallbackKeyPath, HBPresetValuesBlock presets = nullptr) {
    return initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(fallbackKeyPath, 0,
                                                                                   std::move(presets), nullptr)
        .as<ProbeValueType>();
  }
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                 const Ref<NSDictionary>&, const Id&,
                                                                 const QString&) override {
    ++made;
    const Ref<CountingFormatter> formatter = CountingFormatter::alloc();
    formatter->nilText = nilText;
    formatter->names = names;
    return formatter;
  }
  Id formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                     const Ref<NSDictionary>& options, const Id&,
                                                     const QString&) override {
    if (!givesCacheKey) return nullptr;
    return NSArray::of({Id(class_()), options ? Id(options) : Id(NSNull::null())});
  }
  void configureFormatterForObjectKeyPath(const Ref<NSFormatter>& formatter, const Id& object,
                                          const QString& keyPath) override {
    const Ref<CountingFormatter> counting = formatter.as<CountingFormatter>();
    ASSERT_TRUE(counting) << "the hook must see the inner formatter, never the wrapper";
    counting->configuredObject = object;
    counting->configuredKeyPath = keyPath;
    ++counting->configurations;
  }
  Ref<NSArray> typicalValuesInContext(const ProtoRef<HBValueTypeContext>&) override { return typical; }
  QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) override { return keyPrefix; }
  Ref<NSBundle> localizationBundle() override { return bundle ? bundle : HBValueType::localizationBundle(); }
  double numberForValueReferenceRangeStartEndContext(const Id& value, const Id&, const Id&,
                                                     const ProtoRef<HBValueTypeContext>&) override {
    const Ref<NSNumber> number = value.as<NSNumber>();
    return number ? number->doubleValue() : std::nan("");
  }
  Id valueForNumberReferenceRangeStartEndContext(double number, const Id&, const Id&,
                                                 const ProtoRef<HBValueTypeContext>&) override {
    return NSNumber::numberWithDouble(number);
  }

  int made = 0;
  bool givesCacheKey = true;
  QString nilText;
  QHash<QString, QString> names;
  Ref<NSArray> typical;
  QString keyPrefix;
  Ref<NSBundle> bundle;

protected:
  ProbeValueType() = default;
};
HB_IMPLEMENT_CLASS(ProbeValueType, HBValueType) {}

// A subclass, to see that conversion takes values of an ancestor's type as they are.
class ProbeSubValueType : public ProbeValueType {
  HB_OBJECT(ProbeSubValueType, ProbeValueType)
protected:
  ProbeSubValueType() = default;
};
HB_IMPLEMENT_CLASS(ProbeSubValueType, ProbeValueType) {}

// A context with a formatter cache, as projects keep one.
class CachingContext : public NSObject, virtual public HBValueTypeContext {
  HB_OBJECT(CachingContext, NSObject)
public:
  Ref<HBValueType> valueTypeForKeyOfClass(const QString&, const NSClass*) override { return nullptr; }
  Ref<HBLocality> locality() override { return locality_; }
  Ref<NSFormatter> cachedValueTypeFormatterForKey(const Id& key) override {
    keysAsked.push_back(key);
    return cache->objectForKey(key).as<NSFormatter>();
  }
  void cacheValueTypeFormatterForKey(const Ref<NSFormatter>& formatter, const Id& key) override {
    cache->setObjectForKey(formatter, key);
  }

  Ref<HBLocality> locality_ = HBLocality::alloc()->init();
  Ref<NSMutableDictionary> cache = NSMutableDictionary::dictionary();
  std::vector<Id> keysAsked;

protected:
  CachingContext() = default;
};
HB_IMPLEMENT_CLASS(CachingContext, NSObject) {
  b.adopts(HBValueTypeContext::protocolObject());
  HB_METHOD(b, "cachedValueTypeFormatterForKey:", CachingContext, cachedValueTypeFormatterForKey);
}

Ref<ProbeValueType> probe(const QString& fallbackKeyPath = QString(), HBPresetValuesBlock presets = nullptr) {
  return ProbeValueType::alloc()->initWithFallbackKeyPath(fallbackKeyPath, std::move(presets));
}

Ref<HBLocality> localityWithLanguage(const char* language) {
  return HBLocality::alloc()->initWithLocaleIdentifierLanguage(u"en_US"_qs, QString::fromUtf8(language));
}

Id num(int64_t n) { return NS::box(n); }

// MARK: Contexts

TEST(HBValueType, LocalitiesAndManagedObjectContextsAreContexts) {
  EXPECT_TRUE(HBLocality::classObject()->conformsToProtocol(HBValueTypeContext::protocolObject()));
  EXPECT_TRUE(HBManagedObjectContext::classObject()->conformsToProtocol(HBValueTypeContext::protocolObject()));
  EXPECT_EQ(HBValueTypeContext::protocolObject()->name(), u"HBValueTypeContext"_qs);
  EXPECT_EQ(HBValueTypeContexting::protocolObject()->name(), u"HBValueTypeContexting"_qs);
  const Ref<HBLocality> locality = localityWithLanguage("de");
  const ProtoRef<HBValueTypeContext> context(locality);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->locality(), locality);
  EXPECT_FALSE(HBValueTypeContextCachesFormatters(context));
  EXPECT_TRUE(HBValueTypeContextCachesFormatters(ProtoRef<HBValueTypeContext>(CachingContext::alloc())));
  EXPECT_FALSE(HBValueTypeContextCachesFormatters(nullptr));
}

// MARK: Formatters

TEST(HBValueType, CachingContextsKeepFormattersUnderTheTypesKey) {
  const Ref<CachingContext> context = CachingContext::alloc();
  const Ref<ProbeValueType> type = probe();
  const Ref<NSFormatter> first = type->formatterForContextOptionsObjectKeyPath(context, nullptr, num(1), u"a"_qs);
  const Ref<NSFormatter> second = type->formatterForContextOptionsObjectKeyPath(context, nullptr, num(2), u"b"_qs);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(type->made, 1);
  // Configured on every hand-out, so a shared formatter follows its latest object.
  const Ref<CountingFormatter> counting = first.as<CountingFormatter>();
  EXPECT_EQ(counting->configurations, 2);
  EXPECT_TRUE(NS::isEqual(counting->configuredObject, num(2)));
  EXPECT_EQ(counting->configuredKeyPath, u"b"_qs);
  ASSERT_EQ(context->keysAsked.size(), 2u);
  EXPECT_TRUE(NS::isEqual(context->keysAsked[0], NSArray::of({Id(ProbeValueType::classObject()), NSNull::null()})));

  // Other options, another key.
  const Ref<NSDictionary> menu = NSDictionary::of({{Id(HBValueTypeFormatterForMenuKey.string()), NSNumber::yes()}});
  EXPECT_NE(type->formatterForContextOptionsObjectKeyPath(context, menu, nullptr, QString()), first);
  EXPECT_EQ(type->made, 2);
}

TEST(HBValueType, AFallbackKeyPathWrapsTheFormatterAndPrefixesTheKey) {
  const Ref<CachingContext> context = CachingContext::alloc();
  const Ref<ProbeValueType> type = probe(u"parent.count"_qs);
  const Ref<NSFormatter> formatter = type->formatterForContextOptionsObjectKeyPath(context, nullptr, num(7), u"k"_qs);
  const Ref<HBFallbackFormatter> wrapper = formatter.as<HBFallbackFormatter>();
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(wrapper->fallbackKeyPath(), u"parent.count"_qs);
  EXPECT_TRUE(NS::isEqual(wrapper->object(), num(7)));
  // The hook saw the inner formatter (it asserts so) with the object and key path.
  EXPECT_TRUE(NS::isEqual(wrapper->formatter().as<CountingFormatter>()->configuredObject, num(7)));
  const Id key = NSArray::of({Id(ProbeValueType::classObject()), NSNull::null()});
  ASSERT_EQ(context->keysAsked.size(), 1u);
  EXPECT_TRUE(NS::isEqual(context->keysAsked[0], NSArray::of({Id(u"parent.count"_qs), key})));
  EXPECT_EQ(context->cache->objectForKey(NSArray::of({Id(u"parent.count"_qs), key})).get(), formatter.get());
  EXPECT_EQ(type->formatterForContextOptionsObjectKeyPath(context, nullptr, num(8), u"k"_qs), formatter);
  EXPECT_TRUE(NS::isEqual(wrapper->object(), num(8)));
}

TEST(HBValueType, WithoutCacheOrKeyEveryRequestMakesAFormatter) {
  struct Row {
    const char* name;
    bool cachingContext;
    bool givesKey;
    int made;  // after two requests
  };
  const Row rows[] = {
      {"LocalityHasNoCache", false, true, 2},
      {"TypeGivesNoKey", true, false, 2},
      {"Cached", true, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<ProbeValueType> type = probe();
    type->givesCacheKey = row.givesKey;
    const ProtoRef<HBValueTypeContext> context =
        row.cachingContext ? ProtoRef<HBValueTypeContext>(CachingContext::alloc())
                           : ProtoRef<HBValueTypeContext>(localityWithLanguage("en"));
    type->formatterForContext(context);
    type->formatterForContext(context);
    EXPECT_EQ(type->made, row.made);
  }
  // The base has no formatter, and a caching context then keeps nothing.
  const Ref<CachingContext> context = CachingContext::alloc();
  EXPECT_FALSE(meta<HBValueType>().valueType()->formatterForContext(context));
  EXPECT_EQ(context->cache->count(), 0u);
}

// MARK: Preset values

// Presets 1, 2 and a nested group "More" of 3 (category 1); optionally NSNull first and 4 last.
HBPresetValuesBlock closedList(HBPresetValuesMode mode, bool withNull = false, bool withTail = false) {
  return [mode, withNull, withTail](const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&,
                          Ref<HBValueGroup>* values) {
    if (values) {
      const Ref<HBValueGroup> more = HBValueGroup::alloc()->init();
      more->setName(u"More"_qs);
      more->addValueWithCategory(num(3), 1);
      const Ref<HBValueGroup> group = HBValueGroup::alloc()->init();
      if (withNull) group->addValue(NSNull::null());
      group->addValue(num(1));
      group->addValue(num(2));
      group->addGroup(more);
      if (withTail) group->addValue(num(4));
      group->makeImmutable();
      *values = group;
    }
    return mode;
  };
}

TEST(HBValueType, PresetValuesComeWithTheirTexts) {
  struct Row {
    const char* name;
    HBPresetValuesMode mode;
    bool includeNil;
    const char* seen;
  };
  const Row rows[] = {
      {"ClosedWithNil", HBPresetValuesMode(6), true, "none/0 #1/0 #2/0 #3/1"},
      {"NilNotWanted", HBPresetValuesMode(6), false, "#1/0 #2/0 #3/1"},
      {"NoNilInMode", HBPresetValuesModeExclusive, true, "#1/0 #2/0 #3/1"},
      {"NoPresets", HBPresetValuesMode(0), true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<ProbeValueType> type = probe(QString(), closedList(row.mode));
    type->nilText = u"none"_qs;
    QStringList seen;
    type->enumeratePresetValuesForContextObjectIncludeNilValueOptionsBlock(
        nullptr, nullptr, row.includeNil, nullptr, [&](const Id& value, const QString& text, uint32_t category, bool&) {
          if (text == u"none"_qs) {
            EXPECT_FALSE(value);
          }
          seen << text + u"/"_qs + QString::number(category);
        });
    EXPECT_EQ(seen.join(u' '), QString::fromUtf8(row.seen));
  }
  // A stop ends the walk at once, also inside the nested group.
  const Ref<ProbeValueType> type = probe(QString(), closedList(HBPresetValuesMode(6)));
  QStringList seen;
  type->enumeratePresetValuesForContextObjectIncludeNilValueOptionsBlock(
      nullptr, nullptr, true, nullptr, [&](const Id&, const QString& text, uint32_t, bool& stop) {
        seen << text;
        stop = text == u"#1"_qs;
      });
  EXPECT_EQ(seen.size(), 2);
}

TEST(HBValueType, ValuesAndGroupsReportTheAbsentValueOnce) {
  struct Row {
    const char* name;
    bool groupHasNull;
    bool omitNil;
    const char* seen;
  };
  const Row rows[] = {
      {"AddsTheAbsentValue", false, false, "nil:none #1 #2 [More] #3"},
      {"GroupAlreadyHasIt", true, false, "nil:none #1 #2 [More] #3"},
      {"OmittedFromGroup", true, true, "#1 #2 [More] #3"},
      {"Omitted", false, true, "#1 #2 [More] #3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<ProbeValueType> type = probe(QString(), closedList(HBPresetValuesMode(6), row.groupHasNull));
    type->nilText = u"none"_qs;
    QStringList seen;
    type->enumerateValuesAndGroupsForContextObjectKeyPathOmitNilValueOptionsBlock(
        nullptr, nullptr, u"kind"_qs, row.omitNil, nullptr,
        [&](const Id& value, const Ref<HBValueGroup>& group, const QString& title, uint32_t, bool&) {
          if (group) {
            seen << u"["_qs + title + u"]"_qs;
          } else {
            seen << (value ? title : u"nil:"_qs + title);
          }
        });
    EXPECT_EQ(seen.join(u' '), QString::fromUtf8(row.seen));
  }
  // A stop inside the nested group ends the whole walk, not only the group.
  const Ref<ProbeValueType> type = probe(QString(), closedList(HBPresetValuesModeExclusive, false, true));
  QStringList seen;
  type->enumerateValuesAndGroupsForContextObjectKeyPathOmitNilValueOptionsBlock(
      nullptr, nullptr, QString(), false, nullptr,
      [&](const Id&, const Ref<HBValueGroup>&, const QString& title, uint32_t, bool& stop) {
        seen << title;
        stop = title == u"#3"_qs;
      });
  EXPECT_EQ(seen.join(u' '), u"#1 #2 More #3"_qs);
}

TEST(HBValueType, DefaultValuePrefersATypicalValue) {
  const Ref<ProbeValueType> typicalAndPresets = probe(QString(), closedList(HBPresetValuesModeExclusive, true));
  typicalAndPresets->typical = NSArray::of({num(9), num(8)});
  EXPECT_TRUE(NS::isEqual(typicalAndPresets->defaultValueInContextObjectOptions(nullptr, nullptr, nullptr), num(9)));
  EXPECT_TRUE(NS::isEqual(typicalAndPresets->typicalValueInContext(nullptr), num(9)));
  // The first preset, with the absent value stored as NSNull handed out as nil.
  EXPECT_TRUE(NS::isEqual(probe(QString(), closedList(HBPresetValuesModeExclusive))
                              ->defaultValueInContextObjectOptions(nullptr, nullptr, nullptr),
                          num(1)));
  EXPECT_FALSE(probe(QString(), closedList(HBPresetValuesModeExclusive, true))
                   ->defaultValueInContextObjectOptions(nullptr, nullptr, nullptr));
  // A group first gives nil; so do mode 0 and a type without presets.
  const HBPresetValuesBlock groupFirst = [](const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&,
                                            Ref<HBValueGroup>* values) {
    if (values) {
      const Ref<HBValueGroup> group = HBValueGroup::alloc()->init();
      group->addGroup(HBValueGroup::groupWithValues(nullptr)->mutableCopy().as<HBValueGroup>());
      group->addValue(num(1));
      *values = group;
    }
    return HBPresetValuesModeExclusive;
  };
  EXPECT_FALSE(probe(QString(), groupFirst)->defaultValueInContextObjectOptions(nullptr, nullptr, nullptr));
  EXPECT_FALSE(probe(QString(), closedList(HBPresetValuesMode(0)))->defaultValueInContextObjectOptions(nullptr, nullptr, nullptr));
  EXPECT_FALSE(probe()->defaultValueInContextObjectOptions(nullptr, nullptr, nullptr));
  EXPECT_FALSE(probe()->typicalValueInContext(nullptr));
}

// MARK: Comparison and conversion

TEST(HBValueType, PresentValuesSortBeforeAbsentOnes) {
  const Ref<HBValueType> type = meta<HBValueType>().valueType();
  struct Row {
    const char* name;
    Id first, second;
    NSComparisonResult order;
  };
  const Row rows[] = {
      {"BothAbsent", nullptr, nullptr, NSOrderedSame},
      {"SecondAbsent", num(1), nullptr, NSOrderedAscending},
      {"FirstAbsent", nullptr, num(1), NSOrderedDescending},
      {"Values", num(2), num(1), NSOrderedDescending},
      {"Equal", num(2), num(2), NSOrderedSame},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(type->compareValueWithValueContext(row.first, row.second, nullptr), row.order);
  }
  // A compare block decides alone, and gets the context.
  const Ref<HBLocality> locality = localityWithLanguage("en");
  const Ref<HBValueType> reversed = HBValueType::alloc()->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      QString(), 0, nullptr, [&](const ProtoRef<HBValueTypeContext>& context, const Id& a, const Id& b) {
        EXPECT_EQ(context.object().get(), locality.get());
        return a && b ? b->compare(a) : NSOrderedSame;
      });
  EXPECT_EQ(reversed->compareValueWithValueContext(num(2), num(1), locality), NSOrderedAscending);
  EXPECT_EQ(reversed->compareValueWithValueContext(num(1), nullptr, locality), NSOrderedSame);  // not the default -1
}

TEST(HBValueType, ConversionGoesThroughTextUnlessTheTypesAreKin) {
  const Ref<ProbeValueType> source = probe();
  const Ref<ProbeValueType> target = probe();
  const Ref<ProbeSubValueType> sub = ProbeSubValueType::alloc()->initWithFallbackKeyPath(QString()).as<ProbeSubValueType>();
  const Ref<HBValueType> unrelated = meta<HBDataValueType>().valueType();  // has no formatter
  struct Row {
    const char* name;
    Ref<HBValueType> to;
    Ref<HBValueType> from;
    Id value;
    bool converts;
    Id result;
    bool formatted;  // the source's formatter was used
  };
  const Id notANumber = Id(u"text"_qs);
  const Row rows[] = {
      {"SameObject", source, source, notANumber, true, notANumber, false},
      {"SameClassOtherInstance", target, source, notANumber, true, notANumber, false},
      {"SubclassFromAncestor", sub, target, notANumber, true, notANumber, false},
      {"FromTheBaseClass", target, meta<HBValueType>().valueType(), notANumber, true, notANumber, false},
      {"AncestorFromSubclassThroughText", target, sub, num(6), true, num(6), true},
      {"TextDoesNotParse", target, sub, notANumber, false, nullptr, true},
      {"NoSourceFormatterGivesEmptyText", target, unrelated, num(5), false, nullptr, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int madeBefore = source->made + sub->made;
    Id converted = u"untouched"_qs;
    Ref<NSError> error;
    EXPECT_EQ(row.to->valueContextObjectFromValueWithTypeContextObjectError(&converted, nullptr, nullptr, row.value,
                                                                          row.from, nullptr, nullptr, &error),
              row.converts);
    if (row.converts) {
      EXPECT_TRUE(NS::isEqual(converted, row.result));
      EXPECT_FALSE(error);
    } else {
      EXPECT_TRUE(NS::isEqual(converted, Id(u"untouched"_qs)));  // nothing stored
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain(), HBErrorDomain.string());
      EXPECT_EQ(error->code(), 20);
    }
    EXPECT_EQ(source->made + sub->made > madeBefore, row.formatted);
  }
  // The parser's description becomes the error's, and only then.
  Ref<NSError> error;
  target->valueContextObjectFromValueWithTypeContextObjectError(nullptr, nullptr, nullptr, notANumber, sub, nullptr,
                                                                nullptr, &error);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription(), u"Not a count: "_qs);  // the source had no text for a string
  EXPECT_FALSE(target->valueContextObjectFromValueWithTypeContextObjectError(nullptr, nullptr, nullptr, notANumber,
                                                                            sub, nullptr, nullptr, nullptr));
}

// MARK: Localisation and help

const QString kBundleFolder = QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/ValueTypes/Tests/Bundles/");

TEST(HBValueType, TextsComeInTheContextsLanguageElseNonLocalized) {
  const Ref<ProbeValueType> type = probe();
  type->bundle = NSBundle::bundleWithPath(kBundleFolder + u"LocalizerTests"_qs);
  ASSERT_TRUE(type->bundle);
  const Ref<NSDictionary> importExport =
      NSDictionary::of({{Id(HBValueTypeFormatterForImportExportKey.string()), NSNumber::yes()}});
  struct Row {
    const char* name;
    ProtoRef<HBValueTypeContext> context;
    Ref<NSDictionary> options;
    const char* language;
    const char* text;  // of the key "name"
  };
  const Row rows[] = {
      {"German", localityWithLanguage("de"), nullptr, "de", "Name (de)"},
      {"French", localityWithLanguage("fr"), nullptr, "fr", "Nom (second)"},
      {"NoContext", nullptr, nullptr, "NonLocalized", "name"},
      {"ImportExport", localityWithLanguage("de"), importExport, "NonLocalized", "name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBLocalizer> localizer = type->localizerForContextOptions(row.context, row.options);
    ASSERT_TRUE(localizer);
    EXPECT_EQ(localizer->language(), QString::fromUtf8(row.language));
    EXPECT_EQ(localizer->localizedString(u"name"_qs), QString::fromUtf8(row.text));
  }
  EXPECT_EQ(type->localizedStringForKeyValueContext(u"name"_qs, QString(), localityWithLanguage("de")),
            u"Name (de)"_qs);
  // Format-option keys are looked up under "formatOption."; non-localised, the key itself.
  EXPECT_EQ(type->localizedFormatOptionKeyValueContext(u"trailingZeros"_qs, QString(), nullptr),
            u"formatOption.trailingZeros"_qs);
  EXPECT_EQ(type->localizedFormatOptionKeyValueContext(u"trailingZeros"_qs, u"Zeros"_qs, nullptr), u"Zeros"_qs);
  // A type of the foundation framework is localised from the framework's bundle.
  const Ref<NSBundle> foundation = meta<HBDoubleValueType>().valueType()->localizationBundle();
  ASSERT_TRUE(foundation);
  EXPECT_EQ(foundation->bundleIdentifier(), u"hollbeck.HBFoundation"_qs);
}

TEST(HBValueType, HelpOfAValueComesFromItsUnlocalizedName) {
  const Ref<ProbeValueType> type = probe();
  type->bundle = NSBundle::bundleWithPath(kBundleFolder + u"LocalizerTests"_qs);
  type->keyPrefix = u"valueType.probe."_qs;
  type->names = {{u"1"_qs, u"open"_qs}, {u"2"_qs, u"titled"_qs}};
  const ProtoRef<HBValueTypeContext> english = localityWithLanguage("en");
  // Found by climbing from valueType.probe.open… to the bare key.
  const Ref<HBHelp> help = type->helpForValueContextOptionsObjectKeyPath(num(1), english, nullptr, nullptr, QString());
  ASSERT_TRUE(help);
  EXPECT_EQ(help->shortText(), u"Opens a file"_qs);
  EXPECT_EQ(help->title(), u"Open Help"_qs);
  // A title alone (the formatter's text, the key's own text) is no help.
  EXPECT_FALSE(type->helpForValueContextOptionsObjectKeyPath(num(2), english, nullptr, nullptr, QString()));
  // No unlocalised name, or no formatter: no help.
  EXPECT_FALSE(type->helpForValueContextOptionsObjectKeyPath(num(3), english, nullptr, nullptr, QString()));
  EXPECT_FALSE(meta<HBValueType>().valueType()->helpForValueContextOptionsObjectKeyPath(num(1), english, nullptr,
                                                                                         nullptr, QString()));
}

// MARK: Property lists

TEST(HBValueType, PropertyListsSupportTheirOwnClassesAndSubclasses) {
  struct Row {
    const char* name;
    const NSClass* cls;
    bool supported;
  };
  const Row rows[] = {
      {"String", NSString::classObject(), true},
      {"Number", NSNumber::classObject(), true},
      {"Date", NSDate::classObject(), true},
      {"Data", NSData::classObject(), true},
      {"Dictionary", NSDictionary::classObject(), true},
      {"MutableDictionary", NSMutableDictionary::classObject(), true},
      {"Array", NSArray::classObject(), true},
      {"Null", NSNull::classObject(), false},
      {"Object", NSObject::classObject(), false},
      {"None", nullptr, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HBValueType::doPListsSupportValueClass(row.cls), row.supported);
  }
  EXPECT_TRUE(meta<HBStringValueType>().valueType()->isSupportedByPLists());
  EXPECT_FALSE(meta<HBValueType>().valueType()->isSupportedByPLists());
}

// MARK: Scale ticks

// Records the range asked of the generator and answers ticks at its ends and middle.
class TickRecordingValueType : public ProbeValueType {
  HB_OBJECT(TickRecordingValueType, ProbeValueType)
public:
  double lower = 0, upper = 0;
  uint32_t count = 0, algorithm = 0;

protected:
  TickRecordingValueType() = default;
  void enumerateNiceTicksForMinimumMaximumDesiredCountAlgorithmUsingBlock(
      double minimum, double maximum, uint32_t desiredCount, uint32_t algo,
      HB::FunctionRef<void(double tick, bool& stop)> block) override {
    lower = minimum;
    upper = maximum;
    count = desiredCount;
    algorithm = algo;
    bool stop = false;
    for (double tick : {minimum, (minimum + maximum) / 2, maximum}) {
      block(tick, stop);
      if (stop) return;
    }
  }
};
HB_IMPLEMENT_CLASS(TickRecordingValueType, ProbeValueType) {}

TEST(HBValueType, ScaleTicksWidenTheRangeToZeroWhenAsked) {
  struct Row {
    const char* name;
    double minimum, maximum;
    bool includeZero;
    double lower, upper;
  };
  const Row rows[] = {
      {"PositiveWithZero", 5, 20, true, 0, 20},
      {"NegativeWithZero", -10, -2, true, -10, 0},
      {"PositiveAsItIs", 5, 20, false, 5, 20},
      {"StraddlingZero", -3, 4, true, -3, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<TickRecordingValueType> type =
        TickRecordingValueType::alloc()->initWithFallbackKeyPath(QString()).as<TickRecordingValueType>();
    QStringList ticks;
    type->enumerateScaleTicksForMinimumValueMaximumValueAlwaysIncludeZeroDesiredCountAlgorithmContextUsingBlock(
        NSNumber::numberWithDouble(row.minimum), NSNumber::numberWithDouble(row.maximum), row.includeZero, 6, 1,
        nullptr, [&](const Id& value, bool&) { ticks << NS::description(value); });
    EXPECT_EQ(type->lower, row.lower);
    EXPECT_EQ(type->upper, row.upper);
    EXPECT_EQ(type->count, 6u);
    EXPECT_EQ(type->algorithm, 1u);
    EXPECT_EQ(ticks.size(), 3);  // each tick went back through valueForNumber…
    EXPECT_EQ(ticks.first(), NS::description(NSNumber::numberWithDouble(row.lower)));
  }
  // The caller's stop reaches the generator; a bound without a number gives no ticks.
  const Ref<TickRecordingValueType> type =
      TickRecordingValueType::alloc()->initWithFallbackKeyPath(QString()).as<TickRecordingValueType>();
  int seen = 0;
  type->enumerateScaleTicksForMinimumValueMaximumValueAlwaysIncludeZeroDesiredCountAlgorithmContextUsingBlock(
      num(0), num(10), false, 5, 1, nullptr, [&](const Id&, bool& stop) { stop = ++seen == 2; });
  EXPECT_EQ(seen, 2);
  seen = 0;
  type->enumerateScaleTicksForMinimumValueMaximumValueAlwaysIncludeZeroDesiredCountAlgorithmContextUsingBlock(
      nullptr, num(10), true, 5, 1, nullptr, [&](const Id&, bool&) { ++seen; });
  EXPECT_EQ(seen, 0);
}

TEST(HBValueType, ScaleTicksUseTheInstalledGenerator) {
  const Ref<ProbeValueType> type = probe();
  int seen = 0;
  const auto ask = [&] {
    type->enumerateScaleTicksForMinimumValueMaximumValueAlwaysIncludeZeroDesiredCountAlgorithmContextUsingBlock(
        num(5), num(20), true, 4, 1, nullptr, [&](const Id&, bool&) { ++seen; });
  };
  HBValueType::setNiceTicksGenerator(nullptr);  // HBScaleTicks installs one when the library loads
  ask();
  EXPECT_EQ(seen, 0);  // none installed: no ticks
  double lower = -1;
  HBValueType::setNiceTicksGenerator(
      [&](double minimum, double, uint32_t, uint32_t, HB::FunctionRef<void(double, bool&)> block) {
        lower = minimum;
        bool stop = false;
        block(minimum, stop);
      });
  ask();
  HBValueType::setNiceTicksGenerator(nullptr);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(lower, 0);
}

// MARK: Descending widths

TEST(HBValueType, AWidthStepOnlyEverNarrowsTheFormat) {
  const Ref<NSArray> formats = NSArray::of({Id(u"show"_qs), Id(u"hide"_qs)});
  const auto zeros = [](const char* format) {
    return NSDictionary::of({{Id(u"trailingZeros"_qs), Id(QString::fromUtf8(format))}});
  };
  const Ref<NSDictionary> other = NSDictionary::of({{Id(u"numberOfDecimals"_qs), NS::box(int64_t(2))}});
  struct Row {
    const char* name;
    Ref<NSDictionary> base, step;
    const char* format;  // the result's "trailingZeros"; nullptr: none
    bool isBase;         // the base object itself
  };
  const Row rows[] = {
      {"Narrows", zeros("show"), zeros("hide"), "hide", false},
      {"NeverWidens", zeros("hide"), zeros("show"), "hide", true},
      {"NoBaseTakesTheStep", nullptr, zeros("show"), "show", false},
      {"BaseWithoutKeyStartsWidest", other, zeros("hide"), "hide", false},
      {"StepWithoutKey", zeros("show"), other, "show", true},
      {"UnknownFormat", zeros("show"), zeros("squeeze"), "show", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSDictionary> combined = HBValueType::formatterOptionsAppendWithDescendingWidthsFormatsOrderedFormatKey(
        row.base, row.step, formats, u"trailingZeros"_qs);
    ASSERT_TRUE(combined);
    EXPECT_EQ(NS::description(combined->objectForKey(u"trailingZeros"_qs)), QString::fromUtf8(row.format));
    EXPECT_EQ(combined == row.base, row.isBase);
    if (row.base && !row.isBase) {
      // The other options of the base are kept.
      EXPECT_EQ(NS::count(combined), NS::count(row.base) + (row.base->objectForKey(u"trailingZeros"_qs) ? 0 : 1));
    }
  }
  // The instance hook: the base options, else the step.
  const Ref<HBValueType> type = meta<HBValueType>().valueType();
  EXPECT_EQ(type->formatterOptionsAppendWithDescendingWidths(other, zeros("hide")), other);
  EXPECT_TRUE(NS::isEqual(type->formatterOptionsAppendWithDescendingWidths(nullptr, zeros("hide")), zeros("hide")));
  EXPECT_TRUE(NS::isEqual(type->formatOptionKeysForOptions(nullptr),
                          NSArray::of({Id(u"HBValueTypeFormatterForImportExport"_qs)})));
}

}  // namespace
