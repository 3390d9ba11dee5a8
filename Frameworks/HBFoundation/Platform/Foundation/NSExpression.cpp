// NSExpression: construction, evaluation, substitution, equality and the canonical text.
#include "HBFoundation/Platform/Foundation/NSExpression.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExpression-Internal.h"
#include "HBFoundation/Platform/Foundation/NSKeyPath.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate-Internal.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <charconv>

HB_IMPLEMENT_CLASS(NSExpression, NSObject) {}

namespace {

QString join(const std::vector<Ref<NSExpression>>& items) {
  QStringList parts;
  for (const Ref<NSExpression>& e : items) parts << e->description();
  return parts.join(u", "_qs);
}

bool sameExpressions(const std::vector<Ref<NSExpression>>& a, const std::vector<Ref<NSExpression>>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Ref<NSExpression>& x, const Ref<NSExpression>& y) { return NS::isEqual(x, y); });
}

// The infix spelling and precedence of the arithmetic functions; nullptr for the others.
struct InfixOperator {
  const char* selector;
  const char* symbol;
  int precedence;
};
const InfixOperator* infixOperator(const QString& selector) {
  static const InfixOperator operators[] = {
      {"add:to:", "+", 1}, {"from:subtract:", "-", 1}, {"multiply:by:", "*", 2},
      {"divide:by:", "/", 2}, {"raise:toPower:", "**", 3},
  };
  for (const InfixOperator& op : operators) {
    if (selector == QLatin1String(op.selector)) return &op;
  }
  return nullptr;
}

int precedenceOf(const Ref<NSExpression>& e) {
  if (e->expressionType() != NSFunctionExpressionType || e->operand()) return 100;
  const InfixOperator* op = infixOperator(e->function());
  return op ? op->precedence : 100;
}

QString parenthesised(const Ref<NSExpression>& e, bool needed) {
  return needed ? u'(' + e->description() + u')' : e->description();
}

}  // namespace

namespace HB::detail {

QString predicateNumberText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString predicateConstantText(const Id& value) {
  if (!value || NS::isNull(value)) return QStringLiteral("nil");
  if (auto* s = dynamic_cast<const NSString*>(value.get())) return quotedPredicateString(s->string());
  if (auto* n = dynamic_cast<const NSNumber*>(value.get())) {
    return n->kind() == NSNumber::KindDouble ? predicateNumberText(n->doubleValue()) : n->description();
  }
  if (auto* d = dynamic_cast<const NSDate*>(value.get())) {
    return QStringLiteral("CAST(%1, \"NSDate\")").arg(predicateNumberText(d->timeIntervalSinceReferenceDate()));
  }
  std::vector<Id> elements;
  if (auto* a = dynamic_cast<const NSArray*>(value.get())) {
    elements = a->vector();
  } else if (auto* set = dynamic_cast<const NSSet*>(value.get())) {
    elements = set->allObjects()->vector();
  } else {
    return value->description();
  }
  QStringList parts;
  for (const Id& e : elements) parts << predicateConstantText(e);
  return u'{' + parts.join(u", "_qs) + u'}';
}

}  // namespace HB::detail

const Ref<NSExpression>& NSExpression::nullExpression() {
  static const Ref<NSExpression> none;
  return none;
}

Ref<NSExpression> NSExpression::make(NSExpressionType type) {
  Ref<NSExpression> e = alloc();
  e->type_ = type;
  return e;
}

Ref<NSExpression> NSExpression::expressionForConstantValue(const Id& value) {
  Ref<NSExpression> e = make(NSConstantValueExpressionType);
  e->value_ = value;
  return e;
}

Ref<NSExpression> NSExpression::expressionForEvaluatedObject() {
  static NSExpression* const shared = make(NSEvaluatedObjectExpressionType).detach();  // immortal
  return shared;
}

Ref<NSExpression> NSExpression::expressionForKeyPath(const QString& keyPath) {
  return expressionForKeyPathFromOperand(keyPath, nullptr);
}

Ref<NSExpression> NSExpression::expressionForKeyPathFromOperand(const QString& keyPath, const Ref<NSExpression>& operand) {
  if (keyPath.isEmpty()) NSException::raise(NSInvalidArgumentException, QStringLiteral("a key path expression needs a key path"));
  Ref<NSExpression> e = make(NSKeyPathExpressionType);
  e->keyPath_ = NSKeyPath::keyPathWithString(keyPath);
  e->operand_ = operand;
  return e;
}

