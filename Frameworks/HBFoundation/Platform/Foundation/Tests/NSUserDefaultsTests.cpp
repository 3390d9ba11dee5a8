// NSUserDefaults: domain precedence, typed getters, arguments, and persistence through files.
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Testing/HBTemporaryDefaults.h"

#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using HB::Testing::HBTemporaryDefaults;

Id readPlistFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  return NSPropertyListSerialization::propertyListWithDataOptionsFormatError(file.readAll(), NSPropertyListImmutable,
                                                                             nullptr, nullptr);
}

void writePlistFile(const QString& path, const Id& plist) {
  QSaveFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(NSPropertyListSerialization::dataWithPropertyListFormatOptionsError(plist, NSPropertyListXMLFormat_v1_0, 0,
                                                                                  nullptr));
  ASSERT_TRUE(file.commit());
}

TEST(NSUserDefaults, DomainsAreSearchedArgumentApplicationGlobalRegistration) {
  HBTemporaryDefaults defaults;
  defaults->registerDefaults(NSDictionary::of({{u"k"_qs, u"registration"_qs}}));
  EXPECT_EQ(defaults->stringForKey(u"k"_qs), u"registration"_qs);

  defaults->setPersistentDomainForName(NSDictionary::of({{u"k"_qs, u"global"_qs}}), NSGlobalDomain);
  EXPECT_EQ(defaults->stringForKey(u"k"_qs), u"global"_qs);

  defaults->setObjectForKey(u"application"_qs, u"k"_qs);
  EXPECT_EQ(defaults->stringForKey(u"k"_qs), u"application"_qs);

  defaults->setVolatileDomainForName(NSDictionary::of({{u"k"_qs, u"argument"_qs}}), NSArgumentDomain);
  EXPECT_EQ(defaults->stringForKey(u"k"_qs), u"argument"_qs);
  // Setting writes to the application domain, hidden behind the argument.
  defaults->setObjectForKey(u"changed"_qs, u"k"_qs);
  EXPECT_EQ(defaults->stringForKey(u"k"_qs), u"argument"_qs);
  EXPECT_EQ(NS::description(defaults->persistentDomainForName(defaults.suiteName())->objectForKey(u"k"_qs)),
            u"changed"_qs);

  // Peeling the domains off again shows each lower one.
  defaults->removeVolatileDomainForName(NSArgumentDomain);
  EXPECT_EQ(defaults->stringForKey(u"k"_qs), u"changed"_qs);
  defaults->removeObjectForKey(u"k"_qs);
  EXPECT_EQ(defaults->stringForKey(u"k"_qs), u"global"_qs);
  defaults->removePersistentDomainForName(NSGlobalDomain);
  EXPECT_EQ(defaults->stringForKey(u"k"_qs), u"registration"_qs);
  EXPECT_EQ(NS::description(defaults->dictionaryRepresentation()->objectForKey(u"k"_qs)), u"registration"_qs);
}

TEST(NSUserDefaults, AddedSuitesComeAfterTheApplicationDomain) {
  HBTemporaryDefaults defaults;
  Ref<NSUserDefaults> other = defaults.makeAnotherInstance();
  defaults->setPersistentDomainForName(NSDictionary::of({{u"shared"_qs, u"suite"_qs}, {u"k"_qs, u"suite"_qs}}),
                                       u"hollbeck.tests.Shared"_qs);
  defaults->setPersistentDomainForName(NSDictionary::of({{u"shared"_qs, u"global"_qs}}), NSGlobalDomain);
  defaults->setObjectForKey(u"own"_qs, u"k"_qs);
  defaults->addSuiteNamed(u"hollbeck.tests.Shared"_qs);
  EXPECT_EQ(defaults->stringForKey(u"shared"_qs), u"suite"_qs);
  EXPECT_EQ(defaults->stringForKey(u"k"_qs), u"own"_qs);
  EXPECT_EQ(other->stringForKey(u"shared"_qs), u"global"_qs);  // suites are per instance
  defaults->removeSuiteNamed(u"hollbeck.tests.Shared"_qs);
  EXPECT_EQ(defaults->stringForKey(u"shared"_qs), u"global"_qs);
}

