// NSCoding, NSSecureCoding: the protocols of objects that write themselves to a coder and are
// made again from one.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

class NSClass;
class NSCoder;

// Adopted by classes of the system (b.adopts(NSCoding::protocolObject())). The matching
// initialiser, initWithCoder (non-virtual like every initialiser), is registered with
// HB_INITIALIZER(b, "initWithCoder:", C, initWithCoder), through which an unarchiver makes an
// instance of the class an archive names; a subclass that changes what is coded registers
// its own. Strings, numbers, data, dates, arrays, dictionaries, sets, null, URLs and UUIDs
// are coded by the keyed archiver itself and need neither.
class NSCoding {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~NSCoding() = default;
  virtual void encodeWithCoder(const Ref<NSCoder>& coder) = 0;
};

// Adopted (b.adopts(NSSecureCoding::protocolObject())) by classes whose initWithCoder names
// the class of every object it decodes (decodeObjectOfClassForKey), so that a coder that
// requires secure coding may make them. Adoption is the class-level supportsSecureCoding and
// is inherited.
class NSSecureCoding : virtual public NSCoding {
  HB_PROTOCOL_DECLARE()
};

namespace NS {
// The class-level supportsSecureCoding: the class (or a superclass) adopts NSSecureCoding, or
// it is one of the classes the keyed archiver codes itself.
bool supportsSecureCoding(const NSClass* cls);
}  // namespace NS
