// HBStringEncodingValueType: the seven encodings of imports and exports and their names.
#include "HBFoundation/ValueTypes/HBStringEncodingValueType.h"

#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSStringEncoding.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBStringEncodingValueType, HBEnumValueType) {}

namespace {

struct Encoding {
  NSStringEncoding encoding;
  const char16_t* name;
};

// The order of the presets.
constexpr Encoding kEncodings[] = {
    {NSMacOSRomanStringEncoding, u"macintosh"},
    {NSISOLatin1StringEncoding, u"iso-8859-1"},
    {NSISOLatin2StringEncoding, u"iso-8859-2"},
    {NSWindowsCP1252StringEncoding, u"windows-1252"},
    {NSWindowsCP1250StringEncoding, u"windows-1250"},
    {NSUTF8StringEncoding, u"utf-8"},
    {NSUnicodeStringEncoding, u"utf-16"},
};

}  // namespace

HBPresetValuesMode HBStringEncodingValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
  static HBValueGroup* const encodings = [] {
    std::vector<Id> numbers;
    for (const Encoding& encoding : kEncodings)
      numbers.push_back(NSNumber::numberWithUnsignedLongLong(encoding.encoding));
    return HBValueGroup::groupWithValues(NSArray::arrayWithVector(std::move(numbers)))
        .detach();  // frozen, kept
  }();
  if (values) *values = encodings;
  return HBPresetValuesModeExclusive;
}

Ref<NSArray> HBStringEncodingValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) {
  static NSArray* const names = [] {
    std::vector<Id> made;
    for (const Encoding& encoding : kEncodings) made.push_back(Id(QString::fromUtf16(encoding.name)));
    return NSArray::arrayWithVector(std::move(made)).detach();  // kept for the process; immutable
  }();
  return names;
}

QString HBStringEncodingValueType::localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) {
  return u"valueType.stringEncoding."_qs;
}
