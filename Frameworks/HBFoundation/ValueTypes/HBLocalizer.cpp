// HBLocalizer: loading tables, tolerant lookups, includes, key paths, help and reverse lookups.
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Help/HBHelp.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <map>
#include <vector>

HB_PROTOCOL(HBStringLocalizing, "HBStringLocalizing");

HB_IMPLEMENT_CLASS(HBLocalizer, NSObject) { b.adopts(HBStringLocalizing::protocolObject()); }

namespace {

constexpr char16_t kEllipsis = u'…';
HB_STRING_CONSTANT(kFoundationBundleIdentifier, "hollbeck.HBFoundation");

const QRegularExpression& includePattern() {
  static const QRegularExpression pattern(QStringLiteral("!\\(include:(.+?)\\)"));
  return pattern;
}

// Composites by their sub-localizers (identity, in order); they keep the sub-localizers
// alive, so the raw pointers of a key stay valid. Lives for the process; only touched on
// HBLocalizer::dispatchQueue().
using CompositeRegistry = std::map<std::vector<const NSObject*>, Ref<HBLocalizer>>;

CompositeRegistry& compositeRegistry() {
  static CompositeRegistry* const registry = new CompositeRegistry;
  return *registry;
}

QString textOf(const Ref<NSDictionary>& dictionary, const QString& key) {
  return Boxing<QString>::unbox(dictionary->objectForKey(key));
}

}  // namespace

// MARK: Creation

HBLocalizer::HBLocalizer() = default;
HBLocalizer::~HBLocalizer() = default;

Ref<HBLocalizer> HBLocalizer::ClassMethods::localizerWithTablesBundleLanguage(const Ref<NSArray>& tables,
                                                                              const Ref<NSBundle>& bundle,
                                                                              const QString& language) const {
  const Ref<HBLocalizer> instance = self()->createInstance().as<HBLocalizer>();
  HBAssert(instance, "%@ cannot make localizers", self());
  return instance->initWithTablesBundleLanguage(tables, bundle, language);
}

Ref<HBLocalizer> HBLocalizer::ClassMethods::uncachedLocalizerWithSubLocalizers(const Ref<NSArray>& subLocalizers) const {
  const Ref<HBLocalizer> instance = self()->createInstance().as<HBLocalizer>();
  HBAssert(instance, "%@ cannot make localizers", self());
  return instance->initWithSubLocalizers(subLocalizers);
}

Ref<HBLocalizer> HBLocalizer::ClassMethods::localizerWithSubLocalizers(const Ref<NSArray>& subLocalizers) const {
  if (NS::count(subLocalizers) == 1) return subLocalizers->firstObject().as<HBLocalizer>();
  std::vector<const NSObject*> key;
  if (subLocalizers) {
    for (const Id& localizer : *subLocalizers) key.push_back(localizer.get());
  }
  Ref<HBLocalizer> composite;
  HBLocalizer::dispatchQueue()->synchronouslyDispatchBlock([&] {
    Ref<HBLocalizer>& slot = compositeRegistry()[key];
    if (!slot) slot = uncachedLocalizerWithSubLocalizers(subLocalizers);
    composite = slot;
  });
  return composite;
}

Ref<HBSerialDispatchQueue> HBLocalizer::dispatchQueue() {
  static HBSerialDispatchQueue* const queue =
      HBDispatchQueue::serialDispatchQueueWithLabel(u"HBLocalizer"_qs).detach();  // kept for the process
  return queue;
}

Ref<HBLocalizer> HBLocalizer::initWithTablesBundleLanguage(const Ref<NSArray>& tables, const Ref<NSBundle>& bundle,
                                                           const QString& language) {
  if (!super::init()) return nullptr;
  tables_ = tables ? NSArray::arrayWithArray(tables) : NSArray::array();
  bundle_ = bundle;
  language_ = tables_->count() == 0 ? QString(HBLanguageNonLocalized) : language;
  stringsByKey_ = combinedDictionaryForTables(tables_);
  return this;
}

