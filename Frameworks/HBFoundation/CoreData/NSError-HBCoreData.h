// NSError-HBCoreData: the user-info keys that NSError(HBCoreData) reads (its members are
// declared in NSError.h).
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"

// The metadata of the store that failed to open or migrate, set by the store coordinator.
HB_STRING_CONSTANT(HBOffendingStoreMetadataUserInfoKey, "HBOffendingStoreMetadataUserInfo");
// A true number on errors of cross-store relationship cycles, set by the model library.
HB_STRING_CONSTANT(HBIsCrossStoreRelationshipCycleErrorUserInfoKey, "HBIsCrossStoreRelationshipCycleErrorUserInfoKey");
