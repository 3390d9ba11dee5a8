// HBFoundationDebugGroup: the group of the foundation framework's debug options (switches and actions of its own).
#pragma once

#include "HBFoundation/DebugOptions/HBDebugOptionGroup.h"
#include "HBFoundation/DebugOptions/HBDebugSwitch.h"

// The switches of this group, off until the root group loads their stored state. The error
// builder's HBErrorLogStackTraceInUserInfo lives beside it (Errors/HBErrorComponents.h).
HB_DEBUG_SWITCH_DECLARE(HBRobustlyPerformLogRetries);      // the file operation retry loop logs
HB_DEBUG_SWITCH_DECLARE(HBDisablePrefetching);             // fetches skip relationship prefetching
HB_DEBUG_SWITCH_DECLARE(HBStyleBypassCache);               // colours and gradients bypass their cache
HB_DEBUG_SWITCH_DECLARE(HBEnableSignPosts);                // the sign-post log exists (read at first use)
HB_DEBUG_SWITCH_DECLARE(HBTreeControllerTraceOrphanation); // orphaned tree nodes are traced

// Empty: its options come from the declaring operations added to the class.
class HBFoundationDebugGroup : public HBDebugOptionGroup {
  HB_OBJECT(HBFoundationDebugGroup, HBDebugOptionGroup)
protected:
  HBFoundationDebugGroup() = default;
};
