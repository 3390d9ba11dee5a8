// HBLocalizer: loading, tolerant lookups, includes, key paths, prefixes, help, composites,
// reverse lookups and the bundle's cached localizers, over small test tables.
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Help/HBHelp.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <string>

// An object that localizes itself, as views and menus do.
class HBLocalizerTestsLabel : public NSObject {
  HB_OBJECT(HBLocalizerTestsLabel, NSObject)
public:
  void localizeWithLocalizer(const Ref<HBLocalizer>& localizer) { text = localizer->localizedString(text); }
  QString text;

protected:
  HBLocalizerTestsLabel() = default;
};
HB_IMPLEMENT_CLASS(HBLocalizerTestsLabel, NSObject) {
  HB_METHOD(b, "localizeWithLocalizer:", HBLocalizerTestsLabel, localizeWithLocalizer);
}

namespace {

const QString kBundleFolder = QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/ValueTypes/Tests/Bundles/");

Ref<NSBundle> testBundle() { return NSBundle::bundleWithPath(kBundleFolder + u"LocalizerTests"_qs); }

Ref<NSArray> strings(std::initializer_list<const char*> texts) {
  std::vector<Id> boxed;
  for (const char* t : texts) boxed.push_back(Id(QString::fromUtf8(t)));
  return NSArray::arrayWithVector(std::move(boxed));
}

Ref<HBLocalizer> localizer(std::initializer_list<const char*> tables, const char* language = "en") {
  return meta<HBLocalizer>().localizerWithTablesBundleLanguage(strings(tables), testBundle(), QString::fromUtf8(language));
}

QStringList list(const Ref<NSArray>& array) {
  QStringList result;
  for (const Id& e : *array) result << NS::description(e);
  return result;
}

QString reasonOfRaise(const std::function<void()>& body) {
  try {
    body();
  } catch (const HB::ExceptionBox& e) {
    return e.reason();
  }
  return QString();
}

TEST(HBLocalizer, AdoptsTheStringLocalizingProtocol) {
  EXPECT_TRUE(HBLocalizer::classObject()->conformsToProtocol(HBStringLocalizing::protocolObject()));
  EXPECT_EQ(HBStringLocalizing::protocolObject()->name(), u"HBStringLocalizing"_qs);
}

// MARK: Loading

TEST(HBLocalizer, WithoutTablesEveryKeyIsItsOwnText) {
  const Ref<HBLocalizer> plain = meta<HBLocalizer>().localizerWithTablesBundleLanguage(nullptr, testBundle(), u"de"_qs);
  EXPECT_EQ(plain->language(), HBLanguageNonLocalized.string());
  EXPECT_EQ(plain->localizedString(u"menu.outline.expand.all"_qs), u"menu.outline.expand.all"_qs);
  EXPECT_EQ(plain->localizedStringForKeyValue(u"any.key"_qs, QString()), u"any.key"_qs);
  EXPECT_EQ(plain->localizedStringForKeyValue(u"any.key"_qs, u"Default"_qs), u"Default"_qs);
  EXPECT_EQ(plain->localizedStringForKeyValue(QString(), u"Default"_qs), u"Default"_qs);
  // The same in a table localizer answers nil for a missing key without default.
  EXPECT_TRUE(localizer({"First"})->localizedStringForKeyValue(u"any.key"_qs, QString()).isNull());
}

TEST(HBLocalizer, LaterTablesWin) {
  EXPECT_EQ(localizer({"First", "Second"})->localizedString(u"shared"_qs), u"second table"_qs);
  EXPECT_EQ(localizer({"Second", "First"})->localizedString(u"shared"_qs), u"first table"_qs);
  EXPECT_EQ(localizer({"First", "Second"})->localizedString(u"second.only"_qs), u"Second"_qs);
}

TEST(HBLocalizer, MissingOrBrokenTablesRaise) {
  const QString missing = reasonOfRaise([] { localizer({"First", "Second"}, "de"); });
  EXPECT_TRUE(missing.startsWith(u"Localization table 'Second' could not be found in bundle 'NSBundle <"_qs))
      << missing.toStdString();
  // The broken table sits in a localisation of its own, so that bundle localizers never load it.
  const QString broken = reasonOfRaise([] { localizer({"Broken"}, "zz"); });
  EXPECT_TRUE(broken.startsWith(u"Error parsing localization table file://"_qs)) << broken.toStdString();
  EXPECT_TRUE(broken.contains(u"Broken.strings error: Error Domain=NSCocoaErrorDomain Code=3840"_qs))
      << broken.toStdString();
}

// MARK: Direct lookups

TEST(HBLocalizer, ToleratesSpacesSuffixesAndTheCaseOfTheFirstLetter) {
  const Ref<HBLocalizer> english = localizer({"First"});
  struct Row {
    const char* name;
    QString key;
    const char* text;  // nullptr: none
  };
  const Row rows[] = {
      {"Exact", u"name"_qs, "Name"},
      {"SurroundingSpace", u"  name \n"_qs, "Name"},
      {"CapitalKey", u"Name"_qs, "Name"},      // via "name", text's first letter made upper-case
      {"LowerKey", u"total"_qs, "summe"},     // via "Total", text's first letter made lower-case
      {"Colon", u"name:"_qs, "Name:"},
      {"Ellipsis", u"name…"_qs, "Name…"},
      {"CapitalWithColon", u" Name: "_qs, "Name:"},
      {"OnlyColon", u":"_qs, ":"},
      {"OnlyEllipsis", u"…"_qs, "…"},
      {"Missing", u"nothing:"_qs, nullptr},
      {"Empty", u""_qs, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString text = english->localizedStringForKeyValue(row.key, QString());
    if (row.text) {
      EXPECT_EQ(text, QString::fromUtf8(row.text));
    } else {
      EXPECT_TRUE(text.isNull()) << text.toStdString();
    }
  }
  // The key the text was found under (trimmed, without the suffix, case as given) is the
  // base of relative includes.
  EXPECT_EQ(english->localizedString(u"  dialog.open.help: "_qs), u"[Open Title]:"_qs);
  EXPECT_EQ(english->localizedString(u"dialog.save.help…"_qs), u"[Dialog Title]…"_qs);
}

TEST(HBLocalizer, SuffixesComeFromTheFoundationTablesOfTheLanguage) {
  const Ref<HBLocalizer> french = localizer({"First"}, "fr");
  EXPECT_EQ(french->colonSuffix(), u" :"_qs);
  EXPECT_EQ(french->localizedString(u"name:"_qs), u"Nom :"_qs);
  EXPECT_EQ(french->localizedString(u"name…"_qs), u"Nom…"_qs);
  EXPECT_EQ(localizer({"First"})->colonSuffix(), u":"_qs);
}

TEST(HBLocalizer, TemplatesPrefixesAndLists) {
  const Ref<HBLocalizer> english = localizer({"First"});
  EXPECT_EQ(english->localizedStringWithTemplateValue(u"greeting.template"_qs, Id(u"Ada"_qs)), u"Hello Ada!"_qs);
  EXPECT_EQ(english->localizedStringPrefixes(u"known"_qs, strings({"missing", "prefix"})), u"Prefixed"_qs);
  EXPECT_EQ(english->localizedStringPrefixes(u"known"_qs, strings({"prefix."})), u"Prefixed"_qs);
  EXPECT_EQ(english->localizedStringPrefixes(u"known"_qs, strings({"missing"})), u"Bare"_qs);
  EXPECT_EQ(english->localizedStringPrefixes(u"known"_qs, nullptr), u"Bare"_qs);
  EXPECT_EQ(english->localizedStringPrefixes(u"unknown"_qs, strings({"prefix"})), u"unknown"_qs);
  EXPECT_EQ(list(english->localizedStrings(strings({"name", "unknown"}))), (QStringList{u"Name"_qs, u"unknown"_qs}));

  Ref<HBLocalizerTestsLabel> label = HBLocalizerTestsLabel::alloc();
  label->text = u"name"_qs;
  english->localizeObjects(NSArray::of({label, Id(u"not localizable"_qs)}));
  EXPECT_EQ(label->text, u"Name"_qs);
}

// MARK: Includes

TEST(HBLocalizer, ResolvesAbsoluteAndRelativeIncludes) {
  const Ref<HBLocalizer> english = localizer({"First"});
  struct Row {
    const char* key;
    const char* text;
  };
  const Row rows[] = {
      {"dialog.print.help", "[Print Help Title]"},  // .title under dialog.print.help first
      {"dialog.open.help", "[Open Title]"},         // then dialog.open.title
      {"dialog.save.help", "[Dialog Title]"},       // then dialog.title
      {"dialog.close.help", "[.nowhere]"},          // none: the include key itself
      {"absolute", "See x.y and Name!"},            // a missing absolute key stays as its text
      {"nested", "<See x.y and Name!>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(english->localizedString(QString::fromUtf8(row.key)), QString::fromUtf8(row.text));
  }
  // A default value has its includes resolved with the key looked up.
  EXPECT_EQ(english->localizedStringForKeyValue(u"dialog.unknown"_qs, u"(!(include:.title))"_qs), u"(Dialog Title)"_qs);
}

TEST(HBLocalizer, SelfIncludingTextsStopAtTheDepthBound) {
  const Ref<HBLocalizer> english = localizer({"First"});
  const QString loop = english->localizedString(u"loop"_qs);
  EXPECT_EQ(loop.count(u"x "_qs), HBLocalizer::kMaximumIncludeDepth + 1);
  EXPECT_TRUE(loop.endsWith(u"x !(include:loop)"_qs)) << loop.right(40).toStdString();
  const QString pingPong = english->localizedString(u"ping"_qs);
  EXPECT_TRUE(pingPong.startsWith(u"ping pong ping"_qs));
  EXPECT_TRUE(pingPong.endsWith(u")"_qs));
}

// MARK: Key paths

TEST(HBLocalizer, KeyPathLookupClimbsTowardsShorterPrefixes) {
  const Ref<HBLocalizer> english = localizer({"First"});
  struct Row {
    const char* key;
    const char* keyPath;
    const char* text;  // nullptr: the default, "default"
  };
  const Row rows[] = {
      {"full", "a.b.c", "full"},      // a.b.c.full
      {"mid", "a.b.c", "mid"},        // a.b.mid
      {"cap", "a.b.c", "cap text"},   // a.b.cap, found tolerantly under A.b.cap
      {"short", "a.b.c", "short"},    // a.short
      {"top", "a.b.c", "top"},        // top
      {"k", "x.y.", "xyk"},           // x.y..k, then x.y.k
      {"top", nullptr, "top"},
      {"none", "a.b.c", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.keyPath ? row.keyPath : "(none)") + " " + row.key);
    EXPECT_EQ(english->localizedStringWithLocalizationKeyPathValue(
                  QString::fromUtf8(row.key), row.keyPath ? QString::fromUtf8(row.keyPath) : QString(), u"default"_qs),
              QString::fromUtf8(row.text ? row.text : "default"));
  }
  EXPECT_TRUE(english->localizedStringWithLocalizationKeyPathValue(QString(), u"a.b"_qs, u"default"_qs).isNull());
}

// MARK: Help

TEST(HBLocalizer, HelpIsMadeFromTheHelpKeys) {
  const Ref<HBLocalizer> english = localizer({"First"});
  const Ref<HBHelp> open = english->helpForKeyDefaultHelp(u"open…"_qs, nullptr);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->shortText(), u"Opens a file"_qs);
  EXPECT_EQ(open->markdownLongText(), u"Opens **a file** from disk"_qs);
  EXPECT_EQ(open->title(), u"Open Help"_qs);
  const Ref<NSURL> URL = open->URL().as<NSURL>();  // a URL made from the text, not the text
  ASSERT_TRUE(URL);
  EXPECT_EQ(URL->absoluteString(), u"https://example.org/open"_qs);

  const Ref<HBHelp> save = english->helpForKeyDefaultHelp(u"save"_qs, nullptr);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->markdownLongText(), u"Saves the document"_qs);  // from ".description"
  EXPECT_EQ(save->title(), u"Save"_qs);                            // the key's own text