TEST(NSUserDefaults, TypedGettersConvertAsThePlatformDoes) {
  struct Row {
    const char* name;
    Id value;
    int64_t integer;
    double real;
    bool flag;
    const char* string;  // nullptr: QString()
  };
  const Row rows[] = {
      {"Absent", nullptr, 0, 0, false, nullptr},
      {"Yes", NSNumber::yes(), 1, 1, true, "1"},
      {"Integer", NS::box(int64_t(42)), 42, 42, true, "42"},
      {"Zero", NS::box(int64_t(0)), 0, 0, false, "0"},
      {"Real", NS::box(2.75), 2, 2.75, true, "2.75"},
      {"StringYES", Id(u"YES"_qs), 0, 0, true, "YES"},
      {"StringTrue", Id(u"true"_qs), 0, 0, true, "true"},
      {"StringNo", Id(u"NO"_qs), 0, 0, false, "NO"},
      {"StringOne", Id(u"1"_qs), 1, 1, true, "1"},
      {"StringZeros", Id(u"  007"_qs), 7, 7, true, "  007"},
      {"StringNegative", Id(u" -12abc"_qs), -12, -12, true, " -12abc"},  // the sign is skipped: '1' is YES
      {"StringReal", Id(u"3.5"_qs), 3, 3.5, true, "3.5"},
      {"StringWord", Id(u"hello"_qs), 0, 0, false, "hello"},
      {"Array", NSArray::of({u"a"_qs}), 0, 0, false, nullptr},
  };
  HBTemporaryDefaults defaults;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    defaults->setObjectForKey(row.value, u"key"_qs);
    EXPECT_EQ(defaults->integerForKey(u"key"_qs), row.integer);
    EXPECT_EQ(defaults->doubleForKey(u"key"_qs), row.real);
    EXPECT_EQ(defaults->boolForKey(u"key"_qs), row.flag);
    EXPECT_EQ(defaults->stringForKey(u"key"_qs), row.string ? QString::fromUtf8(row.string) : QString());
  }
  defaults->setObjectForKey(NSArray::of({u"a"_qs, u"b"_qs}), u"list"_qs);
  defaults->setObjectForKey(NSArray::of({u"a"_qs, NS::box(int64_t(1))}), u"mixed"_qs);
  EXPECT_EQ(NS::count(defaults->stringArrayForKey(u"list"_qs)), 2u);
  EXPECT_FALSE(defaults->stringArrayForKey(u"mixed"_qs));
  EXPECT_EQ(NS::count(defaults->arrayForKey(u"mixed"_qs)), 2u);
  EXPECT_FALSE(defaults->dictionaryForKey(u"list"_qs));

  defaults->setBoolForKey(true, u"b"_qs);
  defaults->setIntegerForKey(-5, u"i"_qs);
  defaults->setDoubleForKey(0.25, u"d"_qs);
  EXPECT_EQ(defaults->objectForKey(u"b"_qs).as<NSNumber>()->kind(), NSNumber::KindBool);
  EXPECT_EQ(defaults->integerForKey(u"i"_qs), -5);
  EXPECT_EQ(defaults->floatForKey(u"d"_qs), 0.25f);
}

TEST(NSUserDefaults, ValuesAreCopiedAndMustBePropertyLists) {
  HBTemporaryDefaults defaults;
  Ref<NSMutableArray> list = NSMutableArray::arrayWithArray(NSArray::of({u"a"_qs}));
  defaults->setObjectForKey(list, u"list"_qs);
  list->addObject(u"b"_qs);
  EXPECT_EQ(NS::count(defaults->arrayForKey(u"list"_qs)), 1u);

  EXPECT_THROW(defaults->setObjectForKey(NSArray::of({NSNull::null()}), u"bad"_qs), HB::ExceptionBox);
  EXPECT_FALSE(defaults->objectForKey(u"bad"_qs));
}

