// NSError: an immutable failure report: domain, code and user info.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <functional>
#include <utility>

class NSArray;
class NSDictionary;
class NSError;
class HBErrorComponents;

// The blocks an error carries for its recovery (kept in the user info, so std::function).
// Recovery block: (error, chosen option index, next-error out or nullptr) → whether it recovered.
using HBErrorRecoveryBlock = std::function<bool(const Ref<NSError>&, uint64_t, Ref<NSError>*)>;
// Completion of an asynchronous recovery: (success, next error or nil).
using HBErrorRecoveryCompletionHandler = std::function<void(bool, const Ref<NSError>&)>;
// Asynchronous recovery block: (error, option index, sender or nil, synchronous, completion).
// With synchronous true the caller reads the outcome when the block returns, so the block
// calls the completion before returning; with false the caller waits for the completion.
using HBErrorAsyncRecoveryBlock =
    std::function<void(const Ref<NSError>&, uint64_t, const Id&, bool, HBErrorRecoveryCompletionHandler)>;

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
  Ref<NSDictionary> userInfo() const;  // never nil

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

  // MARK: NSError(HBExtensions)
  // Defined in HBFoundation/Extensions/NSError-HBExtensions.cpp. A localization context is an
  // object adopting HBStringLocalizing, or nil (texts stay as given); origins are source paths,
  // of which the last path component is kept.

  template <class... A>
  static Ref<NSError> errorWithDomainCodeFormat(const QString& domain, int64_t code, const QString& format,
                                                A&&... arguments) {
    return errorWithDomainCodeFormatArguments(domain, code, format,
                                              NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  static Ref<NSError> errorWithDomainCodeFormatArguments(const QString& domain, int64_t code, const QString& format,
                                                         const NSFormatArguments& arguments);
  template <class... A>
  static Ref<NSError> errorWithDomainCodeLocalizationContextFormat(const QString& domain, int64_t code,
                                                                   const Id& localizationContext,
                                                                   const QString& format, A&&... arguments) {
    return errorWithDomainCodeLocalizationContextFormatArguments(
        domain, code, localizationContext, format, NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  static Ref<NSError> errorWithDomainCodeLocalizationContextFormatArguments(const QString& domain, int64_t code,
                                                                            const Id& localizationContext,
                                                                            const QString& format,
                                                                            const NSFormatArguments& arguments);
  template <class... A>
  static Ref<NSError> errorWithDomainCodeUnderlyingErrorLocalizationContextFormat(
      const QString& domain, int64_t code, const Ref<NSError>& underlyingError, const Id& localizationContext,
      const QString& format, A&&... arguments) {
    return errorWithDomainCodeUnderlyingErrorLocalizationContextFormatArguments(
        domain, code, underlyingError, localizationContext, format,
        NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  static Ref<NSError> errorWithDomainCodeUnderlyingErrorLocalizationContextFormatArguments(
      const QString& domain, int64_t code, const Ref<NSError>& underlyingError, const Id& localizationContext,
      const QString& format, const NSFormatArguments& arguments);
  template <class... A>
  static Ref<NSError> errorWithDomainCodeAffectedObjectLocalizationContextFormat(
      const QString& domain, int64_t code, const Id& affectedObject, const Id& localizationContext,
      const QString& format, A&&... arguments) {
    return errorWithDomainCodeAffectedObjectLocalizationContextFormatArguments(
        domain, code, affectedObject, localizationContext, format,
        NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  static Ref<NSError> errorWithDomainCodeAffectedObjectLocalizationContextFormatArguments(
      const QString& domain, int64_t code, const Id& affectedObject, const Id& localizationContext,
      const QString& format, const NSFormatArguments& arguments);
  static Ref<NSError> errorWithDomainCodeLocalizationContextDescriptionFailureReasonRecoverySuggestion(
      const QString& domain, int64_t code, const Id& localizationContext, const QString& description,
      const QString& failureReason, const QString& recoverySuggestion);
  static Ref<NSError> errorWithDomainCodeLocalizationContextMessageRecoverySuggestionOptionsBlock(
      const QString& domain, int64_t code, const Id& localizationContext, const QString& message,
      const QString& recoverySuggestion, const Ref<NSArray>& options, HBErrorRecoveryBlock block);
  static Ref<NSError> errorWithDomainCodeAffectedObjectLocalizationContextMessageRecoverySuggestionOptionsUnderlyingErrorBlock(
      const QString& domain, int64_t code, const Id& affectedObject, const Id& localizationContext,
      const QString& message, const QString& recoverySuggestion, const Ref<NSArray>& options,
      const Ref<NSError>& underlyingError, HBErrorRecoveryBlock block);
  // NSPOSIXErrorDomain with the Linux errno as code and the system's message for it.
  static Ref<NSError> errorWithPOSIXerrno(int errorNumber);
  template <class... A>
  static Ref<NSError> userCancelledErrorWithFormat(const QString& format, A&&... arguments) {
    return userCancelledErrorWithFormatArguments(format, NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  static Ref<NSError> userCancelledErrorWithFormatArguments(const QString& format, const NSFormatArguments& arguments);
  template <class... A>
  static Ref<NSError> unsupportedErrorWithFormat(const QString& format, A&&... arguments) {
    return unsupportedErrorWithFormatArguments(format, NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  static Ref<NSError> unsupportedErrorWithFormatArguments(const QString& format, const NSFormatArguments& arguments);
  static Ref<NSError> errorForDisposedObject(const Id& object);
  // The error, or for nil a new "The operation failed" error (foundation domain, code 60).
  static Ref<NSError> ensureError(const Ref<NSError>& error);
  static Ref<NSError> ensureErrorOriginContext(const Ref<NSError>& error, const QString& origin, const Id& context);
  // When *error is an error without origin, replaces it by a copy with the origin (and the
  // context's description); answers whether there is an error. error may be nullptr.
  static bool ensureErrorOriginOriginContext(Ref<NSError>* error, const QString& origin, const Id& context);
  static Ref<NSError> ensureErrorWithErrorsOrigin(const Ref<NSArray>& errors, const QString& origin);
  // nil for a nil or empty list, the error itself for one, else a code-61 error over them.
  static Ref<NSError> singleErrorWithErrorsLocalizer(const Ref<NSArray>& errors, const Id& localizer);
  template <class... A>
  static Ref<NSError> singleErrorWithErrorsLocalizationContextFormat(const Ref<NSArray>& errors,
                                                                     const Id& localizationContext,
                                                                     const QString& format, A&&... arguments) {
    return singleErrorWithErrorsLocalizationContextFormatArguments(
        errors, localizationContext, format, NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  static Ref<NSError> singleErrorWithErrorsLocalizationContextFormatArguments(const Ref<NSArray>& errors,
                                                                              const Id& localizationContext,
                                                                              const QString& format,
                                                                              const NSFormatArguments& arguments);

  Ref<HBErrorComponents> components() const;
  Ref<NSError> encodableError() const;          // same domain and code, only the description
  QString userPresentableDescription() const;   // QString() when the error has none of its texts
  Id affectedObject() const;
  int64_t httpStatusCode() const;               // 0 when absent
  Ref<NSArray> recoveryOptions() const;
  uint64_t extendedRecoveryOptionsCount() const;
  HBErrorRecoveryBlock recoveryBlock() const;            // empty when absent
  HBErrorAsyncRecoveryBlock asyncRecoveryBlock() const;  // empty when absent
  bool hasRecovery() const;
  // Both record the option index first. A foreign recovery attempter wins; else the
  // synchronous form prefers the recovery block, the asynchronous form the asynchronous one.
  bool attemptRecoveryWithOptionIndexNextError(uint64_t optionIndex, Ref<NSError>* nextError);
  void attemptRecoveryWithOptionIndexSenderCompletionHandler(uint64_t optionIndex, const Id& sender,
                                                             HBErrorRecoveryCompletionHandler completionHandler);
  // The delegate callback of a foreign attempter: contextInfo is the box of the completion
  // handler handed to it, called once with (success, nil) and then released.
  void didAttemptErrorRecoveryContextInfo(bool success, const Id& contextInfo);
  uint64_t lastChosenRecoveryOptionIndex() const;  // 0 before any recovery attempt
  void setLastChosenRecoveryOptionIndex(uint64_t optionIndex);

  // nil when everything is removed; the receiver when nothing is (see the .cpp for the rules).
  Ref<NSError> errorByRemovingErrorsUsingPredicate(HB::FunctionRef<bool(const Ref<NSError>&)> predicate) const;
  Ref<NSError> errorByAppendingUserInfo(const Ref<NSDictionary>& userInfo) const;  // given entries win
  Ref<NSError> errorByAppendingUnderlyingError(const Ref<NSError>& underlyingError) const;
  Ref<NSError> errorByAppendingErrorOrigin(const QString& origin) const;
  Ref<NSError> errorByEnsuringErrorOrigin(const QString& origin) const;
  Ref<NSError> hb_underlyingError() const;
  Ref<NSArray> hb_underlyingErrors() const;  // the single one, then the list; never nil
  // Depth first, each error before its underlying errors; false when the block stopped.
  bool recursivelyEnumerateUnderlyingErrorsUsingBlock(HB::FunctionRef<void(const Ref<NSError>&, bool&)> block) const;
  bool recursivelyEnumerateErrorsIncludingReceiverUsingBlock(
      bool includeReceiver, HB::FunctionRef<void(const Ref<NSError>&, bool&)> block) const;

  bool isInCocoaDomain() const;
  bool isInPOSIXDomain() const;
  bool isInURLErrorDomain() const;
  bool isInAnyHBDomain() const;
  bool isUserCancelledError() const;
  bool isNoSuchFileError() const;
  bool isFileExistsError() const;
  bool isNotADirectoryError() const;
  bool isPOSIXResourceBusyError() const;
  bool isFileSystemTransientError() const;
  bool isSimilarToError(const Ref<NSError>& other) const;  // false for nil
  bool isEqualToDomainCode(const QString& domain, int64_t code) const;

  // MARK: NSError(HBErrorDomain)
  // Defined in HBFoundation/Extensions/NSError-HBErrorDomain.cpp.

  bool isInHBDomain() const;

protected:
  // Out of line: the header only forward-declares the dictionary its field holds.
  NSError();
  ~NSError() override;

private:
  QString domain_;
  int64_t code_ = 0;
  Ref<NSDictionary> userInfo_;
};