  const Ref<HBHelp> blank = english->helpForKeyDefaultHelp(u"blank"_qs, nullptr);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->shortText(), u"Short only"_qs);
  EXPECT_TRUE(blank->markdownLongText().isNull());  // an empty text counts as none

  // Under a key path.
  EXPECT_EQ(english->helpForKeyWithLocalizationKeyPathDefaultHelp(u"open"_qs, u"a.b"_qs, nullptr)->title(),
            u"Open Help"_qs);
  EXPECT_FALSE(english->helpForKeyDefaultHelp(QString(), nullptr));
  EXPECT_FALSE(english->helpForKeyDefaultHelp(u""_qs, nullptr));
}

TEST(HBLocalizer, HelpWithoutEntriesFallsBackToTheDefaultHelp) {
  const Ref<HBLocalizer> english = localizer({"First"});
  const auto makeHelp = [](const QString& shortText, const QString& title, const QString& url = QString()) {
    return HBHelp::helpWithShortTextMarkdownLongTextLongTextTitleURL(shortText, QString(), nullptr, title,
                                                                     url.isNull() ? Id() : Id(url));
  };
  const Ref<HBHelp> titleOnly = makeHelp(QString(), u"Default title"_qs);
  EXPECT_FALSE(english->helpForKeyDefaultHelpOption(u"titled"_qs, titleOnly, 1));
  EXPECT_EQ(english->helpForKeyDefaultHelpOption(u"titled"_qs, titleOnly, 0), titleOnly);
  EXPECT_FALSE(english->helpForKeyDefaultHelpOption(u"titled"_qs, nullptr, 1));

  const Ref<HBHelp> withShort = makeHelp(u"Default short"_qs, u"Default title"_qs);
  const Ref<HBHelp> reduced = english->helpForKeyDefaultHelpOption(u"titled"_qs, withShort, 1);
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->shortText(), u"Default short"_qs);
  EXPECT_TRUE(reduced->title().isNull());

  const Ref<HBHelp> withURL = makeHelp(QString(), u"Default title"_qs, u"https://example.org"_qs);
  EXPECT_EQ(english->helpForKeyDefaultHelpOption(u"titled"_qs, withURL, 1), withURL);

  // Entries of the key are completed from the default help.
  const Ref<HBHelp> completed = english->helpForKeyDefaultHelpOption(u"save"_qs, withShort, 0);
  EXPECT_EQ(completed->shortText(), u"Default short"_qs);
  EXPECT_EQ(completed->title(), u"Save"_qs);
}

