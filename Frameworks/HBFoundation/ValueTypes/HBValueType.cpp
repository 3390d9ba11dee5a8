// HBValueType: the shared instance per class, formatters with their cache, presets,
// comparison, conversion, localisation, property-list support and scale ticks.
#include "HBFoundation/ValueTypes/HBValueType.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Help/HBHelp.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBFallbackFormatter.h"
#include "HBFoundation/ValueTypes/HBFormatterCacheKey.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"
#include "HBFoundation/ValueTypes/HBValueTypeFormatterCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <utility>

HB_PROTOCOL(HBValueTypeContext, "HBValueTypeContext");
HB_PROTOCOL(HBValueTypeContexting, "HBValueTypeContexting");

HB_IMPLEMENT_CLASS(HBValueType, NSObject) { HB_INITIALIZER(b, "init", HBValueType, init); }

namespace {

const HBAssociationKey kSharedInstance{"hollbeck.HBValueType.sharedInstance"};

bool boolOption(const Ref<NSDictionary>& options, const QString& key) {
  const Ref<NSNumber> number = options ? options->objectForKey(key).as<NSNumber>() : nullptr;
  return number && number->boolValue();
}

// Preset groups store the absent value as NSNull; callers get nil.
Id absentAsNil(const Id& value) { return NS::isNull(value) ? Id() : value; }

struct TicksGeneratorSlot {
  std::mutex mutex;
  HBNiceTicksGenerator generator;
};

TicksGeneratorSlot& ticksGeneratorSlot() {
  static TicksGeneratorSlot* const slot = new TicksGeneratorSlot;  // immortal
  return *slot;
}

}  // namespace

bool HBValueType::isForImportExport(const Ref<NSDictionary>& options) {
  return boolOption(options, HBValueTypeFormatterForImportExportKey);
}

bool HBValueTypeContextCachesFormatters(const ProtoRef<HBValueTypeContext>& context) {
  if (!context) return false;
  const NSObject* object = context.object().get();
  SEL selector = HB_SEL("cachedValueTypeFormatterForKey:");
  // Asked for every cell shown: the class's answer is remembered (per thread, so without a
  // lock) until any method table changes. Objects may answer for more selectors than their
  // class (forwarding), never for fewer, so only the class's yes is taken as it stands.
  struct ClassAnswer {
    const NSClass* cls = nullptr;
    uint64_t tablesGeneration = 0;
    bool responds = false;
  };
  thread_local ClassAnswer last;
  const NSClass* cls = object->class_();
  const uint64_t generation = NSClass::tablesGeneration();
  if (last.cls != cls || last.tablesGeneration != generation)
    last = {cls, generation, cls->instanceMethodForSelector(selector) != nullptr};
  return last.responds || object->respondsToSelector(selector);
}

// MARK: Creation

// A key is reused only for the very options dictionary it was made from, when that cannot
// change (a plain NSDictionary; kept here, so its address cannot come back as another one),
// with the identical extra values: a new key would be equal to it. Mutable options get a new
// key every time, as their contents may have changed since.
struct HBValueType::FormatterCacheKeyMemo {
  struct Entry {
    Ref<NSDictionary> options;
    std::vector<Id> extra;
    Id key;  // nil: the entry is unused
  };
  // A few: a view may show one type with several options (columns) in turn.
  static constexpr size_t kEntries = 4;

  std::mutex mutex;  // value types are shared between threads
  std::array<Entry, kEntries> entries;
  size_t nextReplaced = 0;
  // The fallback key path's wrapping of the inner key last wrapped.
  Id wrappedInnerKey, wrappedKey;
};

HBValueType::HBValueType() : formatterCacheKeyMemo_(std::make_unique<FormatterCacheKeyMemo>()) {}
HBValueType::~HBValueType() = default;

Ref<HBSerialDispatchQueue> HBValueType::dispatchQueue() {
  static HBSerialDispatchQueue* const queue =
      HBDispatchQueue::serialDispatchQueueWithLabel(u"HBValueType"_qs).detach();  // kept for the process
  return queue;
}

