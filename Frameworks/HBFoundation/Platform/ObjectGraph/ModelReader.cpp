// ModelReader: model files (JSON) into editable, checked models.
#include "HBFoundation/Platform/ObjectGraph/ModelReader-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexElementDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDecimalNumber.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <initializer_list>
#include <optional>

using namespace objectgraph;

namespace {

// Features the format names but this framework does not build: each has its own reason.
struct Refusal {
  QLatin1StringView key;
  QLatin1StringView reason;
};

constexpr Refusal kModelRefusals[] = {
    {QLatin1StringView("configurations"), QLatin1StringView("configurations are not supported")},
};
constexpr Refusal kEntityRefusals[] = {
    {QLatin1StringView("fetchedProperties"), QLatin1StringView("fetched properties are not supported")},
    {QLatin1StringView("uniquenessConstraints"), QLatin1StringView("uniqueness constraints are not supported")},
    {QLatin1StringView("expressions"), QLatin1StringView("expression descriptions are not supported")},
};
constexpr Refusal kAttributeRefusals[] = {
    {QLatin1StringView("expression"), QLatin1StringView("expression descriptions are not supported")},
    {QLatin1StringView("derivation"), QLatin1StringView("derived attributes are not supported")},
    {QLatin1StringView("elements"), QLatin1StringView("composite attributes are not supported")},
};

// An empty list or object under a refused key means the feature is not used.
bool isEmptyValue(const QJsonValue& value) {
  return value.isNull() || (value.isArray() && value.toArray().isEmpty()) ||
         (value.isObject() && value.toObject().isEmpty()) || (value.isBool() && !value.toBool());
}

class Reader {
public:
  Ref<NSManagedObjectModel> read(const QByteArray& json);
  QString problem;

private:
  bool fail(const QString& text) {
    if (problem.isNull()) problem = text;
    return false;
  }
  bool checkKeys(const QJsonObject& object, const QString& where, std::initializer_list<const char*> allowed,
                 const Refusal* refusals = nullptr, size_t refusalCount = 0);
  std::optional<QString> string(const QJsonObject& object, const char* key, const QString& where, bool required);
  std::optional<bool> flag(const QJsonObject& object, const char* key, const QString& where, bool fallback);
  std::optional<int64_t> integer(const QJsonObject& object, const char* key, const QString& where,
                                 int64_t fallback);
  Id plistValue(const QJsonValue& value);
  Ref<NSDictionary> dictionary(const QJsonObject& object, const char* key, const QString& where);
  std::optional<Id> attributeValue(NSAttributeType type, const QJsonValue& value, const QString& where);
  bool readEntity(const QJsonObject& object, ModelBuilder& builder);
  bool readAttribute(const QJsonObject& object, const QString& entityWhere, ModelBuilder& builder);
  bool readRelationship(const QJsonObject& object, const QString& entityWhere, ModelBuilder& builder);
  bool readCommonProperty(const QJsonObject& object, const QString& where, ModelBuilder& builder);
  Ref<NSFetchRequest> readTemplate(const QString& name, const QJsonValue& value);

  struct PendingIndexes {
    QString entityName;
    QJsonArray indexes;
  };
  std::vector<PendingIndexes> indexes_;
};

bool Reader::checkKeys(const QJsonObject& object, const QString& where, std::initializer_list<const char*> allowed,
                       const Refusal* refusals, size_t refusalCount) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (size_t i = 0; i < refusalCount; ++i) {
      if (it.key() == refusals[i].key) {
        if (!isEmptyValue(it.value())) return fail(where + QString(refusals[i].reason));
        known = true;
      }
    }
    for (const char* key : allowed) known = known || it.key() == QLatin1StringView(key);
    if (!known) return fail(where + u"unknown key \""_qs + it.key() + u'"');
  }
  return true;
}

std::optional<QString> Reader::string(const QJsonObject& object, const char* key, const QString& where,
                                      bool required) {
  const QJsonValue value = object.value(QLatin1StringView(key));
  if (value.isUndefined()) {
    if (required) fail(where + u"\""_qs + QLatin1StringView(key) + u"\" is missing"_qs);
    return required ? std::nullopt : std::optional<QString>(QString());
  }
  if (!value.isString()) {
    fail(where + u"\""_qs + QLatin1StringView(key) + u"\" must be a string"_qs);
    return std::nullopt;
  }
  return value.toString();
}

