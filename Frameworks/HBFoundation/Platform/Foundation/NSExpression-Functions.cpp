// NSExpression-Functions: the built-in functions of function expressions (statistics,
// arithmetic, bitwise operations, strings, dates and CAST).
#include "HBFoundation/Platform/Foundation/NSExpression-Internal.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace HB::detail {

std::vector<Id> expressionCollectionElements(const Id& collection, const QString& what) {
  if (!collection || NS::isNull(collection)) return {};
  if (auto* array = dynamic_cast<const NSArray*>(collection.get())) return array->vector();
  if (auto* set = dynamic_cast<const NSSet*>(collection.get())) return set->allObjects()->vector();
  if (auto* dictionary = dynamic_cast<const NSDictionary*>(collection.get())) return dictionary->allValues()->vector();
  NSException::raise(NSInvalidArgumentException,
                     QStringLiteral("%1 needs an array or a set, not %2").arg(what, collection->className()));
}

namespace {

[[noreturn]] void raiseBadArgument(const char* function, const Id& value) {
  NSException::raise(NSInvalidArgumentException, QStringLiteral("%1 cannot take %2 (%3)")
                                                     .arg(QLatin1String(function), NS::description(value),
                                                          value ? value->className() : u"nil"_qs));
}

const NSNumber* numberArgument(const char* function, const Id& value) {
  auto* n = dynamic_cast<const NSNumber*>(value.get());
  if (!n) raiseBadArgument(function, value);
  return n;
}

// The numbers of a collection argument; NSNull elements are skipped.
std::vector<const NSNumber*> numbersOf(const char* function, const Id& collection, std::vector<Id>& keep) {
  keep = expressionCollectionElements(collection, QLatin1String(function));
  std::vector<const NSNumber*> numbers;
  for (const Id& e : keep) {
    if (!NS::isNull(e)) numbers.push_back(numberArgument(function, e));
  }
  return numbers;
}

bool isInteger(const NSNumber* n) { return n->kind() != NSNumber::KindDouble; }

Id sum(const std::vector<Id>& a) {
  std::vector<Id> keep;
  const auto numbers = numbersOf("sum:", a[0], keep);
  bool integral = std::all_of(numbers.begin(), numbers.end(), isInteger);
  int64_t total = 0;
  double real = 0;
  for (const NSNumber* n : numbers) {
    real += n->doubleValue();
    if (integral && __builtin_add_overflow(total, n->longLongValue(), &total)) integral = false;
  }
  return integral ? Id(NSNumber::numberWithLongLong(total)) : Id(NSNumber::numberWithDouble(real));
}

Id count(const std::vector<Id>& a) {
  return NSNumber::numberWithUnsignedLongLong(expressionCollectionElements(a[0], u"count:"_qs).size());
}

Id average(const std::vector<Id>& a) {
  std::vector<Id> keep;
  const auto numbers = numbersOf("average:", a[0], keep);
  if (numbers.empty()) return nullptr;
  double total = 0;
  for (const NSNumber* n : numbers) total += n->doubleValue();
  return NSNumber::numberWithDouble(total / double(numbers.size()));
}

Id extreme(const char* function, const Id& collection, NSComparisonResult wanted) {
  std::vector<Id> keep;
  const auto numbers = numbersOf(function, collection, keep);
  const NSNumber* best = nullptr;
  for (const NSNumber* n : numbers) {
    if (!best || n->compareNumber(best) == wanted) best = n;
  }
  return Id(const_cast<NSNumber*>(best));
}

Id minimum(const std::vector<Id>& a) { return extreme("min:", a[0], NSOrderedAscending); }
Id maximum(const std::vector<Id>& a) { return extreme("max:", a[0], NSOrderedDescending); }

// The middle number in order; for an even count, the mean of the two middle ones.
Id median(const std::vector<Id>& a) {
  std::vector<Id> keep;
  auto numbers = numbersOf("median:", a[0], keep);
  if (numbers.empty()) return nullptr;
  std::sort(numbers.begin(), numbers.end(),
            [](const NSNumber* x, const NSNumber* y) { return x->compareNumber(y) == NSOrderedAscending; });
  const size_t middle = numbers.size() / 2;
  if (numbers.size() % 2 == 1) return Id(const_cast<NSNumber*>(numbers[middle]));
  return NSNumber::numberWithDouble((numbers[middle - 1]->doubleValue() + numbers[middle]->doubleValue()) / 2);
}

// An array of the values that occur most often, in the order they first occur.
Id mode(const std::vector<Id>& a) {
  const std::vector<Id> elements = expressionCollectionElements(a[0], u"mode:"_qs);
  std::vector<std::pair<Id, size_t>> counts;
  std::unordered_map<Id, size_t, NS::EqualHash, NS::EqualTo> indexOf;
  for (const Id& e : elements) {
    if (NS::isNull(e)) continue;
    const auto [it, inserted] = indexOf.try_emplace(e, counts.size());
    if (inserted) counts.emplace_back(e, 0);
    ++counts[it->second].second;
  }
  size_t most = 0;
  for (const auto& entry : counts) most = std::max(most, entry.second);
  std::vector<Id> modes;
  for (const auto& [value, n] : counts) {
    if (n == most) modes.push_back(value);
  }
  return NSArray::arrayWithVector(std::move(modes));
}

// The population standard deviation: the root of the mean squared distance from the mean.
Id standardDeviation(const std::vector<Id>& a) {
  std::vector<Id> keep;
  const auto numbers = numbersOf("stddev:", a[0], keep);
  if (numbers.empty()) return nullptr;
  double mean = 0;
  for (const NSNumber* n : numbers) mean += n->doubleValue();
  mean /= double(numbers.size());
  double squares = 0;
  for (const NSNumber* n : numbers) squares += (n->doubleValue() - mean) * (n->doubleValue() - mean);
  return NSNumber::numberWithDouble(std::sqrt(squares / double(numbers.size())));
}

Id now(const std::vector<Id>&) { return NSDate::date(); }

Id randomNumber(const std::vector<Id>&) { return NSNumber::numberWithDouble(QRandomGenerator::global()->generateDouble()); }

Id noindex(const std::vector<Id>& a) { return a[0]; }

Id lowercase(const std::vector<Id>& a) {
  if (!a[0]) return nullptr;
  if (!isString(a[0])) raiseBadArgument("lowercase:", a[0]);
  return Id(unboxString(a[0]).toLower());
}

Id uppercase(const std::vector<Id>& a) {
  if (!a[0]) return nullptr;
  if (!isString(a[0])) raiseBadArgument("uppercase:", a[0]);
  return Id(unboxString(a[0]).toUpper());
}

template <double (*F)(double)>
Id unaryMath(const char* function, const std::vector<Id>& a) {
  if (!a[0]) return nullptr;
  return NSNumber::numberWithDouble(F(numberArgument(function, a[0])->doubleValue()));
}

Id absolute(const std::vector<Id>& a) {
  if (!a[0]) return nullptr;
  const NSNumber* n = numberArgument("abs:", a[0]);
  if (n->kind() == NSNumber::KindDouble) return NSNumber::numberWithDouble(std::fabs(n->doubleValue()));
  if (n->kind() == NSNumber::KindUInt64) return a[0];
  const int64_t v = n->longLongValue();
  return v == INT64_MIN ? Id(NSNumber::numberWithDouble(-double(v))) : Id(NSNumber::numberWithLongLong(v < 0 ? -v : v));
}

// Integers keep their kind; a double loses its fraction.
Id truncated(const std::vector<Id>& a) {
  if (!a[0]) return nullptr;
  const NSNumber* n = numberArgument("trunc:", a[0]);
  return isInteger(n) ? a[0] : Id(NSNumber::numberWithDouble(std::trunc(n->doubleValue())));
}

enum class Bitwise { And, Or, Xor, LeftShift, RightShift };

// The bits of an integer: signed, or unsigned for numbers beyond the signed range. A double
// gives its whole part.
struct IntegerBits {
  uint64_t bits = 0;
  bool isUnsigned = false;
};

IntegerBits integerBits(const char* function, const Id& value) {
  const NSNumber* n = numberArgument(function, value);
  if (n->kind() == NSNumber::KindUInt64) return {n->unsignedLongLongValue(), true};
  return {uint64_t(n->longLongValue()), false};
}

Id integerResult(uint64_t bits, bool isUnsigned) {
  return isUnsigned ? NSNumber::numberWithUnsignedLongLong(bits) : NSNumber::numberWithLongLong(int64_t(bits));
}

// Shifts by 64 places or more give 0, or -1 for a negative signed number shifted right.
Id bitwise(Bitwise op, const char* function, const Id& x, const Id& y) {
  if (!x || !y) return nullptr;
  const IntegerBits a = integerBits(function, x), b = integerBits(function, y);
  switch (op) {
    case Bitwise::And: return integerResult(a.bits & b.bits, a.isUnsigned || b.isUnsigned);
    case Bitwise::Or: return integerResult(a.bits | b.bits, a.isUnsigned || b.isUnsigned);
    case Bitwise::Xor: return integerResult(a.bits ^ b.bits, a.isUnsigned || b.isUnsigned);
    case Bitwise::LeftShift:
    case Bitwise::RightShift: {
      if (!b.isUnsigned && int64_t(b.bits) < 0) raiseBadArgument(function, y);
      const bool negative = !a.isUnsigned && int64_t(a.bits) < 0;
      if (b.bits >= 64) return integerResult(op == Bitwise::RightShift && negative ? ~uint64_t(0) : 0, a.isUnsigned);
      if (op == Bitwise::LeftShift) return integerResult(a.bits << b.bits, a.isUnsigned);
      if (negative) return integerResult(uint64_t(int64_t(a.bits) >> b.bits), false);
      return integerResult(a.bits >> b.bits, a.isUnsigned);
    }
  }
  return nullptr;
}

Id onesComplement(const std::vector<Id>& a) {
  if (!a[0]) return nullptr;
  const IntegerBits n = integerBits("onesComplement:", a[0]);
  return integerResult(~n.bits, n.isUnsigned);
}

enum class Arithmetic { Add, Subtract, Multiply, Divide, Modulus, Power };

// Integers stay integers for +, -, * and modulus while nothing overflows; the rest is double.
// A date plus or minus seconds is a date; a date minus a date is seconds. Nil gives nil.
Id arithmetic(Arithmetic op, const char* function, const Id& x, const Id& y) {
  if (!x || !y) return nullptr;
  auto* dx = dynamic_cast<const NSDate*>(x.get());
  auto* dy = dynamic_cast<const NSDate*>(y.get());
  if (dx || dy) {
    if (op == Arithmetic::Subtract && dx && dy) return NSNumber::numberWithDouble(dx->timeIntervalSinceDate(Ref<NSDate>(const_cast<NSDate*>(dy))));
    if (op == Arithmetic::Add && dx && !dy) return dx->dateByAddingTimeInterval(numberArgument(function, y)->doubleValue());
    if (op == Arithmetic::Add && dy && !dx) return dy->dateByAddingTimeInterval(numberArgument(function, x)->doubleValue());
    if (op == Arithmetic::Subtract && dx && !dy) return dx->dateByAddingTimeInterval(-numberArgument(function, y)->doubleValue());
    raiseBadArgument(function, dx ? y : x);
  }
  const NSNumber* a = numberArgument(function, x);
  const NSNumber* b = numberArgument(function, y);
  if (isInteger(a) && isInteger(b) && a->kind() != NSNumber::KindUInt64 && b->kind() != NSNumber::KindUInt64) {
    const int64_t p = a->longLongValue(), q = b->longLongValue();
    int64_t r = 0;
    bool overflow = true;
    switch (op) {
      case Arithmetic::Add: overflow = __builtin_add_overflow(p, q, &r); break;
      case Arithmetic::Subtract: overflow = __builtin_sub_overflow(p, q, &r); break;
      case Arithmetic::Multiply: overflow = __builtin_mul_overflow(p, q, &r); break;
      case Arithmetic::Modulus:
        if (q == 0 || (p == INT64_MIN && q == -1)) break;
        r = p % q;
        overflow = false;
        break;
      default: break;
    }
    if (!overflow) return NSNumber::numberWithLongLong(r);
  }
  const double p = a->doubleValue(), q = b->doubleValue();
  switch (op) {
    case Arithmetic::Add: return NSNumber::numberWithDouble(p + q);
    case Arithmetic::Subtract: return NSNumber::numberWithDouble(p - q);
    case Arithmetic::Multiply: return NSNumber::numberWithDouble(p * q);
    case Arithmetic::Divide: return NSNumber::numberWithDouble(p / q);
    case Arithmetic::Modulus: return NSNumber::numberWithDouble(std::fmod(p, q));
    case Arithmetic::Power: return NSNumber::numberWithDouble(std::pow(p, q));
  }
  return nullptr;
}

Id add(const std::vector<Id>& a) { return arithmetic(Arithmetic::Add, "add:to:", a[0], a[1]); }
Id subtract(const std::vector<Id>& a) { return arithmetic(Arithmetic::Subtract, "from:subtract:", a[0], a[1]); }
Id multiply(const std::vector<Id>& a) { return arithmetic(Arithmetic::Multiply, "multiply:by:", a[0], a[1]); }
Id divide(const std::vector<Id>& a) { return arithmetic(Arithmetic::Divide, "divide:by:", a[0], a[1]); }
Id modulus(const std::vector<Id>& a) { return arithmetic(Arithmetic::Modulus, "modulus:by:", a[0], a[1]); }
Id power(const std::vector<Id>& a) { return arithmetic(Arithmetic::Power, "raise:toPower:", a[0], a[1]); }

// CAST(value, "NSDate" | "NSNumber" | "NSString"); another class name passes values of
// that class through and raises for the rest.
Id cast(const std::vector<Id>& a) {
  const Id& value = a[0];
  const QString type = unboxString(a[1]);
  if (!value || NS::isNull(value)) return nullptr;
  if (type == u"NSDate"_qs) {
    if (value.as<NSDate>()) return value;
    if (auto* n = dynamic_cast<const NSNumber*>(value.get())) return NSDate::dateWithTimeIntervalSinceReferenceDate(n->doubleValue());
    if (isString(value)) {
      bool ok = false;
      const double seconds = unboxString(value).toDouble(&ok);
      if (ok) return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds);
    }
    raiseBadArgument("CAST to NSDate", value);
  }
  if (type == u"NSNumber"_qs) {
    if (isNumber(value)) return value;
    if (auto* d = dynamic_cast<const NSDate*>(value.get())) return NSNumber::numberWithDouble(d->timeIntervalSinceReferenceDate());
    if (isString(value)) {
      const QString text = unboxString(value).trimmed();
      bool ok = false;
      const qlonglong integer = text.toLongLong(&ok);
      if (ok) return NSNumber::numberWithLongLong(integer);
      const double real = text.toDouble(&ok);
      return ok ? Id(NSNumber::numberWithDouble(real)) : Id(NSNumber::numberWithLongLong(0));
    }
    raiseBadArgument("CAST to NSNumber", value);
  }
  if (type == u"NSString"_qs) return isString(value) ? value : Id(value->description());
  NSClass* cls = NSClassFromString(type);
  if (cls && value->isKindOfClass(cls)) return value;
  raiseBadArgument("CAST", value);
}

}  // namespace

