// NSError(HBExtensions): constructors for the common shapes of error, the system's user-info
// entries, derived copies, tests for well-known failures and recovery.
#include "HBFoundation/Platform/Foundation/NSError.h"

#include "HBFoundation/Errors/HBErrorComponents-Internal.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Errors/HBErrorRecoveryAttempter.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPOSIXErrorCodes.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QStringList>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The index of the recovery option chosen last, kept on the error itself.
const HBAssociationKey kLastChosenRecoveryOptionIndex{"hollbeck.lastChosenRecoveryOptionIndex"};

Ref<HBErrorComponents> componentsFor(const QString& domain, int64_t code, const Id& localizationContext) {
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(domain, code);
  components->setLocalizer(localizationContext);
  return components;
}

bool isPOSIXErrorWithCode(const NSError* error, int code) {
  return error->isInPOSIXDomain() && error->code() == code;
}

}  // namespace

// The delegate callback is reached by selector from foreign recovery attempters.
HB_ON_LOAD {
  NSClassBuilder b(NSError::classObject());
  HB_METHOD(b, "didAttemptErrorRecovery:contextInfo:", NSError, didAttemptErrorRecoveryContextInfo);
}

// MARK: Class-level constructors

Ref<NSError> NSError::errorWithDomainCodeFormatArguments(const QString& domain, int64_t code, const QString& format,
                                                         const NSFormatArguments& arguments) {
  return errorWithDomainCodeLocalizationContextFormatArguments(domain, code, Id(), format, arguments);
}

Ref<NSError> NSError::errorWithDomainCodeLocalizationContextFormatArguments(const QString& domain, int64_t code,
                                                                            const Id& localizationContext,
                                                                            const QString& format,
                                                                            const NSFormatArguments& arguments) {
  Ref<HBErrorComponents> components = componentsFor(domain, code, localizationContext);
  components->setTextForKeyWithFormatArguments(NSLocalizedDescriptionKey, format, arguments);
  return components->error();
}

Ref<NSError> NSError::errorWithDomainCodeUnderlyingErrorLocalizationContextFormatArguments(
    const QString& domain, int64_t code, const Ref<NSError>& underlyingError, const Id& localizationContext,
    const QString& format, const NSFormatArguments& arguments) {
  Ref<HBErrorComponents> components = componentsFor(domain, code, localizationContext);
  components->setUnderlyingError(underlyingError);
  components->setTextForKeyWithFormatArguments(NSLocalizedDescriptionKey, format, arguments);
  return components->error();
}

Ref<NSError> NSError::errorWithDomainCodeAffectedObjectLocalizationContextFormatArguments(
    const QString& domain, int64_t code, const Id& affectedObject, const Id& localizationContext,
    const QString& format, const NSFormatArguments& arguments) {
  Ref<HBErrorComponents> components = componentsFor(domain, code, localizationContext);
  components->setAffectedObject(affectedObject);
  components->setTextForKeyWithFormatArguments(NSLocalizedDescriptionKey, format, arguments);
  return components->error();
}

Ref<NSError> NSError::errorWithDomainCodeLocalizationContextDescriptionFailureReasonRecoverySuggestion(
    const QString& domain, int64_t code, const Id& localizationContext, const QString& description,
    const QString& failureReason, const QString& recoverySuggestion) {
  Ref<HBErrorComponents> components = componentsFor(domain, code, localizationContext);
  components->setLocalizedDescription(description);
  components->setLocalizedFailureReason(failureReason);
  components->setLocalizedRecoverySuggestion(recoverySuggestion);
  return components->error();
}

Ref<NSError> NSError::errorWithDomainCodeLocalizationContextMessageRecoverySuggestionOptionsBlock(
    const QString& domain, int64_t code, const Id& localizationContext, const QString& message,
    const QString& recoverySuggestion, const Ref<NSArray>& options, HBErrorRecoveryBlock block) {
  return errorWithDomainCodeAffectedObjectLocalizationContextMessageRecoverySuggestionOptionsUnderlyingErrorBlock(
      domain, code, Id(), localizationContext, message, recoverySuggestion, options, nullptr, std::move(block));
}

