// NSUserDefaults: the search list, typed getters, and persistent domains shared per file.
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"

#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization-Internal.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

HB_IMPLEMENT_CLASS(NSUserDefaults, NSObject) {}

namespace HB::detail {

// One persistent domain: its file, the values last read or set, and the changes not yet
// written. Shared by every NSUserDefaults of the process that names the same file.
//
// States: clean (pending_ empty, replaced_ false) → dirty on a change → clean after a
// successful write. values_ always holds what readers see: the file's values with the
// pending changes applied.
class DefaultsDomainStore {
public:
  explicit DefaultsDomainStore(QString path) : path_(std::move(path)) {}

  Ref<NSDictionary> values() {
    std::lock_guard lock(mutex_);
    loadLocked();
    return values_;
  }

  void setValue(const QString& key, const Id& value) {
    std::lock_guard lock(mutex_);
    loadLocked();
    Ref<NSMutableDictionary> changed = NSMutableDictionary::dictionaryWithDictionary(values_);
    if (value) {
      changed->setObjectForKey(value, key);
    } else {
      changed->removeObjectForKey(key);
    }
    values_ = changed->copy().as<NSDictionary>();
    pending_[key] = value;
  }

  void replaceAll(const Ref<NSDictionary>& domain) {
    std::lock_guard lock(mutex_);
    loaded_ = true;
    values_ = domain ? domain : NSDictionary::dictionary();
    pending_.clear();
    replaced_ = true;
  }

  bool isDirty() {
    std::lock_guard lock(mutex_);
    return replaced_ || !pending_.empty();
  }

  // Reloads a file changed by someone else (keeping our pending changes over it), then
  // writes when there is something of ours to write.
  bool synchronize() {
    std::lock_guard lock(mutex_);
    if (!loaded_ || fileStamp() != stamp_) {
      Ref<NSMutableDictionary> merged =
          NSMutableDictionary::dictionaryWithDictionary(replaced_ ? values_ : readFile());
      if (!replaced_) {
        for (const auto& [key, value] : pending_) {
          if (value) {
            merged->setObjectForKey(value, key);
          } else {
            merged->removeObjectForKey(key);
          }
        }
      }
      values_ = merged->copy().as<NSDictionary>();
      loaded_ = true;
      stamp_ = fileStamp();
    }
    if (!replaced_ && pending_.empty()) return true;
    if (!writeFile()) return false;
    pending_.clear();
    replaced_ = false;
    return true;
  }

private:
  struct Stamp {
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;
    bool operator==(const Stamp&) const = default;
  };

  Stamp fileStamp() const {
    const QFileInfo info(path_);
    if (!info.exists()) return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch(),
            info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch()};
  }

  void loadLocked() {
    if (loaded_) return;
    values_ = readFile();
    stamp_ = fileStamp();
    loaded_ = true;
  }

  // A missing file is an empty domain. So is an unreadable or corrupt one: settings must
  // never stop the program, and the next write replaces the file with good content.
  Ref<NSDictionary> readFile() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return NSDictionary::dictionary();
    Ref<NSDictionary> read = NSPropertyListSerialization::propertyListWithDataOptionsFormatError(
                                 file.readAll(), NSPropertyListImmutable, nullptr, nullptr)
                                 .as<NSDictionary>();
    return read ? read : NSDictionary::dictionary();
  }

  bool writeFile() {
    const QByteArray data = NSPropertyListSerialization::dataWithPropertyListFormatOptionsError(
        values_, NSPropertyListXMLFormat_v1_0, 0, nullptr);
    if (data.isNull()) return false;  // values are checked when set, so this is not expected
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) return false;
    stamp_ = fileStamp();
    return true;
  }

  std::mutex mutex_;
  const QString path_;
  bool loaded_ = false;
  Ref<NSDictionary> values_;
  std::map<QString, Id> pending_;  // key → new value; nil: removed
  bool replaced_ = false;          // the whole domain was set: write values_ as they are
  Stamp stamp_;                    // of the file when last read or written
};

}  // namespace HB::detail