Ref<NSExpression> NSExpression::expressionForVariable(const QString& name) {
  if (name.isEmpty()) NSException::raise(NSInvalidArgumentException, QStringLiteral("a variable expression needs a name"));
  Ref<NSExpression> e = make(NSVariableExpressionType);
  e->name_ = name;
  return e;
}

Ref<NSExpression> NSExpression::expressionForAggregate(std::vector<Ref<NSExpression>> elements) {
  for (const Ref<NSExpression>& element : elements) {
    if (!element) NSException::raise(NSInvalidArgumentException, QStringLiteral("an aggregate element cannot be nil"));
  }
  Ref<NSExpression> e = make(NSAggregateExpressionType);
  e->arguments_ = std::move(elements);
  return e;
}

Ref<NSExpression> NSExpression::expressionForFunctionArguments(const QString& name, std::vector<Ref<NSExpression>> arguments) {
  const HB::detail::ExpressionFunction* function = HB::detail::expressionFunctionNamed(name);
  if (!function) NSException::raise(NSInvalidArgumentException, QStringLiteral("unsupported function %1").arg(name));
  if (function->arity != int(arguments.size())) {
    NSException::raise(NSInvalidArgumentException,
                       QStringLiteral("%1 takes %2 arguments, not %3").arg(name).arg(function->arity).arg(arguments.size()));
  }
  for (const Ref<NSExpression>& argument : arguments) {
    if (!argument) NSException::raise(NSInvalidArgumentException, QStringLiteral("a function argument cannot be nil"));
  }
  Ref<NSExpression> e = make(NSFunctionExpressionType);
  e->name_ = name;
  e->arguments_ = std::move(arguments);
  return e;
}

Ref<NSExpression> NSExpression::expressionForFunctionSelectorArguments(const Ref<NSExpression>& receiver,
                                                                       const QString& selector,
                                                                       std::vector<Ref<NSExpression>> arguments) {
  if (!receiver || selector.isEmpty()) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("FUNCTION needs a receiver and a selector"));
  }
  Ref<NSExpression> e = make(NSFunctionExpressionType);
  e->name_ = selector;
  e->operand_ = receiver;
  e->arguments_ = std::move(arguments);
  return e;
}

Ref<NSExpression> NSExpression::expressionForSubqueryUsingIteratorVariablePredicate(const Ref<NSExpression>& collection,
                                                                                    const QString& variable,
                                                                                    const Ref<NSPredicate>& predicate) {
  if (!collection || variable.isEmpty() || !predicate) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("SUBQUERY needs a collection, a variable and a predicate"));
  }
  Ref<NSExpression> e = make(NSSubqueryExpressionType);
  e->operand_ = collection;
  e->name_ = variable;
  e->predicate_ = predicate;
  return e;
}

Ref<NSExpression> NSExpression::expressionForConditionalTrueExpressionFalseExpression(
    const Ref<NSPredicate>& predicate, const Ref<NSExpression>& trueExpression, const Ref<NSExpression>& falseExpression) {
  if (!predicate || !trueExpression || !falseExpression) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("TERNARY needs a predicate and two expressions"));
  }
  Ref<NSExpression> e = make(NSConditionalExpressionType);
  e->predicate_ = predicate;
  e->arguments_ = {trueExpression, falseExpression};
  return e;
}

Ref<NSExpression> NSExpression::expressionWithFormatArguments(const QString& format, const NSFormatArguments& arguments) {
  return HB::detail::parseExpressionFormat(format, HB::detail::PredicateArguments{&arguments, nullptr});
}

QString NSExpression::keyPath() const { return keyPath_ ? keyPath_->string() : QString(); }

// MARK: Evaluation

