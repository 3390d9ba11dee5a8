// NSObject(HBExtensions) property texts: the order in which prefixes are tried, help records,
// entity names, default localizers along the class chain, and property user info merged
// from protocols, superclasses and a class's own resource. The classes live in two test
// bundles: PtBase in "PropertyTextsBase", the others in "PropertyTexts".
#include "HBFoundation/Help/HBHelp.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include <gtest/gtest.h>

namespace {

// Declares "label"; PtBase adopts it without declaring the property itself.
class PtNamed {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~PtNamed() = default;
};
// Adopted by PtItem only; its settings come from the PropertyTexts bundle.
class PtFlagged {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~PtFlagged() = default;
};

}  // namespace

HB_PROTOCOL(PtNamed, "PtNamed");
HB_PROTOCOL_PROPERTIES(PtNamed, "label");
HB_PROTOCOL(PtFlagged, "PtFlagged");

class PtBase : public NSObject, virtual public PtNamed {
  HB_OBJECT(PtBase, NSObject)
public:
  HB_PROPERTY(QString, "title", title, setTitle)
  HB_PROPERTY(QString, "status", status, setStatus)

protected:
  PtBase() = default;
};

class PtItem : public PtBase, virtual public PtFlagged {
  HB_OBJECT(PtItem, PtBase)
public:
  HB_PROPERTY(QString, "priority", priority, setPriority)

protected:
  PtItem() = default;
};

class PtLeaf : public PtItem {
  HB_OBJECT(PtLeaf, PtItem)
protected:
  PtLeaf() = default;
};

class PtSolo : public NSObject {
  HB_OBJECT(PtSolo, NSObject)
protected:
  PtSolo() = default;
};

// The identifier a class records is the one defined where HB_IMPLEMENT_CLASS expands.
#undef HB_BUNDLE_IDENTIFIER
#define HB_BUNDLE_IDENTIFIER "hollbeck.tests.PropertyTextsBase"
HB_IMPLEMENT_CLASS(PtBase, NSObject) {
  b.property("title", &PtBase::title, &PtBase::setTitle);
  b.property("status", &PtBase::status, &PtBase::setStatus);
  b.adopts(PtNamed::protocolObject());
}
#undef HB_BUNDLE_IDENTIFIER
#define HB_BUNDLE_IDENTIFIER "hollbeck.tests.PropertyTexts"
HB_IMPLEMENT_CLASS(PtItem, PtBase) {
  b.property("priority", &PtItem::priority, &PtItem::setPriority);
  b.adopts(PtFlagged::protocolObject());
}
HB_IMPLEMENT_CLASS(PtLeaf, PtItem) {}
HB_IMPLEMENT_CLASS(PtSolo, NSObject) {}
// No bundle of its own: the test program's main bundle, which has no localisations.
class PtUnbundled : public NSObject {
  HB_OBJECT(PtUnbundled, NSObject)
protected:
  PtUnbundled() = default;
};
#undef HB_BUNDLE_IDENTIFIER
#define HB_BUNDLE_IDENTIFIER ""
HB_IMPLEMENT_CLASS(PtUnbundled, NSObject) {}

