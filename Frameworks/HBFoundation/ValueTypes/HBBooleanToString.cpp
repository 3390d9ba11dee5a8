// HBBooleanToString: "Yes" or "No" in the user's language.
#include "HBFoundation/ValueTypes/HBBooleanToString.h"

#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBBooleanToString, NSValueTransformer) {}

NSClass* HBBooleanToString::ClassMethods::transformedValueClass() const { return NSString::classObject(); }

Id HBBooleanToString::transformedValue(const Id& value) {
  const Ref<NSNumber> number = value.as<NSNumber>();
  const QString key = number && number->boolValue() ? u"Yes"_qs : u"No"_qs;
  const Ref<NSBundle> bundle = NSBundle::bundleForClass(class_());
  const Ref<HBLocalizer> localizer = bundle ? bundle->localizer() : nullptr;
  return localizer ? localizer->localizedString(key) : key;
}