const ExpressionFunction* expressionFunctionNamed(const QString& selector) {
  static const auto* table = new std::unordered_map<QString, ExpressionFunction>{
      {u"sum:"_qs, {1, sum}},
      {u"count:"_qs, {1, count}},
      {u"min:"_qs, {1, minimum}},
      {u"max:"_qs, {1, maximum}},
      {u"average:"_qs, {1, average}},
      {u"median:"_qs, {1, median}},
      {u"mode:"_qs, {1, mode}},
      {u"stddev:"_qs, {1, standardDeviation}},
      {u"now"_qs, {0, now}},
      {u"random"_qs, {0, randomNumber}},
      {u"noindex:"_qs, {1, noindex}},
      {u"lowercase:"_qs, {1, lowercase}},
      {u"uppercase:"_qs, {1, uppercase}},
      {u"abs:"_qs, {1, absolute}},
      {u"sqrt:"_qs, {1, [](const std::vector<Id>& a) { return unaryMath<std::sqrt>("sqrt:", a); }}},
      {u"floor:"_qs, {1, [](const std::vector<Id>& a) { return unaryMath<std::floor>("floor:", a); }}},
      {u"ceiling:"_qs, {1, [](const std::vector<Id>& a) { return unaryMath<std::ceil>("ceiling:", a); }}},
      {u"trunc:"_qs, {1, truncated}},
      {u"exp:"_qs, {1, [](const std::vector<Id>& a) { return unaryMath<std::exp>("exp:", a); }}},
      {u"ln:"_qs, {1, [](const std::vector<Id>& a) { return unaryMath<std::log>("ln:", a); }}},
      {u"log:"_qs, {1, [](const std::vector<Id>& a) { return unaryMath<std::log10>("log:", a); }}},
      {u"add:to:"_qs, {2, add}},
      {u"from:subtract:"_qs, {2, subtract}},
      {u"multiply:by:"_qs, {2, multiply}},
      {u"divide:by:"_qs, {2, divide}},
      {u"modulus:by:"_qs, {2, modulus}},
      {u"raise:toPower:"_qs, {2, power}},
      {u"bitwiseAnd:with:"_qs, {2, [](const std::vector<Id>& a) { return bitwise(Bitwise::And, "bitwiseAnd:with:", a[0], a[1]); }}},
      {u"bitwiseOr:with:"_qs, {2, [](const std::vector<Id>& a) { return bitwise(Bitwise::Or, "bitwiseOr:with:", a[0], a[1]); }}},
      {u"bitwiseXor:with:"_qs, {2, [](const std::vector<Id>& a) { return bitwise(Bitwise::Xor, "bitwiseXor:with:", a[0], a[1]); }}},
      {u"leftshift:by:"_qs, {2, [](const std::vector<Id>& a) { return bitwise(Bitwise::LeftShift, "leftshift:by:", a[0], a[1]); }}},
      {u"rightshift:by:"_qs, {2, [](const std::vector<Id>& a) { return bitwise(Bitwise::RightShift, "rightshift:by:", a[0], a[1]); }}},
      {u"onesComplement:"_qs, {1, onesComplement}},
      {u"castObject:toType:"_qs, {2, cast}},
  };
  auto it = table->find(selector);
  return it == table->end() ? nullptr : &it->second;
}

}  // namespace HB::detail