Ref<NSError> NSError::errorWithDomainCodeAffectedObjectLocalizationContextMessageRecoverySuggestionOptionsUnderlyingErrorBlock(
    const QString& domain, int64_t code, const Id& affectedObject, const Id& localizationContext,
    const QString& message, const QString& recoverySuggestion, const Ref<NSArray>& options,
    const Ref<NSError>& underlyingError, HBErrorRecoveryBlock block) {
  Ref<HBErrorComponents> components = componentsFor(domain, code, localizationContext);
  components->setAffectedObject(affectedObject);
  components->setUnderlyingError(underlyingError);
  components->setLocalizedDescription(message);
  components->setLocalizedRecoverySuggestion(recoverySuggestion);
  components->setRecoveryOptions(options);
  components->setRecoveryBlock(std::move(block));
  return components->error();
}

Ref<NSError> NSError::errorWithPOSIXerrno(int errorNumber) {
  char buffer[256];
  // The GNU strerror_r may answer a static text instead of filling the buffer.
  const char* message = ::strerror_r(errorNumber, buffer, sizeof buffer);
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(NSPOSIXErrorDomain, errorNumber);
  components->setLocalizedDescription(QString::fromUtf8(message));
  return components->error();
}

Ref<NSError> NSError::userCancelledErrorWithFormatArguments(const QString& format,
                                                            const NSFormatArguments& arguments) {
  return errorWithDomainCodeFormatArguments(NSCocoaErrorDomain, NSUserCancelledError, format, arguments);
}

Ref<NSError> NSError::unsupportedErrorWithFormatArguments(const QString& format, const NSFormatArguments& arguments) {
  return errorWithDomainCodeFormatArguments(NSCocoaErrorDomain, NSFeatureUnsupportedError, format, arguments);
}

Ref<NSError> NSError::errorForDisposedObject(const Id& object) {
  return errorWithDomainCodeAffectedObjectLocalizationContextFormat(HBErrorDomain, HBErrorCodeDisposedObject, object,
                                                                    Id(), u"%@ is disposed"_qs, object);
}

Ref<NSError> NSError::ensureError(const Ref<NSError>& error) {
  if (error) return error;
  return errorWithDomainCodeFormat(HBErrorDomain, HBErrorCodeOperationFailed, u"The operation failed"_qs);
}

Ref<NSError> NSError::ensureErrorOriginContext(const Ref<NSError>& error, const QString& origin, const Id& context) {
  Ref<NSError> ensured = ensureError(error);
  ensureErrorOriginOriginContext(&ensured, origin, context);
  return ensured;
}

bool NSError::ensureErrorOriginOriginContext(Ref<NSError>* error, const QString& origin, const Id& context) {
  if (!error || !*error) return false;
  if ((*error)->userInfo()->objectForKey(HBErrorOriginErrorKey.string())) return true;
  Ref<HBErrorComponents> components = (*error)->components();
  components->setErrorOrigin(HB::detail::errorOriginFromPath(origin));
  if (context) components->setValueForKey(NS::stringWithFormat(u"%@"_qs, context), HBErrorContextErrorKey);
  *error = components->error();
  return true;
}

Ref<NSError> NSError::ensureErrorWithErrorsOrigin(const Ref<NSArray>& errors, const QString& origin) {
  Ref<NSError> error;
  if (NS::count(errors) > 0) {
    error = singleErrorWithErrorsLocalizationContextFormat(errors, Id(),
                                                           u"The operation failed with multiple errors"_qs);
    ensureErrorOriginOriginContext(&error, origin, Id());
    return error;
  }
  Ref<HBErrorComponents> components = HBErrorComponents::alloc()->initWithDomainCodeOrigin(
      HBErrorDomain, HBErrorCodeOperationFailed, HB::detail::errorOriginFromPath(origin));
  components->setLocalizedDescription(u"The operation failed"_qs);
  return components->error();
}

Ref<NSError> NSError::singleErrorWithErrorsLocalizer(const Ref<NSArray>& errors, const Id& localizer) {
  const uint64_t count = NS::count(errors);
  if (count == 0) return nullptr;
  if (count == 1) return errors->firstObject().as<NSError>();
  Ref<HBErrorComponents> components = componentsFor(HBErrorDomain, HBErrorCodeMultipleErrors, localizer);
  components->setUnderlyingErrors(errors);
  components->setLocalizedDescription(u"error.multipleErrors.description"_qs);
  components->setLocalizedRecoverySuggestion(u"error.multipleErrors.recovery"_qs);
  return components->error();
}

