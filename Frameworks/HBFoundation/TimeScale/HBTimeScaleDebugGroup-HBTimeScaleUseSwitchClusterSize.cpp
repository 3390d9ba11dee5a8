// HBTimeScaleDebugGroup(HBTimeScaleUseSwitchClusterSize): the time scale's own debug option.
#include "HBFoundation/DebugOptions/HBTimeScaleDebugGroup.h"

#include "HBFoundation/DebugOptions/HBDebugSwitchOption.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"

HB_DEBUG_SWITCH(HBTimeScaleUseSwitchClusterSize, false);

// Adds "createOptionHBTimeScaleUseSwitchClusterSize" to the group's declaring operations.
HB_ON_LOAD {
  meta<HBTimeScaleDebugGroup>().addDeclaringOperation(u"HBTimeScaleUseSwitchClusterSize"_qs, [](HBDebugOptionGroup* group) {
    group->addOptionWithPropertyName(
        HBDebugSwitchOption::alloc()->initWithTitleToolTipBooleanTargetDefaultValueDefaultsKeySuffixObserveUserDefaults(
            u"Use “Switch Cluster Size” for Automatic Unit Switching"_qs, u""_qs, &HBTimeScaleUseSwitchClusterSize,
            false, u"HBTimeScaleUseSwitchClusterSize"_qs, false),
        u"HBTimeScaleUseSwitchClusterSize"_qs);
  });
}