std::optional<bool> Reader::flag(const QJsonObject& object, const char* key, const QString& where, bool fallback) {
  const QJsonValue value = object.value(QLatin1StringView(key));
  if (value.isUndefined()) return fallback;
  if (!value.isBool()) {
    fail(where + u"\""_qs + QLatin1StringView(key) + u"\" must be true or false"_qs);
    return std::nullopt;
  }
  return value.toBool();
}

std::optional<int64_t> Reader::integer(const QJsonObject& object, const char* key, const QString& where,
                                       int64_t fallback) {
  const QJsonValue value = object.value(QLatin1StringView(key));
  if (value.isUndefined()) return fallback;
  const double d = value.toDouble(-1);
  if (!value.isDouble() || d < 0 || std::trunc(d) != d || d > 9.0e15) {
    fail(where + u"\""_qs + QLatin1StringView(key) + u"\" must be a whole number of at least 0"_qs);
    return std::nullopt;
  }
  return int64_t(d);
}

// userInfo and localization values: strings, numbers, booleans, lists and dictionaries.
Id Reader::plistValue(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool:
      return NSNumber::numberWithBool(value.toBool());
    case QJsonValue::Double: {
      const double d = value.toDouble();
      if (std::trunc(d) == d && std::fabs(d) < 9.0e15) return NSNumber::numberWithLongLong(int64_t(d));
      return NSNumber::numberWithDouble(d);
    }
    case QJsonValue::String:
      return Id(value.toString());
    case QJsonValue::Array: {
      Ref<NSMutableArray> array = NSMutableArray::array();
      for (const QJsonValue& element : value.toArray()) array->addObject(plistValue(element));
      return array->copy();
    }
    case QJsonValue::Object: {
      Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
      const QJsonObject object = value.toObject();
      for (auto it = object.begin(); it != object.end(); ++it) dictionary->setObjectForKey(plistValue(*it), it.key());
      return dictionary->copy();
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      break;
  }
  return NSNull::null();
}

Ref<NSDictionary> Reader::dictionary(const QJsonObject& object, const char* key, const QString& where) {
  const QJsonValue value = object.value(QLatin1StringView(key));
  if (value.isUndefined()) return nullptr;
  if (!value.isObject()) {
    fail(where + u"\""_qs + QLatin1StringView(key) + u"\" must be an object"_qs);
    return nullptr;
  }
  return plistValue(value).as<NSDictionary>();
}

std::optional<Id> Reader::attributeValue(NSAttributeType type, const QJsonValue& value, const QString& where) {
  const auto wrong = [&](const char* expected) {
    fail(where + u"the value must be "_qs + QLatin1StringView(expected));
    return std::nullopt;
  };
  switch (type) {
    case NSInteger16AttributeType:
    case NSInteger32AttributeType:
    case NSInteger64AttributeType: {
      const double d = value.toDouble();
      if (!value.isDouble() || std::trunc(d) != d || std::fabs(d) > 9.0e15) return wrong("a whole number");
      return Id(NSNumber::numberWithLongLong(int64_t(d)));
    }
    case NSDecimalAttributeType: {
      // Text keeps every digit; a JSON number has passed through a double.
      const QString text = value.isString() ? value.toString()
                           : value.isDouble() ? QString::number(value.toDouble(), 'g', 15)
                                              : QString();
      const Ref<NSDecimalNumber> decimal = NSDecimalNumber::decimalNumberWithString(text);
      if (decimal->isNotANumber()) return wrong("a decimal number (text or number)");
      return Id(decimal);
    }
    case NSDoubleAttributeType:
    case NSFloatAttributeType:
      if (!value.isDouble()) return wrong("a number");
      return Id(NSNumber::numberWithDouble(type == NSFloatAttributeType ? double(float(value.toDouble()))
                                                                         : value.toDouble()));
    case NSStringAttributeType:
      if (!value.isString()) return wrong("a string");
      return Id(value.toString());
    case NSBooleanAttributeType:
      if (!value.isBool()) return wrong("true or false");
      return Id(NSNumber::numberWithBool(value.toBool()));
    case NSDateAttributeType: {
      if (value.isDouble()) return Id(NSDate::dateWithTimeIntervalSinceReferenceDate(value.toDouble()));
      const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
      if (!value.isString() || !date.isValid()) return wrong("an ISO 8601 date or seconds since 2001");
      return Id(NSDate::dateWithTimeIntervalSince1970(double(date.toMSecsSinceEpoch()) / 1000.0));
    }
    case NSBinaryDataAttributeType: {
      const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
      if (!value.isString() || !decoded) return wrong("Base64 text");
      return Id(NSData::dataWithData(*decoded));
    }
    case NSUUIDAttributeType: {
      const Ref<NSUUID> uuid = NSUUID::alloc()->initWithUUIDString(value.toString());
      if (!value.isString() || !uuid) return wrong("a UUID string");
      return Id(uuid);
    }
    case NSURIAttributeType: {
      const Ref<NSURL> url = NSURL::URLWithString(value.toString());
      if (!value.isString() || !url) return wrong("a URL string");
      return Id(url);
    }
    case NSTransformableAttributeType:
    case NSObjectIDAttributeType:
    case NSUndefinedAttributeType:
    case NSCompositeAttributeType:
      break;
  }
  fail(where + u"attributes of this type take no value in a model file"_qs);
  return std::nullopt;
}

