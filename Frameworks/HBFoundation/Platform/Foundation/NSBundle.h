// NSBundle: a deliverable's resource folder: Info.plist, resources, localisations, string tables.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

class HBLocalizer;
class HBSerialDispatchQueue;
class NSArray;
class NSClass;
class NSDictionary;
class NSMutableDictionary;
class NSSet;

// Posted by load() the first time, with the bundle as object.
HB_STRING_CONSTANT(NSBundleDidLoadNotification, "NSBundleDidLoadNotification");

// A bundle is a folder holding "Resources/" (bundlePath "…/HBFoundation", resourcePath
// "…/HBFoundation/Resources"), with "Info.plist" and "<lang>.lproj" folders inside Resources.
// Bundles are found, in this order:
//   - in the build tree, through "HBBundleLocations.plist" beside the library folder (the
//     build writes it; it maps identifiers to the source Resources/ folders), so tests need
//     no install;
//   - installed, as "<prefix>/share/<Name>/Resources" where <prefix> is the library's
//     folder's parent and <Name> the last dotted part of the identifier ("HBFoundation").
// One object per folder for the life of the process; any thread. Departures from the
// platform: no NSURL yet, so paths only (bundleURL waits for NSURL); no code loading.
class NSBundle : public NSObject {
  HB_OBJECT(NSBundle, NSObject)
public:
  // The executable's bundle: share/<executable name> when installed, the build tree's
  // deliverable of that name, else the executable's own folder (no Info.plist).
  static Ref<NSBundle> mainBundle();
  // The bundle whose folder is `path` (the folder holding Resources/); nil when there is no
  // such folder. The same path gives the same object.
  static Ref<NSBundle> bundleWithPath(const QString& path);
  // A bundle made before, or one the build tree or installation knows by this identifier.
  static Ref<NSBundle> bundleWithIdentifier(const QString& identifier);
  // The bundle of the class's deliverable (HB_BUNDLE_IDENTIFIER at HB_IMPLEMENT_CLASS), else
  // the main bundle, as on the platform.
  static Ref<NSBundle> bundleForClass(const NSClass* cls);
  // Frameworks are the bundles of the deliverables whose classes are in the process (found by
  // the identifiers the classes carry); the main bundle is none. allBundles: the main bundle,
  // then every other bundle made so far that is not a framework.
  static Ref<NSArray> allBundles();
  static Ref<NSArray> allFrameworks();

  // There is no code to load: the first call posts NSBundleDidLoadNotification with the
  // bundle as object (no user info), later calls nothing. Always true.
  bool load();
  bool isLoaded() const { return loaded_.load(); }

  // The localisations to use, best first, for the preferences (language identifiers such
  // as "de-CH", "en_US"): the first preference with an exact match, else one matching
  // after dropping subtags ("de-CH" → "de"), else one with the same language ("en" →
  // "en-GB"); with no match at all, "en" when the list has it, else the list's first
  // (preferredLocalizations adds the bundle's development localisation as a last
  // preference). Empty for an empty list.
  static Ref<NSArray> preferredLocalizationsFromArrayForPreferences(const Ref<NSArray>& localizations,
                                                                    const Ref<NSArray>& preferences);
  static Ref<NSArray> preferredLocalizationsFromArray(const Ref<NSArray>& localizations);

  QString bundlePath() const { return bundlePath_; }
  QString resourcePath() const { return resourcePath_; }
  QString bundleIdentifier() const;  // CFBundleIdentifier, QString() when absent
  Ref<NSDictionary> infoDictionary() const;  // never nil
  Id objectForInfoDictionaryKey(const QString& key) const;
  // Names of the "<lang>.lproj" folders, sorted.
  Ref<NSArray> localizations() const;
  QString developmentLocalization() const;  // CFBundleDevelopmentRegion, else "en"
  Ref<NSArray> preferredLocalizations() const;