Ref<NSError> NSError::singleErrorWithErrorsLocalizationContextFormatArguments(const Ref<NSArray>& errors,
                                                                              const Id& localizationContext,
                                                                              const QString& format,
                                                                              const NSFormatArguments& arguments) {
  const uint64_t count = NS::count(errors);
  if (count == 0) return nullptr;
  if (count == 1) return errors->firstObject().as<NSError>();
  Ref<HBErrorComponents> components = componentsFor(HBErrorDomain, HBErrorCodeMultipleErrors, localizationContext);
  components->setUnderlyingErrors(errors);
  components->setTextForKeyWithFormatArguments(NSLocalizedDescriptionKey, format, arguments);
  return components->error();
}

// MARK: User-info entries and derived errors

Ref<HBErrorComponents> NSError::components() const {
  return HBErrorComponents::alloc()->initWithError(const_cast<NSError*>(this));
}

Ref<NSError> NSError::encodableError() const {
  return errorWithDomainCodeUserInfo(
      domain(), code(), NSDictionary::of({{NSLocalizedDescriptionKey.string(), localizedDescription()}}));
}

QString NSError::userPresentableDescription() const {
  QStringList parts;
  for (const HBStringConstant& key :
       {NSLocalizedDescriptionKey, NSLocalizedFailureReasonErrorKey, NSLocalizedRecoverySuggestionErrorKey}) {
    const QString text = NS::unbox<QString>(userInfo()->objectForKey(key.string()));
    if (!text.isNull() && !parts.contains(text)) parts.append(text);
  }
  return parts.isEmpty() ? QString() : parts.join(u' ');
}

Id NSError::affectedObject() const { return userInfo()->objectForKey(HBAffectedObjectErrorKey.string()); }

int64_t NSError::httpStatusCode() const {
  return NS::unbox<int64_t>(userInfo()->objectForKey(HBErrorHTTPStatusCodeKey.string()));
}

Ref<NSArray> NSError::recoveryOptions() const { return localizedRecoveryOptions(); }

uint64_t NSError::extendedRecoveryOptionsCount() const {
  return NS::unbox<uint64_t>(userInfo()->objectForKey(HBExtendedRecoveryOptionsCountErrorKey.string()));
}

HBErrorRecoveryBlock NSError::recoveryBlock() const {
  const auto box = userInfo()->objectForKey(HBErrorRecoveryBlockKey.string()).as<HBErrorRecoveryBlockBox>();
  return box ? box->block() : HBErrorRecoveryBlock();
}

HBErrorAsyncRecoveryBlock NSError::asyncRecoveryBlock() const {
  const auto box = userInfo()->objectForKey(HBErrorAsyncRecoveryBlockKey.string()).as<HBErrorAsyncRecoveryBlockBox>();
  return box ? box->block() : HBErrorAsyncRecoveryBlock();
}

bool NSError::hasRecovery() const { return recoveryBlock() || asyncRecoveryBlock() || recoveryAttempter(); }

Ref<NSError> NSError::errorByRemovingErrorsUsingPredicate(
    HB::FunctionRef<bool(const Ref<NSError>&)> predicate) const {
  const Ref<NSError> self(const_cast<NSError*>(this));
  if (predicate(self)) return nullptr;
  if (!isInHBDomain() || code() != HBErrorCodeMultipleErrors) return self;
  const Ref<NSArray> underlying = hb_underlyingErrors();
  std::vector<Id> kept;
  for (const Id& element : *underlying) {
    // Only the direct underlying errors are tested, not theirs.
    if (!predicate(element.as<NSError>())) kept.push_back(element);
  }
  if (kept.size() == underlying->count()) return self;
  if (kept.empty()) return nullptr;
  if (kept.size() == 1) return kept.front().as<NSError>();
  Ref<HBErrorComponents> components = this->components();
  components->setUnderlyingErrors(NSArray::arrayWithVector(std::move(kept)));
  return components->error();
}

Ref<NSError> NSError::errorByAppendingUserInfo(const Ref<NSDictionary>& entries) const {
  Ref<NSMutableDictionary> merged = NSMutableDictionary::dictionaryWithDictionary(userInfo());
  merged->addEntriesFromDictionary(entries);
  return errorWithDomainCodeUserInfo(domain(), code(), merged);
}

Ref<NSError> NSError::errorByAppendingUnderlyingError(const Ref<NSError>& underlyingError) const {
  Ref<HBErrorComponents> components = this->components();
  components->setUnderlyingError(underlyingError);
  return components->error();
}

