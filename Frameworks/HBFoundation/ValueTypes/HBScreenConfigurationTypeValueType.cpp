// HBScreenConfigurationTypeValueType: the five kinds of device as a closed list.
#include "HBFoundation/ValueTypes/HBScreenConfigurationTypeValueType.h"

#include "HBFoundation/ValueTypes/HBScreenConfiguration.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBScreenConfigurationTypeValueType, HBEnumValueType) {}

HBPresetValuesMode HBScreenConfigurationTypeValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
  // Frozen groups may be shared by every thread; made once and kept for the process.
  static HBValueGroup* const group = [] {
    std::vector<Id> types;
    for (int32_t type = HBScreenConfigurationTypeNone; type <= HBScreenConfigurationTypeWeb; ++type) {
      types.push_back(NSNumber::numberWithInt(type));
    }
    return HBValueGroup::groupWithValues(NSArray::arrayWithVector(std::move(types))).detach();
  }();
  if (values) *values = group;
  return HBPresetValuesModeExclusive;
}

Ref<NSArray> HBScreenConfigurationTypeValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) {
  static NSArray* const names = [] {
    std::vector<Id> texts;
    for (int32_t type = HBScreenConfigurationTypeNone; type <= HBScreenConfigurationTypeWeb; ++type) {
      texts.push_back(Id(HBScreenConfiguration::stringForType(type)));
    }
    return NSArray::arrayWithVector(std::move(texts)).detach();
  }();
  return names;
}
