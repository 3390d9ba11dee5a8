// HBXMLCoder: the coder handed through XML coding; decodes elements by their registered name.
#pragma once

#include "HBFoundation/XML/HBXMLClassMap.h"

#include "HBFoundation/Platform/Runtime/NSObject.h"

class HBISODateFormatter;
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

protected:
  HBXMLCoder() = default;

private:
  Ref<HBXMLClassMap> classMap_;
};
