// NSBundle(HBExtensions): the bundle queue, lookups through the bundle's localizers,
// combined localizers, resource lists, system bundles and the kept set of non-system bundles.
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

const QString kLocalizerBundle =
    QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/ValueTypes/Tests/Bundles/LocalizerTests");
const QString kSampleBundle =
    QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/Platform/Foundation/Tests/Bundles/SampleBundle");

Ref<NSArray> strings(std::initializer_list<const char*> texts) {
  std::vector<Id> boxed;
  for (const char* t : texts) boxed.push_back(Id(QString::fromUtf8(t)));
  return NSArray::arrayWithVector(std::move(boxed));
}

// A bundle folder (with an empty Resources/) made for one test.
Ref<NSBundle> temporaryBundle(const QTemporaryDir& root, const QString& relativePath) {
  const QString folder = root.path() + u'/' + relativePath;
  if (!QDir().mkpath(folder + u"/Resources"_qs)) return nullptr;
  return NSBundle::bundleWithPath(folder);
}

TEST(NSBundleHBExtensions, OneSerialBundleQueue) {
  const Ref<HBSerialDispatchQueue> queue = NSBundle::dispatchQueue();
  ASSERT_TRUE(queue);
  EXPECT_EQ(queue->label(), u"NSBundle"_qs);
  EXPECT_EQ(NSBundle::dispatchQueue(), queue);
  // A localizer asked for while on the queue is made inline instead of waiting for itself.
  Ref<HBLocalizer> inner;
  queue->synchronouslyDispatchBlock([&] { inner = NSBundle::bundleWithPath(kLocalizerBundle)->localizerForLanguage(u"en"_qs); });
  EXPECT_TRUE(inner);
}

TEST(NSBundleHBExtensions, ConcurrentFirstRequestsShareOneLocalizer) {
  const Ref<NSBundle> bundle = NSBundle::bundleWithPath(kLocalizerBundle);
  ASSERT_TRUE(bundle);
  constexpr int kThreads = 8;
  std::vector<Ref<HBLocalizer>> made(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread its own equal array: the cache compares language lists by value.
    threads.emplace_back([&, i] { made[i] = bundle->localizerForLanguages(strings({"fr", "de", "en"})); });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_TRUE(made[0]);
  for (int i = 1; i < kThreads; ++i) EXPECT_EQ(made[i], made[0]) << "thread " << i;
}

TEST(NSBundleHBExtensions, LookupsGoThroughTheLanguagesLocalizer) {
  const Ref<NSBundle> bundle = NSBundle::bundleWithPath(kLocalizerBundle);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->localizedStringForKeyValueLanguage(u"name"_qs, QString(), u"de"_qs),
            bundle->localizerForLanguage(u"de"_qs)->localizedStringForKeyValue(u"name"_qs, QString()));
  EXPECT_EQ(bundle->localizedStringForKeyValueLanguage(u"absent.key"_qs, u"Default"_qs, u"en"_qs), u"Default"_qs);
  EXPECT_TRUE(bundle->localizedStringForKeyValueLanguage(u"absent.key"_qs, QString(), u"en"_qs).isNull());
  // Without a language: the preferred languages; localizedString is its own default.
  EXPECT_EQ(bundle->localizedStringForKeyValue(u"absent.key"_qs, u"Default"_qs), u"Default"_qs);
  EXPECT_EQ(bundle->localizedString(u"absent.key"_qs), u"absent.key"_qs);
  EXPECT_EQ(bundle->localizedString(u"name"_qs), bundle->localizer()->localizedString(u"name"_qs));
}

TEST(NSBundleHBExtensions, CombinedLocalizersKeepTheBundlesOrder) {
  const Ref<NSBundle> first = NSBundle::bundleWithPath(kLocalizerBundle);
  const Ref<NSBundle> second = NSBundle::bundleWithPath(kSampleBundle);
  ASSERT_TRUE(first && second);
  const Ref<NSArray> languages = strings({"en"});
  EXPECT_EQ(NSBundle::combinedLocalizerForBundlesLanguages(NSArray::of({first}), languages),
            first->localizerForLanguages(languages));
  EXPECT_FALSE(NSBundle::combinedLocalizerForBundlesLanguages(NSArray::array(), languages));

  const Ref<HBLocalizer> both = NSBundle::combinedLocalizerForBundlesLanguages(NSArray::of({second, first}), languages);
  ASSERT_TRUE(both && both->subLocalizers());
  ASSERT_EQ(both->subLocalizers()->count(), 2u);
  EXPECT_EQ(both->subLocalizers()->objectAtIndex(0), Id(second->localizerForLanguages(languages)));
  EXPECT_EQ(both->subLocalizers()->objectAtIndex(1), Id(first->localizerForLanguages(languages)));

  // By identifier; one that names no bundle is left out.
  const Ref<HBLocalizer> byIdentifier = NSBundle::combinedLocalizerForBundleIdentifiersLanguages(
      strings({"hollbeck.tests.SampleBundle", "hollbeck.tests.NoSuchBundle", "hollbeck.tests.LocalizerTests"}), languages);
  EXPECT_EQ(byIdentifier, both);
  EXPECT_EQ(NSBundle::combinedLocalizerForBundleIdentifiers(strings({"hollbeck.tests.LocalizerTests"})), first->localizer());
}