TEST(NSUserDefaults, ArgumentsArePairsReadAsOpenStepText) {
  const Ref<NSArray> arguments = NSArray::of({u"-AppleLanguages"_qs, u"(de, en)"_qs, u"--gtest_filter=x"_qs,
                                              u"-Name"_qs, u"two words"_qs, u"-Flag"_qs, u"YES"_qs,
                                              u"-Map"_qs, u"{a = 1;}"_qs, u"-Pair"_qs, u"a = b;"_qs, u"-Dangling"_qs});
  const Ref<NSDictionary> domain = NSUserDefaults::argumentDomainFromArguments(arguments);
  EXPECT_TRUE(NS::isEqual(domain->objectForKey(u"AppleLanguages"_qs), NSArray::of({u"de"_qs, u"en"_qs})));
  EXPECT_EQ(NS::description(domain->objectForKey(u"Name"_qs)), u"two words"_qs);
  EXPECT_EQ(NS::description(domain->objectForKey(u"Flag"_qs)), u"YES"_qs);
  EXPECT_TRUE(NS::isEqual(domain->objectForKey(u"Map"_qs), NSDictionary::of({{u"a"_qs, u"1"_qs}})));
  EXPECT_EQ(NS::description(domain->objectForKey(u"Pair"_qs)), u"a = b;"_qs);  // no braces: kept as typed
  EXPECT_FALSE(domain->objectForKey(u"-gtest_filter=x"_qs));
  EXPECT_FALSE(domain->objectForKey(u"Dangling"_qs));
  EXPECT_EQ(domain->count(), 5u);
}

TEST(NSUserDefaults, SuitesRefuseNamesThatAreNoPlainFileName) {
  for (const QString& name : {u""_qs, u"."_qs, u".."_qs, u"a/b"_qs, u"../escape"_qs, NSGlobalDomain.string()}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(NSUserDefaults::alloc()->initWithSuiteName(name));
  }
}

// MARK: Persistence

TEST(NSUserDefaults, SynchronizeWritesOneXMLFilePerDomain) {
  HBTemporaryDefaults defaults;
  defaults->setObjectForKey(u"Übersicht"_qs, u"title"_qs);
  defaults->setIntegerForKey(3, u"count"_qs);
  ASSERT_TRUE(defaults->synchronize());
  QFile file(defaults.pathOfDomain(defaults.suiteName()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("<?xml"));
  EXPECT_TRUE(NS::isEqual(readPlistFile(defaults.pathOfDomain(defaults.suiteName())),
                          NSDictionary::of({{u"title"_qs, u"Übersicht"_qs}, {u"count"_qs, NS::box(int64_t(3))}})));
}

TEST(NSUserDefaults, DatesAndDataSurviveTheFile) {
  HBTemporaryDefaults defaults;
  defaults->setObjectForKey(NSData::dataWithData(QByteArray("\x01\x02", 2)), u"data"_qs);
  defaults->setObjectForKey(NSDate::dateWithTimeIntervalSinceReferenceDate(600.0), u"date"_qs);
  EXPECT_THROW(defaults->setObjectForKey(NSDate::distantFuture(), u"far"_qs), HB::ExceptionBox);
  ASSERT_TRUE(defaults->synchronize());
  const Ref<NSDictionary> stored = readPlistFile(defaults.pathOfDomain(defaults.suiteName())).as<NSDictionary>();
  ASSERT_TRUE(stored);
  EXPECT_EQ(Boxing<QByteArray>::unbox(stored->objectForKey(u"data"_qs)), QByteArray("\x01\x02", 2));
  EXPECT_EQ(stored->objectForKey(u"date"_qs).as<NSDate>()->timeIntervalSinceReferenceDate(), 600.0);
  EXPECT_EQ(defaults->dataForKey(u"data"_qs), QByteArray("\x01\x02", 2));
  EXPECT_TRUE(defaults->dataForKey(u"date"_qs).isNull());
}

TEST(NSUserDefaults, AnotherInstanceOfTheSuiteSeesStoredValues) {
  HBTemporaryDefaults defaults;
  defaults->setObjectForKey(u"kept"_qs, u"a"_qs);
  ASSERT_TRUE(defaults->synchronize());
  Ref<NSUserDefaults> second = defaults.makeAnotherInstance();
  EXPECT_EQ(second->stringForKey(u"a"_qs), u"kept"_qs);
  second->setObjectForKey(u"from second"_qs, u"b"_qs);
  EXPECT_EQ(defaults->stringForKey(u"b"_qs), u"from second"_qs);  // one store per file in a process
}

TEST(NSUserDefaults, ReadsFilesWrittenBeforeTheProcessStarted) {
  HBTemporaryDefaults defaults;
  // A suite name never used in this process, so nothing of it is cached.
  const QString suite = defaults.suiteName() + u".fresh"_qs;
  writePlistFile(defaults.folder() + u'/' + suite + u".plist"_qs,
                 NSDictionary::of({{u"stored"_qs, NSArray::of({NS::box(1.5)})}}));
  Ref<NSUserDefaults> fresh = NSUserDefaults::alloc()->initWithSuiteNameStorageFolder(suite, defaults.folder());
  EXPECT_TRUE(NS::isEqual(fresh->objectForKey(u"stored"_qs), NSArray::of({NS::box(1.5)})));
}

TEST(NSUserDefaults, SynchronizeMergesOtherWritersChangesWithOwnUnsavedKeys) {
  HBTemporaryDefaults defaults;
  const QString path = defaults.pathOfDomain(defaults.suiteName());
  defaults->setObjectForKey(u"1"_qs, u"old"_qs);
  ASSERT_TRUE(defaults->synchronize());
  defaults->setObjectForKey(u"mine"_qs, u"unsaved"_qs);
  // Another process rewrites the file meanwhile (different size, so the change is seen
  // even within one timestamp tick).
  writePlistFile(path, NSDictionary::of({{u"old"_qs, u"changed elsewhere"_qs}, {u"theirs"_qs, u"x"_qs}}));
  ASSERT_TRUE(defaults->synchronize());
  EXPECT_EQ(defaults->stringForKey(u"old"_qs), u"changed elsewhere"_qs);
  EXPECT_EQ(defaults->stringForKey(u"theirs"_qs), u"x"_qs);
  EXPECT_EQ(defaults->stringForKey(u"unsaved"_qs), u"mine"_qs);
  EXPECT_TRUE(NS::isEqual(readPlistFile(path), NSDictionary::of({{u"old"_qs, u"changed elsewhere"_qs},
                                                                 {u"theirs"_qs, u"x"_qs},
                                                                 {u"unsaved"_qs, u"mine"_qs}})));
}

TEST(NSUserDefaults, CorruptFilesReadAsEmptyDomains) {
  HBTemporaryDefaults defaults;
  const QString suite = defaults.suiteName() + u".corrupt"_qs;
  QFile file(defaults.folder() + u'/' + suite + u".plist"_qs);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<?xml version=\"1.0\"?><plist><dict><key>a</key>");
  file.close();
  Ref<NSUserDefaults> reader = NSUserDefaults::alloc()->initWithSuiteNameStorageFolder(suite, defaults.folder());
  EXPECT_FALSE(reader->objectForKey(u"a"_qs));
  reader->setObjectForKey(u"b"_qs, u"a"_qs);
  EXPECT_TRUE(reader->synchronize());
  EXPECT_TRUE(NS::isEqual(readPlistFile(file.fileName()), NSDictionary::of({{u"a"_qs, u"b"_qs}})));
}

}  // namespace