  // Resources: `type` with or without its point, empty when `name` has its extension.
  // Without a localisation: Resources/<subpath>, then the preferred localisations' and the
  // development localisation's folders. With one: only "<localization>.lproj/<subpath>".
  // QString() when not found or when the name leaves the resource folder.
  QString pathForResourceOfType(const QString& name, const QString& type) const;
  QString pathForResourceOfTypeInDirectory(const QString& name, const QString& type, const QString& subpath) const;
  QString pathForResourceOfTypeInDirectoryForLocalization(const QString& name, const QString& type,
                                                          const QString& subpath, const QString& localization) const;
  // Every file of the type in that folder, sorted by name (localisation as above).
  Ref<NSArray> pathsForResourcesOfTypeInDirectoryForLocalization(const QString& type, const QString& subpath,
                                                                 const QString& localization) const;

  // The text of the key in the table ("Localizable" when none) of the first preferred
  // localisation; else the value when it is not empty, else the key.
  QString localizedStringForKeyValueTable(const QString& key, const QString& value, const QString& table) const;

  QString description() const override;  // "NSBundle <path> (identifier)"

  // MARK: NSBundle(HBExtensions)
  // Defined in Extensions/NSBundle-HBExtensions.cpp.

  // The serial queue "NSBundle", made once, on which the bundles' localizer caches and the
  // set of non-system bundles are read and written.
  static Ref<HBSerialDispatchQueue> dispatchQueue();

  // The bundle's localizer for exactly this list of languages, made once and kept with the
  // bundle; "NonLocalized" first gives a localizer without tables. Asserts that the bundle
  // has localisations otherwise.
  Ref<HBLocalizer> localizerForLanguages(const Ref<NSArray>& languages);
  Ref<HBLocalizer> localizerForLanguage(const QString& language);
  Ref<HBLocalizer> localizer();  // for the user's preferred languages
  Ref<HBLocalizer> uncachedLocalizerForLanguages(const Ref<NSArray>& languages);
  // Names without extension of the ".strings" resources of the localisation; nil for
  // "NonLocalized".
  Ref<NSArray> availableStringTablesForLanguage(const QString& language);
  // Lookups in localizerForLanguage(language) and in localizer(); localizedString uses the
  // key as its own default.
  QString localizedStringForKeyValueLanguage(const QString& key, const QString& value, const QString& language);
  QString localizedStringForKeyValue(const QString& key, const QString& value);
  QString localizedString(const QString& key);
  // One bundle: its localizer; several: a composite of theirs in the bundles' order; none:
  // nil. Identifiers that name no bundle are left out.
  static Ref<HBLocalizer> combinedLocalizerForBundlesLanguages(const Ref<NSArray>& bundles,
                                                               const Ref<NSArray>& languages);
  static Ref<HBLocalizer> combinedLocalizerForBundleIdentifiersLanguages(const Ref<NSArray>& identifiers,
                                                                         const Ref<NSArray>& languages);
  static Ref<HBLocalizer> combinedLocalizerForBundleIdentifiers(const Ref<NSArray>& identifiers);
  // Paths relative to the resource folder: every entry except the ".lproj" folders, and
  // "<language>.lproj/<entry>" for every entry of the language's folder.
  Ref<NSSet> allResourcesForLocalization(const QString& localization);

  // A bundle of the operating system: its path begins with "/System/Library" or "/usr/lib",
  // or contains "DebugHierarchyFoundation.framework".
  bool isSystemBundle() const;
  // allBundles and allFrameworks without the system bundles, computed on first request and
  // then kept up to date by the bundles that load; immutable.
  static Ref<NSSet> nonSystemBundles();
  // Drops the kept set (asynchronously on the bundle queue); the next request computes it again.
  static void flushNonSystemBundles();

protected:
  // Out of line: the fields hold forward-declared classes.
  NSBundle();
  ~NSBundle() override;

private:
  Ref<NSBundle> initWithFolder(const QString& canonicalPath);
  QString existingResource(const QString& folder, const QString& fileName) const;

  QString bundlePath_;
  QString resourcePath_;
  Ref<NSDictionary> infoDictionary_;
  Ref<NSArray> localizations_;
  std::atomic<bool> loaded_{false};
  // String tables read by localizedStringForKeyValueTable, by (localisation, table).
  mutable std::mutex tablesMutex_;
  mutable std::map<std::pair<QString, QString>, Ref<NSDictionary>> tables_;
};

namespace NS {
// The user's preferred languages, best first: NSLocale::preferredLanguages() (the user
// default "AppleLanguages" when set, else QLocale::uiLanguages()).
Ref<NSArray> preferredLanguages();
}  // namespace NS