// MARK: Composites

TEST(HBLocalizer, CompositesAskTheirSubLocalizersInOrder) {
  const Ref<HBLocalizer> french = localizer({"First"}, "fr");
  const Ref<HBLocalizer> english = localizer({"First", "Second"});
  const Ref<HBLocalizer> composite = meta<HBLocalizer>().localizerWithSubLocalizers(NSArray::of({french, english}));
  EXPECT_EQ(composite->language(), u"fr"_qs);
  EXPECT_FALSE(composite->tables());
  EXPECT_EQ(composite->localizedString(u"name"_qs), u"Nom"_qs);
  // Found by the English localizer, which appends its own colon suffix.
  EXPECT_EQ(composite->localizedString(u"Total:"_qs), u"Summe:"_qs);
  // Relative includes run through the composite.
  EXPECT_EQ(composite->localizedString(u"dialog.open.help"_qs), u"[Open Title]"_qs);

  EXPECT_EQ(meta<HBLocalizer>().localizerWithSubLocalizers(NSArray::of({french})), french);
  EXPECT_EQ(meta<HBLocalizer>().localizerWithSubLocalizers(NSArray::of({french, english})), composite);
  EXPECT_NE(meta<HBLocalizer>().localizerWithSubLocalizers(NSArray::of({english, french})), composite);
  // Equal but distinct localizers make another composite: identity counts.
  EXPECT_NE(meta<HBLocalizer>().localizerWithSubLocalizers(NSArray::of({localizer({"First"}, "fr"), english})),
            composite);
}