namespace {

using HB::detail::DefaultsDomainStore;

constexpr auto kWriteDelay = std::chrono::seconds(1);

// Every store of the process by file path, and the writer thread that saves dirty stores
// one second after the last change. Immortal: the writer and the exit flush may run while
// static objects are destroyed.
class StoreRegistry {
public:
  static StoreRegistry& shared() {
    static StoreRegistry* const registry = new StoreRegistry;
    return *registry;
  }

  std::shared_ptr<DefaultsDomainStore> storeForPath(const QString& path) {
    std::lock_guard lock(mutex_);
    auto& slot = stores_[path];
    if (!slot) slot = std::make_shared<DefaultsDomainStore>(path);
    return slot;
  }

  void scheduleWrite() {
    std::lock_guard lock(mutex_);
    deadline_ = std::chrono::steady_clock::now() + kWriteDelay;
    if (!writerStarted_) {
      writerStarted_ = true;
      std::thread([this] { runWriter(); }).detach();
      std::atexit([] { StoreRegistry::shared().flushDirty(); });
    }
    wake_.notify_one();
  }

  void flushDirty() {
    std::vector<std::shared_ptr<DefaultsDomainStore>> stores;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [path, store] : stores_) stores.push_back(store);
    }
    for (const auto& store : stores) {
      // A failed background write stays pending and is tried again by the next flush.
      if (store->isDirty()) store->synchronize();
    }
  }

private:
  void runWriter() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return deadline_.has_value(); });
      // Debounce: every change moves the deadline; write once it passes untouched.
      while (deadline_ && std::chrono::steady_clock::now() < *deadline_) wake_.wait_until(lock, *deadline_);
      deadline_.reset();
      lock.unlock();
      flushDirty();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::unordered_map<QString, std::shared_ptr<DefaultsDomainStore>> stores_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool writerStarted_ = false;
};

bool isValidDomainName(const QString& name) {
  return !name.isEmpty() && name != u"."_qs && name != u".."_qs && !name.contains(u'/') && !name.contains(QChar(0));
}

QString configurationFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

QString applicationDomainName() {
  const QString identifier = NSBundle::mainBundle()->bundleIdentifier();
  if (!identifier.isEmpty()) return identifier;
  return QFileInfo(QFileInfo(u"/proc/self/exe"_qs).canonicalFilePath()).fileName();
}

Ref<NSArray> processArguments() {
  QStringList arguments;
  if (QCoreApplication::instance()) {
    arguments = QCoreApplication::arguments();
  } else {
    QFile cmdline(u"/proc/self/cmdline"_qs);
    if (cmdline.open(QIODevice::ReadOnly)) {
      for (const QByteArray& part : cmdline.readAll().split('\0')) arguments << QString::fromLocal8Bit(part);
      if (!arguments.isEmpty() && arguments.last().isEmpty()) arguments.removeLast();
    }
  }
  std::vector<Id> boxed;
  for (qsizetype i = 1; i < arguments.size(); ++i) boxed.push_back(Id(arguments[i]));
  return NSArray::arrayWithVector(std::move(boxed));
}

Ref<NSDictionary> processArgumentDomain() {
  static const Ref<NSDictionary> domain = NSUserDefaults::argumentDomainFromArguments(processArguments());
  return domain;
}

// A deep immutable copy, so a caller's later changes to a mutable value stay out of the
// defaults; nil when something in it is no property-list value.
Id propertyListCopy(const Id& value, int depth = 0) {
  if (!value || depth > 512) return nullptr;
  if (auto string = value.as<NSString>()) return NSString::stringWithString(string->string());
  if (value.as<NSNumber>()) return value;
  if (auto array = value.as<NSArray>()) {
    std::vector<Id> elements;
    for (const Id& element : *array) {
      Id copied = propertyListCopy(element, depth + 1);
      if (!copied) return nullptr;
      elements.push_back(std::move(copied));
    }
    return NSArray::arrayWithVector(std::move(elements));
  }
  if (auto dictionary = value.as<NSDictionary>()) {
    Ref<NSMutableDictionary> copy = NSMutableDictionary::dictionary();
    for (const auto& [key, element] : *dictionary) {
      Id copied = propertyListCopy(element, depth + 1);
      if (!key.as<NSString>() || !copied) return nullptr;
      copy->setObjectForKey(copied, key);
    }
    return copy->copy();
  }
  if (value.as<NSDate>() || value.as<NSData>()) {
    // Refused here rather than at the next write: a date libplist cannot store.
    if (!NSPropertyListSerialization::propertyListIsValidForFormat(value, NSPropertyListBinaryFormat_v1_0)) return nullptr;
    return value->copy();  // NSMutableData becomes NSData
  }
  return nullptr;
}

