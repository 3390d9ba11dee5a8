// NSBundle: finding bundles (build tree, installation, paths), resources and string tables.
#include "HBFoundation/Platform/Foundation/NSBundle.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

#include <set>
#include <string>
#include <unordered_map>

HB_IMPLEMENT_CLASS(NSBundle, NSObject) {}

namespace {

// Every bundle made, by canonical folder; bundles live for the process, as on the platform.
struct BundleRegistry {
  std::mutex mutex;
  std::unordered_map<QString, Ref<NSBundle>> byPath;
};

BundleRegistry& registry() {
  static BundleRegistry* const shared = new BundleRegistry;
  return *shared;
}

// The folder of the library holding this code (build/…/lib, or <prefix>/lib when installed).
QString libraryFolder() {
  static const QString folder = [] {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&libraryFolder), &info) || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
  }();
  return folder;
}

Ref<NSDictionary> readPropertyListFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  return NSPropertyListSerialization::propertyListWithDataOptionsFormatError(file.readAll(), NSPropertyListImmutable,
                                                                             nullptr, nullptr)
      .as<NSDictionary>();
}

// identifier → source Resources/ folder, from the build tree's HBBundleLocations.plist.
// Read once: the build writes it at configure time.
Ref<NSDictionary> buildTreeLocations() {
  static const Ref<NSDictionary> locations = [] {
    const QString folder = libraryFolder();
    Ref<NSDictionary> read = folder.isEmpty() ? nullptr : readPropertyListFile(folder + u"/../HBBundleLocations.plist"_qs);
    return read ? read : NSDictionary::dictionary();
  }();
  return locations;
}

// The bundle folder (parent of Resources/) known for an identifier, or QString().
QString folderForIdentifier(const QString& identifier) {
  const QString resources = NS::description(buildTreeLocations()->objectForKey(identifier));
  if (buildTreeLocations()->objectForKey(identifier) && QFileInfo(resources).isDir()) {
    return QFileInfo(resources).absolutePath();
  }
  const QString name = identifier.section(u'.', -1);
  const QString installed = libraryFolder() + u"/../share/"_qs + name;
  if (!name.isEmpty() && !libraryFolder().isEmpty() && QFileInfo(installed + u"/Resources"_qs).isDir()) return installed;
  return QString();
}

QString withoutPoint(const QString& type) { return type.startsWith(u'.') ? type.mid(1) : type; }

QString normalizedLanguage(const QString& language) { return QString(language).replace(u'_', u'-').toLower(); }

}  // namespace

// MARK: Finding bundles

NSBundle::NSBundle() = default;
NSBundle::~NSBundle() = default;

Ref<NSBundle> NSBundle::initWithFolder(const QString& canonicalPath) {
  if (!super::init()) return nullptr;
  bundlePath_ = canonicalPath;
  resourcePath_ = canonicalPath + u"/Resources"_qs;
  infoDictionary_ = readPropertyListFile(resourcePath_ + u"/Info.plist"_qs);
  if (!infoDictionary_) infoDictionary_ = NSDictionary::dictionary();
  QStringList names = QDir(resourcePath_).entryList({u"*.lproj"_qs}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  std::vector<Id> localizations;
  for (const QString& name : names) localizations.push_back(Id(name.chopped(6)));
  localizations_ = NSArray::arrayWithVector(std::move(localizations));
  return this;
}

Ref<NSBundle> NSBundle::bundleWithPath(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isDir()) return nullptr;
  const QString canonical = info.canonicalFilePath();
  BundleRegistry& shared = registry();
  std::lock_guard lock(shared.mutex);
  auto it = shared.byPath.find(canonical);
  if (it != shared.byPath.end()) return it->second;
  Ref<NSBundle> bundle = NSBundle::alloc()->initWithFolder(canonical);
  shared.byPath.emplace(canonical, bundle);
  return bundle;
}

Ref<NSBundle> NSBundle::bundleWithIdentifier(const QString& identifier) {
  if (identifier.isEmpty()) return nullptr;
  {
    BundleRegistry& shared = registry();
    std::lock_guard lock(shared.mutex);
    for (const auto& [path, bundle] : shared.byPath) {
      if (bundle->bundleIdentifier() == identifier) return bundle;
    }
  }
  const QString folder = folderForIdentifier(identifier);
  return folder.isEmpty() ? nullptr : bundleWithPath(folder);
}

