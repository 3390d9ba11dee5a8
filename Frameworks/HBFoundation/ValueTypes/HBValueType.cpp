// HBValueType: initialisers, the shared instance per class and the formatter hook.
#include "HBFoundation/ValueTypes/HBValueType.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBValueType, NSObject) { HB_INITIALIZER(b, "init", HBValueType, init); }

namespace {
const HBAssociationKey kSharedInstance{"hollbeck.HBValueType.sharedInstance"};
}  // namespace

Ref<HBSerialDispatchQueue> HBValueType::dispatchQueue() {
  static HBSerialDispatchQueue* const queue = [] {
    Ref<HBSerialDispatchQueue> made = HBDispatchQueue::serialDispatchQueueWithLabel(u"HBValueType"_qs);
    made->retain();  // kept for the process
    return made.get();
  }();
  return queue;
}

Ref<HBValueType> HBValueType::ClassMethods::valueType() {
  Ref<HBValueType> shared;
  // Associated objects are per class object, so each subclass gets its own instance; the
  // queue makes concurrent first requests agree on one.
  dispatchQueue()->synchronouslyDispatchBlock([&] {
    shared = self()->hb_associatedObjectForKey(&kSharedInstance).as<HBValueType>();
    if (shared) return;
    // Through the registered init, so a subclass's own init gives the shared instance its defaults.
    shared = self()->createInstance(HB_SEL("init"), {}).as<HBValueType>();
    HBAssert(shared, "%@ cannot make its shared value type", self()->name());
    self()->hb_setAssociatedObjectForKeyCopy(shared, &kSharedInstance, false);
  });
  return shared;
}

Ref<HBValueType> HBValueType::init() {
  return initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(QString(), 0, nullptr, nullptr);
}

Ref<HBValueType> HBValueType::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
    const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
    HBValueCompareBlock compareBlock) {
  if (!super::init()) return nullptr;
  fallbackKeyPath_ = fallbackKeyPath;
  valueCumulationMode_ = valueCumulationMode;
  presetValuesBlock_ = std::move(presetValuesBlock);
  compareBlock_ = std::move(compareBlock);
  return this;
}

NSClass* HBValueType::valueClass() { return NSObject::classObject(); }

Ref<NSFormatter> HBValueType::formatterForContextOptionsObjectKeyPath(const Id& context,
                                                                      const Ref<NSDictionary>& options,
                                                                      const Id& object, const QString& keyPath) {
  return directFormatterForContextOptionsObjectKeyPath(context, options, object, keyPath);
}

Ref<NSFormatter> HBValueType::formatterForContext(const Id& context) {
  return formatterForContextOptionsObjectKeyPath(context, nullptr, nullptr, QString());
}

Ref<NSFormatter> HBValueType::directFormatterForContextOptionsObjectKeyPath(const Id&, const Ref<NSDictionary>&,
                                                                            const Id&, const QString&) {
  return nullptr;
}
