// HBBlockFormatter: calling the blocks, and the shared pass-through formatter.
#include "HBFoundation/ValueTypes/HBBlockFormatter.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBBlockFormatter, NSFormatter) { HB_INITIALIZER(b, "init", HBBlockFormatter, init); }

Ref<HBBlockFormatter> HBBlockFormatter::passThroughStringFormatter() {
  static HBBlockFormatter* const shared = [] {
    Ref<HBBlockFormatter> made = HBBlockFormatter::alloc()->init();
    // Strings come back as they are; anything else, which a string property should not hold,
    // by its description rather than as nothing.
    made->setToStringBlock([](HBBlockFormatter*, const Id& value) {
      if (!value) return QString();
      const Ref<NSString> string = value.as<NSString>();  // unboxing another class would assert
      return string ? string->string() : NS::description(value);
    });
    made->setToObjectValueBlock([](HBBlockFormatter*, Id* value, const QString& string, QString*) {
      if (value) *value = Id(string);
      return true;
    });
    made->retain();  // kept for the process
    return made.get();
  }();
  return shared;
}

QString HBBlockFormatter::stringForObjectValue(const Id& value) {
  if (!toStringBlock_) NSException::raise(NSInternalInconsistencyException, u"HBBlockFormatter has no toString block"_qs);
  return toStringBlock_(this, value);
}

bool HBBlockFormatter::getObjectValueForStringErrorDescription(Id* value, const QString& string,
                                                               QString* errorDescription) {
  if (!toObjectValueBlock_) {
    NSException::raise(NSInternalInconsistencyException, u"HBBlockFormatter has no toObjectValue block"_qs);
  }
  return toObjectValueBlock_(this, value, string, errorDescription);
}

Id HBBlockFormatter::objectForString(const QString& string) {
  Id value;
  getObjectValueForStringErrorDescription(&value, string, nullptr);
  return value;
}
