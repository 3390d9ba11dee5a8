// SQLiteFetchCompiler: predicates, sort descriptors and ranges of a fetch translated to one
// SELECT whose answers equal the in-memory evaluation's.
#include "HBFoundation/Platform/ObjectGraph/SQLiteFetchCompiler-Internal.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSComparisonPredicate.h"
#include "HBFoundation/Platform/Foundation/NSCompoundPredicate.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExpression-Internal.h"
#include "HBFoundation/Platform/Foundation/NSExpression.h"
#include "HBFoundation/Platform/Foundation/NSFalsePredicate.h"
#include "HBFoundation/Platform/Foundation/NSKeyPath.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTruePredicate.h"
#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/ObjectGraph/RowCodec-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteStatement-Internal.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <atomic>
#include <limits>
#include <optional>
#include <unordered_map>

namespace objectgraph {

EntityNumbering::~EntityNumbering() = default;

EntityNumbering::JoinNames EntityNumbering::joinTableNames(const JoinTableLayout& table) const {
  return {table.name, table.firstColumn, table.secondColumn};
}

int64_t LayoutEntityNumbering::entityNumber(const NSEntityDescription* entity) const {
  const EntityLayout* entry = layout_.layoutForEntity(entity);
  return entry ? entry->entityNumber : 0;
}

namespace {

std::atomic<bool> translationEnabled{true};

// Longer lists are one argument (hb_keys or json_each), so statements stay cacheable and no
// variable limit is met.
constexpr size_t kInlineListLimit = 256;
// Inline lists longer than this make a statement not worth caching.
constexpr size_t kCacheableListLength = 8;
constexpr int kMaximumHops = 4;
// Far below SQLite's variable limit; a predicate binding more runs in memory.
constexpr size_t kMaximumBindings = 30000;

// Thrown inside the compiler for a node it does not translate; caught per top-level conjunct.
struct NotTranslated {};

// How values of a column compare, in memory and in SQL alike.
enum class Family { None, Number, String, Date, Other };

Family familyOfType(NSAttributeType type) {
  switch (type) {
    case NSInteger16AttributeType:
    case NSInteger32AttributeType:
    case NSInteger64AttributeType:
    case NSDecimalAttributeType:
    case NSDoubleAttributeType:
    case NSFloatAttributeType:
    case NSBooleanAttributeType: return Family::Number;
    case NSStringAttributeType: return Family::String;
    case NSDateAttributeType: return Family::Date;
    case NSBinaryDataAttributeType:
    case NSUUIDAttributeType:
    case NSURIAttributeType:
    case NSObjectIDAttributeType: return Family::Other;
    default: return Family::None;  // transformables and the rest live in memory only
  }
}

// One side of a comparison.
struct Operand {
  enum Kind { Constant, Column, Key, Count } kind = Constant;
  QString sql;                                   // Column, Key, Count
  const NSAttributeDescription* attribute = nullptr;  // Column
  Family family = Family::None;                  // Column; Number for Count
  NSEntityDescription* entity = nullptr;         // Key: the entity its objects are of
  Id value;                                      // Constant, NSNull as nil
};

Id absentAsNil(const Id& value) { return NS::isNull(value) ? Id() : value; }

bool isCollection(const Id& v) {
  return dynamic_cast<const NSArray*>(v.get()) || dynamic_cast<const NSSet*>(v.get()) ||
         dynamic_cast<const NSDictionary*>(v.get());
}

// [c] or [d] without [n]: the comparison folds, so it runs through the shared functions.
bool folds(NSComparisonPredicateOptions options) {
  if (options & NSNormalizedPredicateOption) return false;
  return options & (NSCaseInsensitivePredicateOption | NSDiacriticInsensitivePredicateOption);
}

NSPredicateOperatorType mirrored(NSPredicateOperatorType type) {
  switch (type) {
    case NSLessThanPredicateOperatorType: return NSGreaterThanPredicateOperatorType;
    case NSLessThanOrEqualToPredicateOperatorType: return NSGreaterThanOrEqualToPredicateOperatorType;
    case NSGreaterThanPredicateOperatorType: return NSLessThanPredicateOperatorType;
    case NSGreaterThanOrEqualToPredicateOperatorType: return NSLessThanOrEqualToPredicateOperatorType;
    default: return type;
  }
}

QString sqlOperator(NSPredicateOperatorType type) {
  switch (type) {
    case NSLessThanPredicateOperatorType: return u"<"_qs;
    case NSLessThanOrEqualToPredicateOperatorType: return u"<="_qs;
    case NSGreaterThanPredicateOperatorType: return u">"_qs;
    default: return u">="_qs;
  }
}

// A number bound as its own kind: SQLite compares integers and reals numerically, as memory does.
SQLBinding numberBinding(const NSNumber* number) {
  switch (number->kind()) {
    case NSNumber::KindBool: return int64_t(number->boolValue() ? 1 : 0);
    case NSNumber::KindInt64: return number->longLongValue();
    case NSNumber::KindUInt64:
      if (number->unsignedLongLongValue() <= uint64_t(std::numeric_limits<int64_t>::max()))
        return int64_t(number->unsignedLongLongValue());
      return number->doubleValue();
    case NSNumber::KindDouble: return number->doubleValue();
  }
  return number->doubleValue();
}

SQLBinding storedBinding(const StoredValue& stored) {
  if (const auto* i = std::get_if<int64_t>(&stored)) return *i;
  if (const auto* d = std::get_if<double>(&stored)) return *d;
  if (const auto* s = std::get_if<QString>(&stored)) return *s;
  if (const auto* b = std::get_if<QByteArray>(&stored)) return *b;
  return std::monostate();
}

// An empty text that still binds as text, not NULL.
QString nonNullText(const QString& text) {
  if (!text.isNull()) return text;
  QString empty(1, u' ');
  empty.resize(0);
  return empty;
}

// A JSON array of numbers and texts for json_each(?).
QString jsonList(const std::vector<SQLBinding>& values) {
  QStringList parts;
  for (const SQLBinding& value : values) {
    if (const auto* i = std::get_if<int64_t>(&value)) {
      parts << QString::number(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
      parts << QString::number(*d, 'g', 17);
    } else if (const auto* s = std::get_if<QString>(&value)) {
      const QByteArray json = QJsonDocument(QJsonArray{*s}).toJson(QJsonDocument::Compact);
      parts << QString::fromUtf8(json.mid(1, json.size() - 2));
    }
  }
  return u'[' + parts.join(u',') + u']';
}

// A query level: the main SELECT, or an EXISTS / COUNT subquery; to-one joins made while
// translating it go into its FROM.
struct Scope {
  QString joins;
  std::unordered_map<QString, QString> aliasByPath;  // "t0:employer.owner" → "t2"
};

class Compiler {
public:
  explicit Compiler(const FetchCompilerInput& input) : in_(input) {}
  CompiledFetch run();

private:
  const EntityLayout& layoutOf(const NSEntityDescription* entity) const {
    const EntityLayout* entry = in_.layout->layoutForEntity(entity);
    if (!entry || !entry->table) throw NotTranslated();
    return *entry;
  }
  QString tableOf(const NSEntityDescription* entity) const { return quoted(layoutOf(entity).table->name); }
  QString columnOf(const NSEntityDescription* entity, const NSPropertyDescription* property) const {
    const ColumnLayout* column =
        layoutOf(entity).table->columnNamed(ModelLayout::columnNameForPropertyName(property->name()));
    if (!column) throw NotTranslated();
    return quoted(column->name);
  }
  QString newAlias(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(++aliasCounter_); }
  QString bind(SQLBinding value) {
    if (bindings_.size() >= kMaximumBindings) throw NotTranslated();
    bindings_.push_back(std::move(value));
    return u'?' + QString::number(bindings_.size());
  }

  QString entityFilter(const QString& alias, NSEntityDescription* entity, bool includesSubentities) const;
  QString join(Scope& scope, const QString& base, const QString& path, NSEntityDescription* destination,
               const QString& keyColumn);
  struct ToManySource {
    QString from, link, alias;
  };
  ToManySource toMany(NSRelationshipDescription* relationship, const QString& ownerAlias);
  Operand resolvePath(Scope& scope, const QString& alias, NSEntityDescription* entity, const NSKeyPath& path,
                      size_t from, bool refuseToMany, bool allowCount);
  bool isToManyPath(const Ref<NSExpression>& expression) const;
  Operand operand(const Ref<NSExpression>& expression);

  QString predicate(NSPredicate* predicate, bool negated);
  QString comparison(NSComparisonPredicate* predicate, bool negated);
  QString collectionComparison(NSComparisonPredicateModifier modifier, const Ref<NSExpression>& collection,
                               NSPredicateOperatorType type, NSComparisonPredicateOptions options,
                               const Ref<NSExpression>& other);
  QString operation(NSPredicateOperatorType type, NSComparisonPredicateOptions options, Operand left, Operand right);
  QString equality(bool notEqual, NSComparisonPredicateOptions options, Operand left, Operand right);
  QString ordering(NSPredicateOperatorType type, NSComparisonPredicateOptions options, Operand left, Operand right);
  QString between(NSComparisonPredicateOptions options, const Operand& left, const Operand& right);
  QString in(NSComparisonPredicateOptions options, const Operand& left, const Operand& right);
  QString contains(NSComparisonPredicateOptions options, const Operand& left, const Operand& right);
  QString inList(NSComparisonPredicateOptions options, const Operand& left, const std::vector<Id>& elements);
  QString stringMatch(NSPredicateOperatorType type, NSComparisonPredicateOptions options, const Operand& left,
                      const Operand& right);
  std::optional<SQLBinding> columnBinding(const Operand& column, const Id& value) const;
  std::optional<int64_t> keyOf(const Id& value, const NSEntityDescription* entity) const;
  QString sortTerm(NSSortDescriptor* descriptor);

  const FetchCompilerInput& in_;
  std::vector<SQLBinding> bindings_;
  Scope main_;
  int aliasCounter_ = 0;
  bool cacheable_ = true;
};

// MARK: Tables, joins and paths

QString Compiler::entityFilter(const QString& alias, NSEntityDescription* entity, bool includesSubentities) const {
  const bool isRoot = entity->rootEntity() == entity;
  if (isRoot && (includesSubentities || NS::count(entity->subentities()) == 0)) return QString();
  std::vector<int64_t> numbers;
  std::vector<NSEntityDescription*> pending{entity};
  while (!pending.empty()) {
    NSEntityDescription* e = pending.back();
    pending.pop_back();
    if (const int64_t number = in_.numbering->entityNumber(e)) numbers.push_back(number);
    if (!includesSubentities) break;
    for (const Id& sub : NS::enumerable(e->subentities())) {
      if (Ref<NSEntityDescription> s = sub.as<NSEntityDescription>()) pending.push_back(s.get());
    }
  }
  if (numbers.empty()) return u"0"_qs;
  std::sort(numbers.begin(), numbers.end());
  if (numbers.size() == 1) return alias + u".Z_ENT = "_qs + QString::number(numbers[0]);
  QStringList list;
  for (int64_t n : numbers) list << QString::number(n);
  return alias + u".Z_ENT IN ("_qs + list.join(u", "_qs) + u')';
}

QString Compiler::join(Scope& scope, const QString& base, const QString& path, NSEntityDescription* destination,
                       const QString& keyColumn) {
  const QString key = base + u':' + path;
  auto found = scope.aliasByPath.find(key);
  if (found != scope.aliasByPath.end()) return found->second;
  const QString alias = newAlias("t");
  // One row at most: the destination's key is unique in its root table.
  scope.joins += u" LEFT JOIN "_qs + tableOf(destination) + u' ' + alias + u" ON "_qs + alias + u".Z_PK = "_qs +
                 keyColumn;
  scope.aliasByPath.emplace(key, alias);
  return alias;
}

Compiler::ToManySource Compiler::toMany(NSRelationshipDescription* relationship, const QString& ownerAlias) {
  const Ref<NSEntityDescription> destination = relationship->destinationEntity();
  if (!destination) throw NotTranslated();
  ToManySource source;
  source.alias = newAlias("s");
  const Ref<NSRelationshipDescription> inverse = relationship->inverseRelationship();
  if (inverse && !inverse->isToMany()) {
    source.from = tableOf(destination.get()) + u' ' + source.alias;
    source.link = source.alias + u'.' + columnOf(destination.get(), inverse.get()) + u" = "_qs + ownerAlias + u".Z_PK"_qs;
  } else {
    const JoinTableLayout* table = in_.layout->joinTableForRelationship(relationship);
    if (!table) throw NotTranslated();
    const EntityNumbering::JoinNames names = in_.numbering->joinTableNames(*table);
    const bool isA = table->relationshipA == relationship;
    const QString ownerColumn = quoted(isA ? names.firstColumn : names.secondColumn);
    const QString destinationColumn = quoted(isA ? names.secondColumn : names.firstColumn);
    const QString j = newAlias("j");
    source.from = quoted(names.name) + u' ' + j + u" JOIN "_qs + tableOf(destination.get()) + u' ' + source.alias +
                  u" ON "_qs + source.alias + u".Z_PK = "_qs + j + u'.' + destinationColumn;
    source.link = j + u'.' + ownerColumn + u" = "_qs + ownerAlias + u".Z_PK"_qs;
  }
  const QString filter = entityFilter(source.alias, destination.get(), true);
  if (!filter.isEmpty()) source.link += u" AND "_qs + filter;
  return source;
}

Operand Compiler::resolvePath(Scope& scope, const QString& alias, NSEntityDescription* entity, const NSKeyPath& path,
                              size_t from, bool refuseToMany, bool allowCount) {
  QString current = alias;
  NSEntityDescription* currentEntity = entity;
  QString prefix;
  int hops = 0;
  for (size_t i = from; i < path.count(); ++i) {
    const NSKeyPath::Component& component = path.componentAtIndex(i);
    if (component.op != NSKeyPathOperatorNone) throw NotTranslated();
    const Ref<NSPropertyDescription> property = currentEntity->propertyNamed(component.string);
    if (!property || property->isTransient()) throw NotTranslated();
    const bool last = i + 1 == path.count();
    if (auto* attribute = dynamic_cast<NSAttributeDescription*>(property.get())) {
      if (!last) throw NotTranslated();
      Operand o;
      o.kind = Operand::Column;
      o.family = familyOfType(attribute->attributeType());
      if (o.family == Family::None) throw NotTranslated();
      o.attribute = attribute;
      o.sql = current + u'.' + columnOf(currentEntity, attribute);
      return o;
    }
    auto* relationship = dynamic_cast<NSRelationshipDescription*>(property.get());
    if (!relationship || !relationship->destinationEntity()) throw NotTranslated();
    NSEntityDescription* destination = relationship->destinationEntity().get();
    if (!relationship->isToMany()) {
      const QString keyColumn = current + u'.' + columnOf(currentEntity, relationship);
      if (last) {
        Operand o;
        o.kind = Operand::Key;
        o.sql = keyColumn;
        o.entity = destination;
        return o;
      }
      if (++hops > kMaximumHops) throw NotTranslated();
      prefix += (prefix.isEmpty() ? QString() : u"."_qs) + component.string;
      current = join(scope, alias, prefix, destination, keyColumn);
      currentEntity = destination;
      continue;
    }
    if (!last && path.componentAtIndex(i + 1).op == NSKeyPathOperatorCount && allowCount) {
      // "@count" ignores the rest of the path, as in memory.
      const ToManySource source = toMany(relationship, current);
      Operand o;
      o.kind = Operand::Count;
      o.family = Family::Number;
      o.sql = u"(SELECT COUNT(*) FROM "_qs + source.from + u" WHERE "_qs + source.link + u')';
      // Through a nil to-one memory reads nil, not 0.
      if (current != alias) o.sql = u"(CASE WHEN "_qs + current + u".Z_PK IS NULL THEN NULL ELSE "_qs + o.sql + u" END)"_qs;
      return o;
    }
    // Other collection operators (@max, @sum …) are read in memory.
    if (!last && path.componentAtIndex(i + 1).op != NSKeyPathOperatorNone) throw NotTranslated();
    if (refuseToMany) {
      NSException::raise(NSInvalidArgumentException,
                         QStringLiteral("to-many key not allowed here: \"%1\" (use ANY, ALL, NONE or @count)")
                             .arg(path.string()));
    }
    throw NotTranslated();
  }
  throw NotTranslated();
}

// A key path of to-ones ending in a to-many ("projects", "employer.employees").
bool Compiler::isToManyPath(const Ref<NSExpression>& expression) const {
  if (!expression || expression->expressionType() != NSKeyPathExpressionType || expression->operand()) return false;
  const Ref<NSKeyPath>& path = expression->keyPathObject();
  if (!path || path->count() == 0) return false;
  NSEntityDescription* entity = in_.entity;
  for (size_t i = 0; i < path->count(); ++i) {
    const Ref<NSRelationshipDescription> relationship = entity->relationshipNamed(path->componentAtIndex(i).string);
    if (!relationship || relationship->isTransient() || !relationship->destinationEntity()) return false;
    if (i + 1 == path->count()) return relationship->isToMany();
    if (relationship->isToMany()) return false;
    entity = relationship->destinationEntity().get();
  }
  return false;
}

Operand Compiler::operand(const Ref<NSExpression>& expression) {
  Operand o;
  switch (expression->expressionType()) {
    case NSConstantValueExpressionType:
      o.value = absentAsNil(expression->constantValue());
      return o;
    case NSEvaluatedObjectExpressionType:
      o.kind = Operand::Key;
      o.sql = u"t0.Z_PK"_qs;
      o.entity = in_.entity;
      return o;
    case NSKeyPathExpressionType:
      if (expression->operand() || !expression->keyPathObject()) throw NotTranslated();
      return resolvePath(main_, u"t0"_qs, in_.entity, *expression->keyPathObject(), 0, true, true);
    case NSAggregateExpressionType: {
      std::vector<Id> values;
      for (const Ref<NSExpression>& element : expression->collection()) {
        if (element->expressionType() != NSConstantValueExpressionType) throw NotTranslated();
        values.push_back(element->constantValue() ? element->constantValue() : Id(NSNull::null()));
      }
      o.value = NSArray::arrayWithVector(std::move(values));
      return o;
    }
    default: throw NotTranslated();  // variables, functions, subqueries, conditionals
  }
}

// MARK: Constants

// The stored form of a constant compared with a column; nil when the column never holds a
// value of its class (then memory finds them unequal and unordered).
std::optional<SQLBinding> Compiler::columnBinding(const Operand& column, const Id& value) const {
  switch (column.family) {
    case Family::Number: {
      auto* number = dynamic_cast<const NSNumber*>(value.get());
      if (!number) return std::nullopt;
      if (column.attribute && column.attribute->attributeType() == NSDecimalAttributeType) {
        StoredValue stored;
        if (RowCodec::encode(NSDecimalAttributeType, value, stored, nullptr)) return storedBinding(stored);
      }
      return numberBinding(number);
    }
    case Family::String:
      if (!HB::detail::isString(value)) return std::nullopt;
      return SQLBinding(static_cast<const NSString*>(value.get())->string());
    case Family::Date:
      if (auto* date = dynamic_cast<const NSDate*>(value.get())) return SQLBinding(date->timeIntervalSinceReferenceDate());
      return std::nullopt;
    case Family::Other: {
      StoredValue stored;
      if (!column.attribute || !RowCodec::encode(column.attribute->attributeType(), value, stored, nullptr))
        return std::nullopt;
      return storedBinding(stored);
    }
    case Family::None: break;
  }
  return std::nullopt;
}

// The key of an object or ID of this store whose row could be in the entity's table.
std::optional<int64_t> Compiler::keyOf(const Id& value, const NSEntityDescription* entity) const {
  Ref<NSManagedObjectID> id = value.as<NSManagedObjectID>();
  if (!id) {
    if (Ref<NSManagedObject> object = value.as<NSManagedObject>()) id = object->objectID();
  }
  if (!id || id->kind() != NSManagedObjectID::KindPermanent) return std::nullopt;
  if (id->persistentStoreObject().get() != in_.store) return std::nullopt;
  if (!id->entity() || id->entity()->rootEntity() != entity->rootEntity()) return std::nullopt;
  return id->key();
}

// MARK: Predicates

QString Compiler::predicate(NSPredicate* p, bool negated) {
  if (dynamic_cast<NSTruePredicate*>(p)) return u"1"_qs;
  if (dynamic_cast<NSFalsePredicate*>(p)) return u"0"_qs;
  if (auto* compound = dynamic_cast<NSCompoundPredicate*>(p)) {
    const auto& subpredicates = compound->subpredicates();
    if (compound->compoundPredicateType() == NSNotPredicateType) {
      if (subpredicates.size() != 1) throw NotTranslated();
      return u"NOT ("_qs + predicate(subpredicates[0].get(), true) + u')';
    }
    const bool isAnd = compound->compoundPredicateType() == NSAndPredicateType;
    if (subpredicates.empty()) return isAnd ? u"1"_qs : u"0"_qs;
    QStringList parts;
    for (const Ref<NSPredicate>& sub : subpredicates) parts << u'(' + predicate(sub.get(), negated) + u')';
    return parts.join(isAnd ? u" AND "_qs : u" OR "_qs);
  }
  if (auto* comparisonPredicate = dynamic_cast<NSComparisonPredicate*>(p)) {
    return comparison(comparisonPredicate, negated);
  }
  throw NotTranslated();  // block predicates, subclasses
}

QString Compiler::comparison(NSComparisonPredicate* p, bool negated) {
  const NSPredicateOperatorType type = p->predicateOperatorType();
  if (type == NSCustomSelectorPredicateOperatorType) throw NotTranslated();
  if (p->comparisonPredicateModifier() != NSDirectPredicateModifier) {
    // EXISTS never answers NULL.
    return collectionComparison(p->comparisonPredicateModifier(), p->leftExpression(), type, p->options(),
                                p->rightExpression());
  }
  // A to-many holding a value: memory finds an equal element.
  if (type == NSContainsPredicateOperatorType && isToManyPath(p->leftExpression())) {
    return collectionComparison(NSAnyPredicateModifier, p->leftExpression(), NSEqualToPredicateOperatorType,
                                p->options(), p->rightExpression());
  }
  if (type == NSInPredicateOperatorType && isToManyPath(p->rightExpression())) {
    return collectionComparison(NSAnyPredicateModifier, p->rightExpression(), NSEqualToPredicateOperatorType,
                                p->options(), p->leftExpression());
  }
  Operand left = operand(p->leftExpression());
  Operand right = operand(p->rightExpression());
  const QString sql = operation(type, p->options(), std::move(left), std::move(right));
  if (!negated || sql == u"0"_qs || sql == u"1"_qs) return sql;
  return u"COALESCE("_qs + sql + u", 0)"_qs;
}

// ANY / ALL over the elements of a to-many: an EXISTS subquery on the destination's rows,
// further to-ones joined inside it.
QString Compiler::collectionComparison(NSComparisonPredicateModifier modifier, const Ref<NSExpression>& collection,
                                       NSPredicateOperatorType type, NSComparisonPredicateOptions options,
                                       const Ref<NSExpression>& other) {
  if (collection->expressionType() != NSKeyPathExpressionType || collection->operand() || !collection->keyPathObject())
    throw NotTranslated();
  const NSKeyPath& path = *collection->keyPathObject();
  QString alias = u"t0"_qs;
  NSEntityDescription* entity = in_.entity;
  QString prefix;
  for (size_t i = 0; i < path.count(); ++i) {
    const NSKeyPath::Component& component = path.componentAtIndex(i);
    if (component.op != NSKeyPathOperatorNone) throw NotTranslated();
    const Ref<NSRelationshipDescription> relationship = entity->relationshipNamed(component.string);
    // Memory raises for ANY over a value that is no collection; it keeps that answer.
    if (!relationship || relationship->isTransient() || !relationship->destinationEntity()) throw NotTranslated();
    NSEntityDescription* destination = relationship->destinationEntity().get();
    if (!relationship->isToMany()) {
      if (i >= size_t(kMaximumHops)) throw NotTranslated();
      prefix += (prefix.isEmpty() ? QString() : u"."_qs) + component.string;
      alias = join(main_, u"t0"_qs, prefix, destination, alias + u'.' + columnOf(entity, relationship.get()));
      entity = destination;
      continue;
    }
    const ToManySource source = toMany(relationship.get(), alias);
    Scope inner;
    Operand element;
    if (i + 1 == path.count()) {
      element.kind = Operand::Key;
      element.sql = source.alias + u".Z_PK"_qs;
      element.entity = destination;
    } else {
      element = resolvePath(inner, source.alias, destination, path, i + 1, false, false);
    }
    const QString condition = operation(type, options, std::move(element), operand(other));
    const QString from = source.from + inner.joins;
    if (modifier == NSAllPredicateModifier) {
      return u"NOT EXISTS (SELECT 1 FROM "_qs + from + u" WHERE "_qs + source.link + u" AND NOT COALESCE("_qs +
             condition + u", 0))"_qs;
    }
    return u"EXISTS (SELECT 1 FROM "_qs + from + u" WHERE "_qs + source.link + u" AND ("_qs + condition + u"))"_qs;
  }
  throw NotTranslated();
}

QString Compiler::operation(NSPredicateOperatorType type, NSComparisonPredicateOptions options, Operand left,
                            Operand right) {
  if (left.kind == Operand::Constant && right.kind == Operand::Constant) {
    return NSComparisonPredicate::compareValues(type, options, left.value, right.value) ? u"1"_qs : u"0"_qs;
  }
  switch (type) {
    case NSEqualToPredicateOperatorType: return equality(false, options, std::move(left), std::move(right));
    case NSNotEqualToPredicateOperatorType: return equality(true, options, std::move(left), std::move(right));
    case NSLessThanPredicateOperatorType:
    case NSLessThanOrEqualToPredicateOperatorType:
    case NSGreaterThanPredicateOperatorType:
    case NSGreaterThanOrEqualToPredicateOperatorType:
      return ordering(type, options, std::move(left), std::move(right));
    case NSBetweenPredicateOperatorType: return between(options, left, right);
    case NSInPredicateOperatorType: return in(options, left, right);
    case NSContainsPredicateOperatorType: return contains(options, left, right);
    case NSBeginsWithPredicateOperatorType:
    case NSEndsWithPredicateOperatorType:
    case NSLikePredicateOperatorType:
    case NSMatchesPredicateOperatorType: return stringMatch(type, options, left, right);
    default: throw NotTranslated();
  }
}

QString Compiler::equality(bool notEqual, NSComparisonPredicateOptions options, Operand left, Operand right) {
  if (left.kind == Operand::Constant) std::swap(left, right);
  const QString is = notEqual ? u" IS NOT "_qs : u" IS "_qs;
  const QString never = notEqual ? u"1"_qs : u"0"_qs;
  if (right.kind != Operand::Constant) {
    if (left.kind == Operand::Key && right.kind == Operand::Key) {
      if (left.entity->rootEntity() != right.entity->rootEntity()) throw NotTranslated();
      return left.sql + is + right.sql;
    }
    if (left.kind == Operand::Key || right.kind == Operand::Key || left.family != right.family ||
        left.family == Family::None)
      throw NotTranslated();
    if (left.family == Family::String && folds(options)) {
      // nil equals only nil, also when folding.
      const QString equal = u"CASE WHEN "_qs + left.sql + u" IS NULL OR "_qs + right.sql + u" IS NULL THEN "_qs +
                            left.sql + u" IS "_qs + right.sql + u" ELSE hb_string_compare(4, "_qs +
                            QString::number(uint64_t(options)) + u", "_qs + left.sql + u", "_qs + right.sql + u") END"_qs;
      return notEqual ? u"NOT ("_qs + equal + u')' : equal;
    }
    return left.sql + is + right.sql;
  }
  const Id& value = right.value;
  if (!value) return left.sql + (notEqual ? u" IS NOT NULL"_qs : u" IS NULL"_qs);
  switch (left.kind) {
    case Operand::Key: {
      const std::optional<int64_t> key = keyOf(value, left.entity);
      if (!key) return never;
      return left.sql + is + bind(*key);
    }
    case Operand::Count: {
      auto* number = dynamic_cast<const NSNumber*>(value.get());
      if (!number) return never;
      return left.sql + is + bind(numberBinding(number));
    }
    default: {
      std::optional<SQLBinding> binding = columnBinding(left, value);
      if (!binding) return never;
      if (left.family == Family::String && folds(options)) {
        const QString equal = u"hb_string_compare(4, "_qs + QString::number(uint64_t(options)) + u", "_qs + left.sql +
                              u", "_qs + bind(std::move(*binding)) + u')';
        // NULL (a nil value) is unequal: != holds.
        return notEqual ? u"NOT COALESCE("_qs + equal + u", 0)"_qs : equal;
      }
      return left.sql + is + bind(std::move(*binding));
    }
  }
}

QString Compiler::ordering(NSPredicateOperatorType type, NSComparisonPredicateOptions options, Operand left,
                           Operand right) {
  if (left.kind == Operand::Constant) {
    std::swap(left, right);
    type = mirrored(type);
  }
  if (left.kind == Operand::Key || right.kind == Operand::Key) throw NotTranslated();
  const QString op = sqlOperator(type);
  // Predicates order strings by UTF-16 units without options (the collation hb_compare) and by
  // the default locale's collation with [c]/[d] (NSComparisonPredicate::compareStrings).
  auto stringOrder = [&](const QString& a, const QString& b) {
    if (!folds(options)) return a + u" COLLATE hb_compare "_qs + op + u' ' + b;
    return u"hb_string_compare("_qs + QString::number(uint64_t(type)) + u", "_qs +
           QString::number(uint64_t(options)) + u", "_qs + a + u", "_qs + b + u')';
  };
  if (right.kind != Operand::Constant) {
    if (left.family != right.family || left.family == Family::None || left.family == Family::Other)
      throw NotTranslated();
    if (left.family == Family::String) return stringOrder(left.sql, right.sql);
    return left.sql + u' ' + op + u' ' + right.sql;
  }
  const Id& value = right.value;
  if (!value) return u"0"_qs;  // nil orders against nothing
  switch (left.family) {
    case Family::Number: {
      std::optional<SQLBinding> binding = columnBinding(left, value);
      if (!binding) return u"0"_qs;  // a number against anything else
      return left.sql + u' ' + op + u' ' + bind(std::move(*binding));
    }
    case Family::String:
      if (!HB::detail::isString(value)) return u"0"_qs;
      return stringOrder(left.sql, bind(SQLBinding(static_cast<const NSString*>(value.get())->string())));
    case Family::Date:
      if (auto* date = dynamic_cast<const NSDate*>(value.get()))
        return left.sql + u' ' + op + u' ' + bind(date->timeIntervalSinceReferenceDate());
      if (HB::detail::isString(value) || HB::detail::isNumber(value)) return u"0"_qs;
      throw NotTranslated();
    default: throw NotTranslated();
  }
}

QString Compiler::between(NSComparisonPredicateOptions options, const Operand& left, const Operand& right) {
  if (right.kind != Operand::Constant || left.kind == Operand::Constant) throw NotTranslated();
  if (!isCollection(right.value)) return u"0"_qs;
  const std::vector<Id> bounds = HB::detail::expressionCollectionElements(right.value, u"BETWEEN"_qs);
  if (bounds.size() != 2 || !absentAsNil(bounds[0]) || !absentAsNil(bounds[1])) return u"0"_qs;
  Operand low, high;
  low.value = bounds[0];
  high.value = bounds[1];
  const QString a = ordering(NSGreaterThanOrEqualToPredicateOperatorType, options, left, low);
  const QString b = ordering(NSLessThanOrEqualToPredicateOperatorType, options, left, high);
  if (a == u"0"_qs || b == u"0"_qs) return u"0"_qs;
  return u"("_qs + a + u" AND "_qs + b + u')';
}

QString Compiler::inList(NSComparisonPredicateOptions options, const Operand& left, const std::vector<Id>& elements) {
  bool hasNil = false;
  QStringList terms;
  if (left.kind == Operand::Key) {
    auto keys = std::make_shared<std::vector<int64_t>>();
    for (const Id& element : elements) {
      if (!absentAsNil(element)) {
        hasNil = true;
      } else if (const std::optional<int64_t> key = keyOf(element, left.entity)) {
        keys->push_back(*key);
      }
    }
    if (hasNil) terms << left.sql + u" IS NULL"_qs;
    if (keys->size() > kInlineListLimit) {
      terms << left.sql + u" IN hb_keys("_qs + bind(SQLKeyList{keys}) + u')';
    } else if (!keys->empty()) {
      if (keys->size() > kCacheableListLength) cacheable_ = false;
      QStringList parameters;
      for (int64_t key : *keys) parameters << bind(key);
      terms << left.sql + u" IN ("_qs + parameters.join(u", "_qs) + u')';
    }
  } else {
    std::vector<SQLBinding> values;
    for (const Id& element : elements) {
      const Id value = absentAsNil(element);
      if (!value) {
        hasNil = true;
        continue;
      }
      std::optional<SQLBinding> binding;
      if (left.kind == Operand::Count) {
        if (auto* number = dynamic_cast<const NSNumber*>(value.get())) binding = numberBinding(number);
      } else {
        binding = columnBinding(left, value);
      }
      if (binding) values.push_back(std::move(*binding));  // values of other classes equal nothing
    }
    if (hasNil) terms << left.sql + u" IS NULL"_qs;
    if (left.family == Family::String && folds(options)) {
      if (values.size() > kInlineListLimit) throw NotTranslated();
      if (values.size() > kCacheableListLength) cacheable_ = false;
      for (SQLBinding& value : values) {
        terms << u"hb_string_compare(4, "_qs + QString::number(uint64_t(options)) + u", "_qs + left.sql + u", "_qs +
                     bind(std::move(value)) + u')';
      }
    } else if (values.size() > kInlineListLimit) {
      for (const SQLBinding& value : values) {
        if (std::holds_alternative<QByteArray>(value)) throw NotTranslated();  // no blobs in JSON
      }
      terms << left.sql + u" IN (SELECT value FROM json_each("_qs + bind(jsonList(values)) + u"))"_qs;
    } else if (!values.empty()) {
      if (values.size() > kCacheableListLength) cacheable_ = false;
      QStringList parameters;
      for (SQLBinding& value : values) parameters << bind(std::move(value));
      terms << left.sql + u" IN ("_qs + parameters.join(u", "_qs) + u')';
    }
  }
  if (terms.isEmpty()) return u"0"_qs;
  if (terms.size() == 1) return terms[0];
  return u'(' + terms.join(u" OR "_qs) + u')';
}

QString Compiler::in(NSComparisonPredicateOptions options, const Operand& left, const Operand& right) {
  const auto hbMatchContains = [&](const QString& text, const QString& part) {
    return u"hb_match(99, "_qs + QString::number(uint64_t(options)) + u", "_qs + text + u", "_qs + part + u')';
  };
  if (right.kind == Operand::Constant) {
    const Id& collection = right.value;
    if (HB::detail::isString(collection)) {
      // A string IN a string: the right one contains the left one.
      if (left.kind != Operand::Column || left.family != Family::String) return u"0"_qs;
      return hbMatchContains(bind(SQLBinding(static_cast<const NSString*>(collection.get())->string())), left.sql);
    }
    if (!collection || !isCollection(collection)) return u"0"_qs;
    return inList(options, left, HB::detail::expressionCollectionElements(collection, u"IN"_qs));
  }
  if (left.kind == Operand::Constant) {
    // The right side is one value (a to-one, an attribute or a count): only a string holds another.
    if (right.kind != Operand::Column || right.family != Family::String || !HB::detail::isString(left.value))
      return u"0"_qs;
    return hbMatchContains(right.sql, bind(SQLBinding(static_cast<const NSString*>(left.value.get())->string())));
  }
  throw NotTranslated();
}

QString Compiler::contains(NSComparisonPredicateOptions options, const Operand& left, const Operand& right) {
  const auto hbMatchContains = [&](const QString& text, const QString& part) {
    return u"hb_match(99, "_qs + QString::number(uint64_t(options)) + u", "_qs + text + u", "_qs + part + u')';
  };
  if (left.kind == Operand::Constant) {
    const Id& value = left.value;
    if (HB::detail::isString(value)) {
      if (right.kind != Operand::Column || right.family != Family::String) return u"0"_qs;
      return hbMatchContains(bind(SQLBinding(static_cast<const NSString*>(value.get())->string())), right.sql);
    }
    if (value && isCollection(value)) {
      return inList(options, right, HB::detail::expressionCollectionElements(value, u"CONTAINS"_qs));
    }
    return u"0"_qs;
  }
  // One value on the left: only a string contains anything.
  if (left.kind != Operand::Column || left.family != Family::String) return u"0"_qs;
  if (right.kind == Operand::Constant) {
    if (!HB::detail::isString(right.value)) return u"0"_qs;
    return hbMatchContains(left.sql, bind(SQLBinding(static_cast<const NSString*>(right.value.get())->string())));
  }
  if (right.kind != Operand::Column || right.family != Family::String) return u"0"_qs;
  return hbMatchContains(left.sql, right.sql);
}

QString Compiler::stringMatch(NSPredicateOperatorType type, NSComparisonPredicateOptions options, const Operand& left,
                              const Operand& right) {
  const auto side = [&](const Operand& o) -> std::optional<QString> {
    if (o.kind == Operand::Constant) {
      if (!HB::detail::isString(o.value)) return std::nullopt;
      return bind(SQLBinding(static_cast<const NSString*>(o.value.get())->string()));
    }
    if (o.kind == Operand::Column && o.family == Family::String) return o.sql;
    return std::nullopt;
  };
  // A pattern that does not compile raises, as it does in memory.
  if (type == NSMatchesPredicateOperatorType && right.kind == Operand::Constant && HB::detail::isString(right.value))
    NSComparisonPredicate::compareValues(type, options, NSString::stringWithString(QStringLiteral("x")), right.value);
  // Memory answers false unless both are strings.
  const std::optional<QString> text = side(left);
  if (!text) return u"0"_qs;
  const std::optional<QString> pattern = side(right);
  if (!pattern) return u"0"_qs;
  if (type == NSMatchesPredicateOperatorType && !folds(options)) return u"hb_regexp("_qs + *text + u", "_qs + *pattern + u')';
  return u"hb_match("_qs + QString::number(uint64_t(type)) + u", "_qs + QString::number(uint64_t(options)) + u", "_qs +
         *text + u", "_qs + *pattern + u')';
}

// MARK: Sorts

// The ORDER BY term of a descriptor, or NotTranslated.
QString Compiler::sortTerm(NSSortDescriptor* descriptor) {
  if (!descriptor || !descriptor->keyPath() || descriptor->comparator() || !descriptor->selector()) throw NotTranslated();
  const Operand o = resolvePath(main_, u"t0"_qs, in_.entity, *descriptor->keyPath(), 0, false, false);
  if (o.kind != Operand::Column) throw NotTranslated();
  const SEL selector = descriptor->selector();
  QString term;
  if (o.family == Family::String) {
    struct Collation {
      SEL selector;
      const char16_t* name;
    };
    const Collation collations[] = {
        {HB_SEL("compare:"), u"hb_compare"},
        {HB_SEL("caseInsensitiveCompare:"), u"hb_nocase"},
        {HB_SEL("localizedCompare:"), u"hb_localized"},
        {HB_SEL("localizedCaseInsensitiveCompare:"), u"hb_localized_nocase"},
        {HB_SEL("localizedStandardCompare:"), u"hb_standard"},
    };
    for (const Collation& c : collations) {
      if (c.selector == selector) term = o.sql + u" COLLATE "_qs + QString::fromUtf16(c.name);
    }
    // Memory performs the selector through NSString's method table (compare: is its own
    // member): a selector it does not answer raises there, so SQL must not answer either.
    if (term.isNull() ||
        (selector != HB_SEL("compare:") && !NSString::classObject()->instancesRespondToSelector(selector)))
      throw NotTranslated();
  } else if (o.family == Family::Number || o.family == Family::Date) {
    if (selector != HB_SEL("compare:")) throw NotTranslated();
    term = o.sql;
  } else {
    throw NotTranslated();
  }
  // NULL comes first ascending and last descending, as nil sorts in memory.
  return descriptor->ascending() ? term : term + u" DESC"_qs;
}

// MARK: The statement

CompiledFetch Compiler::run() {
  CompiledFetch out;
  HBAssert(in_.layout && in_.numbering && in_.entity, "a fetch compiles against a layout and an entity");
  const bool translate = SQLiteFetchCompiler::isTranslationEnabled();
  QStringList where;
  const QString filter = entityFilter(u"t0"_qs, in_.entity, in_.includesSubentities);
  if (!filter.isEmpty()) where << filter;

  out.predicateInSQL = !in_.predicate;
  if (in_.predicate && translate) {
    std::vector<Ref<NSPredicate>> conjuncts;
    auto* compound = dynamic_cast<NSCompoundPredicate*>(in_.predicate.get());
    if (compound && compound->compoundPredicateType() == NSAndPredicateType) {
      conjuncts = compound->subpredicates();
    } else {
      conjuncts.push_back(in_.predicate);
    }
    out.predicateInSQL = true;
    for (const Ref<NSPredicate>& conjunct : conjuncts) {
      const size_t mark = bindings_.size();
      try {
        where << u'(' + predicate(conjunct.get(), false) + u')';
      } catch (const NotTranslated&) {
        bindings_.resize(mark);
        out.predicateInSQL = false;
      }
    }
  }

  if (!in_.excludedKeys.empty()) {
    auto keys = std::make_shared<std::vector<int64_t>>(in_.excludedKeys);
    where << u"t0.Z_PK NOT IN hb_keys("_qs + bind(SQLKeyList{keys}) + u')';
  }

  QStringList order;
  out.sortsInSQL = translate;
  if (translate) {
    for (const Id& x : NS::enumerable(in_.sortDescriptors)) {
      try {
        order << sortTerm(x.as<NSSortDescriptor>().get());
      } catch (const NotTranslated&) {
        out.sortsInSQL = false;
        break;
      }
    }
  }
  if (!out.sortsInSQL) order.clear();
  // Ties (and unsorted fetches) by key, as the in-memory store lists its rows.
  order << u"t0.Z_PK"_qs;

  QString sql = u"SELECT "_qs + in_.resultColumns + u" FROM "_qs + tableOf(in_.entity) + u" t0"_qs + main_.joins;
  if (!where.isEmpty()) sql += u" WHERE "_qs + where.join(u" AND "_qs);
  sql += u" ORDER BY "_qs + order.join(u", "_qs);

  if (out.predicateInSQL && out.sortsInSQL) {
    constexpr uint64_t maximum = uint64_t(std::numeric_limits<int64_t>::max());
    if (in_.limitWithoutOffset) {
      if (in_.limit > 0) {
        const uint64_t count = in_.limit > maximum - std::min(in_.offset, maximum) ? maximum : in_.offset + in_.limit;
        sql += u" LIMIT "_qs + bind(int64_t(count));
      }
      out.limitInSQL = true;
    } else {
      if (in_.limit > 0 || in_.offset > 0) {
        const int64_t limit = in_.limit > 0 ? int64_t(std::min(in_.limit, maximum)) : -1;
        const QString limitParameter = bind(limit);
        sql += u" LIMIT "_qs + limitParameter + u" OFFSET "_qs + bind(int64_t(std::min(in_.offset, maximum)));
      }
      out.limitInSQL = out.offsetInSQL = true;
    }
  }
  out.sql = sql;
  out.bindings = std::move(bindings_);
  out.cacheable = cacheable_;
  return out;
}

}  // namespace

void CompiledFetch::bindTo(SQLiteStatement& statement) const {
  for (size_t i = 0; i < bindings.size(); ++i) {
    const int index = int(i + 1);
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::monostate>) statement.bindNull(index);
          else if constexpr (std::is_same_v<T, int64_t>) statement.bindInt64(index, value);
          else if constexpr (std::is_same_v<T, double>) statement.bindDouble(index, value);
          else if constexpr (std::is_same_v<T, QString>) statement.bindText(index, nonNullText(value));
          else if constexpr (std::is_same_v<T, QByteArray>) statement.bindBlob(index, value.isNull() ? QByteArray("") : value);
          else statement.bindKeys(index, value.keys.get());
        },
        bindings[i]);
  }
}

CompiledFetch SQLiteFetchCompiler::compile(const FetchCompilerInput& input) { return Compiler(input).run(); }

void SQLiteFetchCompiler::setTranslationEnabled(bool enabled) { translationEnabled.store(enabled); }

bool SQLiteFetchCompiler::isTranslationEnabled() { return translationEnabled.load(); }

}  // namespace objectgraph
