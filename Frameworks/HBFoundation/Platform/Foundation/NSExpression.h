// NSExpression: the values a predicate compares: constants, SELF, key paths, variables,
// aggregates, functions, subqueries and conditionals.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <utility>
#include <vector>

class NSArray;
class NSDictionary;
class NSKeyPath;
class NSPredicate;

// The platform's expression type numbers.
enum NSExpressionType : uint64_t {
  NSConstantValueExpressionType = 0,
  NSEvaluatedObjectExpressionType = 1,
  NSVariableExpressionType = 2,
  NSKeyPathExpressionType = 3,
  NSFunctionExpressionType = 4,
  NSSubqueryExpressionType = 13,
  NSAggregateExpressionType = 14,
  NSConditionalExpressionType = 20,
};

// Immutable; any thread may evaluate a shared instance; copy answers the receiver. One class
// for every type, so code that walks a tree (the SQL compiler, rewriters) reads
// expressionType() and the accessors of that type:
//   constant     constantValue() (nil for nil)
//   SELF         nothing
//   key path     keyPath() / keyPathObject(); operand() nil (the evaluated object) or the
//                expression the path starts from ("$t.done": a variable)
//   variable     variable() (the name without "$")
//   aggregate    collection(): the element expressions
//   function     function() (the selector text: "sum:", "add:to:", "now", "lowercase:",
//                "castObject:toType:", or a FUNCTION(...) selector), operand() (FUNCTION's
//                receiver; nil for the built-in ones) and arguments()
//   subquery     operand() (the collection), variable() (without "$"), predicate()
//   conditional  predicate(), trueExpression(), falseExpression()
// Where the platform answers decimal numbers (sums, averages), these answer doubles.
class NSExpression : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSExpression, NSObject)
public:
  static Ref<NSExpression> expressionForConstantValue(const Id& value);
  static Ref<NSExpression> expressionForEvaluatedObject();
  static Ref<NSExpression> expressionForKeyPath(const QString& keyPath);  // empty raises
  // A key path read from the value of `operand` (nil: from the evaluated object).
  static Ref<NSExpression> expressionForKeyPathFromOperand(const QString& keyPath, const Ref<NSExpression>& operand);
  static Ref<NSExpression> expressionForVariable(const QString& name);
  static Ref<NSExpression> expressionForAggregate(std::vector<Ref<NSExpression>> elements);
  // A built-in function by its selector ("sum:", "add:to:", "now" …); an unknown name or the
  // wrong number of arguments raises NSInvalidArgumentException.
  static Ref<NSExpression> expressionForFunctionArguments(const QString& name, std::vector<Ref<NSExpression>> arguments);
  // FUNCTION(receiver, 'selector', arguments…): performs the selector through the receiver's
  // method table.
  static Ref<NSExpression> expressionForFunctionSelectorArguments(const Ref<NSExpression>& receiver,
                                                                  const QString& selector,
                                                                  std::vector<Ref<NSExpression>> arguments);
  static Ref<NSExpression> expressionForSubqueryUsingIteratorVariablePredicate(const Ref<NSExpression>& collection,
                                                                               const QString& variable,
                                                                               const Ref<NSPredicate>& predicate);
  static Ref<NSExpression> expressionForConditionalTrueExpressionFalseExpression(const Ref<NSPredicate>& predicate,
                                                                                 const Ref<NSExpression>& trueExpression,
                                                                                 const Ref<NSExpression>& falseExpression);

  // Parses one expression of the predicate grammar ("tasks.@count + 1", "$date"); raises
  // NSInvalidArgumentException for text that does not parse.
  template <class... A>
  static Ref<NSExpression> expressionWithFormat(const QString& format, A&&... arguments) {
    return expressionWithFormatArguments(format, NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  static Ref<NSExpression> expressionWithFormatArguments(const QString& format, const NSFormatArguments& arguments);

  NSExpressionType expressionType() const { return type_; }
  const Id& constantValue() const { return value_; }
  QString keyPath() const;
  const Ref<NSKeyPath>& keyPathObject() const { return keyPath_; }
  const QString& variable() const { return name_; }
  const QString& function() const { return name_; }
  const Ref<NSExpression>& operand() const { return operand_; }
  const std::vector<Ref<NSExpression>>& arguments() const { return arguments_; }
  const std::vector<Ref<NSExpression>>& collection() const { return arguments_; }
  const Ref<NSPredicate>& predicate() const { return predicate_; }
  const Ref<NSExpression>& trueExpression() const { return arguments_.size() == 2 ? arguments_[0] : nullExpression(); }
  const Ref<NSExpression>& falseExpression() const { return arguments_.size() == 2 ? arguments_[1] : nullExpression(); }

  // The value for `object`. `bindings` (may be nil) gives the variables' values; a variable
  // without one raises NSInvalidArgumentException. Aggregates answer arrays (NSNull for
  // nil elements).
  Id expressionValueWithObjectContext(const Id& object, const Ref<NSDictionary>& bindings) const;
  // A copy with each variable that has a value in `variables` replaced by a constant;
  // variables bound by a SUBQUERY stay. A free variable without a value raises
  // NSInvalidArgumentException. The receiver when nothing changes.
  Ref<NSExpression> expressionWithSubstitutionVariables(const Ref<NSDictionary>& variables) const;
  // Same, but free variables without a value stay variables.
  Ref<NSExpression> expressionBySubstitutingVariablesIfPresent(const Ref<NSDictionary>& variables) const;

  // The canonical text: "name", "SELF", "$x", "\"a\\\"b\"", "{1, 2}", "1 + 2",
  // "sum:({1, 2})", "CAST(1.5, \"NSDate\")", "SUBQUERY(tasks, $t, $t.done == 1)".
  QString description() const override;
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<NSExpression*>(this)); }

protected:
  NSExpression() = default;

private:
  static const Ref<NSExpression>& nullExpression();
  static Ref<NSExpression> make(NSExpressionType type);
  Ref<NSExpression> substitute(const Ref<NSDictionary>& variables, bool requireAll,
                               std::vector<QString>& bound) const;
  Id evaluateFunction(const Id& object, const Ref<NSDictionary>& bindings) const;
  QString functionDescription() const;

  NSExpressionType type_ = NSConstantValueExpressionType;
  Id value_;                                // constant
  Ref<NSKeyPath> keyPath_;                  // key path
  QString name_;                            // variable, function selector, subquery variable
  Ref<NSExpression> operand_;               // key path start, FUNCTION receiver, subquery collection
  std::vector<Ref<NSExpression>> arguments_;  // aggregate elements, function arguments, TERNARY branches
  Ref<NSPredicate> predicate_;              // subquery, conditional
};
