// NSObject(HBExtensions): localised names, short names and help of properties, entity names,
// the default localizer of a class, and the per-property user info read from resources.
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Help/HBHelp.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBLocalizerCache.h"

#include <QFile>

#include <unordered_map>
#include <vector>

namespace {

const QString kPropertyPrefix = QStringLiteral("property.");

// A lookup without default: QString() when no table has the key (a non-localised localizer
// answers the key itself, as everywhere else).
QString lookUp(const Ref<HBLocalizer>& localizer, const QString& key) {
  return localizer ? localizer->localizedStringForKeyValue(key, QString()) : QString();
}

QString nonEmpty(const QString& text) { return text.isEmpty() ? QString() : text; }

// MARK: Property user info state

struct UserInfoCache {
  Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"hollbeck.HBFoundation.NSObject"_qs);
  // Keyed by class or protocol object: both live for the process. Only touched on `queue`.
  std::unordered_map<const NSObject*, Ref<NSDictionary>> byClassOrProtocol;
};

UserInfoCache& userInfoCache() {
  static UserInfoCache* const cache = new UserInfoCache;
  return *cache;
}

// The resource "<name>.plist" of the bundle as a dictionary; nil when missing or unreadable.
Ref<NSDictionary> userInfoResource(const QString& name, const Ref<NSBundle>& bundle) {
  if (!bundle) return nullptr;
  const QString path = bundle->pathForResourceOfType(name, u"plist"_qs);
  if (path.isNull()) return nullptr;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;  // unreadable: contributes nothing
  return NSPropertyListSerialization::propertyListWithDataOptionsFormatError(file.readAll(), NSPropertyListImmutable,
                                                                             nullptr, nullptr)
      .as<NSDictionary>();
}

Ref<NSDictionary> computeUserInfo(NSObject* classOrProtocol, const Ref<NSBundle>& defaultBundle) {
  const Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
  const auto mergeFrom = [&](NSObject* other, const Ref<NSBundle>& bundle) {
    NSObject::mergeUserInfoDictionariesWithDicts(
        NSObject::userInfoByPropertyNameForClassOrProtocolDefaultBundle(Id(other), bundle), result);
  };
  if (auto* protocol = dynamic_cast<NSProtocol*>(classOrProtocol)) {
    for (NSProtocol* parent : protocol->parents()) mergeFrom(parent, defaultBundle);
    NSObject::mergeUserInfoDictionariesWithDicts(userInfoResource(protocol->name(), defaultBundle), result);
    return result->copy().as<NSDictionary>();
  }
  auto* cls = static_cast<NSClass*>(classOrProtocol);
  const Ref<NSBundle> bundle = NSBundle::bundleForClass(cls);
  for (NSProtocol* protocol : cls->protocols()) mergeFrom(protocol, bundle);
  if (NSClass* superclass = cls->superclass()) mergeFrom(superclass, bundle);
  NSObject::mergeUserInfoDictionariesWithDicts(userInfoResource(cls->name(), bundle), result);
  return result->copy().as<NSDictionary>();
}

}  // namespace

// MARK: Localised texts

QString NSObject::ClassMethods::localizedNameForPropertyWithNameValueLanguage(const QString& name, const QString& value,
                                                                             const QString& language) {
  return localizedStringForPropertyWithNameSuffixValueLanguage(name, QString(), value, language);
}

QString NSObject::ClassMethods::localizedShortNameForPropertyWithNameValueLanguage(const QString& name,
                                                                                  const QString& value,
                                                                                  const QString& language) {
  return localizedStringForPropertyWithNameSuffixValueLanguage(name, u".short"_qs, value, language);
}