bool Reader::readCommonProperty(const QJsonObject& object, const QString& where, ModelBuilder& builder) {
  const auto optional = flag(object, "optional", where, true);
  const auto transient = flag(object, "transient", where, false);
  const auto indexed = flag(object, "indexed", where, false);
  const auto spotlight = flag(object, "indexedBySpotlight", where, false);
  const auto modifier = string(object, "versionHashModifier", where, false);
  const auto renaming = string(object, "renamingIdentifier", where, false);
  const Ref<NSDictionary> userInfo = dictionary(object, "userInfo", where);
  if (!problem.isNull()) return false;
  builder.optional(*optional).transient(*transient).indexed(*indexed);
  const Ref<NSPropertyDescription> property = builder.lastProperty();
  property->setIndexedBySpotlight(*spotlight);
  property->setVersionHashModifier(*modifier);
  property->setRenamingIdentifier(*renaming);
  property->setUserInfo(userInfo);
  return true;
}

bool Reader::readAttribute(const QJsonObject& object, const QString& entityWhere, ModelBuilder& builder) {
  const auto name = string(object, "name", entityWhere + u"attribute: "_qs, true);
  if (!name) return false;
  const QString where = entityWhere + u"attribute "_qs + *name + u": "_qs;
  if (!checkKeys(object, where,
                 {"name", "type", "optional", "transient", "indexed", "indexedBySpotlight", "default", "transformer",
                  "valueClassName", "minValue", "maxValue", "minLength", "maxLength", "regex",
                  "allowsExternalBinaryDataStorage", "userInfo", "versionHashModifier", "renamingIdentifier",
                  "derived"},
                 kAttributeRefusals, std::size(kAttributeRefusals))) {
    return false;
  }
  if (object.value(u"derived"_qs).toBool()) return fail(where + u"derived attributes are not supported"_qs);
  const QJsonValue typeValue = object.value(u"type"_qs);
  if (!typeValue.isDouble()) return fail(where + u"\"type\" must be an attribute type number"_qs);
  const auto type = NSAttributeType(uint64_t(typeValue.toDouble()));
  if (type == NSCompositeAttributeType) return fail(where + u"composite attributes are not supported"_qs);
  if (NSAttributeDescription::valueClassNameForAttributeType(type).isNull() && type != NSTransformableAttributeType) {
    return fail(where + u"unknown attribute type "_qs + QString::number(typeValue.toDouble()));
  }
  builder.attribute(*name, type);
  if (!readCommonProperty(object, where, builder)) return false;
  const Ref<NSAttributeDescription> attribute = builder.lastProperty().as<NSAttributeDescription>();
  const auto transformer = string(object, "transformer", where, false);
  const auto valueClassName = string(object, "valueClassName", where, false);
  const auto external = flag(object, "allowsExternalBinaryDataStorage", where, false);
  if (!problem.isNull()) return false;
  if (!transformer->isNull()) {
    if (type != NSTransformableAttributeType) return fail(where + u"only transformable attributes take a transformer"_qs);
    attribute->setValueTransformerName(*transformer);
  }
  if (!valueClassName->isNull()) attribute->setAttributeValueClassName(*valueClassName);
  attribute->setAllowsExternalBinaryDataStorage(*external);
  if (object.contains(u"default"_qs)) {
    const std::optional<Id> value = attributeValue(type, object.value(u"default"_qs), where + u"default: "_qs);
    if (!value) return false;
    attribute->setDefaultValue(*value);
  }

  // Limits become validation predicates with the platform's warning codes.
  const bool isNumber = type == NSInteger16AttributeType || type == NSInteger32AttributeType ||
                        type == NSInteger64AttributeType || type == NSDecimalAttributeType ||
                        type == NSDoubleAttributeType || type == NSFloatAttributeType;
  const bool isDate = type == NSDateAttributeType;
  const bool isString = type == NSStringAttributeType;
  Ref<NSMutableArray> predicates = NSMutableArray::array();
  Ref<NSMutableArray> warnings = NSMutableArray::array();
  const auto addLimit = [&](const char* key, const QString& format, int64_t code) {
    if (!object.contains(QLatin1StringView(key))) return true;
    if (!isNumber && !isDate) {
      return fail(where + u"\""_qs + QLatin1StringView(key) + u"\" applies to numbers and dates only"_qs);
    }
    const std::optional<Id> limit =
        attributeValue(type, object.value(QLatin1StringView(key)), where + QLatin1StringView(key) + u": "_qs);
    if (!limit) return false;
    predicates->addObject(NSPredicate::predicateWithFormat(format, *limit));
    warnings->addObject(NSNumber::numberWithLongLong(code));
    return true;
  };
  const auto addLength = [&](const char* key, const QString& format, int64_t code) {
    if (!object.contains(QLatin1StringView(key))) return true;
    if (!isString) return fail(where + u"\""_qs + QLatin1StringView(key) + u"\" applies to strings only"_qs);
    const std::optional<int64_t> length = integer(object, key, where, 0);
    if (!length) return false;
    predicates->addObject(NSPredicate::predicateWithFormat(format, *length));
    warnings->addObject(NSNumber::numberWithLongLong(code));
    return true;
  };
  if (!addLimit("maxValue", u"SELF <= %@"_qs,
                isDate ? NSValidationDateTooLateError : NSValidationNumberTooLargeError) ||
      !addLimit("minValue", u"SELF >= %@"_qs,
                isDate ? NSValidationDateTooSoonError : NSValidationNumberTooSmallError) ||
      !addLength("maxLength", u"length <= %lld"_qs, NSValidationStringTooLongError) ||
      !addLength("minLength", u"length >= %lld"_qs, NSValidationStringTooShortError)) {
    return false;
  }
  if (object.contains(u"regex"_qs)) {
    const auto regex = string(object, "regex", where, true);
    if (!regex) return false;
    if (!isString) return fail(where + u"\"regex\" applies to strings only"_qs);
    if (!QRegularExpression(*regex).isValid()) return fail(where + u"the regular expression does not compile"_qs);
    predicates->addObject(NSPredicate::predicateWithFormat(u"SELF MATCHES %@"_qs, *regex));
    warnings->addObject(NSNumber::numberWithLongLong(NSValidationStringPatternMatchingError));
  }
  if (predicates->count()) attribute->setValidationPredicatesWithValidationWarnings(predicates, warnings);
  return true;
}

