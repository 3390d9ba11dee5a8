// NSBundle(HBExtensions): a cached localizer per bundle and list of preferred languages,
// combined localizers of several bundles, resource lists, and the system's own bundles.
#include "HBFoundation/Platform/Foundation/NSBundle.h"

#include "HBFoundation/GCD/HBDispatchNotificationObserver.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

const HBAssociationKey kLocalizerByLanguages{"hollbeck.HBFoundation.localizerByLanguages"};

// The bundles that are not system bundles; nil until first asked for. Read and written only
// on the bundle queue.
Ref<NSSet>& keptNonSystemBundles() {
  static Ref<NSSet>* const set = new Ref<NSSet>;
  return *set;
}

// Lives for the process: the centre holds its observers weakly.
void observeLoadedBundlesOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    static Ref<HBDispatchNotificationObserver>* const observer = new Ref<HBDispatchNotificationObserver>(
        NSNotificationCenter::defaultCenter()->addObserverForNameObjectDispatchQueueSynchronouslyUsingBlock(
            NSBundleDidLoadNotification, nullptr, ProtoRef<HBDispatchQueueing>(NSBundle::dispatchQueue()), false,
            [](Ref<NSNotification> notification) {
              const Ref<NSBundle> bundle = notification->object().as<NSBundle>();
              Ref<NSSet>& set = keptNonSystemBundles();
              if (bundle && set && !bundle->isSystemBundle()) set = set->setByAddingObject(bundle);
            }));
    (void)observer;
  });
}

}  // namespace

Ref<HBSerialDispatchQueue> NSBundle::dispatchQueue() {
  static const Ref<HBSerialDispatchQueue>* const queue =
      new Ref<HBSerialDispatchQueue>(HBDispatchQueue::serialDispatchQueueWithLabel(u"NSBundle"_qs));
  return *queue;
}

// MARK: Localizers

Ref<HBLocalizer> NSBundle::localizerForLanguages(const Ref<NSArray>& languages) {
  const Ref<NSArray> key = languages ? NSArray::arrayWithArray(languages) : NSArray::array();
  Ref<HBLocalizer> localizer;
  // Making a localizer on the queue keeps two threads from making two for one key; a
  // localizer made there that asks for another (through the bundle queue) runs inline.
  dispatchQueue()->synchronouslyDispatchBlock([&] {
    Ref<NSMutableDictionary> cache = hb_associatedObjectForKey(&kLocalizerByLanguages).as<NSMutableDictionary>();
    if (!cache) {
      cache = NSMutableDictionary::dictionary();
      hb_setAssociatedObjectForKeyCopy(cache, &kLocalizerByLanguages, false);
    }
    localizer = cache->objectForKey(Id(key)).as<HBLocalizer>();
    if (localizer) return;
    localizer = uncachedLocalizerForLanguages(key);
    cache->setObjectForKey(localizer, key);
  });
  return localizer;
}

Ref<HBLocalizer> NSBundle::localizerForLanguage(const QString& language) {
  return localizerForLanguages(NSArray::of({Id(language)}));
}

Ref<HBLocalizer> NSBundle::localizer() { return localizerForLanguages(NS::preferredLanguages()); }

Ref<HBLocalizer> NSBundle::uncachedLocalizerForLanguages(const Ref<NSArray>& languages) {
  QString language;
  if (NS::description(languages ? languages->firstObject() : nullptr) == HBLanguageNonLocalized) {
    language = HBLanguageNonLocalized;
  } else {
    HBAssert(localizations()->count() > 0, "Bundle '%@' does not contain any localizations", this);
    language = NS::description(preferredLocalizationsFromArrayForPreferences(localizations(), languages)->firstObject());
  }
  return meta<HBLocalizer>().localizerWithTablesBundleLanguage(availableStringTablesForLanguage(language), this,
                                                                language);
}

