// NSPredicate-Internal: the format parser and the writer's helpers shared by the predicate
// and expression classes.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSArray;
class NSExpression;
class NSPredicate;

namespace HB::detail {

// Where the format's %@, %K, %d … take their values: a packed argument list or an array.
struct PredicateArguments {
  const NSFormatArguments* list = nullptr;
  const NSArray* array = nullptr;
};

// Both raise NSInvalidArgumentException for text that does not parse, naming the position.
Ref<NSPredicate> parsePredicateFormat(const QString& format, const PredicateArguments& arguments);
Ref<NSExpression> parseExpressionFormat(const QString& format, const PredicateArguments& arguments);

// A string literal as the writer quotes it: double quotes, with \" \\ \n \r \t and \uXXXX
// for other control characters.
QString quotedPredicateString(const QString& string);
// A key path as the writer spells it: components that are reserved words get a "#".
QString escapedPredicateKeyPath(const QString& keyPath);
// Reserved words of the grammar, compared case-insensitively.
bool isPredicateReservedWord(const QString& word);

}  // namespace HB::detail