// The platform's integer reading of a string: optional spaces and sign, then digits,
// stopping at the first other character; 0 when there are none; clamped on overflow.
int64_t integerFromString(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const int digit = text[i].unicode() - u'0';
    if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

double doubleFromString(const QString& text) {
  const QByteArray latin = text.trimmed().toLatin1();
  // strtod in the C locale reads the longest valid prefix, as the platform's doubleValue.
  return std::strtod(latin.constData(), nullptr);
}

bool boolFromString(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  while (i < text.size() && text[i] == u'0') ++i;
  if (i >= text.size()) return false;
  const char16_t c = text[i].unicode();
  return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

std::mutex gStandardMutex;
Ref<NSUserDefaults> gStandard;

}  // namespace

// MARK: Creation

Ref<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
  std::lock_guard lock(gStandardMutex);
  if (!gStandard) gStandard = NSUserDefaults::alloc()->init();
  return gStandard;
}

void NSUserDefaults::resetStandardUserDefaults() {
  Ref<NSUserDefaults> old;
  std::lock_guard lock(gStandardMutex);
  old = std::exchange(gStandard, nullptr);
}

NSUserDefaults::NSUserDefaults() = default;
NSUserDefaults::~NSUserDefaults() = default;

Ref<NSUserDefaults> NSUserDefaults::init() { return initWithDomainFolder(applicationDomainName(), configurationFolder()); }

Ref<NSUserDefaults> NSUserDefaults::initWithSuiteName(const QString& suiteName) {
  if (suiteName.isNull()) return init();
  return initWithSuiteNameStorageFolder(suiteName, configurationFolder());
}

Ref<NSUserDefaults> NSUserDefaults::initWithSuiteNameStorageFolder(const QString& suiteName, const QString& folder) {
  if (!isValidDomainName(suiteName) || suiteName == NSGlobalDomain) return nullptr;
  return initWithDomainFolder(suiteName, folder);
}

Ref<NSUserDefaults> NSUserDefaults::initWithDomainFolder(const QString& domainName, const QString& folder) {
  if (!super::init()) return nullptr;
  domainName_ = domainName;
  folder_ = folder;
  volatileDomains_[NSArgumentDomain] = processArgumentDomain();
  volatileDomains_[NSRegistrationDomain] = NSDictionary::dictionary();
  return this;
}

Ref<NSDictionary> NSUserDefaults::argumentDomainFromArguments(const Ref<NSArray>& arguments) {
  Ref<NSMutableDictionary> domain = NSMutableDictionary::dictionary();
  const uint64_t count = NS::count(arguments);
  for (uint64_t i = 0; i + 1 < count;) {
    const QString argument = NS::description(arguments->objectAtIndex(i));
    if (argument.size() < 2 || !argument.startsWith(u'-') || argument.startsWith(u"--"_qs)) {
      ++i;
      continue;
    }
    const QString text = NS::description(arguments->objectAtIndex(i + 1));
    // "(de, en)" becomes an array, "{a = b;}" a dictionary; anything that is not OpenStep
    // text (such as "two words") stays the string typed.
    Id value = HB::detail::parseOpenStepPropertyList(text, NSPropertyListImmutable, nullptr);
    if (!value || (value.as<NSDictionary>() && !text.trimmed().startsWith(u'{'))) value = Id(text);
    domain->setObjectForKey(value, argument.mid(1));
    i += 2;
  }
  return domain->copy().as<NSDictionary>();
}

std::shared_ptr<DefaultsDomainStore> NSUserDefaults::storeForDomain(const QString& domainName) {
  return StoreRegistry::shared().storeForPath(folder_ + u'/' + domainName + u".plist"_qs);
}

// MARK: Reading