namespace {

const QString kBundles = QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/Extensions/Tests/Bundles/");

// bundleForClass finds a bundle by identifier among those made, so the test bundles are made
// before any class above asks for its bundle.
class NSObjectHBExtensionsPropertyTexts : public testing::Test {
protected:
  void SetUp() override {
    itemBundle = NSBundle::bundleWithPath(kBundles + u"PropertyTexts"_qs);
    baseBundle = NSBundle::bundleWithPath(kBundles + u"PropertyTextsBase"_qs);
    ASSERT_TRUE(itemBundle && baseBundle);
    ASSERT_EQ(NSBundle::bundleForClass(PtItem::classObject()), itemBundle);
    ASSERT_EQ(NSBundle::bundleForClass(PtBase::classObject()), baseBundle);
  }
  Ref<NSBundle> itemBundle, baseBundle;
};

template <class T>
QString name(const char* property, const char* value = nullptr, const char* language = "en") {
  return meta<T>().localizedNameForPropertyWithNameValueLanguage(QString::fromUtf8(property), QString::fromUtf8(value),
                                                                 QString::fromUtf8(language));
}

TEST_F(NSObjectHBExtensionsPropertyTexts, PrefixesAreTriedClassThenDefinerThenBare) {
  struct Row {
    const char* name;
    QString text;
    const char* expected;  // nullptr: none
  };
  const Row rows[] = {
      {"OwnClassNameWinsOverDefiner", name<PtItem>("title"), "Item Title"},
      {"OwnClassNameInGerman", name<PtItem>("title", nullptr, "de"), "Titel des Elements"},
      {"DefiningClassInItsOwnBundle", name<PtLeaf>("title"), "Base Title"},
      {"DefiningClassItself", name<PtBase>("title"), "Base Title"},
      {"DefiningProtocolInTheReceiversLocalizer", name<PtItem>("label"), "Named Label"},
      {"BareKey", name<PtItem>("priority"), "Priority"},
      {"BarePropertyName", name<PtItem>("plain"), "Plain (bare name)"},
      {"ValueAsLastResort", name<PtItem>("unknown", "Fallback"), "Fallback"},
      {"NothingWithoutValue", name<PtItem>("unknown"), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.expected) {
      EXPECT_TRUE(row.text.isNull()) << row.text.toStdString();
    } else {
      EXPECT_EQ(row.text, QString::fromUtf8(row.expected));
    }
  }
  EXPECT_EQ(meta<PtItem>().localizedShortNameForPropertyWithNameValueLanguage(u"status"_qs, QString(), u"en"_qs), u"St."_qs);
  // Instances forward to their class.
  EXPECT_EQ(PtItem::alloc()->localizedNameForPropertyWithNameValueLanguage(u"title"_qs, QString(), u"en"_qs),
            u"Item Title"_qs);
}

TEST_F(NSObjectHBExtensionsPropertyTexts, DefinitionContextNamesTheDefinerAndItsLocalizer) {
  Ref<HBLocalizer> localizer;
  EXPECT_EQ(meta<PtLeaf>().definitionContextKeyForPropertyWithNameLanguageLocalizer(u"title"_qs, u"en"_qs, &localizer),
            u"PtBase"_qs);
  EXPECT_EQ(localizer, meta<PtBase>().defaultLocalizerForLanguage(u"en"_qs));
  EXPECT_EQ(meta<PtLeaf>().definitionContextKeyForPropertyWithNameLanguageLocalizer(u"label"_qs, u"en"_qs, &localizer),
            u"PtNamed"_qs);
  EXPECT_EQ(localizer, meta<PtLeaf>().defaultLocalizerForLanguage(u"en"_qs));
  EXPECT_TRUE(meta<PtLeaf>().definitionContextKeyForPropertyWithNameLanguageLocalizer(u"nope"_qs, u"en"_qs, nullptr).isNull());
}

TEST_F(NSObjectHBExtensionsPropertyTexts, HelpGathersItsTextsAndFallsBackToTitles) {
  const Ref<HBHelp> full = meta<PtItem>().localizedHelpForPropertyWithNameDefaultTitleLanguage(u"priority"_qs, u"Default"_qs, u"en"_qs);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->shortText(), u"How urgent"_qs);
  EXPECT_EQ(full->markdownLongText(), u"Long *markdown* help"_qs);
  EXPECT_EQ(full->title(), u"Priority"_qs);  // the localised name before the default title
  EXPECT_EQ(NS::description(full->URL()), u"https://example.com/help/priority"_qs);
  EXPECT_FALSE(full->longText());

  const Ref<HBHelp> due = PtItem::alloc()->localizedHelpForPropertyWithNameDefaultTitleLanguage(u"due"_qs, u"Default"_qs, u"en"_qs);
  ASSERT_TRUE(due);
  EXPECT_EQ(due->title(), u"Due Date Help"_qs);
  EXPECT_EQ(due->markdownLongText(), u"When it is due"_qs);  // ".description" when there is no ".help"
  EXPECT_TRUE(due->shortText().isNull());

  const Ref<HBHelp> titleOnly = meta<PtItem>().localizedHelpForPropertyWithNameDefaultTitleLanguage(u"unknown"_qs, u"Default"_qs, u"en"_qs);
  ASSERT_TRUE(titleOnly);
  EXPECT_EQ(titleOnly->title(), u"Default"_qs);
  EXPECT_TRUE(titleOnly->shortText().isNull() && titleOnly->markdownLongText().isNull() && !titleOnly->URL());

