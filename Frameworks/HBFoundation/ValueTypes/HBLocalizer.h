// HBLocalizer: user-visible texts by dotted key, from the string tables of a bundle in one
// language, or from several localizers asked in order.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/ValueTypes/HBStringLocalizing.h"

#include <QString>

#include <mutex>

class HBHelp;
class HBSerialDispatchQueue;
class NSArray;
class NSBundle;
class NSDictionary;

// The language of a localizer without tables: every key stands for its own text.
HB_STRING_CONSTANT(HBLanguageNonLocalized, "NonLocalized");

// Either a table localizer (tables of one bundle in one language, combined at
// initialisation, a later table's entry replacing an earlier one's) or a composite (sub-
// localizers asked in order; its language is the first one's). Beyond a plain lookup it
// tolerates surrounding white space, a trailing ":" or "…" and the case of the first
// letter; resolves "!(include:key)" inside texts (a key starting with "." is relative to
// the including key), up to kMaximumIncludeDepth levels, beyond which include texts stay as
// written, so a text that includes itself ends instead of recursing forever; looks keys up
// along key paths; and builds help records.
// Immutable after initialisation (the suffixes are computed once, under a once-flag); any
// thread. Composites made by localizerWithSubLocalizers live for the process; their registry
// is guarded by the class-level serial queue "HBLocalizer".
class HBLocalizer : public NSObject, virtual public HBStringLocalizing {
  HB_OBJECT(HBLocalizer, NSObject)
public:
  static constexpr int kMaximumIncludeDepth = 32;

  struct ClassMethods : NSObject::ClassMethods {
    // A new table localizer of the receiving class.
    Ref<HBLocalizer> localizerWithTablesBundleLanguage(const Ref<NSArray>& tables, const Ref<NSBundle>& bundle,
                                                       const QString& language) const;
    // A new composite of the receiving class.
    Ref<HBLocalizer> uncachedLocalizerWithSubLocalizers(const Ref<NSArray>& subLocalizers) const;
    // One sub-localizer: that localizer. Otherwise the composite made before for the same
    // localizers in the same order (by identity), or a new one kept for the process.
    Ref<HBLocalizer> localizerWithSubLocalizers(const Ref<NSArray>& subLocalizers) const;
  };
  // The serial queue "HBLocalizer" that guards the registry of composites, made once.
  static Ref<HBSerialDispatchQueue> dispatchQueue();

  // Loads the tables "<table>.strings" of the language's folder at once. A missing,
  // unreadable or malformed table raises NSInternalInconsistencyException: tables are
  // resources of the program. No tables: the language is HBLanguageNonLocalized.
  Ref<HBLocalizer> initWithTablesBundleLanguage(const Ref<NSArray>& tables, const Ref<NSBundle>& bundle,
                                                const QString& language);
  Ref<HBLocalizer> initWithSubLocalizers(const Ref<NSArray>& subLocalizers);

  // MARK: Lookups
  // No key: the value. Otherwise the text found, else the value, else (non-localised
  // language only) the key; includes resolved in whichever is returned. QString() when none.
  QString localizedStringForKeyValue(const QString& key, const QString& value) override;
  QString localizedString(const QString& key) override { return localizedStringForKeyValue(key, key); }
  // The key's text used as a format with the one argument (%@).
  QString localizedStringWithTemplateValue(const QString& key, const Id& value);
  // The first prefix (a "." added when missing) under which the key has a text of its
  // own, else localizedString of the bare key.
  QString localizedStringPrefixes(const QString& key, const Ref<NSArray>& prefixes);
  Ref<NSArray> localizedStrings(const Ref<NSArray>& keys);
  // Sends localizeWithLocalizer: to every object of the collection (an array, a set, or a
  // single object) that has it in its method table.
  void localizeObjects(const Id& objects);
  // The key's text under the key path, climbing to shorter prefixes: for "a.b.c" and "k":
  // a.b.c.k, a.b.k, A.b.k, a.k, A.k, k, K, k. No key: QString(), whatever the value.
  QString localizedStringWithLocalizationKeyPathValue(const QString& key, const QString& keyPath,
                                                      const QString& value);

  // MARK: Help
  Ref<HBHelp> helpForKeyDefaultHelp(const QString& key, const Ref<HBHelp>& defaultHelp);
  Ref<HBHelp> helpForKeyDefaultHelpOption(const QString& key, const Ref<HBHelp>& defaultHelp, int64_t option);
  Ref<HBHelp> helpForKeyWithLocalizationKeyPathDefaultHelp(const QString& key, const QString& keyPath,
                                                           const Ref<HBHelp>& defaultHelp);
  // Option 1: a title alone is no help (kept only with a long text or a URL).
  Ref<HBHelp> helpForKeyWithLocalizationKeyPathDefaultHelpOption(const QString& key, const QString& keyPath,
                                                                 const Ref<HBHelp>& defaultHelp, int64_t option);

  // MARK: Reverse lookups and diagnostics
  // Every key whose text is the string (a composite: its sub-localizers' keys, in order).
  Ref<NSArray> keysForLocalizedString(const QString& string);
  // Lines "key [text / language] is in <bundle folder>/…/<table>.strings", one per table
  // that has the key.
  Ref<NSArray> stringsFilesDescriptionWithKey(const QString& key);
  void registerMultipleKey(const QString& key) {}

  // The text of "ellipsis.suffix" / "colon.suffix" from the foundation framework's tables in
  // this localizer's language ("…" / ":" when they have none).
  QString ellipsisSuffix();
  QString colonSuffix();

  Ref<NSArray> tables() const;         // nil for a composite
  Ref<NSBundle> bundle() const;
  Ref<NSArray> subLocalizers() const;  // nil for a table localizer
  QString language() const { return language_; }

  QString description() const override;

protected:
  // Out of line: the fields hold forward-declared classes.
  HBLocalizer();
  ~HBLocalizer() override;

  // The one-level lookup: tables or sub-localizers. On success `key` becomes the key the
  // text was found under (trimmed, without a trailing ":" or "…").
  QString directLocalizedStringForKey(QString& key);

private:
  QString localizedStringFromTablesForKey(QString& key);
  QString localizedStringFromSubLocalizersForKey(QString& key);
  QString localizedStringForKeyValueDepth(const QString& key, const QString& value, int depth);
  QString stringByResolvingIncludesInStringWithKey(const QString& text, const QString& key, int depth);
  QString localizedStringForIncludeKeyWithIncludingKey(const QString& includeKey, const QString& includingKey,
                                                       int depth);
  Ref<NSDictionary> combinedDictionaryForTables(const Ref<NSArray>& tables);
  Ref<NSDictionary> dictionaryForTable(const QString& table);
  QString suffixForKey(const QString& key, const QString& fallback);

  Ref<NSDictionary> stringsByKey_;  // all tables combined; empty for a composite
  Ref<NSArray> tables_;
  Ref<NSBundle> bundle_;
  Ref<NSArray> subLocalizers_;      // nil for a table localizer
  QString language_;
  std::once_flag ellipsisOnce_, colonOnce_;
  QString ellipsisSuffix_, colonSuffix_;
};