std::vector<Ref<NSDictionary>> NSUserDefaults::searchList() {
  std::vector<QString> persistent;
  std::vector<Ref<NSDictionary>> list;
  {
    std::lock_guard lock(mutex_);
    list.push_back(volatileDomains_[NSArgumentDomain]);
    persistent.push_back(domainName_);
    persistent.insert(persistent.end(), suites_.begin(), suites_.end());
    persistent.push_back(NSGlobalDomain);
  }
  for (const QString& name : persistent) list.push_back(storeForDomain(name)->values());
  std::lock_guard lock(mutex_);
  list.push_back(volatileDomains_[NSRegistrationDomain]);
  return list;
}

Id NSUserDefaults::objectForKey(const QString& key) {
  if (key.isNull()) return nullptr;
  for (const Ref<NSDictionary>& domain : searchList()) {
    if (!domain) continue;
    if (Id value = domain->objectForKey(key)) return value;
  }
  return nullptr;
}

QString NSUserDefaults::stringForKey(const QString& key) {
  const Id value = objectForKey(key);
  if (auto string = value.as<NSString>()) return string->string();
  if (auto number = value.as<NSNumber>()) return number->stringValue();
  return QString();
}

Ref<NSArray> NSUserDefaults::arrayForKey(const QString& key) { return objectForKey(key).as<NSArray>(); }

Ref<NSDictionary> NSUserDefaults::dictionaryForKey(const QString& key) { return objectForKey(key).as<NSDictionary>(); }

QByteArray NSUserDefaults::dataForKey(const QString& key) {
  const Ref<NSData> data = objectForKey(key).as<NSData>();
  return data ? data->data() : QByteArray();
}

Ref<NSArray> NSUserDefaults::stringArrayForKey(const QString& key) {
  Ref<NSArray> array = arrayForKey(key);
  if (!array) return nullptr;
  for (const Id& element : *array) {
    if (!element.as<NSString>()) return nullptr;
  }
  return array;
}

int64_t NSUserDefaults::integerForKey(const QString& key) {
  const Id value = objectForKey(key);
  if (auto number = value.as<NSNumber>()) return number->integerValue();
  if (auto string = value.as<NSString>()) return integerFromString(string->string());
  return 0;
}

double NSUserDefaults::doubleForKey(const QString& key) {
  const Id value = objectForKey(key);
  if (auto number = value.as<NSNumber>()) return number->doubleValue();
  if (auto string = value.as<NSString>()) return doubleFromString(string->string());
  return 0;
}

bool NSUserDefaults::boolForKey(const QString& key) {
  const Id value = objectForKey(key);
  if (auto number = value.as<NSNumber>()) return number->boolValue();
  if (auto string = value.as<NSString>()) return boolFromString(string->string());
  return false;
}

Ref<NSDictionary> NSUserDefaults::dictionaryRepresentation() {
  Ref<NSMutableDictionary> merged = NSMutableDictionary::dictionary();
  const std::vector<Ref<NSDictionary>> list = searchList();
  // Last to first, so earlier domains win.
  for (auto it = list.rbegin(); it != list.rend(); ++it) merged->addEntriesFromDictionary(*it);
  return merged->copy().as<NSDictionary>();
}

// MARK: Writing

void NSUserDefaults::setObjectForKey(const Id& value, const QString& key) {
  HBAssert(!key.isNull(), "setObjectForKey needs a key");
  Id copied;
  if (value) {
    copied = propertyListCopy(value);
    if (!copied) {
      NSException::raiseFormat(NSInvalidArgumentException,
                               u"Attempt to insert non-property list object %@ for key %@"_qs, value, key);
    }
  }
  QString domainName;
  {
    std::lock_guard lock(mutex_);
    domainName = domainName_;
  }
  // Observers see the key as a key path, as on the platform; then the notification goes out.
  willChangeValueForKey(key);
  storeForDomain(domainName)->setValue(key, copied);
  didChangeValueForKey(key);
  StoreRegistry::shared().scheduleWrite();
  NSNotificationCenter::defaultCenter()->postNotificationNameObject(NSUserDefaultsDidChangeNotification, this);
}

Id NSUserDefaults::valueForKey(const QString& key) { return objectForKey(key); }

void NSUserDefaults::setValueForKey(const Id& value, const QString& key) { setObjectForKey(value, key); }