Ref<HBLocalizer> HBLocalizer::initWithSubLocalizers(const Ref<NSArray>& subLocalizers) {
  if (!super::init()) return nullptr;
  subLocalizers_ = NSArray::arrayWithArray(subLocalizers);
  for (const Id& localizer : *subLocalizers_) HBAssert(localizer.as<HBLocalizer>(), "%@ is no localizer", localizer);
  const Ref<HBLocalizer> first = subLocalizers_->firstObject().as<HBLocalizer>();
  language_ = first ? first->language() : QString();
  stringsByKey_ = NSDictionary::dictionary();
  return this;
}

Ref<NSArray> HBLocalizer::tables() const { return tables_; }
Ref<NSBundle> HBLocalizer::bundle() const { return bundle_; }
Ref<NSArray> HBLocalizer::subLocalizers() const { return subLocalizers_; }

// MARK: Loading

Ref<NSDictionary> HBLocalizer::combinedDictionaryForTables(const Ref<NSArray>& tables) {
  Ref<NSMutableDictionary> combined = NSMutableDictionary::dictionary();
  for (const Id& table : *tables) combined->addEntriesFromDictionary(dictionaryForTable(NS::description(table)));
  return combined->copy().as<NSDictionary>();
}

Ref<NSDictionary> HBLocalizer::dictionaryForTable(const QString& table) {
  const QString path =
      bundle_ ? bundle_->pathForResourceOfTypeInDirectoryForLocalization(table, u"strings"_qs, QString(), language_)
              : QString();
  if (path.isNull()) {
    NSException::raiseFormat(NSInternalInconsistencyException,
                             u"Localization table '%@' could not be found in bundle '%@'."_qs, table, bundle_);
  }
  const QString fileURL = QUrl::fromLocalFile(path).toString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    const Ref<NSError> error = NSError::errorWithDomainCodeUserInfo(
        NSCocoaErrorDomain, NSFileReadUnknownError,
        NSDictionary::of({{NSFilePathErrorKey.string(), path}, {NSLocalizedFailureReasonErrorKey.string(), file.errorString()}}));
    NSException::raiseFormat(NSInternalInconsistencyException, u"Error reading localization table %@ error: %@"_qs,
                             fileURL, error);
  }
  Ref<NSError> error;
  const Id parsed = NSPropertyListSerialization::propertyListWithDataOptionsFormatError(
      file.readAll(), NSPropertyListImmutable, nullptr, &error);
  const Ref<NSDictionary> dictionary = parsed.as<NSDictionary>();
  if (!dictionary) {
    // A table whose top level is no dictionary cannot be looked up either.
    if (!error) {
      error = NSError::errorWithDomainCodeUserInfo(
          NSCocoaErrorDomain, NSPropertyListReadCorruptError,
          NSDictionary::of({{NSDebugDescriptionErrorKey.string(), u"The top level is no dictionary"_qs}}));
    }
    NSException::raiseFormat(NSInternalInconsistencyException, u"Error parsing localization table %@ error: %@"_qs,
                             fileURL, error);
  }
  return dictionary;
}

// MARK: Direct lookups

QString HBLocalizer::directLocalizedStringForKey(QString& key) {
  return subLocalizers_ ? localizedStringFromSubLocalizersForKey(key) : localizedStringFromTablesForKey(key);
}