Ref<NSBundle> NSBundle::mainBundle() {
  static const Ref<NSBundle> main = [] {
    const QFileInfo executable(QFileInfo(u"/proc/self/exe"_qs).canonicalFilePath());
    const QString name = executable.fileName();
    const QString installed = executable.absolutePath() + u"/../share/"_qs + name;
    if (QFileInfo(installed + u"/Resources"_qs).isDir()) return bundleWithPath(installed);
    const Ref<NSDictionary> locations = buildTreeLocations();
    for (const auto& [identifier, resources] : *locations) {
      const QFileInfo folder(QFileInfo(NS::description(resources)).absolutePath());
      if (folder.fileName() == name) return bundleWithPath(folder.filePath());
    }
    return bundleWithPath(executable.absolutePath());
  }();
  return main;
}

Ref<NSBundle> NSBundle::bundleForClass(const NSClass* cls) {
  const char* identifier = cls ? cls->bundleIdentifier() : "";
  if (identifier && *identifier) {
    if (Ref<NSBundle> bundle = bundleWithIdentifier(QString::fromUtf8(identifier))) return bundle;
  }
  return mainBundle();
}

Ref<NSArray> NSBundle::allFrameworks() {
  std::set<std::string> identifiers;
  for (const NSClass* cls : NSCopyClassList()) {
    if (cls->bundleIdentifier() && *cls->bundleIdentifier()) identifiers.insert(cls->bundleIdentifier());
  }
  const Ref<NSBundle> main = mainBundle();
  std::vector<Id> frameworks;
  for (const std::string& identifier : identifiers) {
    const Ref<NSBundle> bundle = bundleWithIdentifier(QString::fromStdString(identifier));
    if (bundle && bundle != main) frameworks.push_back(bundle);
  }
  return NSArray::arrayWithVector(std::move(frameworks));
}

Ref<NSArray> NSBundle::allBundles() {
  const Ref<NSArray> frameworks = allFrameworks();
  const Ref<NSBundle> main = mainBundle();
  std::vector<Id> bundles = {main};
  std::vector<Ref<NSBundle>> made;
  {
    BundleRegistry& shared = registry();
    std::lock_guard lock(shared.mutex);
    for (const auto& [path, bundle] : shared.byPath) made.push_back(bundle);
  }
  for (const Ref<NSBundle>& bundle : made) {
    if (bundle != main && !frameworks->containsObject(bundle)) bundles.push_back(bundle);
  }
  return NSArray::arrayWithVector(std::move(bundles));
}

bool NSBundle::load() {
  if (!loaded_.exchange(true)) {
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(NSBundleDidLoadNotification, this);
  }
  return true;
}

// MARK: Info and localisations

QString NSBundle::bundleIdentifier() const {
  return Boxing<QString>::unbox(infoDictionary_->objectForKey(u"CFBundleIdentifier"_qs));
}

Ref<NSDictionary> NSBundle::infoDictionary() const { return infoDictionary_; }
Ref<NSArray> NSBundle::localizations() const { return localizations_; }

Id NSBundle::objectForInfoDictionaryKey(const QString& key) const { return infoDictionary_->objectForKey(key); }

QString NSBundle::developmentLocalization() const {
  const QString region = Boxing<QString>::unbox(infoDictionary_->objectForKey(u"CFBundleDevelopmentRegion"_qs));
  return region.isEmpty() ? u"en"_qs : region;
}

Ref<NSArray> NSBundle::preferredLocalizationsFromArrayForPreferences(const Ref<NSArray>& localizations,
                                                                     const Ref<NSArray>& preferences) {
  if (!localizations || localizations->count() == 0) return NSArray::array();
  QStringList available;
  for (const Id& l : *localizations) available << NS::description(l);
  const auto find = [&](const QString& wanted) -> qsizetype {
    for (qsizetype i = 0; i < available.size(); ++i) {
      if (normalizedLanguage(available[i]) == wanted) return i;
    }
    return -1;
  };
  if (preferences) {
    for (const Id& preference : *preferences) {
      QString wanted = normalizedLanguage(NS::description(preference));
      // "zh-hant-tw", then "zh-hant", then "zh".
      for (QString candidate = wanted; !candidate.isEmpty();) {
        if (const qsizetype i = find(candidate); i >= 0) return NSArray::of({Id(available[i])});
        const qsizetype dash = candidate.lastIndexOf(u'-');
        candidate = dash > 0 ? candidate.left(dash) : QString();
      }
      const QString language = wanted.section(u'-', 0, 0);
      for (const QString& l : available) {
        if (normalizedLanguage(l).section(u'-', 0, 0) == language) return NSArray::of({Id(l)});
      }
    }
  }
  if (const qsizetype i = find(u"en"_qs); i >= 0) return NSArray::of({Id(available[i])});
  return NSArray::of({Id(available.first())});
}

Ref<NSArray> NSBundle::preferredLocalizationsFromArray(const Ref<NSArray>& localizations) {
  return preferredLocalizationsFromArrayForPreferences(localizations, NS::preferredLanguages());
}

