// NSUserDefaults: the user's settings in domains searched in the platform's order.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class NSArray;
class NSDictionary;

HB_STRING_CONSTANT(NSGlobalDomain, "NSGlobalDomain");
HB_STRING_CONSTANT(NSArgumentDomain, "NSArgumentDomain");
HB_STRING_CONSTANT(NSRegistrationDomain, "NSRegistrationDomain");
HB_STRING_CONSTANT(NSUserDefaultsDidChangeNotification, "NSUserDefaultsDidChangeNotification");

namespace HB::detail {
class DefaultsDomainStore;
}

// Reads search, first to last: the argument domain ("-key value" pairs of the command line,
// each value read as OpenStep text, else kept as typed), the application domain (the main
// bundle's identifier, or the suite), added suites, NSGlobalDomain, the registration
// domain. The argument and registration domains are volatile; every other searched domain
// is persistent, one XML property list per domain at "$XDG_CONFIG_HOME/<name>.plist".
//
// Persistent domains are shared by every instance of the process that uses the same file.
// Changes are written atomically (QSaveFile) by synchronize(), by a writer thread about one
// second after the last change, and at process exit; synchronize() also reads files that
// changed on disk, keeping this process's unsaved keys over them.
// Any thread. Departures from the platform: no inotify reload yet (synchronize() reloads);
// NSUserDefaultsDidChangeNotification is not posted and key-value observing of keys is not
// offered until the notification centre and KVO exist.
class NSUserDefaults : public NSObject {
  HB_OBJECT(NSUserDefaults, NSObject)
public:
  static Ref<NSUserDefaults> standardUserDefaults();
  // Drops the shared instance (the next call makes a new one); stored values stay.
  static void resetStandardUserDefaults();

  Ref<NSUserDefaults> init();  // the application domain
  // A suite's own domain in place of the application domain; nil for NSGlobalDomain and for
  // names that are no plain file name ("", ".", "..", names with '/'). A null name: init().
  Ref<NSUserDefaults> initWithSuiteName(const QString& suiteName);
  // Ours, for tests (HBTemporaryDefaults): a suite stored in `folder` instead of
  // $XDG_CONFIG_HOME, NSGlobalDomain included.
  Ref<NSUserDefaults> initWithSuiteNameStorageFolder(const QString& suiteName, const QString& folder);

  // MARK: Reading
  Id objectForKey(const QString& key);
  QString stringForKey(const QString& key);        // strings; numbers as their text
  Ref<NSArray> arrayForKey(const QString& key);
  Ref<NSDictionary> dictionaryForKey(const QString& key);
  Ref<NSArray> stringArrayForKey(const QString& key);  // nil unless every element is a string
  QByteArray dataForKey(const QString& key);           // null unless the value is data
  // Numbers, or strings read as the platform reads them: "12", " -3x" → -3, "YES" → 0.
  int64_t integerForKey(const QString& key);
  double doubleForKey(const QString& key);
  float floatForKey(const QString& key) { return float(doubleForKey(key)); }
  // Numbers (non-zero), or strings starting (after spaces, sign and zeros) with Y, y, T, t
  // or a digit 1–9: "YES", "true", "1".
  bool boolForKey(const QString& key);
  Ref<NSDictionary> dictionaryRepresentation();  // every searched domain merged

  // MARK: Writing (the application or suite domain)
  // nil removes; a value that is no property list raises NSInvalidArgumentException.
  void setObjectForKey(const Id& value, const QString& key);
  void removeObjectForKey(const QString& key);
  void setIntegerForKey(int64_t value, const QString& key);
  void setDoubleForKey(double value, const QString& key);
  void setFloatForKey(float value, const QString& key) { setDoubleForKey(double(value), key); }
  void setBoolForKey(bool value, const QString& key);
  // Adds to the registration domain (later calls replace earlier keys).
  void registerDefaults(const Ref<NSDictionary>& registrationDictionary);

  // Key-value coding reads and writes the defaults themselves, so a key can be observed as a
  // key path; every write also posts NSUserDefaultsDidChangeNotification with the receiver.
  Id valueForKey(const QString& key) override;
  void setValueForKey(const Id& value, const QString& key) override;

  // MARK: Domains
  void addSuiteNamed(const QString& suiteName);  // searched after the application domain
  void removeSuiteNamed(const QString& suiteName);
  Ref<NSArray> volatileDomainNames();
  Ref<NSDictionary> volatileDomainForName(const QString& domainName);  // nil when absent
  void setVolatileDomainForName(const Ref<NSDictionary>& domain, const QString& domainName);
  void removeVolatileDomainForName(const QString& domainName);
  Ref<NSDictionary> persistentDomainForName(const QString& domainName);  // nil when empty or invalid
  void setPersistentDomainForName(const Ref<NSDictionary>& domain, const QString& domainName);
  void removePersistentDomainForName(const QString& domainName);
  // Writes this instance's changed domains and reloads files changed by others; false when
  // a file could not be written.
  bool synchronize();

  // The argument domain of a command line (arguments after the program name): "-key value"
  // pairs; "--options" and a trailing "-key" without value are skipped.
  static Ref<NSDictionary> argumentDomainFromArguments(const Ref<NSArray>& arguments);

protected:
  // Out of line: the fields hold forward-declared classes.
  NSUserDefaults();
  ~NSUserDefaults() override;

private:
  Ref<NSUserDefaults> initWithDomainFolder(const QString& domainName, const QString& folder);
  std::shared_ptr<HB::detail::DefaultsDomainStore> storeForDomain(const QString& domainName);
  // The searched dictionaries, first to last, as one snapshot.
  std::vector<Ref<NSDictionary>> searchList();

  std::mutex mutex_;             // guards the fields below
  QString domainName_;           // the application domain or suite
  QString folder_;               // where persistent domains are stored
  std::vector<QString> suites_;  // added with addSuiteNamed
  std::map<QString, Ref<NSDictionary>> volatileDomains_;
};