QString HBLocalizer::localizedStringFromTablesForKey(QString& key) {
  if (key == u":"_qs) return colonSuffix();
  if (key.size() == 1 && key[0] == kEllipsis) return ellipsisSuffix();
  const QString trimmed = key.trimmed();
  if (QString text = textOf(stringsByKey_, trimmed); !text.isNull()) {
    key = trimmed;
    return text;
  }
  const bool endsInColon = trimmed.endsWith(u':');
  const bool endsInEllipsis = trimmed.endsWith(kEllipsis);
  const QString base = endsInColon || endsInEllipsis ? trimmed.chopped(1) : trimmed;
  QString text = base.size() == trimmed.size() ? QString() : textOf(stringsByKey_, base);
  if (text.isNull()) {
    // Case of the first letter: "Name" finds "name" (and the text gets a capital), "total"
    // finds "Total" (and the text loses its capital).
    text = textOf(stringsByKey_, HB::stringWithLowercaseFirstLetter(base));
    if (!text.isNull()) {
      text = HB::stringWithUppercaseFirstLetter(text);
    } else {
      text = textOf(stringsByKey_, HB::stringWithUppercaseFirstLetter(base));
      if (!text.isNull()) text = HB::stringWithLowercaseFirstLetter(text);
    }
  }
  if (text.isNull()) return text;
  if (endsInColon) text += colonSuffix();
  if (endsInEllipsis) text += ellipsisSuffix();
  key = base;
  return text;
}

QString HBLocalizer::localizedStringFromSubLocalizersForKey(QString& key) {
  for (const Id& element : *subLocalizers_) {
    QString matched = key;
    const QString text = element.as<HBLocalizer>()->directLocalizedStringForKey(matched);
    if (!text.isNull()) {
      key = matched;
      return text;
    }
  }
  return QString();
}

// MARK: Texts and includes

QString HBLocalizer::localizedStringForKeyValue(const QString& key, const QString& value) {
  return localizedStringForKeyValueDepth(key, value, 0);
}

QString HBLocalizer::localizedStringForKeyValueDepth(const QString& key, const QString& value, int depth) {
  if (key.isNull()) return value;
  QString matched = key;
  if (const QString text = directLocalizedStringForKey(matched); !text.isNull()) {
    return stringByResolvingIncludesInStringWithKey(text, matched, depth);
  }
  if (!value.isNull()) return stringByResolvingIncludesInStringWithKey(value, key, depth);
  if (language_ == HBLanguageNonLocalized) return stringByResolvingIncludesInStringWithKey(key, key, depth);
  return QString();
}

QString HBLocalizer::stringByResolvingIncludesInStringWithKey(const QString& text, const QString& key, int depth) {
  // Past the bound (a text including itself, directly or round a loop) the include texts
  // stay as written.
  if (depth >= kMaximumIncludeDepth || !text.contains(u"!(include:"_qs)) return text;
  QString result;
  qsizetype copied = 0;
  QRegularExpressionMatchIterator matches = includePattern().globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    const QString includeKey = match.captured(1);
    const QString included = localizedStringForIncludeKeyWithIncludingKey(includeKey, key, depth + 1);
    result += QStringView(text).mid(copied, match.capturedStart(0) - copied);
    result += included.isNull() ? includeKey : included;
    copied = match.capturedEnd(0);
  }
  result += QStringView(text).mid(copied);
  return result;
}

QString HBLocalizer::localizedStringForIncludeKeyWithIncludingKey(const QString& includeKey,
                                                                  const QString& includingKey, int depth) {
  if (!includeKey.startsWith(u'.')) return localizedStringForKeyValueDepth(includeKey, QString(), depth);
  // ".d" under "a.b.c": a.b.c.d, a.b.d, a.d.
  QString base = includingKey;
  while (true) {
    QString candidate = base + includeKey;
    if (const QString text = directLocalizedStringForKey(candidate); !text.isNull()) {
      return stringByResolvingIncludesInStringWithKey(text, candidate, depth);
    }
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot < 0) return QString();
    base = base.left(dot);
  }
}

QString HBLocalizer::localizedStringWithTemplateValue(const QString& key, const Id& value) {
  return NS::stringWithFormat(localizedString(key), value);
}

QString HBLocalizer::localizedStringPrefixes(const QString& key, const Ref<NSArray>& prefixes) {
  if (prefixes) {
    for (const Id& element : *prefixes) {
      QString prefix = NS::description(element);
      if (!prefix.endsWith(u'.')) prefix += u'.';
      const QString prefixed = prefix + key;
      const QString text = localizedString(prefixed);
      if (text != prefixed) return text;
    }
  }
  return localizedString(key);
}

