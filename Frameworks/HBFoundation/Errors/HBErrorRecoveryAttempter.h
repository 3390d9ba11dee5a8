// HBErrorRecoveryAttempter: the recovery attempter of errors that carry recovery blocks.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>

class NSError;

// The class object itself is the attempter stored under NSRecoveryAttempterErrorKey; no
// instance is ever made. Its operations are class methods in the method table, so the error
// presentation reaches them by selector as it reaches any other attempter.
class HBErrorRecoveryAttempter : public NSObject {
  HB_OBJECT(HBErrorRecoveryAttempter, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // Runs the error's asynchronous recovery; when delegate and selector are given, performs
    // the selector (named by its string) on the delegate with (success, contextInfo) afterwards.
    void attemptRecoveryFromErrorOptionIndexDelegateDidRecoverSelectorContextInfo(
        const Ref<NSError>& error, uint64_t optionIndex, const Id& delegate, const QString& didRecoverSelector,
        const Id& contextInfo);
    // The error's synchronous recovery, without a next error; false for a nil error.
    bool attemptRecoveryFromErrorOptionIndex(const Ref<NSError>& error, uint64_t optionIndex);
  };

protected:
  HBErrorRecoveryAttempter() = default;
};