Ref<NSArray> NSBundle::preferredLocalizations() const {
  if (localizations_->count() == 0) return NSArray::array();
  // The development localisation is the fallback when no preference matches.
  Ref<NSMutableArray> preferences = NSMutableArray::arrayWithArray(NS::preferredLanguages());
  preferences->addObject(developmentLocalization());
  return preferredLocalizationsFromArrayForPreferences(localizations_, preferences);
}

// MARK: Resources

QString NSBundle::existingResource(const QString& folder, const QString& fileName) const {
  const QString path = QDir::cleanPath(folder + u'/' + fileName);
  // A name such as "../x" must not reach outside the bundle's resources.
  if (!path.startsWith(resourcePath_ + u'/')) return QString();
  return QFileInfo::exists(path) ? path : QString();
}

QString NSBundle::pathForResourceOfType(const QString& name, const QString& type) const {
  return pathForResourceOfTypeInDirectoryForLocalization(name, type, QString(), QString());
}

QString NSBundle::pathForResourceOfTypeInDirectory(const QString& name, const QString& type,
                                                   const QString& subpath) const {
  return pathForResourceOfTypeInDirectoryForLocalization(name, type, subpath, QString());
}

QString NSBundle::pathForResourceOfTypeInDirectoryForLocalization(const QString& name, const QString& type,
                                                                  const QString& subpath,
                                                                  const QString& localization) const {
  if (name.isEmpty()) return QString();
  const QString fileName = withoutPoint(type).isEmpty() ? name : name + u'.' + withoutPoint(type);
  const QString inner = subpath.isEmpty() ? QString() : u'/' + subpath;
  if (!localization.isEmpty()) {
    return existingResource(resourcePath_ + u'/' + localization + u".lproj"_qs + inner, fileName);
  }
  if (QString path = existingResource(resourcePath_ + inner, fileName); !path.isNull()) return path;
  QStringList languages;
  const Ref<NSArray> preferred = preferredLocalizations();  // kept: a range-for would free it
  for (const Id& l : *preferred) languages << NS::description(l);
  languages << developmentLocalization();
  for (const QString& language : languages) {
    if (QString path = existingResource(resourcePath_ + u'/' + language + u".lproj"_qs + inner, fileName); !path.isNull()) {
      return path;
    }
  }
  return QString();
}

Ref<NSArray> NSBundle::pathsForResourcesOfTypeInDirectoryForLocalization(const QString& type, const QString& subpath,
                                                                         const QString& localization) const {
  QString folder = resourcePath_;
  if (!localization.isEmpty()) folder += u'/' + localization + u".lproj"_qs;
  if (!subpath.isEmpty()) folder = QDir::cleanPath(folder + u'/' + subpath);
  if (!(folder + u'/').startsWith(resourcePath_ + u'/')) return NSArray::array();
  const QString extension = withoutPoint(type);
  const QStringList filter = {extension.isEmpty() ? u"*"_qs : u"*."_qs + extension};
  std::vector<Id> paths;
  for (const QString& name : QDir(folder).entryList(filter, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    paths.push_back(Id(folder + u'/' + name));
  }
  return NSArray::arrayWithVector(std::move(paths));
}

QString NSBundle::localizedStringForKeyValueTable(const QString& key, const QString& value, const QString& table) const {
  const QString fallback = !value.isEmpty() ? value : key.isNull() ? u""_qs : key;
  if (key.isEmpty()) return fallback;
  const QString tableName = table.isEmpty() ? u"Localizable"_qs : table;
  const QString localization = NS::description(preferredLocalizations()->firstObject());
  if (localization.isEmpty() || !preferredLocalizations()->firstObject()) return fallback;
  Ref<NSDictionary> strings;
  {
    std::lock_guard lock(tablesMutex_);
    auto& slot = tables_[{localization, tableName}];
    if (!slot) {
      const QString path = pathForResourceOfTypeInDirectoryForLocalization(tableName, u"strings"_qs, QString(), localization);
      // A missing or unreadable table answers like a table without the key, as on the platform.
      slot = path.isNull() ? nullptr : readPropertyListFile(path);
      if (!slot) slot = NSDictionary::dictionary();
    }
    strings = slot;
  }
  const QString text = Boxing<QString>::unbox(strings->objectForKey(key));
  return text.isNull() ? fallback : text;
}

QString NSBundle::description() const {
  const QString identifier = bundleIdentifier();
  return u"NSBundle <"_qs + bundlePath_ + u">"_qs + (identifier.isEmpty() ? QString() : u" ("_qs + identifier + u")"_qs);
}

// MARK: Preferred languages

Ref<NSArray> NS::preferredLanguages() { return NSLocale::preferredLanguages(); }
