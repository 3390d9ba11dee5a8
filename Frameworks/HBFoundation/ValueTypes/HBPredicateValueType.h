// HBPredicateValueType: the value type of predicates (filters and conditions).
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are NSPredicates, shown in the custom predicate format and read back from it through
// one shared formatter (NSPredicate(HBExtensions)); no text gives no value. Text that makes no
// predicate is refused with an error description: text that does not parse, placeholders that
// make no value, and the markers "%@" and "%K", which would have no arguments here.
// Immutable; any thread.
class HBPredicateValueType : public HBValueType {
  HB_OBJECT(HBPredicateValueType, HBValueType)
public:
  NSClass* valueClass() override;  // NSPredicate
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options,
                                                                 const Id& object,
                                                                 const QString& keyPath) override;

protected:
  HBPredicateValueType() = default;
};
