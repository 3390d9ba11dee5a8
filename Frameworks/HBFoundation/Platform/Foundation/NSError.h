// NSError: an immutable failure report: domain, code and user info.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSArray;
class NSDictionary;

HB_STRING_CONSTANT(NSCocoaErrorDomain, "NSCocoaErrorDomain");
HB_STRING_CONSTANT(NSPOSIXErrorDomain, "NSPOSIXErrorDomain");
HB_STRING_CONSTANT(NSOSStatusErrorDomain, "NSOSStatusErrorDomain");
HB_STRING_CONSTANT(NSURLErrorDomain, "NSURLErrorDomain");

HB_STRING_CONSTANT(NSLocalizedDescriptionKey, "NSLocalizedDescription");
HB_STRING_CONSTANT(NSLocalizedFailureReasonErrorKey, "NSLocalizedFailureReason");
HB_STRING_CONSTANT(NSLocalizedRecoverySuggestionErrorKey, "NSLocalizedRecoverySuggestion");
HB_STRING_CONSTANT(NSLocalizedRecoveryOptionsErrorKey, "NSLocalizedRecoveryOptions");
HB_STRING_CONSTANT(NSRecoveryAttempterErrorKey, "NSRecoveryAttempter");
HB_STRING_CONSTANT(NSHelpAnchorErrorKey, "NSHelpAnchor");
HB_STRING_CONSTANT(NSUnderlyingErrorKey, "NSUnderlyingError");
HB_STRING_CONSTANT(NSMultipleUnderlyingErrorsKey, "NSMultipleUnderlyingErrorsKey");
HB_STRING_CONSTANT(NSFilePathErrorKey, "NSFilePath");
HB_STRING_CONSTANT(NSURLErrorKey, "NSURL");
HB_STRING_CONSTANT(NSStringEncodingErrorKey, "NSStringEncodingErrorKey");

// The platform's codes of NSCocoaErrorDomain that this system reads or writes.
enum : int64_t {
  NSFileNoSuchFileError = 4,
  NSFileLockingError = 255,
  NSFileReadUnknownError = 256,
  NSFileReadNoPermissionError = 257,
  NSFileReadInvalidFileNameError = 258,
  NSFileReadCorruptFileError = 259,
  NSFileReadNoSuchFileError = 260,
  NSFileWriteFileExistsError = 516,
  NSFileWriteNoPermissionError = 513,
  NSFileWriteOutOfSpaceError = 640,
  NSKeyValueValidationError = 1024,
  NSFormattingError = 2048,
  NSUserCancelledError = 3072,
  NSFeatureUnsupportedError = 3328,
  NSPropertyListReadCorruptError = 3840,
};

// Immutable; copy answers the receiver. The localized texts fall back as on the platform:
// a description without NSLocalizedDescriptionKey is "The operation couldn’t be completed.
// (<domain> error <code>.)", extended by the failure reason when there is one.
class NSError : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSError, NSObject)
public:
  static Ref<NSError> errorWithDomainCodeUserInfo(const QString& domain, int64_t code,
                                                  const Ref<NSDictionary>& userInfo);
  Ref<NSError> initWithDomainCodeUserInfo(const QString& domain, int64_t code, const Ref<NSDictionary>& userInfo);

  QString domain() const { return domain_; }
  int64_t code() const { return code_; }
  Ref<NSDictionary> userInfo() const { return userInfo_; }  // never nil

  QString localizedDescription() const;
  QString localizedFailureReason() const;         // QString() when absent
  QString localizedRecoverySuggestion() const;    // QString() when absent
  Ref<NSArray> localizedRecoveryOptions() const;  // nil when absent
  Id recoveryAttempter() const;
  QString helpAnchor() const;
  Ref<NSError> underlyingError() const;  // the NSUnderlyingErrorKey entry when it is an error

  bool isEqual(const NSObject* other) const override;  // domain, code and user info
  uint64_t hash() const override;
  QString description() const override;  // "Error Domain=%@ Code=%ld \"%@\" UserInfo=%@"
  Id copyWithZone(void*) const override { return Id(const_cast<NSError*>(this)); }

  // MARK: NSError(HBCoreData)

  // The store must be migrated first (incompatible schema or version hash, missing source
  // model).
  bool isNeedsMigrationError() const;
  // The same store was opened twice (the persistence framework's open error caused by
  // "Can't add the same store twice").
  bool isDoubleStoreUUIDError() const;
  // A double store, or an error the model library marked as a cross-store relationship cycle.
  bool isCrossStoreRelationshipCycleError() const;
  // The failed store's metadata from this error or the nearest underlying one; nil when none
  // has it.
  Ref<NSDictionary> offendingStoreMetadata() const;

protected:
  NSError() = default;

private:
  QString domain_;
  int64_t code_ = 0;
  Ref<NSDictionary> userInfo_;
};