bool Reader::readRelationship(const QJsonObject& object, const QString& entityWhere, ModelBuilder& builder) {
  const auto name = string(object, "name", entityWhere + u"relationship: "_qs, true);
  if (!name) return false;
  const QString where = entityWhere + u"relationship "_qs + *name + u": "_qs;
  if (!checkKeys(object, where,
                 {"name", "destination", "inverse", "toMany", "minCount", "maxCount", "optional", "transient",
                  "deleteRule", "ordered", "indexed", "indexedBySpotlight", "userInfo", "versionHashModifier",
                  "renamingIdentifier"})) {
    return false;
  }
  const auto ordered = flag(object, "ordered", where, false);
  if (ordered && *ordered) return fail(where + u"ordered relationships are not supported"_qs);
  const auto destination = string(object, "destination", where, true);
  const auto inverse = string(object, "inverse", where, false);
  const auto toMany = flag(object, "toMany", where, false);
  const auto minCount = integer(object, "minCount", where, 0);
  const auto maxCount = integer(object, "maxCount", where, (toMany && *toMany) ? 0 : 1);
  const auto deleteRule = integer(object, "deleteRule", where, NSNullifyDeleteRule);
  if (!problem.isNull()) return false;
  if ((*maxCount != 1) != *toMany) {
    return fail(where + u"\"maxCount\" "_qs + QString::number(*maxCount) + u" contradicts \"toMany\""_qs);
  }
  if (*deleteRule > int64_t(NSDenyDeleteRule)) return fail(where + u"unknown delete rule "_qs + QString::number(*deleteRule));
  if (*toMany) {
    builder.toMany(*name, *destination);
  } else {
    builder.toOne(*name, *destination);
  }
  builder.counts(uint64_t(*minCount), uint64_t(*maxCount)).deleteRule(NSDeleteRule(*deleteRule));
  if (!inverse->isNull()) builder.inverse(*inverse);
  return readCommonProperty(object, where, builder);
}