QString NSObject::ClassMethods::localizedStringForPropertyWithNameSuffixValueLanguage(const QString& name,
                                                                                     const QString& suffix,
                                                                                     const QString& value,
                                                                                     const QString& language) {
  const QString key = kPropertyPrefix + name + suffix;
  const Ref<HBLocalizer> localizer = defaultLocalizerForLanguage(language);
  if (localizer) {
    if (QString text = lookUp(localizer, self()->name() + u'.' + key); !text.isNull()) return text;
  }
  Ref<HBLocalizer> contextLocalizer;
  const QString context = definitionContextKeyForPropertyWithNameLanguageLocalizer(name, language, &contextLocalizer);
  if (!context.isNull() && contextLocalizer) {
    if (QString text = lookUp(contextLocalizer, context + u'.' + key); !text.isNull()) return text;
  }
  if (!localizer) return QString();
  if (QString text = lookUp(localizer, key); !text.isNull()) return text;
  return localizer->localizedStringForKeyValue(name, value);
}

Ref<HBHelp> NSObject::ClassMethods::localizedHelpForPropertyWithNameDefaultTitleLanguage(const QString& name,
                                                                                        const QString& defaultTitle,
                                                                                        const QString& language) {
  const auto text = [&](const QString& suffix) {
    return nonEmpty(localizedStringForPropertyWithNameSuffixValueLanguage(name, suffix, QString(), language));
  };
  const QString shortText = text(u".help.short"_qs);
  QString markdown = text(u".help"_qs);
  if (markdown.isNull()) markdown = text(u".description"_qs);
  QString title = text(u".help.title"_qs);
  if (title.isNull()) title = text(QString());
  if (title.isNull()) title = nonEmpty(defaultTitle);
  const QString url = text(u".help.url"_qs);
  if (shortText.isNull() && markdown.isNull() && title.isNull() && url.isNull()) return nullptr;
  // Until URLs are objects of their own, a help carries its URL as text.
  return HBHelp::helpWithShortTextMarkdownLongTextLongTextTitleURL(shortText, markdown, nullptr, title,
                                                                   url.isNull() ? Id() : Id(url));
}

QString NSObject::ClassMethods::localizedNameForEntityWithNamePluralValueLanguage(const QString& name, bool plural,
                                                                                 const QString& value,
                                                                                 const QString& language) {
  const QString entityName = plural ? name + u".plural"_qs : name;
  if (language == HBLanguageNonLocalized) return entityName;
  const Ref<HBLocalizer> localizer = defaultLocalizerForLanguage(language);
  if (!localizer) return value;
  if (QString text = lookUp(localizer, u"entity."_qs + entityName); !text.isNull()) return text;
  return localizer->localizedStringForKeyValue(entityName, value);
}

QString NSObject::ClassMethods::definitionContextKeyForPropertyWithNameLanguageLocalizer(const QString& name,
                                                                                        const QString& language,
                                                                                        Ref<HBLocalizer>* localizer) {
  NSClass* definingClass = nullptr;
  NSProtocol* definingProtocol = nullptr;
  definitionClassOrProtocolForPropertyWithName(&definingClass, &definingProtocol, name);
  if (definingClass) {
    if (localizer) *localizer = definingClass->classMethods().defaultLocalizerForLanguage(language);
    return definingClass->name();
  }
  if (definingProtocol) {
    if (localizer) *localizer = defaultLocalizerForLanguage(language);
    return definingProtocol->name();
  }
  return QString();
}

// MARK: Default localizers

Ref<HBLocalizer> NSObject::ClassMethods::defaultLocalizerForLanguage(const QString& language) {
  return HBLocalizerCache::sharedCache()->localizerForClassLanguageCreationBlock(
      self(), language, [](NSClass* cls, const QString& lang) {
        return cls->classMethods().uncachedDefaultLocalizerForLanguage(lang);
      });
}

