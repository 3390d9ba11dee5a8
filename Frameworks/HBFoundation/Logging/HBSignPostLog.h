// HBSignPostLog: the log object for the system's points of interest.
#pragma once

#include "HBFoundation/Platform/Foundation/OSLog.h"

// The sign-post log (subsystem "hollbeck.foundation", category "PointsOfInterest"), or nil
// when sign posts are off. Decided on the first call in the process from the debug switch
// HBEnableSignPosts; switching it later takes effect at the next launch. Every call answers
// the same object. Any thread. Emit with os_signpost_interval_begin/end and
// os_signpost_event_emit, which do nothing for nil.
Ref<OSLog> osLogForSignPosts();