bool Reader::readEntity(const QJsonObject& object, ModelBuilder& builder) {
  const auto name = string(object, "name", u"entity: "_qs, true);
  if (!name) return false;
  const QString where = u"entity "_qs + *name + u": "_qs;
  if (!checkKeys(object, where,
                 {"name", "class", "parent", "abstract", "attributes", "relationships", "indexes", "userInfo",
                  "versionHashModifier", "renamingIdentifier"},
                 kEntityRefusals, std::size(kEntityRefusals))) {
    return false;
  }
  const auto className = string(object, "class", where, false);
  const auto parent = string(object, "parent", where, false);
  const auto abstract = flag(object, "abstract", where, false);
  const auto modifier = string(object, "versionHashModifier", where, false);
  const auto renaming = string(object, "renamingIdentifier", where, false);
  const Ref<NSDictionary> userInfo = dictionary(object, "userInfo", where);
  if (!problem.isNull()) return false;
  builder.entity(*name).abstract(*abstract);
  if (!className->isNull()) builder.className(*className);
  if (!parent->isNull()) builder.parent(*parent);
  const Ref<NSEntityDescription> entity = builder.lastEntity();
  entity->setVersionHashModifier(*modifier);
  entity->setRenamingIdentifier(*renaming);
  entity->setUserInfo(userInfo);
  for (const char* key : {"attributes", "relationships", "indexes"}) {
    const QJsonValue list = object.value(QLatin1StringView(key));
    if (!list.isUndefined() && !list.isArray()) {
      return fail(where + u"\""_qs + QLatin1StringView(key) + u"\" must be a list"_qs);
    }
    for (const QJsonValue& element : list.toArray()) {
      if (!element.isObject()) {
        return fail(where + u"each of \""_qs + QLatin1StringView(key) + u"\" must be an object"_qs);
      }
    }
  }
  for (const QJsonValue& attribute : object.value(u"attributes"_qs).toArray()) {
    if (!readAttribute(attribute.toObject(), where, builder)) return false;
  }
  for (const QJsonValue& relationship : object.value(u"relationships"_qs).toArray()) {
    if (!readRelationship(relationship.toObject(), where, builder)) return false;
  }
  if (object.contains(u"indexes"_qs)) indexes_.push_back({*name, object.value(u"indexes"_qs).toArray()});
  return true;
}