Ref<NSError> NSError::errorByAppendingErrorOrigin(const QString& origin) const {
  Ref<HBErrorComponents> components = this->components();
  components->setErrorOrigin(HB::detail::errorOriginFromPath(origin));
  return components->error();
}

Ref<NSError> NSError::errorByEnsuringErrorOrigin(const QString& origin) const {
  if (userInfo()->objectForKey(HBErrorOriginErrorKey.string())) return Ref<NSError>(const_cast<NSError*>(this));
  return errorByAppendingErrorOrigin(origin);
}

Ref<NSError> NSError::hb_underlyingError() const {
  return userInfo()->objectForKey(NSUnderlyingErrorKey.string()).as<NSError>();
}

Ref<NSArray> NSError::hb_underlyingErrors() const {
  std::vector<Id> errors;
  if (Ref<NSError> single = hb_underlyingError()) errors.push_back(single);
  if (auto list = userInfo()->objectForKey(HBUnderlyingErrorsKey.string()).as<NSArray>()) {
    for (const Id& element : *list) {
      if (element.as<NSError>()) errors.push_back(element);  // a stray non-error is not an error to walk
    }
  }
  return NSArray::arrayWithVector(std::move(errors));
}

bool NSError::recursivelyEnumerateUnderlyingErrorsUsingBlock(
    HB::FunctionRef<void(const Ref<NSError>&, bool&)> block) const {
  return recursivelyEnumerateErrorsIncludingReceiverUsingBlock(false, block);
}

bool NSError::recursivelyEnumerateErrorsIncludingReceiverUsingBlock(
    bool includeReceiver, HB::FunctionRef<void(const Ref<NSError>&, bool&)> block) const {
  if (includeReceiver) {
    bool stop = false;
    block(Ref<NSError>(const_cast<NSError*>(this)), stop);
    if (stop) return false;
  }
  const Ref<NSArray> underlying = hb_underlyingErrors();  // a range-for over *temporary would free it
  for (const Id& element : *underlying) {
    if (!element.as<NSError>()->recursivelyEnumerateErrorsIncludingReceiverUsingBlock(true, block)) return false;
  }
  return true;
}

// MARK: Recovery

uint64_t NSError::lastChosenRecoveryOptionIndex() const {
  return NS::unbox<uint64_t>(NS::associatedObject(this, &kLastChosenRecoveryOptionIndex));
}

void NSError::setLastChosenRecoveryOptionIndex(uint64_t optionIndex) {
  NS::setAssociatedObject(this, &kLastChosenRecoveryOptionIndex, NSNumber::numberWithUnsignedInteger(optionIndex),
                          NSAssociationCopyNonatomic);
}

bool NSError::attemptRecoveryWithOptionIndexNextError(uint64_t optionIndex, Ref<NSError>* nextError) {
  setLastChosenRecoveryOptionIndex(optionIndex);
  const Ref<NSError> self(this);
  const Id attempter = recoveryAttempter();
  if (attempter && attempter.get() != HBErrorRecoveryAttempter::classObject()) {
    return attempter->perform<bool>(HB_SEL("attemptRecoveryFromError:optionIndex:"), self, optionIndex);
  }
  if (const HBErrorRecoveryBlock block = recoveryBlock()) return block(self, optionIndex, nextError);
  if (const HBErrorAsyncRecoveryBlock block = asyncRecoveryBlock()) {
    // Shared with the completion: a block that breaks its promise and completes later must
    // not write into a finished call.
    struct Outcome {
      std::mutex mutex;
      bool success = false;
      Ref<NSError> next;
    };
    const auto outcome = std::make_shared<Outcome>();
    block(self, optionIndex, Id(), true, [outcome](bool success, const Ref<NSError>& next) {
      std::lock_guard lock(outcome->mutex);
      outcome->success = success;
      outcome->next = next;
    });
    std::lock_guard lock(outcome->mutex);
    if (nextError) *nextError = outcome->next;
    return outcome->success;
  }
  return false;
}