TEST(NSBundleHBExtensions, AllResourcesForALocalization) {
  const Ref<NSBundle> bundle = NSBundle::bundleWithPath(kSampleBundle);
  ASSERT_TRUE(bundle);
  const Ref<NSSet> german = bundle->allResourcesForLocalization(u"de"_qs);
  EXPECT_TRUE(NS::isEqual(german, NSSet::of({u"Info.plist"_qs, u"Shared.txt"_qs, u"Sub"_qs, u"de.lproj/Greeting.txt"_qs,
                                             u"de.lproj/Localizable.strings"_qs, u"de.lproj/OnlyGerman.txt"_qs})))
      << german->description().toStdString();
  // An unknown localisation adds nothing to the shared resources.
  EXPECT_TRUE(NS::isEqual(bundle->allResourcesForLocalization(u"fr"_qs),
                          NSSet::of({u"Info.plist"_qs, u"Shared.txt"_qs, u"Sub"_qs})));
}

TEST(NSBundleHBExtensions, SystemBundlesByPath) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  struct Row {
    const char* name;
    Ref<NSBundle> bundle;
    bool system;
  };
  const Row rows[] = {
      {"SharedLibraries", NSBundle::bundleWithPath(u"/usr/lib"_qs), true},
      {"DebugHierarchy", temporaryBundle(root, u"DebugHierarchyFoundation.framework"_qs), true},
      {"TestBundle", NSBundle::bundleWithPath(kSampleBundle), false},
      {"Foundation", NSBundle::bundleWithIdentifier(u"hollbeck.HBFoundation"_qs), false},
      {"UsrLibLookalike", temporaryBundle(root, u"usr/lib"_qs), false},  // not at the start of the path
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.bundle);
    EXPECT_EQ(row.bundle->isSystemBundle(), row.system);
  }
}

TEST(NSBundleHBExtensions, NonSystemBundlesFollowLoadedBundles) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const Ref<NSBundle> before = temporaryBundle(root, u"MadeBefore"_qs);
  ASSERT_TRUE(before);
  NSBundle::flushNonSystemBundles();  // another test of this process may have asked already
  const Ref<NSSet> first = NSBundle::nonSystemBundles();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->containsObject(before));
  EXPECT_TRUE(first->containsObject(NSBundle::bundleWithIdentifier(u"hollbeck.HBFoundation"_qs)));
  EXPECT_TRUE(first->containsObject(NSBundle::mainBundle()));
  EXPECT_TRUE(first->all([](const Id& b) { return !b.as<NSBundle>()->isSystemBundle(); }));
  EXPECT_EQ(NSBundle::nonSystemBundles(), first);  // kept

  // A bundle made later joins when it loads; a system bundle never does. The notification is
  // handled on the bundle queue before the next request, which waits on the same queue.
  const Ref<NSBundle> later = temporaryBundle(root, u"MadeLater"_qs);
  const Ref<NSBundle> system = NSBundle::bundleWithPath(u"/usr/lib"_qs);
  ASSERT_TRUE(later && system);
  EXPECT_FALSE(NSBundle::nonSystemBundles()->containsObject(later));
  later->load();
  system->load();
  const Ref<NSSet> second = NSBundle::nonSystemBundles();
  EXPECT_TRUE(second->containsObject(later));
  EXPECT_FALSE(second->containsObject(system));
  EXPECT_FALSE(first->containsObject(later));  // sets handed out do not change

  // After a flush the set is made again from every bundle.
  const Ref<NSBundle> unloaded = temporaryBundle(root, u"NeverLoaded"_qs);
  EXPECT_FALSE(NSBundle::nonSystemBundles()->containsObject(unloaded));
  NSBundle::flushNonSystemBundles();
  const Ref<NSSet> third = NSBundle::nonSystemBundles();
  EXPECT_NE(third, second);
  EXPECT_TRUE(third->containsObject(unloaded));
  EXPECT_TRUE(third->containsObject(later));
}

}  // namespace
