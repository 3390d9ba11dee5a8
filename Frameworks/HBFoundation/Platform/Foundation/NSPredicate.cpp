// NSPredicate: the factories, parsing entry points and the base class's defaults.
#include "HBFoundation/Platform/Foundation/NSPredicate.h"

#include "HBFoundation/Platform/Foundation/NSBlockPredicate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFalsePredicate.h"
#include "HBFoundation/Platform/Foundation/NSPredicate-Internal.h"
#include "HBFoundation/Platform/Foundation/NSTruePredicate.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSPredicate, NSObject) {}

Ref<NSPredicate> NSPredicate::predicateWithFormatArguments(const QString& format, const NSFormatArguments& arguments) {
  return HB::detail::parsePredicateFormat(format, HB::detail::PredicateArguments{&arguments, nullptr});
}

Ref<NSPredicate> NSPredicate::predicateWithFormatArgumentArray(const QString& format, const Ref<NSArray>& arguments) {
  return HB::detail::parsePredicateFormat(format, HB::detail::PredicateArguments{nullptr, arguments.get()});
}

Ref<NSPredicate> NSPredicate::predicateWithValue(bool value) {
  if (value) return NSTruePredicate::truePredicate();
  return NSFalsePredicate::falsePredicate();
}

Ref<NSPredicate> NSPredicate::predicateWithBlock(Block block) {
  return NSBlockPredicate::alloc()->initWithBlock(std::move(block));
}

bool NSPredicate::evaluateWithObject(const Id& object) { return evaluateWithObjectSubstitutionVariables(object, nullptr); }

// The base class stands for no condition: a subclass that does not override these is a
// programming error, as an abstract method is on the platform.
bool NSPredicate::evaluateWithObjectSubstitutionVariables(const Id&, const Ref<NSDictionary>&) {
  NSException::raise(NSInternalInconsistencyException,
                     QStringLiteral("%1 does not override evaluateWithObjectSubstitutionVariables").arg(className()));
}

QString NSPredicate::predicateFormat() const { return className(); }

// Predicates without variables (TRUE, FALSE, blocks) substitute to themselves.
Ref<NSPredicate> NSPredicate::predicateWithSubstitutionVariables(const Ref<NSDictionary>&) const {
  return Ref<NSPredicate>(const_cast<NSPredicate*>(this));
}

Ref<NSPredicate> NSPredicate::predicateBySubstitutingVariablesIfPresent(const Ref<NSDictionary>&) const {
  return Ref<NSPredicate>(const_cast<NSPredicate*>(this));
}
