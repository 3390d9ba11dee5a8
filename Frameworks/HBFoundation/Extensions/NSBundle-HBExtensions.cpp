// NSBundle(HBExtensions): a cached localizer per bundle and list of preferred languages.
#include "HBFoundation/Platform/Foundation/NSBundle.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include <QFileInfo>

#include <mutex>

namespace {

const HBAssociationKey kLocalizerByLanguages{"hollbeck.HBFoundation.localizerByLanguages"};

// Guards every bundle's localizer dictionary; stands in for the bundle queue "NSBundle"
// until the dispatch wrappers exist. Making a localizer only reads tables (its suffixes are
// looked up later, outside this lock), so the lock is never taken twice on one thread.
std::mutex& bundleLocalizerMutex() {
  static std::mutex* const mutex = new std::mutex;
  return *mutex;
}

}  // namespace

Ref<HBLocalizer> NSBundle::localizerForLanguages(const Ref<NSArray>& languages) {
  const Ref<NSArray> key = languages ? NSArray::arrayWithArray(languages) : NSArray::array();
  std::lock_guard lock(bundleLocalizerMutex());
  Ref<NSMutableDictionary> cache = NS::associatedObject(this, &kLocalizerByLanguages).as<NSMutableDictionary>();
  if (!cache) {
    cache = NSMutableDictionary::dictionary();
    NS::setAssociatedObject(this, &kLocalizerByLanguages, cache, NSAssociationRetainNonatomic);
  }
  if (Ref<HBLocalizer> cached = cache->objectForKey(Id(key)).as<HBLocalizer>()) return cached;
  Ref<HBLocalizer> made = uncachedLocalizerForLanguages(key);
  cache->setObjectForKey(made, key);
  return made;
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