Ref<HBValueType> HBValueType::ClassMethods::valueType() {
  Ref<HBValueType> shared;
  // Associated objects are per class object, so each subclass gets its own instance; the
  // queue makes concurrent first requests agree on one.
  dispatchQueue()->synchronouslyDispatchBlock([&] {
    shared = self()->hb_associatedObjectForKey(&kSharedInstance).as<HBValueType>();
    if (shared) return;
    // Through the registered init, so a subclass's own init gives the shared instance its defaults.
    shared = self()->createInstance(HB_SEL("init"), {}).as<HBValueType>();
    HBAssert(shared, "%@ cannot make its shared value type", self()->name());
    self()->hb_setAssociatedObjectForKeyCopy(shared, &kSharedInstance, false);
  });
  return shared;
}

Ref<HBValueType> HBValueType::init() {
  return initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(QString(), 0, nullptr, nullptr);
}

Ref<HBValueType> HBValueType::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
    const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
    HBValueCompareBlock compareBlock) {
  if (!super::init()) return nullptr;
  fallbackKeyPath_ = fallbackKeyPath;
  valueCumulationMode_ = valueCumulationMode;
  presetValuesBlock_ = std::move(presetValuesBlock);
  compareBlock_ = std::move(compareBlock);
  return this;
}

// MARK: Hooks

NSClass* HBValueType::valueClass() { return NSObject::classObject(); }

Ref<NSFormatter> HBValueType::directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                            const Ref<NSDictionary>&, const Id&,
                                                                            const QString&) {
  return nullptr;
}

Id HBValueType::formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                const Ref<NSDictionary>&, const Id&, const QString&) {
  return nullptr;
}

namespace {

// A key that keeps its hash when its elements allow, else a plain array.
Id formatterCacheKeyWithVector(std::vector<Id> elements) {
  if (Ref<HBFormatterCacheKey> key = HBFormatterCacheKey::keyWithVector(elements)) return key;
  return NSArray::arrayWithVector(std::move(elements));
}

// Options that cannot change (a plain NSDictionary) or none: what keys and formatters may be
// remembered for by the dictionary's address.
bool areUnchangingOptions(const Ref<NSDictionary>& options) {
  return !options || options->class_() == NSDictionary::classObject();
}

bool isIdenticalExtra(const std::vector<Id>& kept, std::initializer_list<Id> extra) {
  return kept.size() == extra.size() && std::equal(kept.begin(), kept.end(), extra.begin());
}

}  // namespace

Id HBValueType::classAndOptionsFormatterCacheKey(const Ref<NSDictionary>& options, std::initializer_list<Id> extra) const {
  const bool isReusable = areUnchangingOptions(options);
  FormatterCacheKeyMemo& memo = *formatterCacheKeyMemo_;
  if (isReusable) {
    const std::lock_guard lock(memo.mutex);
    for (const FormatterCacheKeyMemo::Entry& entry : memo.entries) {
      if (entry.key && entry.options == options && isIdenticalExtra(entry.extra, extra)) return entry.key;
    }
  }
  // copyWithZone rather than copy(): a dictionary is known to copy, so no cast is needed to ask.
  std::vector<Id> elements{Id(class_()), options ? options->copyWithZone(nullptr) : Id(NSNull::null())};
  elements.insert(elements.end(), extra.begin(), extra.end());
  // A key made for one lookup only would be walked twice (checked, then hashed) to save one walk.
  const Id key =
      isReusable ? formatterCacheKeyWithVector(std::move(elements)) : NSArray::arrayWithVector(std::move(elements));
  if (isReusable) {
    // Made and released outside the lock: releasing may free objects.
    FormatterCacheKeyMemo::Entry replaced{options, std::vector<Id>(extra), key};
    const std::lock_guard lock(memo.mutex);
    std::swap(replaced, memo.entries[memo.nextReplaced]);
    memo.nextReplaced = (memo.nextReplaced + 1) % FormatterCacheKeyMemo::kEntries;
  }
  return key;
}

Id HBValueType::formatterCacheKeyWrappedWithFallbackKeyPath(const Id& key) const {
  FormatterCacheKeyMemo& memo = *formatterCacheKeyMemo_;
  {
    const std::lock_guard lock(memo.mutex);
    if (memo.wrappedInnerKey == key) return memo.wrappedKey;
  }
  const Id wrapped = formatterCacheKeyWithVector({Id(fallbackKeyPath_), key});
  Id replacedInnerKey, replacedKey;  // released after the lock
  const std::lock_guard lock(memo.mutex);
  replacedInnerKey = std::exchange(memo.wrappedInnerKey, key);
  replacedKey = std::exchange(memo.wrappedKey, wrapped);
  return wrapped;
}

