// HBRectValueType: the shared formatter of rectangles.
#include "HBFoundation/ValueTypes/HBRectValueType.h"

#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBRect.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBRectValueType, HBValueType) {}

NSClass* HBRectValueType::valueClass() { return HBRect::classObject(); }

Ref<NSFormatter> HBRectValueType::directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                                const Ref<NSDictionary>&, const Id&,
                                                                                const QString&) {
  // Never changed after it is made, so every thread may share it.
  static HBBlockFormatter* const shared = [] {
    Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
    formatter->setToStringBlock([](HBBlockFormatter*, const Id& value) -> QString {
      const Ref<HBRect> rect = value.as<HBRect>();
      return rect ? rect->stringRepresentation() : QString();
    });
    formatter->setToObjectValueBlock(
        [](HBBlockFormatter*, Id* value, const QString& string, QString* errorDescription) -> bool {
          if (string.isEmpty()) {
            if (value) *value = nullptr;
            return true;
          }
          Ref<NSError> error;
          const Id rect = HBRect::alloc()->initWithPListContextError(string, nullptr, &error);
          if (!rect) {
            if (errorDescription && error) *errorDescription = error->localizedDescription();
            return false;
          }
          if (value) *value = rect;
          return true;
        });
    return formatter.detach();
  }();
  return shared;
}