Id NSExpression::expressionValueWithObjectContext(const Id& object, const Ref<NSDictionary>& bindings) const {
  switch (type_) {
    case NSConstantValueExpressionType: return value_;
    case NSEvaluatedObjectExpressionType: return object;
    case NSVariableExpressionType: {
      Id value = bindings ? bindings->objectForKey(name_) : Id();
      if (!value) NSException::raise(NSInvalidArgumentException, QStringLiteral("no value for the variable $%1").arg(name_));
      return value;
    }
    case NSKeyPathExpressionType: {
      const Id base = operand_ ? operand_->expressionValueWithObjectContext(object, bindings) : object;
      return keyPath_->valueForObject(base);
    }
    case NSAggregateExpressionType: {
      std::vector<Id> values;
      values.reserve(arguments_.size());
      for (const Ref<NSExpression>& e : arguments_) {
        const Id value = e->expressionValueWithObjectContext(object, bindings);
        values.push_back(value ? value : Id(NSNull::null()));
      }
      return NSArray::arrayWithVector(std::move(values));
    }
    case NSFunctionExpressionType: return evaluateFunction(object, bindings);
    case NSSubqueryExpressionType: {
      const Id collection = operand_->expressionValueWithObjectContext(object, bindings);
      const std::vector<Id> elements = HB::detail::expressionCollectionElements(collection, u"SUBQUERY"_qs);
      // One dictionary for the whole walk: the iteration variable is set for each element.
      const Ref<NSMutableDictionary> scope = NSMutableDictionary::dictionaryWithDictionary(bindings);
      const Id variable(name_);
      std::vector<Id> matching;
      for (const Id& element : elements) {
        scope->setObjectForKey(element, variable);
        if (predicate_->evaluateWithObjectSubstitutionVariables(element, scope)) matching.push_back(element);
      }
      return NSArray::arrayWithVector(std::move(matching));
    }
    case NSConditionalExpressionType: {
      const bool holds = predicate_->evaluateWithObjectSubstitutionVariables(object, bindings);
      return arguments_[holds ? 0 : 1]->expressionValueWithObjectContext(object, bindings);
    }
  }
  return nullptr;
}

Id NSExpression::evaluateFunction(const Id& object, const Ref<NSDictionary>& bindings) const {
  std::vector<Id> values;
  values.reserve(arguments_.size());
  for (const Ref<NSExpression>& e : arguments_) values.push_back(e->expressionValueWithObjectContext(object, bindings));
  if (operand_) {  // FUNCTION(receiver, 'selector', …): a nil receiver answers nil, as a message to nil
    const Id receiver = operand_->expressionValueWithObjectContext(object, bindings);
    if (!receiver) return nullptr;
    return receiver->performWithArguments(NSSelectorFromString(name_), values);
  }
  return HB::detail::expressionFunctionNamed(name_)->evaluate(values);
}

// MARK: Substitution

Ref<NSExpression> NSExpression::expressionWithSubstitutionVariables(const Ref<NSDictionary>& variables) const {
  std::vector<QString> bound;
  return substitute(variables, true, bound);
}

Ref<NSExpression> NSExpression::expressionBySubstitutingVariablesIfPresent(const Ref<NSDictionary>& variables) const {
  std::vector<QString> bound;
  return substitute(variables, false, bound);
}

Ref<NSExpression> NSExpression::substitute(const Ref<NSDictionary>& variables, bool requireAll,
                                           std::vector<QString>& bound) const {
  Ref<NSExpression> self(const_cast<NSExpression*>(this));
  const auto each = [&](const Ref<NSExpression>& e) { return e ? e->substitute(variables, requireAll, bound) : e; };
  const auto eachOf = [&](const std::vector<Ref<NSExpression>>& list, bool& changed) {
    std::vector<Ref<NSExpression>> out;
    out.reserve(list.size());
    for (const Ref<NSExpression>& e : list) {
      out.push_back(each(e));
      changed = changed || out.back() != e;
    }
    return out;
  };
  switch (type_) {
    case NSConstantValueExpressionType:
    case NSEvaluatedObjectExpressionType: return self;
    case NSVariableExpressionType: {
      if (std::find(bound.begin(), bound.end(), name_) != bound.end()) return self;
      const Id value = variables ? variables->objectForKey(name_) : Id();
      if (value) return expressionForConstantValue(NS::isNull(value) ? Id() : value);
      if (requireAll) NSException::raise(NSInvalidArgumentException, QStringLiteral("no value for the variable $%1").arg(name_));
      return self;
    }
    case NSKeyPathExpressionType:
    case NSFunctionExpressionType:
    case NSAggregateExpressionType: {
      const Ref<NSExpression> operand = each(operand_);
      bool changed = operand != operand_;
      std::vector<Ref<NSExpression>> arguments = eachOf(arguments_, changed);
      if (!changed) return self;
      Ref<NSExpression> e = make(type_);
      e->keyPath_ = keyPath_;
      e->name_ = name_;
      e->operand_ = operand;
      e->arguments_ = std::move(arguments);
      return e;
    }
    case NSSubqueryExpressionType: {
      const Ref<NSExpression> collection = each(operand_);
      // The iteration variable is the subquery's own: hide any value given for it. Inside,
      // free variables without a value stay, since a predicate cannot be told which
      // variables are bound around it.
      Ref<NSDictionary> inner = variables;
      if (variables && variables->objectForKey(name_)) {
        const Ref<NSMutableDictionary> copy = NSMutableDictionary::dictionaryWithDictionary(variables);
        copy->removeObjectForKey(name_);
        inner = copy;
      }
      const Ref<NSPredicate> predicate = predicate_->predicateBySubstitutingVariablesIfPresent(inner);
      if (collection == operand_ && predicate == predicate_) return self;
      return expressionForSubqueryUsingIteratorVariablePredicate(collection, name_, predicate);
    }
    case NSConditionalExpressionType: {
      const Ref<NSPredicate> predicate = requireAll ? predicate_->predicateWithSubstitutionVariables(variables)
                                                    : predicate_->predicateBySubstitutingVariablesIfPresent(variables);
      bool changed = predicate != predicate_;
      std::vector<Ref<NSExpression>> branches = eachOf(arguments_, changed);
      if (!changed) return self;
      return expressionForConditionalTrueExpressionFalseExpression(predicate, branches[0], branches[1]);
    }
  }
  return self;
}