TEST(HBLocalizer, ConcurrentCompositeRequestsShareOneCompositeMadeOnTheLocalizerQueue) {
  EXPECT_EQ(HBLocalizer::dispatchQueue()->label(), u"HBLocalizer"_qs);
  EXPECT_EQ(HBLocalizer::dispatchQueue(), HBLocalizer::dispatchQueue());
  const Ref<NSArray> parts = NSArray::of({localizer({"First"}, "fr"), localizer({"First"})});
  constexpr size_t kThreads = 8;
  std::array<HBLocalizer*, kThreads> seen{};
  dispatch::Queue::global(dispatch::Priority::Default)->apply(kThreads, [&](size_t i) {
    seen[i] = meta<HBLocalizer>().localizerWithSubLocalizers(parts).get();
  });
  ASSERT_TRUE(seen[0]);
  for (HBLocalizer* one : seen) EXPECT_EQ(one, seen[0]);
}

TEST(HBLocalizer, ReverseLookupsAndFileDescriptions) {
  const Ref<HBLocalizer> english = localizer({"First", "Second"});
  QStringList keys = list(english->keysForLocalizedString(u"Summe"_qs));
  keys.sort();
  EXPECT_EQ(keys, (QStringList{u"Total"_qs, u"same.text"_qs}));
  const Ref<HBLocalizer> french = localizer({"First", "Second"}, "fr");
  const Ref<HBLocalizer> composite = meta<HBLocalizer>().uncachedLocalizerWithSubLocalizers(NSArray::of({french, english}));
  EXPECT_EQ(list(composite->keysForLocalizedString(u"Nom (second)"_qs)), QStringList{u"name"_qs});
  EXPECT_EQ(composite->keysForLocalizedString(u"Nom"_qs)->count(), 0u);  // replaced by the later table

  EXPECT_EQ(list(composite->stringsFilesDescriptionWithKey(u"name"_qs)),
            (QStringList{u"name [Nom / fr] is in LocalizerTests/…/First.strings"_qs,
                         u"name [Nom (second) / fr] is in LocalizerTests/…/Second.strings"_qs,
                         u"name [Name / en] is in LocalizerTests/…/First.strings"_qs}));
  EXPECT_TRUE(english->description().contains(u"language: en tables: "_qs));
}