Ref<NSFetchRequest> Reader::readTemplate(const QString& name, const QJsonValue& value) {
  const QString where = u"fetch request template "_qs + name + u": "_qs;
  if (!value.isObject()) {
    fail(where + u"must be an object"_qs);
    return nullptr;
  }
  const QJsonObject object = value.toObject();
  if (!checkKeys(object, where,
                 {"entity", "predicate", "sortDescriptors", "fetchLimit", "fetchOffset", "includesSubentities",
                  "resultType", "includesPendingChanges", "returnsObjectsAsFaults", "includesPropertyValues",
                  "relationshipKeyPathsForPrefetching", "shouldRefreshRefetchedObjects"})) {
    return nullptr;
  }
  const auto entity = string(object, "entity", where, true);
  const auto predicate = string(object, "predicate", where, false);
  const auto limit = integer(object, "fetchLimit", where, 0);
  const auto offset = integer(object, "fetchOffset", where, 0);
  const auto resultType = integer(object, "resultType", where, NSManagedObjectResultType);
  const auto subentities = flag(object, "includesSubentities", where, true);
  const auto pending = flag(object, "includesPendingChanges", where, true);
  const auto faults = flag(object, "returnsObjectsAsFaults", where, true);
  const auto values = flag(object, "includesPropertyValues", where, true);
  const auto refresh = flag(object, "shouldRefreshRefetchedObjects", where, false);
  if (!problem.isNull()) return nullptr;
  if (*resultType != 0 && *resultType != 1 && *resultType != 2 && *resultType != 4) {
    fail(where + u"unknown result type "_qs + QString::number(*resultType));
    return nullptr;
  }
  Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(*entity);
  if (!predicate->isNull()) {
    try {
      request->setPredicate(NSPredicate::predicateWithFormat(*predicate));
    } catch (const HB::ExceptionBox& e) {
      fail(where + e.reason());
      return nullptr;
    }
  }
  request->setFetchLimit(uint64_t(*limit));
  request->setFetchOffset(uint64_t(*offset));
  request->setResultType(NSFetchRequestResultType(*resultType));
  request->setIncludesSubentities(*subentities);
  request->setIncludesPendingChanges(*pending);
  request->setReturnsObjectsAsFaults(*faults);
  request->setIncludesPropertyValues(*values);
  request->setShouldRefreshRefetchedObjects(*refresh);
  if (object.contains(u"sortDescriptors"_qs)) {
    Ref<NSMutableArray> sorts = NSMutableArray::array();
    for (const QJsonValue& sort : object.value(u"sortDescriptors"_qs).toArray()) {
      const QJsonObject sortObject = sort.toObject();
      if (!sort.isObject() || !checkKeys(sortObject, where + u"sort: "_qs, {"key", "ascending"})) {
        fail(where + u"each sort descriptor must be an object with \"key\" and \"ascending\""_qs);
        return nullptr;
      }
      const auto key = string(sortObject, "key", where + u"sort: "_qs, true);
      const auto ascending = flag(sortObject, "ascending", where + u"sort: "_qs, true);
      if (!key || !ascending) return nullptr;
      sorts->addObject(NSSortDescriptor::sortDescriptorWithKeyAscending(*key, *ascending));
    }
    request->setSortDescriptors(sorts);
  }
  if (object.contains(u"relationshipKeyPathsForPrefetching"_qs)) {
    Ref<NSMutableArray> paths = NSMutableArray::array();
    for (const QJsonValue& path : object.value(u"relationshipKeyPathsForPrefetching"_qs).toArray()) {
      if (!path.isString()) {
        fail(where + u"prefetching key paths must be strings"_qs);
        return nullptr;
      }
      paths->addObject(path.toString());
    }
    request->setRelationshipKeyPathsForPrefetching(paths);
  }
  return request;
}