void NSError::attemptRecoveryWithOptionIndexSenderCompletionHandler(uint64_t optionIndex, const Id& sender,
                                                                    HBErrorRecoveryCompletionHandler completionHandler) {
  setLastChosenRecoveryOptionIndex(optionIndex);
  const Ref<NSError> self(this);
  const auto finish = [&completionHandler](bool success, const Ref<NSError>& next) {
    if (completionHandler) completionHandler(success, next);
  };
  const Id attempter = recoveryAttempter();
  if (attempter && attempter.get() != HBErrorRecoveryAttempter::classObject()) {
    const SEL delegateForm = HB_SEL("attemptRecoveryFromError:optionIndex:delegate:didRecoverSelector:contextInfo:");
    if (attempter->respondsToSelector(delegateForm)) {
      // The box keeps the handler until the callback takes it out.
      const Ref<HBErrorRecoveryCompletionBox> context =
          HBErrorRecoveryCompletionBox::boxWithHandler(std::move(completionHandler));
      attempter->perform<void>(delegateForm, self, optionIndex, Id(self),
                               u"didAttemptErrorRecovery:contextInfo:"_qs, context);
      return;
    }
    finish(attempter->perform<bool>(HB_SEL("attemptRecoveryFromError:optionIndex:"), self, optionIndex), nullptr);
    return;
  }
  if (const HBErrorAsyncRecoveryBlock block = asyncRecoveryBlock()) {
    block(self, optionIndex, sender, false, [completionHandler](bool success, const Ref<NSError>& next) {
      if (completionHandler) completionHandler(success, next);
    });
    return;
  }
  if (const HBErrorRecoveryBlock block = recoveryBlock()) {
    Ref<NSError> next;
    const bool success = block(self, optionIndex, &next);
    finish(success, next);
    return;
  }
  finish(false, nullptr);
}

void NSError::didAttemptErrorRecoveryContextInfo(bool success, const Id& contextInfo) {
  const Ref<HBErrorRecoveryCompletionBox> box = contextInfo.as<HBErrorRecoveryCompletionBox>();
  if (!box) return;
  if (const HBErrorRecoveryCompletionHandler handler = box->takeHandler()) handler(success, nullptr);
}

// MARK: Tests for well-known failures

bool NSError::isInCocoaDomain() const { return domain() == NSCocoaErrorDomain; }
bool NSError::isInPOSIXDomain() const { return domain() == NSPOSIXErrorDomain; }
bool NSError::isInURLErrorDomain() const { return domain() == NSURLErrorDomain; }
bool NSError::isInAnyHBDomain() const { return domain().startsWith(HBErrorDomainsPrefix.string()); }

bool NSError::isUserCancelledError() const {
  if (isInCocoaDomain() && code() == NSUserCancelledError) return true;
  const Ref<NSNumber> flag = userInfo()->objectForKey(HBErrorUserDidCancelKey.string()).as<NSNumber>();
  return flag && flag->boolValue();
}

bool NSError::isNoSuchFileError() const {
  if (isInCocoaDomain()) return code() == NSFileNoSuchFileError || code() == NSFileReadNoSuchFileError;
  return isPOSIXErrorWithCode(this, ENOENT);
}

bool NSError::isFileExistsError() const {
  if (isInCocoaDomain()) return code() == NSFileWriteFileExistsError;
  return isPOSIXErrorWithCode(this, EEXIST);
}

bool NSError::isNotADirectoryError() const {
  if (isInPOSIXDomain()) return code() == ENOTDIR;
  const Ref<NSError> underlying = hb_underlyingError();
  return underlying && underlying->isNotADirectoryError();
}

bool NSError::isPOSIXResourceBusyError() const {
  if (isPOSIXErrorWithCode(this, EBUSY)) return true;
  const Ref<NSError> underlying = hb_underlyingError();
  return underlying && underlying->isPOSIXResourceBusyError();
}

bool NSError::isFileSystemTransientError() const {
  // By the platform's names: its 11, 16, 35 and 60 are these four, whatever Linux numbers them.
  if (isInPOSIXDomain()) {
    switch (code()) {
      case EDEADLK:
      case EBUSY:
      case EAGAIN:
      case ETIMEDOUT:
        return true;
      default:
        break;
    }
  }
  const Ref<NSError> underlying = hb_underlyingError();
  return underlying && underlying->isFileSystemTransientError();
}

bool NSError::isSimilarToError(const Ref<NSError>& other) const {
  return other && other->domain() == domain() && other->code() == code();
}

bool NSError::isEqualToDomainCode(const QString& domain, int64_t code) const {
  return code == this->code() && domain == this->domain();
}