Ref<NSArray> NSBundle::availableStringTablesForLanguage(const QString& language) {
  if (language == HBLanguageNonLocalized) return nullptr;
  std::vector<Id> names;
  const Ref<NSArray> paths = pathsForResourcesOfTypeInDirectoryForLocalization(u"strings"_qs, QString(), language);
  for (const Id& path : *paths) names.push_back(Id(QFileInfo(NS::description(path)).completeBaseName()));
  return NSArray::arrayWithVector(std::move(names));
}

QString NSBundle::localizedStringForKeyValueLanguage(const QString& key, const QString& value, const QString& language) {
  return localizerForLanguage(language)->localizedStringForKeyValue(key, value);
}

QString NSBundle::localizedStringForKeyValue(const QString& key, const QString& value) {
  return localizer()->localizedStringForKeyValue(key, value);
}

QString NSBundle::localizedString(const QString& key) { return localizer()->localizedStringForKeyValue(key, key); }

Ref<HBLocalizer> NSBundle::combinedLocalizerForBundlesLanguages(const Ref<NSArray>& bundles,
                                                                const Ref<NSArray>& languages) {
  if (!bundles || bundles->count() == 0) return nullptr;
  if (bundles->count() == 1) return bundles->firstObject().as<NSBundle>()->localizerForLanguages(languages);
  std::vector<Id> localizers;
  for (const Id& bundle : *bundles) localizers.push_back(bundle.as<NSBundle>()->localizerForLanguages(languages));
  return meta<HBLocalizer>().localizerWithSubLocalizers(NSArray::arrayWithVector(std::move(localizers)));
}

Ref<HBLocalizer> NSBundle::combinedLocalizerForBundleIdentifiersLanguages(const Ref<NSArray>& identifiers,
                                                                          const Ref<NSArray>& languages) {
  std::vector<Id> bundles;
  if (identifiers) {
    for (const Id& identifier : *identifiers) {
      if (Ref<NSBundle> bundle = bundleWithIdentifier(NS::description(identifier))) bundles.push_back(bundle);
    }
  }
  return combinedLocalizerForBundlesLanguages(NSArray::arrayWithVector(std::move(bundles)), languages);
}

Ref<HBLocalizer> NSBundle::combinedLocalizerForBundleIdentifiers(const Ref<NSArray>& identifiers) {
  return combinedLocalizerForBundleIdentifiersLanguages(identifiers, NS::preferredLanguages());
}

// MARK: Resources

Ref<NSSet> NSBundle::allResourcesForLocalization(const QString& localization) {
  const QDir::Filters entries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
  Ref<NSMutableSet> resources = NSMutableSet::set();
  for (const QString& name : QDir(resourcePath()).entryList(entries)) {
    if (QFileInfo(name).suffix() != u"lproj"_qs) resources->addObject(name);
  }
  const QString folder = localization + u".lproj"_qs;
  for (const QString& name : QDir(resourcePath() + u'/' + folder).entryList(entries)) {
    resources->addObject(folder + u'/' + name);
  }
  return resources;
}

// MARK: System bundles

bool NSBundle::isSystemBundle() const {
  const QString path = bundlePath();
  return path.startsWith(u"/System/Library"_qs) || path.startsWith(u"/usr/lib"_qs) ||
         path.contains(u"DebugHierarchyFoundation.framework"_qs);
}

Ref<NSSet> NSBundle::nonSystemBundles() {
  observeLoadedBundlesOnce();
  Ref<NSSet> result;
  dispatchQueue()->synchronouslyDispatchBlock([&] {
    Ref<NSSet>& set = keptNonSystemBundles();
    if (!set) {
      Ref<NSMutableSet> made = NSMutableSet::set();
      for (const Ref<NSArray>& bundles : {allBundles(), allFrameworks()}) {
        for (const Id& bundle : *bundles) {
          if (!bundle.as<NSBundle>()->isSystemBundle()) made->addObject(bundle);
        }
      }
      set = made->copy().as<NSSet>();
    }
    result = set;
  });
  return result;
}

void NSBundle::flushNonSystemBundles() {
  dispatchQueue()->asynchronouslyDispatchBlock([] { keptNonSystemBundles() = nullptr; });
}
