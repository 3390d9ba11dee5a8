// HBXMLCoder: writing and reading the values of keys through the value types of the keys.
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBValueType.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

namespace {

// Strings and numbers code themselves as XML too, but as key values they are written as text
// under "value", so that the key's value type decides their form.
bool codesItselfAsXML(const Id& value) {
  return !HB::detail::isString(value) && !HB::detail::isNumber(value) &&
         HB::classTakesPartInXMLCoding(value->class_());
}

bool valueClassCodesItselfAsXML(const Ref<HBValueType>& valueType) {
  NSClass* cls = valueType ? valueType->valueClass() : nullptr;
  if (!cls || cls->isSubclassOfClass(NSString::classObject()) || cls->isSubclassOfClass(NSNumber::classObject())) {
    return false;
  }
  return HB::classTakesPartInXMLCoding(cls);
}

QString attributeText(const Ref<NSXMLElement>& element, const QString& name) {
  const Ref<NSXMLNode> attribute = element->attributeForName(name);
  return attribute ? attribute->stringValue() : QString();
}

}  // namespace

Ref<HBLocality> HBXMLCoder::locality() {
  static HBLocality* const shared =
      HBLocality::alloc()
          ->initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendar(
              NSLocale::localeWithLocaleIdentifier(u"en_US"_qs), HBLanguageNonLocalized, QString(), 0,
              NSCalendar::GMTCalendar())
          .detach();  // kept for the process
  return shared;
}

Ref<NSDictionary> HBXMLCoder::formatterOptions() {
  static NSDictionary* const shared =
      NSDictionary::of({{Id(HBValueTypeFormatterForImportExportKey.string()), NSNumber::yes()}}).detach();
  return shared;
}

Ref<NSFormatter> HBXMLCoder::XMLValueFormatterForKeyOfObject(const QString& key, const Id& object) {
  if (!object) return nullptr;
  const Ref<HBValueType> valueType = object->valueTypeForKey(key);
  if (!valueType) return nullptr;
  return valueType->formatterForContextOptionsObjectKeyPath(ProtoRef<HBValueTypeContext>(locality()),
                                                            formatterOptions(), object, key);
}

bool HBXMLCoder::addKeyOfObjectToXMLElement(const QString& key, const Id& object, const Ref<NSXMLElement>& parent) {
  const Id value = object ? object->valueForKey(key) : Id();
  if (!value) return false;
  if (codesItselfAsXML(value)) {
    const Ref<NSXMLElement> child = HB::XMLElementForObject(value, key, Ref<HBXMLCoder>(this));
    if (!child) return false;
    parent->addChild(child);
    return true;
  }
  const Ref<NSFormatter> formatter = XMLValueFormatterForKeyOfObject(key, object);
  // The text is read back: a number keeps every bit of a double.
  const Ref<NSNumber> number = formatter ? nullptr : value.as<NSNumber>();
  const QString text = formatter ? formatter->stringForObjectValue(value)
                       : number  ? number->stringRepresentation()
                                 : value->description();
  if (text.isNull()) return false;
  const Ref<NSXMLElement> child = NSXMLNode::elementWithName(key);
  child->addAttribute(NSXMLNode::attributeWithNameStringValue(u"value"_qs, text));
  parent->addChild(child);
  return true;
}

bool HBXMLCoder::setValueForKeyInObjectFromXMLElementOnlyIfExistsError(const QString& key, const Id& object,
                                                                       const Ref<NSXMLElement>& parent,
                                                                       bool onlyIfExists, Ref<NSError>* error) {
  const Ref<NSArray> children = parent ? parent->elementsForName(key) : nullptr;
  const Ref<NSXMLElement> child = NS::count(children) > 0 ? children->firstObject().as<NSXMLElement>() : nullptr;
  if (!child) {
    if (!onlyIfExists) object->setValueForKey(nullptr, key);
    return true;
  }
  Id value;
  const Ref<HBValueType> valueType = object->valueTypeForKey(key);
  if (attributeText(child, u"xsi:nil"_qs) == u"true") {
    value = nullptr;
  } else if (valueClassCodesItselfAsXML(valueType)) {
    value = HB::objectOfClassWithXMLElement(valueType->valueClass(), child, Ref<HBXMLCoder>(this), error);
    if (!value) return false;
  } else {
    QString text = attributeText(child, valueType && valueType->isReference() ? u"idref"_qs : u"value"_qs);
    if (text.isNull()) {
      if (error) {
        *error = NSError::errorWithDomainCodeLocalizationContextFormat(
            HBErrorDomain, HBErrorCodeInvalidXMLElement, Id(), u"Missing value attribute in XML element: %@"_qs, child);
      }
      return false;
    }
    text.replace(u"[HBLF]"_qs, u"\n"_qs).replace(u"[HBCR]"_qs, u"\r"_qs);
    const Ref<NSFormatter> formatter = XMLValueFormatterForKeyOfObject(key, object);
    if (!formatter) {
      value = Id(text);
    } else if (!formatter->getObjectValueForStringError(&value, text, error)) {
      return false;
    }
  }
  object->setValueForKey(NS::isNull(value) ? Id() : value, key);
  return true;
}