void NSUserDefaults::removeObjectForKey(const QString& key) { setObjectForKey(nullptr, key); }
void NSUserDefaults::setIntegerForKey(int64_t value, const QString& key) { setObjectForKey(NS::box(value), key); }
void NSUserDefaults::setDoubleForKey(double value, const QString& key) { setObjectForKey(NS::box(value), key); }
void NSUserDefaults::setBoolForKey(bool value, const QString& key) { setObjectForKey(NS::box(value), key); }

void NSUserDefaults::registerDefaults(const Ref<NSDictionary>& registrationDictionary) {
  std::lock_guard lock(mutex_);
  Ref<NSMutableDictionary> merged = NSMutableDictionary::dictionaryWithDictionary(volatileDomains_[NSRegistrationDomain]);
  merged->addEntriesFromDictionary(registrationDictionary);
  volatileDomains_[NSRegistrationDomain] = merged->copy().as<NSDictionary>();
}

// MARK: Domains

void NSUserDefaults::addSuiteNamed(const QString& suiteName) {
  if (!isValidDomainName(suiteName) || suiteName == NSGlobalDomain) return;
  std::lock_guard lock(mutex_);
  if (suiteName == domainName_ || std::find(suites_.begin(), suites_.end(), suiteName) != suites_.end()) return;
  suites_.push_back(suiteName);
}

void NSUserDefaults::removeSuiteNamed(const QString& suiteName) {
  std::lock_guard lock(mutex_);
  std::erase(suites_, suiteName);
}

Ref<NSArray> NSUserDefaults::volatileDomainNames() {
  std::lock_guard lock(mutex_);
  std::vector<Id> names;
  for (const auto& [name, domain] : volatileDomains_) names.push_back(Id(name));
  return NSArray::arrayWithVector(std::move(names));
}

Ref<NSDictionary> NSUserDefaults::volatileDomainForName(const QString& domainName) {
  std::lock_guard lock(mutex_);
  auto it = volatileDomains_.find(domainName);
  return it == volatileDomains_.end() ? nullptr : it->second;
}

void NSUserDefaults::setVolatileDomainForName(const Ref<NSDictionary>& domain, const QString& domainName) {
  HBAssert(domain && !domainName.isEmpty(), "setVolatileDomainForName needs a domain and a name");
  Ref<NSDictionary> copied = propertyListCopy(domain).as<NSDictionary>();
  if (!copied) NSException::raiseFormat(NSInvalidArgumentException, u"Volatile domain %@ is no property list"_qs, domainName);
  std::lock_guard lock(mutex_);
  volatileDomains_[domainName] = copied;
}

void NSUserDefaults::removeVolatileDomainForName(const QString& domainName) {
  std::lock_guard lock(mutex_);
  volatileDomains_.erase(domainName);
}

Ref<NSDictionary> NSUserDefaults::persistentDomainForName(const QString& domainName) {
  if (!isValidDomainName(domainName)) return nullptr;
  Ref<NSDictionary> values = storeForDomain(domainName)->values();
  return values->count() ? values : nullptr;
}

void NSUserDefaults::setPersistentDomainForName(const Ref<NSDictionary>& domain, const QString& domainName) {
  HBAssert(isValidDomainName(domainName), "invalid persistent domain name %@", domainName);
  Ref<NSDictionary> copied = domain ? propertyListCopy(domain).as<NSDictionary>() : NSDictionary::dictionary();
  if (!copied) NSException::raiseFormat(NSInvalidArgumentException, u"Persistent domain %@ is no property list"_qs, domainName);
  storeForDomain(domainName)->replaceAll(copied);
  StoreRegistry::shared().scheduleWrite();
}

void NSUserDefaults::removePersistentDomainForName(const QString& domainName) {
  if (!isValidDomainName(domainName)) return;
  storeForDomain(domainName)->replaceAll(nullptr);
  StoreRegistry::shared().scheduleWrite();
}

bool NSUserDefaults::synchronize() {
  std::vector<QString> names;
  {
    std::lock_guard lock(mutex_);
    names.push_back(domainName_);
    names.insert(names.end(), suites_.begin(), suites_.end());
    names.push_back(NSGlobalDomain);
  }
  bool written = true;
  for (const QString& name : names) written = storeForDomain(name)->synchronize() && written;
  return written;
}
