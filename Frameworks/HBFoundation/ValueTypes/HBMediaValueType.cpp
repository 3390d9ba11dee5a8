// HBMediaValueType: media shown by name, never typed, and a sample picture.
#include "HBFoundation/ValueTypes/HBMediaValueType.h"

#include "HBFoundation/Files/HBMediaDescription.h"
#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBMediaValueType, HBValueType) {}

NSClass* HBMediaValueType::valueClass() { return HBMediaDescription::classObject(); }

Ref<NSFormatter> HBMediaValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>&, const Ref<NSDictionary>&, const Id&, const QString&) {
  static HBBlockFormatter* const shared = [] {
    Ref<HBBlockFormatter> made = HBBlockFormatter::alloc()->init();
    made->setToStringBlock([](HBBlockFormatter*, const Id& value) {
      const Ref<HBMediaDescriptionBase> media = value.as<HBMediaDescriptionBase>();
      return media ? media->name() : QString();
    });
    // Media are chosen or dropped, never typed.
    made->setToObjectValueBlock([](HBBlockFormatter*, Id*, const QString&, QString*) { return false; });
    return made.detach();  // kept for the process and never changed, so any thread may use it
  }();
  return shared;
}

Ref<NSArray> HBMediaValueType::typicalValuesInContext(const ProtoRef<HBValueTypeContext>& context) {
  const QString key = u"mediaDescription.defaultName"_qs;
  const Ref<HBLocalizer> localizer = localizerForContext(context);
  const QString name = localizer ? localizer->localizedString(key) : key;
  const Ref<HBMediaDescription> media =
      HBMediaDescription::alloc()->initWithNameSizeDigestTypeCreatedModifiedMetadata(
          name + u".jpg"_qs, 128435, u"2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"_qs, u"public.jpeg"_qs,
          nullptr, nullptr, nullptr);
  return NSArray::of({Id(media)});
}