Ref<NSManagedObjectModel> Reader::read(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError) {
    fail(u"malformed JSON at offset "_qs + QString::number(error.offset) + u": "_qs + error.errorString());
    return nullptr;
  }
  if (!document.isObject()) {
    fail(u"the model must be a JSON object"_qs);
    return nullptr;
  }
  const QJsonObject root = document.object();
  if (!checkKeys(root, u"model: "_qs,
                 {"name", "versionIdentifiers", "entities", "fetchRequestTemplates", "acceptedVersionHashes",
                  "localizationDictionary"},
                 kModelRefusals, std::size(kModelRefusals))) {
    return nullptr;
  }
  ModelBuilder builder;
  const auto name = string(root, "name", u"model: "_qs, false);
  if (!name) return nullptr;
  std::vector<QString> identifiers;
  for (const QJsonValue& identifier : root.value(u"versionIdentifiers"_qs).toArray()) {
    if (!identifier.isString()) {
      fail(u"model: version identifiers must be strings"_qs);
      return nullptr;
    }
    identifiers.push_back(identifier.toString());
  }
  builder.versionIdentifiers(identifiers);
  const QJsonValue entities = root.value(u"entities"_qs);
  if (!entities.isArray()) {
    fail(u"model: \"entities\" must be a list"_qs);
    return nullptr;
  }
  for (const QJsonValue& entity : entities.toArray()) {
    if (!entity.isObject()) {
      fail(u"model: each entity must be an object"_qs);
      return nullptr;
    }
    if (!readEntity(entity.toObject(), builder)) return nullptr;
  }
  for (const QJsonValue& set : root.value(u"acceptedVersionHashes"_qs).toArray()) {
    Ref<NSMutableDictionary> hashes = NSMutableDictionary::dictionary();
    const QJsonObject object = set.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      const auto decoded =
          QByteArray::fromBase64Encoding(it->toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      if (!it->isString() || !decoded || (*decoded).isEmpty()) {
        fail(u"model: accepted version hash of "_qs + it.key() + u" must be Base64 text"_qs);
        return nullptr;
      }
      hashes->setObjectForKey(NSData::dataWithData(*decoded), it.key());
    }
    if (!set.isObject() || hashes->count() == 0) {
      fail(u"model: each accepted hash set must be a non-empty object"_qs);
      return nullptr;
    }
    builder.acceptForeignVersionHashes(hashes);
  }
  // Templates are set after building so they keep all their settings; they name entities,
  // which the checks below resolve.
  std::vector<std::pair<QString, Ref<NSFetchRequest>>> templates;
  const QJsonObject templateObject = root.value(u"fetchRequestTemplates"_qs).toObject();
  for (auto it = templateObject.begin(); it != templateObject.end(); ++it) {
    Ref<NSFetchRequest> request = readTemplate(it.key(), *it);
    if (!request) return nullptr;
    templates.emplace_back(it.key(), request);
  }
  QString buildProblem;
  Ref<NSManagedObjectModel> model = builder.build(&buildProblem);
  if (!model) {
    fail(buildProblem);
    return nullptr;
  }
  model->setName(*name);
  model->setLocalizationDictionary(dictionary(root, "localizationDictionary", u"model: "_qs));
  for (const PendingIndexes& pending : indexes_) {
    const Ref<NSEntityDescription> entity = model->entityNamed(pending.entityName);
    const QString where = u"entity "_qs + pending.entityName + u": "_qs;
    Ref<NSMutableArray> indexes = NSMutableArray::array();
    for (const QJsonValue& value : pending.indexes) {
      const QJsonObject index = value.toObject();
      if (!checkKeys(index, where + u"index: "_qs, {"name", "elements", "partialIndexPredicate"})) return nullptr;
      const auto indexName = string(index, "name", where + u"index: "_qs, true);
      if (!indexName) return nullptr;
      const QString indexWhere = where + u"index "_qs + *indexName + u": "_qs;
      Ref<NSMutableArray> elements = NSMutableArray::array();
      for (const QJsonValue& e : index.value(u"elements"_qs).toArray()) {
        const QJsonObject element = e.toObject();
        if (!checkKeys(element, indexWhere, {"property", "ascending", "collationType"})) return nullptr;
        const auto property = string(element, "property", indexWhere, true);
        const auto ascending = flag(element, "ascending", indexWhere, true);
        const auto collation = integer(element, "collationType", indexWhere, 0);
        if (!problem.isNull()) return nullptr;
        const Ref<NSPropertyDescription> described = entity->propertyNamed(*property);
        if (!described) {
          fail(indexWhere + u"property "_qs + *property + u" is not in the entity"_qs);
          return nullptr;
        }
        Ref<NSFetchIndexElementDescription> made = NSFetchIndexElementDescription::alloc()->initWithPropertyCollationType(
            described, NSFetchIndexElementType(*collation));
        made->setAscending(*ascending);
        elements->addObject(made);
      }
      Ref<NSFetchIndexDescription> made = NSFetchIndexDescription::alloc()->initWithNameElements(*indexName, elements);
      const auto partial = string(index, "partialIndexPredicate", indexWhere, false);
      if (!partial) return nullptr;
      if (!partial->isNull()) {
        try {
          made->setPartialIndexPredicate(NSPredicate::predicateWithFormat(*partial));
        } catch (const HB::ExceptionBox& e) {
          fail(indexWhere + e.reason());
          return nullptr;
        }
      }
      indexes->addObject(made);
    }
    entity->setIndexes(indexes);
  }
  for (const auto& [templateName, request] : templates) model->setFetchRequestTemplateForName(request, templateName);
  const QString found = ModelFreezer::firstProblem(model.get());
  if (!found.isNull()) {
    fail(found);
    return nullptr;
  }
  return model;
}

}  // namespace

Ref<NSManagedObjectModel> ModelReader::modelFromData(const QByteArray& json, QString* reason) {
  Reader reader;
  Ref<NSManagedObjectModel> model = reader.read(json);
  if (!model && reason) *reason = reader.problem;
  return model;
}

Ref<NSManagedObjectModel> ModelReader::modelFromFile(const QString& path, QString* reason) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (reason) *reason = file.errorString();
    return nullptr;
  }
  return modelFromData(file.readAll(), reason);
}