bool HBValueType::formatterCacheKeyDependsOnOptionsOnly() { return false; }

void HBValueType::configureFormatterForObjectKeyPath(const Ref<NSFormatter>&, const Id&, const QString&) {}

HBPresetValuesMode HBValueType::presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                              const Id& object,
                                                                              const Ref<NSDictionary>& options,
                                                                              Ref<HBValueGroup>* values) {
  if (!presetValuesBlock_) return HBPresetValuesMode(0);
  return presetValuesBlock_(context, object, options, values);
}

QString HBValueType::localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) { return QString(); }
Ref<NSArray> HBValueType::typicalValuesInContext(const ProtoRef<HBValueTypeContext>&) { return nullptr; }

Ref<NSArray> HBValueType::formatOptionKeysForOptions(const Ref<NSDictionary>&) {
  return NSArray::of({Id(HBValueTypeFormatterForImportExportKey.string())});
}

Ref<HBValueType> HBValueType::valueTypeForFormatterOptionWithKey(const QString&) { return nullptr; }
QString HBValueType::formatOptionLocalizationPrefix() { return u"formatOption."_qs; }
Ref<NSArray> HBValueType::formatterOptionsForDescendingWidths() { return nullptr; }

Ref<NSDictionary> HBValueType::formatterOptionsAppendWithDescendingWidths(const Ref<NSDictionary>& options,
                                                                         const Ref<NSDictionary>& step) {
  return options ? options : step;
}

Ref<NSDictionary> HBValueType::preferredFormatterOptions() { return nullptr; }
Ref<NSArray> HBValueType::presetValuesOptionKeys() { return NSArray::array(); }
Ref<HBValueType> HBValueType::valueTypeForPresetValuesOptionWithKey(const QString&) { return nullptr; }
bool HBValueType::isReference() { return false; }
bool HBValueType::isNegativeCurrencyValue(const Id&) { return false; }
Id HBValueType::valueByAdjustingValueToContext(const Id& value, const ProtoRef<HBValueTypeContext>&) { return value; }

Id HBValueType::valueByConvertingValueToUnitOfReferenceValueContext(const Id& value, const Id&,
                                                                    const ProtoRef<HBValueTypeContext>&) {
  return value;
}

Ref<NSBundle> HBValueType::localizationBundle() { return NSBundle::bundleForClass(class_()); }

double HBValueType::numberForValueReferenceRangeStartEndContext(const Id&, const Id&, const Id&,
                                                                const ProtoRef<HBValueTypeContext>&) {
  return std::nan("");
}

Id HBValueType::valueForNumberReferenceRangeStartEndContext(double, const Id&, const Id&,
                                                            const ProtoRef<HBValueTypeContext>&) {
  return nullptr;
}

// MARK: Formatters

namespace {

// The formatters this thread found last in contexts' HBValueTypeFormatterCache, by value type
// and options, with the cache's stamp read before each was found: a value type fetches its
// formatter for every cell it shows, mostly with one options dictionary per column. Entries
// hold their type, options and formatter, so no address can come back as another object;
// a context gone or changed has another stamp, so its entries never match again.
class RecentFormatters {
public:
  Ref<NSFormatter> formatterFor(const HBValueType* type, const NSDictionary* options, uint64_t stamp) const {
    for (const Entry& entry : sets_[setOf(type, options)]) {
      if (entry.stamp == stamp && entry.type.get() == type && entry.options.get() == options) return entry.formatter;
    }
    return nullptr;
  }

  // The newest entry of its set comes first; the older one moves down and the oldest goes.
  void remember(HBValueType* type, const Ref<NSDictionary>& options, uint64_t stamp, const Ref<NSFormatter>& formatter) {
    Set& set = sets_[setOf(type, options.get())];
    Entry made{Ref<HBValueType>(type), options, stamp, formatter};
    for (Entry& entry : set) std::swap(entry, made);  // `made` ends as the dropped entry
  }

private:
  struct Entry {
    Ref<HBValueType> type;
    Ref<NSDictionary> options;
    uint64_t stamp = 0;  // no cache has stamp 0
    Ref<NSFormatter> formatter;
  };
  // Two entries per set, so two columns whose places coincide do not keep pushing each other out.
  using Set = std::array<Entry, 2>;
  static constexpr size_t kSets = 8;

