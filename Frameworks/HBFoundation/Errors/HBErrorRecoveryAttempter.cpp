// HBErrorRecoveryAttempter: the class-level recovery operations reached by selector.
#include "HBFoundation/Errors/HBErrorRecoveryAttempter.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBErrorRecoveryAttempter, NSObject) {
  HB_CLASS_METHOD(b, "attemptRecoveryFromError:optionIndex:delegate:didRecoverSelector:contextInfo:",
                  HBErrorRecoveryAttempter, attemptRecoveryFromErrorOptionIndexDelegateDidRecoverSelectorContextInfo);
  HB_CLASS_METHOD(b, "attemptRecoveryFromError:optionIndex:", HBErrorRecoveryAttempter,
                  attemptRecoveryFromErrorOptionIndex);
}

void HBErrorRecoveryAttempter::ClassMethods::attemptRecoveryFromErrorOptionIndexDelegateDidRecoverSelectorContextInfo(
    const Ref<NSError>& error, uint64_t optionIndex, const Id& delegate, const QString& didRecoverSelector,
    const Id& contextInfo) {
  if (!error) return;
  const SEL selector = NSSelectorFromString(didRecoverSelector);
  error->attemptRecoveryWithOptionIndexSenderCompletionHandler(
      optionIndex, Id(), [delegate, selector, contextInfo](bool success, const Ref<NSError>&) {
        // The platform's callback shape: (success, context); the next error has no place in it.
        if (delegate && selector) delegate->perform<void>(selector, success, contextInfo);
      });
}

bool HBErrorRecoveryAttempter::ClassMethods::attemptRecoveryFromErrorOptionIndex(const Ref<NSError>& error,
                                                                                 uint64_t optionIndex) {
  return error && error->attemptRecoveryWithOptionIndexNextError(optionIndex, nullptr);
}
