// NSBundle: finding bundles, resource lookup with localisations, and string tables.
#include "HBFoundation/Platform/Foundation/NSBundle.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QDir>
#include <QTemporaryDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

// A class of the test executable, which has no bundle identifier of its own.
class NSBundleTestsLocalClass : public NSObject {
  HB_OBJECT(NSBundleTestsLocalClass, NSObject)
protected:
  NSBundleTestsLocalClass() = default;
};
HB_IMPLEMENT_CLASS(NSBundleTestsLocalClass, NSObject) {}

namespace {

const QString kSampleFolder = QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/Platform/Foundation/Tests/Bundles/SampleBundle");

Ref<NSArray> strings(std::initializer_list<const char*> texts) {
  std::vector<Id> boxed;
  for (const char* t : texts) boxed.push_back(Id(QString::fromUtf8(t)));
  return NSArray::arrayWithVector(std::move(boxed));
}

QStringList list(const Ref<NSArray>& array) {
  QStringList result;
  for (const Id& e : *array) result << NS::description(e);
  return result;
}

// Sets the user's languages as "-AppleLanguages (…)" on the command line would.
class PreferredLanguages {
public:
  explicit PreferredLanguages(std::initializer_list<const char*> languages) {
    NSUserDefaults::standardUserDefaults()->setVolatileDomainForName(
        NSDictionary::of({{u"AppleLanguages"_qs, strings(languages)}}), NSArgumentDomain);
  }
  ~PreferredLanguages() {
    NSUserDefaults::standardUserDefaults()->setVolatileDomainForName(NSDictionary::dictionary(), NSArgumentDomain);
  }
};

TEST(NSBundle, FindsTheFoundationBundleInTheBuildTree) {
  const Ref<NSBundle> bundle = NSBundle::bundleWithIdentifier(u"hollbeck.HBFoundation"_qs);
  ASSERT_TRUE(bundle) << "HBBundleLocations.plist beside the library should list it";
  EXPECT_EQ(bundle->bundleIdentifier(), u"hollbeck.HBFoundation"_qs);
  EXPECT_EQ(QDir(bundle->bundlePath()).dirName(), u"HBFoundation"_qs);
  EXPECT_EQ(bundle->resourcePath(), bundle->bundlePath() + u"/Resources"_qs);
  EXPECT_EQ(NSBundle::bundleForClass(NSString::classObject()), bundle);
  EXPECT_EQ(NSBundle::bundleWithIdentifier(u"hollbeck.HBFoundation"_qs), bundle);  // one object per folder
  EXPECT_TRUE(list(bundle->localizations()).contains(u"de"_qs));
  EXPECT_FALSE(bundle->pathForResourceOfTypeInDirectoryForLocalization(u"HBFoundation"_qs, u"strings"_qs, QString(),
                                                                        u"de"_qs)
                   .isNull());
  EXPECT_FALSE(NSBundle::bundleWithIdentifier(u"hollbeck.NoSuchBundle"_qs));
}

TEST(NSBundle, ClassesWithoutABundleBelongToTheMainBundle) {
  EXPECT_EQ(NSBundle::bundleForClass(NSBundleTestsLocalClass::classObject()), NSBundle::mainBundle());
  EXPECT_EQ(NSBundle::bundleForClass(nullptr), NSBundle::mainBundle());
}

TEST(NSBundle, BundleWithPathReadsInfoAndLocalizations) {
  const Ref<NSBundle> bundle = NSBundle::bundleWithPath(kSampleFolder);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(NSBundle::bundleWithPath(kSampleFolder + u"/"_qs), bundle);
  EXPECT_EQ(bundle->bundleIdentifier(), u"hollbeck.tests.SampleBundle"_qs);
  EXPECT_EQ(NS::description(bundle->objectForInfoDictionaryKey(u"CFBundleVersion"_qs)), u"7"_qs);
  EXPECT_EQ(list(bundle->localizations()), (QStringList{u"de"_qs, u"en"_qs, u"pt-BR"_qs}));
  EXPECT_EQ(bundle->developmentLocalization(), u"en"_qs);
  EXPECT_EQ(NSBundle::bundleWithIdentifier(u"hollbeck.tests.SampleBundle"_qs), bundle);  // known once made
  EXPECT_FALSE(NSBundle::bundleWithPath(kSampleFolder + u"/Missing"_qs));
  EXPECT_FALSE(NSBundle::bundleWithPath(QString()));
}

TEST(NSBundle, PreferredLocalizationsMatchThePlatformsWay) {
  struct Row {
    const char* name;
    std::initializer_list<const char*> preferences;
    const char* expected;
  };
  const Ref<NSArray> available = strings({"de", "en", "pt-BR", "zh-Hant"});
  const Row rows[] = {
      {"Exact", {"de"}, "de"},
      {"FirstPreferenceWins", {"pt-BR", "de"}, "pt-BR"},
      {"SubtagsDropped", {"de-CH"}, "de"},
      {"UnderscoreAndCase", {"PT_br"}, "pt-BR"},
      {"ScriptKept", {"zh-Hant-TW"}, "zh-Hant"},
      {"SameLanguageOtherRegion", {"pt-PT"}, "pt-BR"},
      {"UnmatchedSkipped", {"fr", "de"}, "de"},
      {"NoMatchFallsBackToEnglish", {"fr"}, "en"},
      {"NoPreferences", {}, "en"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(list(NSBundle::preferredLocalizationsFromArrayForPreferences(available, strings(row.preferences))),
              QStringList{QString::fromUtf8(row.expected)});
  }
  EXPECT_EQ(NSBundle::preferredLocalizationsFromArrayForPreferences(NSArray::array(), strings({"de"}))->count(), 0u);
  EXPECT_EQ(list(NSBundle::preferredLocalizationsFromArrayForPreferences(strings({"fr", "it"}), strings({"de"}))),
            QStringList{u"fr"_qs});
}

TEST(NSBundle, ResourceLookupFollowsTheUsersLanguages) {
  const Ref<NSBundle> bundle = NSBundle::bundleWithPath(kSampleFolder);
  ASSERT_TRUE(bundle);
  const QString resources = bundle->resourcePath();
  struct Row {
    const char* name;
    std::initializer_list<const char*> languages;
    const char* resource;
    const char* type;
    const char* subpath;
    const char* localization;
    const char* expected;  // relative to Resources/; nullptr: not found
  };
  const Row rows[] = {
      {"NonLocalizedFirst", {"de"}, "Shared", "txt", nullptr, nullptr, "Shared.txt"},
      {"TypeWithPoint", {"de"}, "Shared", ".txt", nullptr, nullptr, "Shared.txt"},
      {"NameWithExtension", {"de"}, "Shared.txt", "", nullptr, nullptr, "Shared.txt"},
      {"UsersLanguage", {"de"}, "Greeting", "txt", nullptr, nullptr, "de.lproj/Greeting.txt"},
      {"RegionalLanguage", {"pt-PT"}, "Greeting", "txt", nullptr, nullptr, "pt-BR.lproj/Greeting.txt"},
      {"DevelopmentFallback", {"fr"}, "Greeting", "txt", nullptr, nullptr, "en.lproj/Greeting.txt"},
      {"OtherLanguagesNotSearched", {"en"}, "OnlyGerman", "txt", nullptr, nullptr, nullptr},
      {"Subfolder", {"en"}, "Nested", "txt", "Sub", nullptr, "Sub/Nested.txt"},
      {"GivenLocalization", {"en"}, "Greeting", "txt", nullptr, "de", "de.lproj/Greeting.txt"},
      {"GivenLocalizationOnly", {"en"}, "Shared", "txt", nullptr, "de", nullptr},
      {"Missing", {"en"}, "Nothing", "txt", nullptr, nullptr, nullptr},
      {"EmptyName", {"en"}, "", "txt", nullptr, nullptr, nullptr},
      {"EscapingName", {"en"}, "../../../../../../etc/passwd", "", nullptr, nullptr, nullptr},
      {"EscapingSubpath", {"en"}, "passwd", "", "../../../../../../../etc", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PreferredLanguages languages(row.languages);
    const QString found = bundle->pathForResourceOfTypeInDirectoryForLocalization(
        QString::fromUtf8(row.resource), QString::fromUtf8(row.type),
        row.subpath ? QString::fromUtf8(row.subpath) : QString(),
        row.localization ? QString::fromUtf8(row.localization) : QString());
    if (!row.expected) {
      EXPECT_TRUE(found.isNull()) << found.toStdString();
    } else {
      EXPECT_EQ(found, resources + u'/' + QString::fromUtf8(row.expected));
    }
  }
  EXPECT_EQ(list(bundle->pathsForResourcesOfTypeInDirectoryForLocalization(u"strings"_qs, QString(), u"de"_qs)),
            QStringList{resources + u"/de.lproj/Localizable.strings"_qs});
}

TEST(NSBundle, LocalizedStringsComeFromThePreferredTable) {
  const Ref<NSBundle> bundle = NSBundle::bundleWithPath(kSampleFolder);
  ASSERT_TRUE(bundle);
  {
    PreferredLanguages german({"de-AT"});
    EXPECT_EQ(list(bundle->preferredLocalizations()), QStringList{u"de"_qs});
    EXPECT_EQ(bundle->localizedStringForKeyValueTable(u"greeting"_qs, u"x"_qs, QString()), u"Hallo"_qs);
    // Only the first preferred table is read, as on the platform.
    EXPECT_EQ(bundle->localizedStringForKeyValueTable(u"farewell"_qs, u"Tschüss"_qs, QString()), u"Tschüss"_qs);
    EXPECT_EQ(bundle->localizedStringForKeyValueTable(u"farewell"_qs, QString(), QString()), u"farewell"_qs);
    EXPECT_EQ(bundle->localizedStringForKeyValueTable(u"greeting"_qs, QString(), u"NoSuchTable"_qs), u"greeting"_qs);
  }
  PreferredLanguages english({"en-US"});
  EXPECT_EQ(bundle->localizedStringForKeyValueTable(u"farewell"_qs, QString(), u"Localizable"_qs), u"Goodbye"_qs);
}

TEST(NSBundle, FrameworksAreTheBundlesOfLoadedClassesAndBundlesTheRest) {
  const Ref<NSBundle> sample = NSBundle::bundleWithPath(kSampleFolder);
  const Ref<NSBundle> foundation = NSBundle::bundleWithIdentifier(u"hollbeck.HBFoundation"_qs);
  ASSERT_TRUE(sample && foundation);
  const Ref<NSArray> frameworks = NSBundle::allFrameworks();
  EXPECT_TRUE(frameworks->containsObject(foundation));  // NSObject's own bundle
  EXPECT_FALSE(frameworks->containsObject(sample));
  EXPECT_FALSE(frameworks->containsObject(NSBundle::mainBundle()));
  const Ref<NSArray> bundles = NSBundle::allBundles();
  ASSERT_GT(bundles->count(), 0u);
  EXPECT_EQ(bundles->firstObject(), Id(NSBundle::mainBundle()));
  EXPECT_TRUE(bundles->containsObject(sample));
  EXPECT_FALSE(bundles->containsObject(foundation));
}

TEST(NSBundle, TheFirstLoadPostsTheDidLoadNotification) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir().mkpath(root.path() + u"/Plugin/Resources"_qs));
  const Ref<NSBundle> bundle = NSBundle::bundleWithPath(root.path() + u"/Plugin"_qs);
  ASSERT_TRUE(bundle);
  int posts = 0;
  const Id token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectUsingBlock(
      NSBundleDidLoadNotification, nullptr, [&](Ref<NSNotification> notification) {
        EXPECT_EQ(notification->object(), Id(bundle));
        ++posts;
      });
  EXPECT_FALSE(bundle->isLoaded());
  EXPECT_TRUE(bundle->load());
  EXPECT_TRUE(bundle->load());
  EXPECT_TRUE(bundle->isLoaded());
  NSNotificationCenter::defaultCenter()->removeObserver(token);
  EXPECT_EQ(posts, 1);
}

}  // namespace