  static size_t setOf(const HBValueType* type, const NSDictionary* options) {
    const uint64_t mixed = (uint64_t(reinterpret_cast<uintptr_t>(type)) >> 4) * 0x9E3779B97F4A7C15u ^
                           (reinterpret_cast<uintptr_t>(options) >> 4);
    return size_t(mixed ^ (mixed >> 29)) % kSets;
  }

  std::array<Set, kSets> sets_;
};

// This thread's table, reached on every fetch: a small plain slot at a fixed offset in the
// thread's data (initial-exec: the library is loaded with the program), so reaching it needs no
// call into the dynamic linker. The table is made on the thread's first fetch and freed when
// the thread ends; fetches after that remember nothing.
struct RecentFormattersSlot {
  RecentFormatters* table = nullptr;
  bool threadEnding = false;
};
thread_local RecentFormattersSlot recentFormattersSlot __attribute__((tls_model("initial-exec")));

RecentFormatters* recentFormatters() {
  RecentFormattersSlot& slot = recentFormattersSlot;
  if (slot.table || slot.threadEnding) return slot.table;
  struct Owner {
    ~Owner() {
      RecentFormattersSlot& ending = recentFormattersSlot;
      ending.threadEnding = true;  // before the entries go: releasing them may fetch again
      delete std::exchange(ending.table, nullptr);
    }
  };
  thread_local Owner owner;  // made once per thread, so its destructor runs at the thread's end
  (void)owner;
  slot.table = new RecentFormatters;
  return slot.table;
}

}  // namespace

Ref<NSFormatter> HBValueType::formatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                      const Ref<NSDictionary>& options,
                                                                      const Id& object, const QString& keyPath) {
  Id key;
  Ref<NSFormatter> formatter;
  // Only types whose key is made from the options alone remember formatters, and only for
  // options that cannot change (kept by the entry, so the address cannot come back as other
  // options): an entry found is valid as it stands.
  const HBValueTypeFormatterCache* cache = context ? context->valueTypeFormatterCache() : nullptr;
  const uint64_t stamp = cache ? cache->stamp() : 0;
  RecentFormatters* const recent = cache ? recentFormatters() : nullptr;
  if (recent) {
    if (Ref<NSFormatter> found = recent->formatterFor(this, options.get(), stamp)) {
      _configureFormatterForObjectKeyPath(found, object, keyPath);
      return found;
    }
  }
  if (HBValueTypeContextCachesFormatters(context)) {
    key = formatterCacheKeyForContextOptionsObjectKeyPath(context, options, object, keyPath);
    // A fallback wrapper captures its key path, so it must not serve the same type without one.
    if (key && !fallbackKeyPath_.isEmpty()) key = formatterCacheKeyWrappedWithFallbackKeyPath(key);
    if (key) formatter = context->cachedValueTypeFormatterForKey(key);
    if (formatter && recent && areUnchangingOptions(options) && formatterCacheKeyDependsOnOptionsOnly()) {
      recent->remember(this, options, stamp, formatter);
    }
  }
  if (!formatter) {
    formatter = directFormatterForContextOptionsObjectKeyPath(context, options, object, keyPath);
    if (!formatter) return nullptr;
    if (!fallbackKeyPath_.isEmpty()) {
      formatter = HBFallbackFormatter::alloc()->initWithFormatterContextOptionsFallbackKeyPath(formatter, context,
                                                                                             options, fallbackKeyPath_);
    }
    if (key) context->cacheValueTypeFormatterForKey(formatter, key);
  }
  _configureFormatterForObjectKeyPath(formatter, object, keyPath);
  return formatter;
}

Ref<NSFormatter> HBValueType::formatterForContext(const ProtoRef<HBValueTypeContext>& context) {
  return formatterForContextOptionsObjectKeyPath(context, nullptr, nullptr, QString());
}

void HBValueType::_configureFormatterForObjectKeyPath(const Ref<NSFormatter>& formatter, const Id& object,
                                                      const QString& keyPath) {
  if (!formatter) return;
  // Only types with a fallback key path wrap their formatters: the others skip the cast.
  if (!fallbackKeyPath_.isEmpty()) {
    if (const Ref<HBFallbackFormatter> fallback = formatter.as<HBFallbackFormatter>()) {
      fallback->setObject(object);
      configureFormatterForObjectKeyPath(fallback->formatter(), object, keyPath);
      return;
    }
  }
  configureFormatterForObjectKeyPath(formatter, object, keyPath);
}

