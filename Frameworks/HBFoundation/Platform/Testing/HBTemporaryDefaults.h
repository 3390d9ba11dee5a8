// HBTemporaryDefaults: user defaults of one test, in a suite of their own in a temporary folder.
#pragma once

#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"

#include <QTemporaryDir>

namespace HB::Testing {

// Makes a suite with a unique name stored in a fresh temporary folder (its NSGlobalDomain
// too), so tests never see each other's settings or the user's. Writes what is pending and
// removes the folder when it goes.
class HBTemporaryDefaults {
public:
  HBTemporaryDefaults();
  ~HBTemporaryDefaults();
  HBTemporaryDefaults(const HBTemporaryDefaults&) = delete;
  HBTemporaryDefaults& operator=(const HBTemporaryDefaults&) = delete;

  const Ref<NSUserDefaults>& defaults() const { return defaults_; }
  NSUserDefaults* operator->() const { return defaults_.get(); }
  // Another object over the same suite and folder, as a second process would open it.
  Ref<NSUserDefaults> makeAnotherInstance() const;
  QString suiteName() const { return suiteName_; }
  QString folder() const { return folder_.path(); }
  QString pathOfDomain(const QString& domainName) const { return folder() + u'/' + domainName + u".plist"_qs; }

private:
  QTemporaryDir folder_;
  QString suiteName_;
  Ref<NSUserDefaults> defaults_;
};

}  // namespace HB::Testing