Ref<NSArray> HBLocalizer::localizedStrings(const Ref<NSArray>& keys) {
  std::vector<Id> texts;
  if (keys) {
    for (const Id& key : *keys) texts.push_back(Id(localizedString(NS::description(key))));
  }
  return NSArray::arrayWithVector(std::move(texts));
}

void HBLocalizer::localizeObjects(const Id& objects) {
  const SEL selector = HB_SEL("localizeWithLocalizer:");
  const auto localize = [&](const Id& object) {
    if (object && object->respondsToSelector(selector)) object->perform<void>(selector, Ref<HBLocalizer>(this));
  };
  if (const Ref<NSArray> array = objects.as<NSArray>()) {
    for (const Id& object : *array) localize(object);
  } else if (const Ref<NSSet> set = objects.as<NSSet>()) {
    for (const Id& object : set->allObjects()->vector()) localize(object);
  } else {
    localize(objects);
  }
}

QString HBLocalizer::localizedStringWithLocalizationKeyPathValue(const QString& key, const QString& keyPath,
                                                                 const QString& value) {
  if (key.isNull()) return QString();
  QString current = keyPath.isNull() ? key : keyPath + u'.' + key;
  QString text = localizedStringForKeyValue(current, QString());
  while (text.isNull() && current != key && current.size() > key.size()) {
    // The last "." before the part that holds the key, then the one before it.
    const qsizetype limit = current.size() - key.size();
    const qsizetype last = current.lastIndexOf(u'.', limit - 1);
    const qsizetype previous = last > 0 ? current.lastIndexOf(u'.', last - 1) : -1;
    current = previous >= 0 ? current.left(previous) + u'.' + key : key;
    text = localizedStringForKeyValue(current, QString());
    if (text.isNull()) text = localizedStringForKeyValue(HB::stringWithUppercaseFirstLetter(current), QString());
  }
  if (text.isNull()) text = localizedStringForKeyValue(key, QString());
  return text.isNull() ? value : text;
}

// MARK: Help

Ref<HBHelp> HBLocalizer::helpForKeyDefaultHelp(const QString& key, const Ref<HBHelp>& defaultHelp) {
  return helpForKeyWithLocalizationKeyPathDefaultHelpOption(key, QString(), defaultHelp, 0);
}

Ref<HBHelp> HBLocalizer::helpForKeyDefaultHelpOption(const QString& key, const Ref<HBHelp>& defaultHelp,
                                                     int64_t option) {
  return helpForKeyWithLocalizationKeyPathDefaultHelpOption(key, QString(), defaultHelp, option);
}

Ref<HBHelp> HBLocalizer::helpForKeyWithLocalizationKeyPathDefaultHelp(const QString& key, const QString& keyPath,
                                                                      const Ref<HBHelp>& defaultHelp) {
  return helpForKeyWithLocalizationKeyPathDefaultHelpOption(key, keyPath, defaultHelp, 0);
}