// MARK: Preset values

void HBValueType::enumeratePresetValuesForContextObjectIncludeNilValueOptionsBlock(
    const ProtoRef<HBValueTypeContext>& context, const Id& object, bool includeNilValue,
    const Ref<NSDictionary>& options,
    HB::FunctionRef<void(const Id& value, const QString& text, uint32_t category, bool& stop)> block) {
  const Ref<NSFormatter> formatter = formatterForContextOptionsObjectKeyPath(context, options, object, QString());
  _configureFormatterForObjectKeyPath(formatter, object, QString());
  const auto textOf = [&](const Id& value) { return formatter ? formatter->stringForObjectValue(value) : QString(); };
  Ref<HBValueGroup> group;
  const HBPresetValuesMode mode = presetValuesModeForContextObjectOptionsValues(context, object, options, &group);
  if (mode == 0) return;
  if ((mode & HBPresetValuesModeIncludesNil) && includeNilValue) {
    bool stop = false;
    block(nullptr, textOf(nullptr), 0, stop);
    if (stop) return;
  }
  if (!group) return;
  group->deepEnumerateValuesWithCategoriesUsingBlock(
      kHBValueGroupPresetCategories, [&](const Id& stored, uint32_t category, bool& stop) {
        const Id value = absentAsNil(stored);
        block(value, textOf(value), category, stop);
      });
}

void HBValueType::enumerateValuesAndGroupsForContextObjectKeyPathOmitNilValueOptionsBlock(
    const ProtoRef<HBValueTypeContext>& context, const Id& object, const QString& keyPath, bool omitNilValue,
    const Ref<NSDictionary>& options,
    HB::FunctionRef<void(const Id& value, const Ref<HBValueGroup>& group, const QString& title, uint32_t category,
                         bool& stop)>
        block) {
  const Ref<NSFormatter> formatter = formatterForContextOptionsObjectKeyPath(context, options, object, keyPath);
  _configureFormatterForObjectKeyPath(formatter, object, keyPath);
  const auto textOf = [&](const Id& value) { return formatter ? formatter->stringForObjectValue(value) : QString(); };
  Ref<HBValueGroup> group;
  const HBPresetValuesMode mode = presetValuesModeForContextObjectOptionsValues(context, object, options, &group);
  if (mode == 0) return;
  bool stopped = false;
  const bool groupHasAbsentValue = group && group->deepValues()->containsObject(NSNull::null());
  if (!omitNilValue && (mode & HBPresetValuesModeIncludesNil) && !groupHasAbsentValue) {
    block(nullptr, nullptr, textOf(nullptr), 0, stopped);
    if (stopped) return;
  }
  if (!group) return;
  // The group's item walk ends only the level on which a stop is set; callers expect a stop
  // to end everything, so once stopped every further level is stopped at once.
  group->deepEnumerateWithCategoriesUsingBlock(
      kHBValueGroupPresetCategories,
      [&](const Id& stored, const Ref<HBValueGroup>& nested, uint32_t category, bool& stop) {
        if (stopped) {
          stop = true;
          return;
        }
        if (nested) {
          block(nullptr, nested, nested->name(), category, stopped);
        } else {
          const Id value = absentAsNil(stored);
          if (!value && omitNilValue) return;
          block(value, nullptr, textOf(value), category, stopped);
        }
        stop = stopped;
      });
}

Id HBValueType::defaultValueInContextObjectOptions(const ProtoRef<HBValueTypeContext>& context, const Id& object,
                                                   const Ref<NSDictionary>& options) {
  const Ref<NSArray> typical = typicalValuesInContext(context);
  if (NS::count(typical) > 0) return typical->firstObject();
  Ref<HBValueGroup> group;
  if (presetValuesModeForContextObjectOptionsValues(context, object, options, &group) == 0 || !group) return nullptr;
  Id first;
  group->enumerateWithCategoriesUsingBlock(kHBValueGroupPresetCategories,
                                           [&](const Id& value, const Ref<HBValueGroup>& nested, uint32_t, bool& stop) {
                                             first = nested ? Id() : absentAsNil(value);
                                             stop = true;
                                           });
  return first;
}

