// HBPredicateValueType: predicates to their custom format and back, refusing what does not parse.
#include "HBFoundation/ValueTypes/HBPredicateValueType.h"

#include "HBFoundation/ValueTypes/HBBlockFormatter.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBPredicateValueType, HBValueType) {}

NSClass* HBPredicateValueType::valueClass() { return NSPredicate::classObject(); }

Ref<NSFormatter> HBPredicateValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>&, const Ref<NSDictionary>&, const Id&, const QString&) {
  static HBBlockFormatter* const shared = [] {
    Ref<HBBlockFormatter> made = HBBlockFormatter::alloc()->init();
    made->setToStringBlock([](HBBlockFormatter*, const Id& value) {
      const Ref<NSPredicate> predicate = value.as<NSPredicate>();
      return predicate ? predicate->customPredicateFormat() : QString();
    });
    made->setToObjectValueBlock(
        [](HBBlockFormatter*, Id* value, const QString& string, QString* errorDescription) {
          if (string.isEmpty()) {
            if (value) *value = nullptr;
            return true;
          }
          // Nothing would fill the markers, so the reader would raise for them anyway; say why.
          if (NSPredicate::numberOfParameterMarkersInString(string) > 0) {
            if (errorDescription) *errorDescription = u"A condition cannot contain %@ or %K."_qs;
            return false;
          }
          try {
            const Ref<NSPredicate> predicate =
                NSPredicate::predicateWithCustomFormatArgumentArray(string, nullptr);
            if (!predicate) return false;
            if (value) *value = predicate;
            return true;
          } catch (const HB::ExceptionBox& exception) {
            if (errorDescription) *errorDescription = exception.reason();
            return false;
          }
        });
    return made.detach();  // kept for the process and never changed, so any thread may use it
  }();
  return shared;
}