  EXPECT_FALSE(meta<PtItem>().localizedHelpForPropertyWithNameDefaultTitleLanguage(u"unknown"_qs, QString(), u"en"_qs));
  // An empty text counts as none.
  EXPECT_FALSE(meta<PtItem>().localizedHelpForPropertyWithNameDefaultTitleLanguage(u"empty"_qs, QString(), u"en"_qs));
}

TEST_F(NSObjectHBExtensionsPropertyTexts, EntityNames) {
  struct Row {
    const char* name;
    const char* entity;
    bool plural;
    const char* value;
    const char* language;
    const char* expected;  // nullptr: none
  };
  const Row rows[] = {
      {"Singular", "Task", false, nullptr, "en", "Task"},
      {"Plural", "Task", true, nullptr, "en", "Tasks"},
      {"German", "Task", false, nullptr, "de", "Vorgang"},
      {"GermanPluralFallsBackToValue", "Task", true, "Vorgänge", "de", "Vorgänge"},
      {"BareName", "Milestone", false, nullptr, "en", "Milestone (bare)"},
      {"Unknown", "Unknown", false, nullptr, "en", nullptr},
      {"UnknownWithValue", "Unknown", false, "Something", "en", "Something"},
      {"NonLocalizedKeepsTheName", "Task", false, "ignored", "NonLocalized", "Task"},
      {"NonLocalizedPlural", "Task", true, nullptr, "NonLocalized", "Task.plural"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString text = meta<PtItem>().localizedNameForEntityWithNamePluralValueLanguage(
        QString::fromUtf8(row.entity), row.plural, QString::fromUtf8(row.value), QString::fromUtf8(row.language));
    if (!row.expected) {
      EXPECT_TRUE(text.isNull()) << text.toStdString();
    } else {
      EXPECT_EQ(text, QString::fromUtf8(row.expected));
    }
  }
}

TEST_F(NSObjectHBExtensionsPropertyTexts, DefaultLocalizersFollowTheBundlesOfTheClassChain) {
  // One bundle along the chain (the root class does not count): that bundle's localizer itself.
  const Ref<HBLocalizer> solo = meta<PtSolo>().defaultLocalizerForLanguage(u"en"_qs);
  EXPECT_EQ(solo, itemBundle->localizerForLanguage(u"en"_qs));

  // Two bundles, most derived first; PtLeaf and PtItem share one.
  const Ref<HBLocalizer> leaf = meta<PtLeaf>().defaultLocalizerForLanguage(u"en"_qs);
  ASSERT_TRUE(leaf && leaf->subLocalizers());
  ASSERT_EQ(leaf->subLocalizers()->count(), 2u);
  EXPECT_EQ(leaf->subLocalizers()->objectAtIndex(0), Id(itemBundle->localizerForLanguage(u"en"_qs)));
  EXPECT_EQ(leaf->subLocalizers()->objectAtIndex(1), Id(baseBundle->localizerForLanguage(u"en"_qs)));
  EXPECT_EQ(meta<PtLeaf>().defaultLocalizerForLanguage(u"en"_qs), leaf);  // cached

  // The root class and bundles without localisations contribute nothing.
  EXPECT_FALSE(meta<NSObject>().defaultLocalizerForLanguage(u"en"_qs));
  ASSERT_EQ(NSBundle::bundleForClass(PtUnbundled::classObject())->localizations()->count(), 0u);
  EXPECT_FALSE(meta<PtUnbundled>().defaultLocalizerForLanguage(u"en"_qs));
  EXPECT_TRUE(name<PtUnbundled>("title", "Value").isNull());
}

TEST_F(NSObjectHBExtensionsPropertyTexts, OwnResourceOverridesSuperclassAndProtocols) {
  const Ref<NSDictionary> title =
      NSObject::userInfoForPropertyWithNameOfClassOrProtocolDefaultBundle(u"title"_qs, PtItem::classObject(), nullptr);
  ASSERT_TRUE(title);
  EXPECT_EQ(NS::description(title->objectForKey(u"source"_qs)), u"item"_qs);
  // Settings the stronger sources do not set survive from the weaker ones.
  for (const char* key : {"fromFlagged", "fromProtocol", "fromBase"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(NS::isEqual(title->objectForKey(QString::fromUtf8(key)), NSNumber::yes()));
  }
  const Ref<NSDictionary> all =
      NSObject::userInfoByPropertyNameForClassOrProtocolDefaultBundle(PtItem::classObject(), nullptr);
  EXPECT_EQ(NS::description(all->valueForKeyPath(u"status.source"_qs)), u"base"_qs);      // superclass
  EXPECT_EQ(NS::description(all->valueForKeyPath(u"priority.source"_qs)), u"flagged"_qs); // own protocol
  EXPECT_TRUE(NS::isEqual(all->valueForKeyPath(u"label.width"_qs), NS::box(10)));          // superclass's protocol

  // The superclass keeps its own view: the protocol below its own resource.
  const Ref<NSDictionary> base =
      NSObject::userInfoForPropertyWithNameOfClassOrProtocolDefaultBundle(u"title"_qs, PtBase::classObject(), nullptr);
  EXPECT_EQ(NS::description(base->objectForKey(u"source"_qs)), u"base"_qs);
  EXPECT_FALSE(base->objectForKey(u"fromFlagged"_qs));
  // Cached: the same dictionary again.
  EXPECT_EQ(NSObject::userInfoByPropertyNameForClassOrProtocolDefaultBundle(PtItem::classObject(), nullptr), all);
}

TEST_F(NSObjectHBExtensionsPropertyTexts, ProtocolsReadTheDefaultBundleAndBadResourcesContributeNothing) {
  const Ref<NSDictionary> named =
      NSObject::userInfoByPropertyNameForClassOrProtocolDefaultBundle(PtNamed::protocolObject(), baseBundle);
  EXPECT_EQ(NS::description(named->valueForKeyPath(u"title.source"_qs)), u"protocol"_qs);
  // PtLeaf's resource is not a property list: it inherits PtItem's settings unchanged.
  const Ref<NSDictionary> leaf =
      NSObject::userInfoByPropertyNameForClassOrProtocolDefaultBundle(PtLeaf::classObject(), nullptr);
  EXPECT_TRUE(NS::isEqual(leaf, NSObject::userInfoByPropertyNameForClassOrProtocolDefaultBundle(PtItem::classObject(), nullptr)));
  // A class without resources anywhere: an empty dictionary, never nil.
  const Ref<NSDictionary> solo = NSObject::userInfoByPropertyNameForClassOrProtocolDefaultBundle(PtSolo::classObject(), nullptr);
  ASSERT_TRUE(solo);
  EXPECT_EQ(solo->count(), 0u);
}

TEST(NSObjectHBExtensionsUserInfo, MergeAddsSettingsAndTheSourceWins) {
  const Ref<NSMutableDictionary> target = NSMutableDictionary::dictionaryWithDictionary(NSDictionary::of(
      {{u"a"_qs, NSDictionary::of({{u"x"_qs, NS::box(1)}, {u"y"_qs, NS::box(2)}})}}));
  const Ref<NSDictionary> before = target->objectForKey(u"a"_qs).as<NSDictionary>();
  NSObject::mergeUserInfoDictionariesWithDicts(
      NSDictionary::of({{u"a"_qs, NSDictionary::of({{u"y"_qs, NS::box(9)}})}, {u"b"_qs, NSDictionary::of({{u"z"_qs, NS::box(3)}})}}),
      target);
  EXPECT_TRUE(NS::isEqual(target, NSDictionary::of({{u"a"_qs, NSDictionary::of({{u"x"_qs, NS::box(1)}, {u"y"_qs, NS::box(9)}})},
                                                    {u"b"_qs, NSDictionary::of({{u"z"_qs, NS::box(3)}})}})));
  EXPECT_TRUE(NS::isEqual(before->objectForKey(u"y"_qs), NS::box(2)));  // a copy was changed, not the old one
  NSObject::mergeUserInfoDictionariesWithDicts(nullptr, target);
  EXPECT_EQ(target->count(), 2u);
}

}  // namespace