Id HBValueType::typicalValueInContext(const ProtoRef<HBValueTypeContext>& context) {
  const Ref<NSArray> typical = typicalValuesInContext(context);
  return NS::count(typical) > 0 ? typical->firstObject() : Id();
}

// MARK: Comparison and conversion

NSComparisonResult HBValueType::compareValueWithValueContext(const Id& first, const Id& second,
                                                             const ProtoRef<HBValueTypeContext>& context) {
  if (compareBlock_) return compareBlock_(context, first, second);
  if (first && second) return first->compare(second);
  if (first) return NSOrderedAscending;
  return second ? NSOrderedDescending : NSOrderedSame;
}

bool HBValueType::valueContextObjectFromValueWithTypeContextObjectError(
    Id* value, const ProtoRef<HBValueTypeContext>& context, const Id& object, const Id& sourceValue,
    const Ref<HBValueType>& sourceType, const ProtoRef<HBValueTypeContext>& sourceContext, const Id& sourceObject,
    Ref<NSError>* error) {
  if (sourceType.get() == this || (sourceType && isKindOfClass(sourceType->class_()))) {
    if (value) *value = sourceValue;
    return true;
  }
  const Ref<NSFormatter> sourceFormatter =
      sourceType ? sourceType->formatterForContextOptionsObjectKeyPath(sourceContext, nullptr, sourceObject, QString())
                 : nullptr;
  QString text = sourceFormatter ? sourceFormatter->stringForObjectValue(sourceValue) : QString();
  if (text.isNull()) text = u""_qs;
  const Ref<NSFormatter> formatter = formatterForContextOptionsObjectKeyPath(context, nullptr, object, QString());
  Id parsed;
  QString description;
  if (formatter && formatter->getObjectValueForStringErrorDescription(&parsed, text, error ? &description : nullptr)) {
    if (value) *value = parsed;
    return true;
  }
  if (error) {
    const Ref<NSDictionary> userInfo =
        description.isNull() ? NSDictionary::dictionary()
                             : NSDictionary::of({{Id(NSLocalizedDescriptionKey.string()), Id(description)}});
    *error = NSError::errorWithDomainCodeUserInfo(HBErrorDomain, 20, userInfo);
  }
  return false;
}

// MARK: Localisation and help

Ref<HBHelp> HBValueType::helpForValueContextOptionsObjectKeyPath(const Id& value,
                                                                 const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) {
  const Ref<NSFormatter> formatter = formatterForContextOptionsObjectKeyPath(context, options, object, keyPath);
  if (!formatter) return nullptr;
  _configureFormatterForObjectKeyPath(formatter, object, keyPath);
  const QString name = formatter->hb_unlocalizedNameForValue(value);
  if (name.isNull()) return nullptr;
  const QString text = formatter->stringForObjectValue(value);
  const Ref<HBHelp> defaultHelp =
      text.isNull() ? nullptr
                    : HBHelp::helpWithShortTextMarkdownLongTextLongTextTitleURL(QString(), QString(), nullptr, text,
                                                                                nullptr);
  const Ref<HBLocalizer> localizer = localizerForContextOptions(context, options);
  if (!localizer) return defaultHelp;
  return localizer->helpForKeyWithLocalizationKeyPathDefaultHelpOption(name, localizationKeyPrefixForContext(context),
                                                                      defaultHelp, 1);
}

Ref<HBLocalizer> HBValueType::localizerForContext(const ProtoRef<HBValueTypeContext>& context) {
  return localizerForContextBundleOptions(context, localizationBundle(), nullptr);
}

Ref<HBLocalizer> HBValueType::localizerForContextOptions(const ProtoRef<HBValueTypeContext>& context,
                                                         const Ref<NSDictionary>& options) {
  return localizerForContextBundleOptions(context, localizationBundle(), options);
}

Ref<HBLocalizer> HBValueType::localizerForContextBundleOptions(const ProtoRef<HBValueTypeContext>& context,
                                                               const Ref<NSBundle>& bundle,
                                                               const Ref<NSDictionary>& options) {
  const Ref<HBLocality> locality = context ? context->locality() : nullptr;
  QString language = locality ? locality->language() : QString();
  if (language.isEmpty() || isForImportExport(options)) {
    language = HBLanguageNonLocalized;
  }
  // A class outside any bundle (made at run time, in tests) still gets keys as texts.
  if (!bundle) return meta<HBLocalizer>().localizerWithTablesBundleLanguage(nullptr, nullptr, HBLanguageNonLocalized);
  return bundle->localizerForLanguage(language);
}

