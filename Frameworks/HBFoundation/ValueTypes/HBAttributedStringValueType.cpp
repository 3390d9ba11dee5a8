// HBAttributedStringValueType: rich text to its characters and back, and the typical text.
#include "HBFoundation/ValueTypes/HBAttributedStringValueType.h"

#include "HBFoundation/ValueTypes/HBBlockFormatter.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSAttributedString.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBAttributedStringValueType, HBValueType) {}

NSClass* HBAttributedStringValueType::valueClass() { return NSAttributedString::classObject(); }

Ref<NSFormatter> HBAttributedStringValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>&, const Ref<NSDictionary>&, const Id&, const QString&) {
  static HBBlockFormatter* const shared = [] {
    Ref<HBBlockFormatter> made = HBBlockFormatter::alloc()->init();
    made->setToStringBlock([](HBBlockFormatter*, const Id& value) {
      if (const Ref<NSAttributedString> text = value.as<NSAttributedString>()) return text->string();
      const Ref<NSString> plain = value.as<NSString>();  // a plain string held by mistake still shows
      return plain ? plain->string() : QString();
    });
    made->setToObjectValueBlock([](HBBlockFormatter*, Id* value, const QString& string, QString*) {
      if (value) *value = string.isEmpty() ? Id() : Id(NSAttributedString::alloc()->initWithString(string));
      return true;
    });
    return made.detach();  // kept for the process and never changed, so any thread may use it
  }();
  return shared;
}

Ref<NSArray> HBAttributedStringValueType::typicalValuesInContext(const ProtoRef<HBValueTypeContext>&) {
  static NSAttributedString* const typical =
      NSAttributedString::alloc()->initWithString(u"A Typical String."_qs).detach();  // immutable, kept
  return NSArray::of({Id(typical)});
}
