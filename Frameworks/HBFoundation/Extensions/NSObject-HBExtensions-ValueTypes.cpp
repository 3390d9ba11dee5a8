// NSObject(HBExtensions): value types of keys, formatted values, parsing and bulk assignment.
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/ValueTypes/HBAttributedStringValueType.h"
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBPListCoding.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

namespace {

SEL valueTypeSelector(const QString& key) { return HBSelectorByExtendingKey(key, nullptr, 0, "ValueType", 9); }

// Foundation domain, code 33 (invalid property list or value), with the place it was made.
Ref<NSError> invalidValueError(const char* file, int line, const QString& description) {
  const QString origin = NS::stringWithFormat(u"%@:%d"_qs, QString::fromUtf8(file), line);
  return NSError::errorWithDomainCodeUserInfo(
      HBErrorDomain, 33,
      NSDictionary::of({{Id(NSLocalizedDescriptionKey.string()), Id(description)},
                        {Id(HBErrorOriginErrorKey.string()), Id(origin)}}));
}

QString formatWith(const Ref<HBValueType>& valueType, const Id& value, const Id& context,
                   const Ref<NSDictionary>& options, const Id& object, const QString& key) {
  if (!valueType) return value ? value->description() : QString();
  const Ref<NSFormatter> formatter = valueType->formatterForContextOptionsObjectKeyPath(context, options, object, key);
  return formatter ? formatter->stringForObjectValue(value) : QString();
}

}  // namespace

Ref<HBValueType> NSObject::ClassMethods::valueTypeForKey(const QString& key) {
  const SEL selector = valueTypeSelector(key);
  const NSMethodEntry* entry = self()->classMethodForSelector(selector);
  if (!entry || entry->arity != 0) return nullptr;
  return self()->performWithArguments(selector, {}).as<HBValueType>();
}

QString NSObject::ClassMethods::formattedValueForKeyContextOptions(const Id& value, const QString& key,
                                                                   const Id& context,
                                                                   const Ref<NSDictionary>& options) {
  return formatWith(valueTypeForKey(key), value, context, options, nullptr, key);
}

Ref<HBValueType> NSObject::valueTypeForKey(const QString& key) {
  const SEL selector = valueTypeSelector(key);
  if (methodArity(selector) == 0) {
    if (Ref<HBValueType> valueType = performWithArguments(selector, {}).as<HBValueType>()) return valueType;
  }
  if (Ref<HBValueType> valueType = class_()->classMethods().valueTypeForKey(key)) return valueType;
  return valueTypeForUndefinedKey(key);
}

Ref<HBValueType> NSObject::valueTypeForKeyPath(const QString& keyPath) {
  const qsizetype dot = keyPath.indexOf(u'.');
  if (dot < 0) return valueTypeForKey(keyPath);
  const Id value = valueForKeyDefaultIfUnsupported(keyPath.left(dot), nullptr);
  return value ? value->valueTypeForKeyPath(keyPath.mid(dot + 1)) : nullptr;
}

Ref<HBValueType> NSObject::valueTypeForUndefinedKey(const QString&) { return nullptr; }

Ref<HBValueType> NSObject::ClassMethods::defaultValueTypeForValueClassProperty(const NSClass* valueClass,
                                                                            const Id& property) {
  return NSObject::defaultValueTypeForValueClassProperty(valueClass, property);
}

Ref<HBValueType> NSObject::defaultValueTypeForValueClassProperty(const NSClass* valueClass, const Id&) {
  if (!valueClass) return nullptr;
  if (valueClass->isSubclassOfClass(NSDate::classObject())) return meta<HBDateTimeValueType>().valueType();
  if (valueClass->isSubclassOfClass(NSString::classObject())) return meta<HBStringValueType>().valueType();
  const NSClass* attributedString = meta<HBAttributedStringValueType>().valueType()->valueClass();
  if (attributedString && valueClass->isSubclassOfClass(attributedString)) {
    return meta<HBAttributedStringValueType>().valueType();
  }
  if (valueClass->isSubclassOfClass(NSNumber::classObject())) return meta<HBDoubleValueType>().valueType();
  return nullptr;
}

QString NSObject::formattedValueForKeyContextOptions(const QString& key, const Id& context,
                                                     const Ref<NSDictionary>& options) {
  return formatWith(valueTypeForKey(key), valueForKey(key), context, options, this, key);
}

bool NSObject::valueForKeyFromFormattedStringContextOptionsError(Id* value, const QString& key, const QString& string,
                                                                 const Id& context, const Ref<NSDictionary>& options,
                                                                 Ref<NSError>* error) {
  const Ref<HBValueType> valueType = valueTypeForKey(key);
  if (!valueType) return false;
  const Ref<NSFormatter> formatter = valueType->formatterForContextOptionsObjectKeyPath(context, options, this, key);
  if (!formatter) return false;
  return formatter->getObjectValueForStringError(value, string, error);
}

bool NSObject::setStringValueForKeyContextOptionsError(const QString& string, const QString& key, const Id& context,
                                                       const Ref<NSDictionary>& options, Ref<NSError>* error) {
  Id value;
  if (!valueForKeyFromFormattedStringContextOptionsError(&value, key, string, context, options, error)) return false;
  setValueForKey(value, key);
  return true;
}

bool NSObject::applyAttributeValuesFromDictionaryContextOptionsError(const Ref<NSDictionary>& values,
                                                                     const Id& context,
                                                                     const Ref<NSDictionary>& options,
                                                                     Ref<NSError>* error) {
  if (!values) return true;
  for (const auto& [boxedKey, value] : *values) {
    const QString key = HB::detail::unboxString(boxedKey);
    const Ref<HBValueType> valueType = valueTypeForKey(key);
    if (!valueType) {
      if (error) {
        *error = invalidValueError(__FILE__, __LINE__,
                                   NS::stringWithFormat(u"%@ unknown attribute '%@'"_qs, className(), key));
      }
      return false;
    }
    if (HB::detail::isString(value)) {
      Ref<NSError> parseError;
      if (!setStringValueForKeyContextOptionsError(HB::detail::unboxString(value), key, context, options,
                                                   &parseError)) {
        // A type without a formatter fails without saying why; the caller still learns which value.
        if (error) {
          *error = parseError ? parseError
                              : invalidValueError(__FILE__, __LINE__,
                                                  NS::stringWithFormat(u"Illegal %@ value: '%@/%@'"_qs, className(),
                                                                       key, value));
        }
        return false;
      }
      continue;
    }
    NSClass* valueClass = valueType->valueClass();
    if (valueClass && valueClass->conformsToProtocol(HBPListCoding::protocolObject())) {
      const Id instance = valueClass->createInstance();
      auto* coding = dynamic_cast<HBPListCoding*>(instance.get());
      Ref<NSError> decodeError;
      const Id decoded = coding ? coding->initWithPListContextError(value, context, &decodeError) : Id();
      if (!decoded) {
        if (error) *error = NSError::ensureError(decodeError);
        return false;
      }
      setValueForKey(decoded, key);
    } else if (valueClass && value->isKindOfClass(valueClass)) {
      setValueForKey(value, key);
    } else {
      if (error) {
        *error = invalidValueError(__FILE__, __LINE__,
                                   NS::stringWithFormat(u"Illegal %@ value: '%@/%@'"_qs, className(), key, value));
      }
      return false;
    }
  }
  return true;
}