namespace {

// Records what key-value observation tells it.
class TestDefaultsObserver : public NSObject {
  HB_OBJECT(TestDefaultsObserver, NSObject)
public:
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id&, const Ref<NSDictionary>& change,
                                                   void*) override {
    seen << keyPath + u'=' + NS::description(change->objectForKey(NSKeyValueChangeNewKey.string()));
  }
  QStringList seen;

protected:
  TestDefaultsObserver() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(TestDefaultsObserver, NSObject) {}

namespace {

TEST(NSUserDefaults, WritesAreObservableByKeyAndPostTheChangeNotification) {
  HBTemporaryDefaults defaults;
  Ref<TestDefaultsObserver> observer = TestDefaultsObserver::alloc();
  defaults->addObserverForKeyPathOptionsContext(observer.get(), u"zoom"_qs, NSKeyValueObservingOptionNew, nullptr);
  int posted = 0;
  Id token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectUsingBlock(
      NSUserDefaultsDidChangeNotification, Id(defaults.defaults()), [&](const Ref<NSNotification>&) { ++posted; });
  defaults->setIntegerForKey(3, u"zoom"_qs);
  defaults->setValueForKey(NS::box(4), u"zoom"_qs);
  defaults->setBoolForKey(true, u"other"_qs);
  defaults->removeObjectForKey(u"zoom"_qs);
  EXPECT_EQ(observer->seen, (QStringList{u"zoom=3"_qs, u"zoom=4"_qs, u"zoom=<null>"_qs}));
  EXPECT_EQ(posted, 4);
  EXPECT_TRUE(NS::isEqual(defaults->valueForKey(u"other"_qs), NS::box(true)));
  defaults->removeObserverForKeyPath(observer.get(), u"zoom"_qs);
  NSNotificationCenter::defaultCenter()->removeObserver(token);
}

}  // namespace
