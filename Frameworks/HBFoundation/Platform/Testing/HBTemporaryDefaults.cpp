// HBTemporaryDefaults: a per-test suite of user defaults in a temporary folder.
#include "HBFoundation/Platform/Testing/HBTemporaryDefaults.h"

#include <QUuid>

namespace HB::Testing {

HBTemporaryDefaults::HBTemporaryDefaults()
    : suiteName_(u"hollbeck.tests."_qs + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      defaults_(NSUserDefaults::alloc()->initWithSuiteNameStorageFolder(suiteName_, folder_.path())) {}

HBTemporaryDefaults::~HBTemporaryDefaults() {
  // Pending changes are written now, not by the writer thread after the folder is gone
  // (which would make the folder again).
  defaults_->synchronize();
}

Ref<NSUserDefaults> HBTemporaryDefaults::makeAnotherInstance() const {
  return NSUserDefaults::alloc()->initWithSuiteNameStorageFolder(suiteName_, folder_.path());
}

}  // namespace HB::Testing