QString HBValueType::localizedStringForKeyValueContext(const QString& key, const QString& value,
                                                       const ProtoRef<HBValueTypeContext>& context) {
  return localizerForContext(context)->localizedStringForKeyValue(key, value);
}

QString HBValueType::localizedFormatOptionKeyValueContext(const QString& key, const QString& value,
                                                          const ProtoRef<HBValueTypeContext>& context) {
  return localizedStringForKeyValueContext(formatOptionLocalizationPrefix() + key, value, context);
}

// MARK: Property lists

bool HBValueType::doPListsSupportValueClass(const NSClass* cls) {
  if (!cls) return false;
  for (const NSClass* supported : {NSString::classObject(), NSNumber::classObject(), NSDate::classObject(),
                                   NSData::classObject(), NSDictionary::classObject(), NSArray::classObject()}) {
    if (cls->isSubclassOfClass(supported)) return true;
  }
  return false;
}

bool HBValueType::isSupportedByPLists() { return doPListsSupportValueClass(valueClass()); }

// MARK: Scale ticks

void HBValueType::enumerateScaleTicksForMinimumValueMaximumValueAlwaysIncludeZeroDesiredCountAlgorithmContextUsingBlock(
    const Id& minimum, const Id& maximum, bool alwaysIncludeZero, uint32_t desiredCount, uint32_t algorithm,
    const ProtoRef<HBValueTypeContext>& context, HB::FunctionRef<void(const Id& value, bool& stop)> block) {
  double lower = numberForValueReferenceRangeStartEndContext(minimum, minimum, maximum, context);
  double upper = numberForValueReferenceRangeStartEndContext(maximum, minimum, maximum, context);
  // A type without numbers (or an absent bound) has no scale.
  if (std::isnan(lower) || std::isnan(upper)) return;
  if (alwaysIncludeZero) {
    lower = std::min(lower, 0.0);
    upper = std::max(upper, 0.0);
  }
  enumerateNiceTicksForMinimumMaximumDesiredCountAlgorithmUsingBlock(
      lower, upper, desiredCount, algorithm, [&](double tick, bool& stop) {
        block(valueForNumberReferenceRangeStartEndContext(tick, minimum, maximum, context), stop);
      });
}

void HBValueType::setNiceTicksGenerator(HBNiceTicksGenerator generator) {
  TicksGeneratorSlot& slot = ticksGeneratorSlot();
  std::lock_guard lock(slot.mutex);
  slot.generator = std::move(generator);
}

void HBValueType::enumerateNiceTicksForMinimumMaximumDesiredCountAlgorithmUsingBlock(
    double minimum, double maximum, uint32_t desiredCount, uint32_t algorithm,
    HB::FunctionRef<void(double tick, bool& stop)> block) {
  HBNiceTicksGenerator generator;
  {
    TicksGeneratorSlot& slot = ticksGeneratorSlot();
    std::lock_guard lock(slot.mutex);
    generator = slot.generator;
  }
  if (generator) generator(minimum, maximum, desiredCount, algorithm, block);
}

// MARK: Descending widths

Ref<NSDictionary> HBValueType::formatterOptionsAppendWithDescendingWidthsFormatsOrderedFormatKey(
    const Ref<NSDictionary>& options, const Ref<NSDictionary>& step, const Ref<NSArray>& formats,
    const QString& formatKey) {
  if (!options) return step;
  Id current = options->objectForKey(formatKey);
  if (!current && formats) current = formats->firstObject();
  const Id stepFormat = step ? step->objectForKey(formatKey) : Id();
  if (!stepFormat || !formats) return options;
  const uint64_t stepIndex = formats->indexOfObject(stepFormat);
  const uint64_t currentIndex = current ? formats->indexOfObject(current) : NSArray::kNotFound;
  // An unknown format on either side cannot be ordered, so the base stays.
  if (stepIndex == NSArray::kNotFound || currentIndex == NSArray::kNotFound || stepIndex <= currentIndex) {
    return options;
  }
  const Ref<NSMutableDictionary> combined = NSMutableDictionary::dictionaryWithDictionary(options);
  combined->setObjectForKey(stepFormat, Id(formatKey));
  return combined->copy().as<NSDictionary>();
}
