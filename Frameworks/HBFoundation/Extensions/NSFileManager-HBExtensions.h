// NSFileManager-HBExtensions: the constants and helpers beside NSFileManager(HBExtensions),
// whose members are declared in Platform/Foundation/NSFileManager.h.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"

#include <cstdint>

// User-info keys of an error given up on by the retry loop: the retries made (int number)
// and the seconds since the first attempt (double number).
HB_STRING_CONSTANT(HBRobustlyPerformAttemptCountKey, "HBRobustlyPerformAttemptCount");
HB_STRING_CONSTANT(HBRobustlyPerformDurationKey, "HBRobustlyPerformDuration");

// Answers of the retry loop's error filter; any other value leaves the decision to the loop.
enum : int {
  HBRobustlyPerformNoDecision = 0,
  HBRobustlyPerformTreatAsSuccess = 1,
  HBRobustlyPerformGiveUp = 2,
};

// The retry loop's bounds: the first attempt and at most this many retries, within this time.
inline constexpr uint64_t HBRobustlyPerformMaximumRetries = 6;
inline constexpr double HBRobustlyPerformMaximumDuration = 30.0;

// HBErrorDomain code of the step-by-step folder creation: something on the path is a file.
enum : int64_t { HBErrorCodeNotADirectory = 70 };

class NSError;

namespace HB {
// Whether the failure may go away by itself, so that trying again makes sense: the error or
// one of its underlying errors is a POSIX EINTR, EAGAIN, EBUSY, EDEADLK, ETIMEDOUT or
// ETXTBSY. Missing files, permissions, full disks and existing names are not.
bool isTransientFileError(const Ref<NSError>& error);
}  // namespace HB
