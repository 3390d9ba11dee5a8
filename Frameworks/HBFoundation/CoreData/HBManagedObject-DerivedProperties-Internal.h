// HBManagedObject(DerivedProperties) internals shared by the derived-property, dynamic-dependency
// and saved-value sources: the tracing probes and the access-preparer call.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

class HBManagedObject;

// Static tracing probes of provider "HBFoundation" (systemtap's user-level probes, listed by
// `stap -L 'process("libHBFoundation.so").mark("*")'`). Each has a semaphore that a tracer
// raises while attached, so a disabled probe costs one test and its arguments are built only
// when it is enabled. Without <sys/sdt.h> the probes compile to nothing.
#if __has_include(<sys/sdt.h>)
#define HB_HAS_STATIC_PROBES 1
#define _SDT_HAS_SEMAPHORES 1
#include <sys/sdt.h>
extern "C" {
extern unsigned short HBFoundation_calculateValueForDerivedProperty_semaphore;
extern unsigned short HBFoundation_flushDerivedProperty_semaphore;
}
#define HB_PROBE_ENABLED(name) __builtin_expect(HBFoundation_##name##_semaphore != 0, 0)
#define HB_PROBE3(name, a, b, c) STAP_PROBE3(HBFoundation, name, a, b, c)
#else
#define HB_HAS_STATIC_PROBES 0
#define HB_PROBE_ENABLED(name) false
#define HB_PROBE3(name, a, b, c) ((void)0)
#endif

namespace HB::detail {

// Reads each object of each preparer dependency (an HBEnumerable of HBDerivedPropertyDependency)
// through its getter, with registration suspended in `object`'s context, so that values with
// delayed flushing are brought up to date, bottom-up, before `object`'s value that depends on
// them is used. Objects being deleted or without a context are skipped.
void callAccesPreparersForObject(const Id& preparers, HBManagedObject* object);

}  // namespace HB::detail
