// HBXMLCoder: the coder handed through XML coding; decodes elements by their registered name.
#pragma once

#include "HBFoundation/XML/HBXMLClassMap.h"

#include "HBFoundation/Platform/Runtime/NSObject.h"

class HBISODateFormatter;
class HBLocality;
class NSDictionary;
class NSFormatter;
class NSNumber;
class NSXMLElement;

// Holds no lock: one thread at a time uses a coder.
class HBXMLCoder : public NSObject {
  HB_OBJECT(HBXMLCoder, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // Decodes with a new coder of the receiving class.
    Id decodeObjectFromXMLElementError(const Ref<NSXMLElement>& element, Ref<NSError>* error) const;
  };

  Ref<HBXMLCoder> init();
  Ref<HBXMLCoder> initWithClassMap(const Ref<HBXMLClassMap>& classMap);  // nil: the shared map

  Ref<HBXMLClassMap> classMap() const;

  // The texts of numbers in XML attributes: "0" for zero, else the shortest text that reads
  // back as the same value ("2.5", "200", "1e+20"), independent of any locale; "nan", "inf",
  // "-inf" for the special values. Floats are written at single precision. Nil gives QString().
  static QString XMLCodingForNumber(const Ref<NSNumber>& number);
  static QString XMLCodingForDouble(double value);
  static QString XMLCodingForFloat(float value);
  // The formatter of dates in XML: ISO style date and time in GMT; dateFromString answers nil
  // for text it cannot read. One per thread (a formatter keeps calendar state while it works),
  // made on first use on that thread.
  static Ref<HBISODateFormatter> XMLDateFormatter();

  // The object made by the class registered for the element's name; nil without an error
  // for a nil element; nil with "Unknown XML element: %@" (HBErrorDomain, 32) when no class
  // is registered for the name, or with the class's own error when it fails.
  virtual Id decodeObjectFromXMLElementError(const Ref<NSXMLElement>& element, Ref<NSError>* error);

  // MARK: Values of keys (HBXMLCoder-Values.cpp)
  // The context in which key values are written and read: the locale "en_US", the
  // non-localised language, no currency symbol and the GMT calendar. Made once; immutable.
  static Ref<HBLocality> locality();
  // The formatter options of XML coding: the import and export form switched on.
  static Ref<NSDictionary> formatterOptions();
  // The formatter of the object's value type for the key (valueTypeForKey) in locality() with
  // formatterOptions(); nil when the key has no value type or the type no formatter.
  Ref<NSFormatter> XMLValueFormatterForKeyOfObject(const QString& key, const Id& object);
  // Adds the object's value for the key as a child element named after the key: a value that
  // codes itself as XML (not a string or number) as its own element, any other as an element
  // whose attribute "value" holds the text of XMLValueFormatterForKeyOfObject (the value's
  // description without a formatter). Answers whether a child was added (not for nil).
  bool addKeyOfObjectToXMLElement(const QString& key, const Id& object, const Ref<NSXMLElement>& parent);
  // Sets the object's key from the first child element of `parent` named after the key: with
  // onlyIfExists and no such child nothing changes; without it the key is cleared. "xsi:nil"
  // = "true" gives nil; a value class that codes itself as XML reads the child element, any
  // other value is parsed from the attribute "value" ("idref" for a reference type) by the key's
  // XML formatter. Fails, leaving the key alone, with "Missing value attribute in XML element:
  // %@" (HBErrorDomain, 32) or the formatter's or value class's error.
  bool setValueForKeyInObjectFromXMLElementOnlyIfExistsError(const QString& key, const Id& object,
                                                             const Ref<NSXMLElement>& parent, bool onlyIfExists,
                                                             Ref<NSError>* error);

protected:
  HBXMLCoder() = default;

private:
  Ref<HBXMLClassMap> classMap_;
};
