// NSExpression-Internal: the built-in function table and helpers shared by the expression,
// predicate and parser files.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <vector>

namespace HB::detail {

// A built-in function of function expressions ("sum:", "add:to:", "now" …).
struct ExpressionFunction {
  int arity;
  Id (*evaluate)(const std::vector<Id>& arguments);  // raises NSInvalidArgumentException on bad values
};
// nullptr for a name that is not built in.
const ExpressionFunction* expressionFunctionNamed(const QString& selector);

// The elements of an array or set (a dictionary's values); nil gives none. Anything else
// raises NSInvalidArgumentException naming `what` (the operator or function).
std::vector<Id> expressionCollectionElements(const Id& collection, const QString& what);

// A constant as format text: "nil", quoted strings, numbers, CAST(…, "NSDate"), {…}.
QString predicateConstantText(const Id& value);
// The shortest text that reads back as the same double.
QString predicateNumberText(double value);

}  // namespace HB::detail