// MARK: Text and equality

QString NSExpression::description() const {
  switch (type_) {
    case NSConstantValueExpressionType: return HB::detail::predicateConstantText(value_);
    case NSEvaluatedObjectExpressionType: return QStringLiteral("SELF");
    case NSVariableExpressionType: return u'$' + name_;
    case NSKeyPathExpressionType:
      if (!operand_) return HB::detail::escapedPredicateKeyPath(keyPath());
      return parenthesised(operand_, precedenceOf(operand_) < 100) + u'.' + keyPath();
    case NSAggregateExpressionType: return u'{' + join(arguments_) + u'}';
    case NSFunctionExpressionType: return functionDescription();
    case NSSubqueryExpressionType:
      return QStringLiteral("SUBQUERY(%1, $%2, %3)").arg(operand_->description(), name_, predicate_->predicateFormat());
    case NSConditionalExpressionType:
      return QStringLiteral("TERNARY(%1, %2, %3)")
          .arg(predicate_->predicateFormat(), arguments_[0]->description(), arguments_[1]->description());
  }
  return QString();
}

QString NSExpression::functionDescription() const {
  if (operand_) {
    QString text = QStringLiteral("FUNCTION(%1, %2").arg(operand_->description(), HB::detail::quotedPredicateString(name_));
    for (const Ref<NSExpression>& e : arguments_) text += u", "_qs + e->description();
    return text + u')';
  }
  if (const InfixOperator* op = infixOperator(name_)) {
    // Left-associative: the right side needs parentheses at equal precedence too.
    return parenthesised(arguments_[0], precedenceOf(arguments_[0]) < op->precedence) + u' ' +
           QLatin1String(op->symbol) + u' ' + parenthesised(arguments_[1], precedenceOf(arguments_[1]) <= op->precedence);
  }
  if (name_ == u"castObject:toType:"_qs) return QStringLiteral("CAST(%1)").arg(join(arguments_));
  if (name_ == u"now"_qs) return QStringLiteral("now()");
  return name_ + u'(' + join(arguments_) + u')';
}

bool NSExpression::isEqual(const NSObject* other) const {
  if (other == this) return true;
  auto* e = dynamic_cast<const NSExpression*>(other);
  if (!e || e->type_ != type_) return false;
  return NS::isEqual(value_, e->value_) && NS::isEqual(keyPath_, e->keyPath_) && name_ == e->name_ &&
         NS::isEqual(operand_, e->operand_) && sameExpressions(arguments_, e->arguments_) &&
         NS::isEqual(predicate_, e->predicate_);
}

uint64_t NSExpression::hash() const {
  uint64_t h = 17;
  h = h * 37 + uint64_t(type_);
  h = h * 37 + NS::hash(value_);
  h = h * 37 + NS::hash(keyPath_);
  h = h * 37 + qHash(name_, 0);
  h = h * 37 + arguments_.size();
  return h;
}
