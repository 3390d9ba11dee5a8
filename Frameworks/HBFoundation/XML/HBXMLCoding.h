// HBXMLCoding: the protocol of objects that write themselves as an XML element and are made
// from one, and the table through which the coder reaches any class's XML coding.
#pragma once

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QString>

class HBXMLCoder;
class NSError;
class NSXMLElement;

// Adopted by classes of the system that derive from it. Platform classes (arrays, sets,
// dictionaries, null, numbers) cannot derive from an HB protocol, so their categories give
// the same two operations as members and register them with HB::registerXMLCoding, which
// also records the class as adopting HBXMLCoding. Every coding class registers, because its
// initialiser (initWithXMLElementCoderError, non-virtual like every initialiser) is reached
// through the table.
class HBXMLCoding {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBXMLCoding() = default;
  // The object's element under `name`; nil name: the class's default element name.
  virtual Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) = 0;
};

namespace HB {

using XMLElementWriter = Ref<NSXMLElement> (*)(NSObject* object, const QString& name, const Ref<HBXMLCoder>& coder);
// Makes an object of `cls` (the class asked for, a subclass of the registered one) from the
// element; nil with the error set when it cannot.
using XMLElementReader = Id (*)(NSClass* cls, const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                Ref<NSError>* error);

// Records the class's coding; subclasses inherit it unless they register their own.
void registerXMLCoding(NSClass* cls, XMLElementWriter writer, XMLElementReader reader);

// The usual registration: C has XMLElementWithNameCoder and initWithXMLElementCoderError.
template <class C>
void registerXMLCoding() {
  registerXMLCoding(
      C::classObject(),
      [](NSObject* object, const QString& name, const Ref<HBXMLCoder>& coder) -> Ref<NSXMLElement> {
        return static_cast<C*>(object)->XMLElementWithNameCoder(name, coder);
      },
      [](NSClass* cls, const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder, Ref<NSError>* error) -> Id {
        const Ref<C> instance = cls->createInstance().as<C>();
        if (!instance) return nullptr;
        return Id(instance->initWithXMLElementCoderError(element, coder, error));
      });
}

bool classTakesPartInXMLCoding(const NSClass* cls);
// The object's element (nil name: its default name); nil for nil or an object whose class
// takes no part.
Ref<NSXMLElement> XMLElementForObject(const Id& object, const QString& name, const Ref<HBXMLCoder>& coder);
// An object of `cls` made from the element; a class that takes no part raises
// NSInvalidArgumentException (a caller's mistake, never the data's).
Id objectOfClassWithXMLElement(NSClass* cls, const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                               Ref<NSError>* error);

}  // namespace HB