// MARK: Bundle localizers

TEST(HBLocalizer, BundlesKeepOneLocalizerPerLanguageList) {
  const Ref<NSBundle> bundle = testBundle();
  const Ref<HBLocalizer> german = bundle->localizerForLanguages(strings({"de-CH", "en"}));
  EXPECT_EQ(german->language(), u"de"_qs);
  EXPECT_EQ(list(german->tables()), QStringList{u"First"_qs});
  EXPECT_EQ(german->localizedString(u"name"_qs), u"Name (de)"_qs);
  EXPECT_EQ(bundle->localizerForLanguages(strings({"de-CH", "en"})), german);
  EXPECT_NE(bundle->localizerForLanguages(strings({"en", "de-CH"})), german);
  EXPECT_EQ(bundle->localizerForLanguage(u"fr"_qs)->language(), u"fr"_qs);

  const Ref<HBLocalizer> plain = bundle->localizerForLanguages(strings({"NonLocalized", "de"}));
  EXPECT_EQ(plain->language(), HBLanguageNonLocalized.string());
  EXPECT_EQ(plain->tables()->count(), 0u);

  const Ref<NSBundle> empty = NSBundle::bundleWithPath(kBundleFolder + u"NoLocalizations"_qs);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->localizerForLanguage(HBLanguageNonLocalized)->language(), HBLanguageNonLocalized.string());
  const QString reason = reasonOfRaise([&] { empty->localizerForLanguage(u"de"_qs); });
  EXPECT_TRUE(reason.startsWith(u"Bundle 'NSBundle <"_qs)) << reason.toStdString();
  EXPECT_TRUE(reason.contains(u"' does not contain any localizations"_qs)) << reason.toStdString();
}

TEST(HBLocalizer, FoundationBundleHasItsTexts) {
  const Ref<NSBundle> foundation = NSBundle::bundleWithIdentifier(u"hollbeck.HBFoundation"_qs);
  ASSERT_TRUE(foundation);
  for (const char* language : {"en", "de", "fr"}) {
    SCOPED_TRACE(language);
    const Ref<HBLocalizer> texts = foundation->localizerForLanguage(QString::fromUtf8(language));
    for (const QString& key : {u"ellipsis.suffix"_qs, u"colon.suffix"_qs, u"error.multipleErrors.description"_qs,
                               u"error.multipleErrors.recovery"_qs}) {
      EXPECT_FALSE(texts->localizedStringForKeyValue(key, QString()).isEmpty()) << key.toStdString();
    }
  }
  EXPECT_EQ(foundation->localizerForLanguage(u"de"_qs)->localizedString(u"error.multipleErrors.description"_qs),
            u"Es sind mehrere Probleme aufgetreten."_qs);
}

}  // namespace