Ref<HBLocalizer> NSObject::ClassMethods::uncachedDefaultLocalizerForLanguage(const QString& language) {
  std::vector<Id> localizers;
  Ref<NSBundle> previous;
  // The root class is no one's own: its texts would sit under every class's.
  for (NSClass* cls = self(); cls && cls->superclass(); cls = cls->superclass()) {
    const Ref<NSBundle> bundle = NSBundle::bundleForClass(cls);
    if (!bundle || bundle->isSystemBundle()) break;
    if (bundle == previous) continue;
    previous = bundle;
    // A bundle without localisations has no tables to offer (asking it would assert); an
    // executable without resources is such a bundle.
    if (bundle->localizations()->count() == 0 && language != HBLanguageNonLocalized) continue;
    localizers.push_back(language.isNull() ? bundle->localizer() : bundle->localizerForLanguage(language));
  }
  if (localizers.empty()) return nullptr;
  return meta<HBLocalizer>().localizerWithSubLocalizers(NSArray::arrayWithVector(std::move(localizers)));
}

// MARK: Instance forms

QString NSObject::localizedNameForPropertyWithNameValueLanguage(const QString& name, const QString& value,
                                                               const QString& language) {
  return class_()->classMethods().localizedNameForPropertyWithNameValueLanguage(name, value, language);
}

QString NSObject::localizedShortNameForPropertyWithNameValueLanguage(const QString& name, const QString& value,
                                                                    const QString& language) {
  return class_()->classMethods().localizedShortNameForPropertyWithNameValueLanguage(name, value, language);
}

Ref<HBHelp> NSObject::localizedHelpForPropertyWithNameDefaultTitleLanguage(const QString& name,
                                                                          const QString& defaultTitle,
                                                                          const QString& language) {
  return class_()->classMethods().localizedHelpForPropertyWithNameDefaultTitleLanguage(name, defaultTitle, language);
}

// MARK: Property user info

Ref<NSDictionary> NSObject::userInfoByPropertyNameForClassOrProtocolDefaultBundle(const Id& classOrProtocol,
                                                                                 const Ref<NSBundle>& defaultBundle) {
  HBAssert(dynamic_cast<NSClass*>(classOrProtocol.get()) || dynamic_cast<NSProtocol*>(classOrProtocol.get()),
           "user info needs a class or protocol, not %@", classOrProtocol);
  UserInfoCache& cache = userInfoCache();
  Ref<NSDictionary> userInfo;
  // Computing asks for protocols' and superclasses' entries on the same queue, where
  // synchronous dispatch runs at once.
  cache.queue->synchronouslyDispatchBlock([&] {
    auto it = cache.byClassOrProtocol.find(classOrProtocol.get());
    if (it != cache.byClassOrProtocol.end()) {
      userInfo = it->second;
      return;
    }
    userInfo = computeUserInfo(classOrProtocol.get(), defaultBundle);
    cache.byClassOrProtocol.emplace(classOrProtocol.get(), userInfo);
  });
  return userInfo;
}

Ref<NSDictionary> NSObject::userInfoForPropertyWithNameOfClassOrProtocolDefaultBundle(const QString& name,
                                                                                     const Id& classOrProtocol,
                                                                                     const Ref<NSBundle>& defaultBundle) {
  return userInfoByPropertyNameForClassOrProtocolDefaultBundle(classOrProtocol, defaultBundle)
      ->objectForKey(name)
      .as<NSDictionary>();
}

void NSObject::mergeUserInfoDictionariesWithDicts(const Ref<NSDictionary>& source,
                                                  const Ref<NSMutableDictionary>& target) {
  if (!source) return;
  source->enumerateKeysAndObjectsUsingBlock([&](const Id& property, const Id& settings, bool&) {
    const Ref<NSDictionary> existing = target->objectForKey(property).as<NSDictionary>();
    if (!existing) {
      target->setObjectForKey(settings, property);
      return;
    }
    const Ref<NSMutableDictionary> merged = existing->mutableCopy().as<NSMutableDictionary>();
    merged->addEntriesFromDictionary(settings.as<NSDictionary>());
    target->setObjectForKey(merged, property);
  });
}