Ref<HBHelp> HBLocalizer::helpForKeyWithLocalizationKeyPathDefaultHelpOption(const QString& key,
                                                                            const QString& keyPath,
                                                                            const Ref<HBHelp>& defaultHelp,
                                                                            int64_t option) {
  if (key.isEmpty()) return nullptr;
  const QString base = key.endsWith(kEllipsis) ? key.chopped(1) : key;
  const auto lookUp = [&](const QString& suffix) {
    const QString text = localizedStringWithLocalizationKeyPathValue(base + suffix, keyPath, QString());
    return text.isEmpty() ? QString() : text;  // an empty text counts as none
  };
  const QString shortText = lookUp(u".help.short"_qs);
  QString longText = lookUp(u".help"_qs);
  if (longText.isNull()) longText = lookUp(u".description"_qs);
  const QString URLText = lookUp(u".help.url"_qs);
  QString title = lookUp(u".help.title"_qs);
  if (title.isNull()) title = lookUp(QString(u""_qs));
  if (!longText.isNull() || !shortText.isNull() || !URLText.isNull()) {
    const Ref<HBHelp> help = HBHelp::helpWithShortTextMarkdownLongTextLongTextTitleURL(
        shortText, longText, nullptr, title, URLText.isNull() ? Id() : Id(NSURL::URLWithString(URLText)));
    return help->helpWithDefaultHelpOption(defaultHelp, option);
  }
  if (option != 1 || !defaultHelp) return defaultHelp;
  // Option 1: a title alone is no help.
  if (defaultHelp->title().isEmpty() || !defaultHelp->markdownLongText().isEmpty() || defaultHelp->URL()) {
    return defaultHelp;
  }
  if (defaultHelp->shortText().isEmpty()) return nullptr;
  return HBHelp::helpWithShortTextMarkdownLongTextLongTextTitleURL(defaultHelp->shortText(), QString(), nullptr,
                                                                   QString(), nullptr);
}

// MARK: Reverse lookups and diagnostics

Ref<NSArray> HBLocalizer::keysForLocalizedString(const QString& string) {
  if (subLocalizers_) {
    Ref<NSMutableArray> keys = NSMutableArray::array();
    for (const Id& localizer : *subLocalizers_) {
      keys->addObjectsFromArray(localizer.as<HBLocalizer>()->keysForLocalizedString(string));
    }
    return keys->copy().as<NSArray>();
  }
  return stringsByKey_->allKeysForObject(Id(string));
}

Ref<NSArray> HBLocalizer::stringsFilesDescriptionWithKey(const QString& key) {
  Ref<NSMutableArray> lines = NSMutableArray::array();
  if (subLocalizers_) {
    for (const Id& localizer : *subLocalizers_) {
      lines->addObjectsFromArray(localizer.as<HBLocalizer>()->stringsFilesDescriptionWithKey(key));
    }
    return lines->copy().as<NSArray>();
  }
  const QString folder = bundle_ ? QDir(bundle_->bundlePath()).dirName() : QString();
  for (const Id& table : *tables_) {
    const QString text = textOf(dictionaryForTable(NS::description(table)), key);
    if (text.isNull()) continue;
    lines->addObject(NS::stringWithFormat(u"%@ [%@ / %@] is in %@/…/%@.strings"_qs, key, text, language_, folder,
                                          NS::description(table)));
  }
  return lines->copy().as<NSArray>();
}

// MARK: Suffixes

QString HBLocalizer::suffixForKey(const QString& key, const QString& fallback) {
  Ref<HBLocalizer> source = this;
  if (!bundle_ || bundle_->bundleIdentifier() != kFoundationBundleIdentifier) {
    const Ref<NSBundle> foundation = NSBundle::bundleWithIdentifier(kFoundationBundleIdentifier);
    if (!foundation) {
      source = nullptr;
    } else {
      source = language_.isEmpty() ? foundation->localizer() : foundation->localizerForLanguage(language_);
    }
  }
  QString matched = key;
  // The foundation framework's tables always hold both; the fallback keeps a broken
  // installation from appending nothing or the key itself.
  const QString text = source ? source->directLocalizedStringForKey(matched) : QString();
  return text.isNull() ? fallback : text;
}

QString HBLocalizer::ellipsisSuffix() {
  std::call_once(ellipsisOnce_, [&] { ellipsisSuffix_ = suffixForKey(u"ellipsis.suffix"_qs, u"…"_qs); });
  return ellipsisSuffix_;
}

QString HBLocalizer::colonSuffix() {
  std::call_once(colonOnce_, [&] { colonSuffix_ = suffixForKey(u"colon.suffix"_qs, u":"_qs); });
  return colonSuffix_;
}

QString HBLocalizer::description() const {
  return NS::stringWithFormat(u"%@ <%p> language: %@ tables: %@ bundle: %@"_qs, className(), this, language_, tables_,
                              bundle_);
}
