// NSNull: the one null object, standing for nil inside collections.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

class HBXMLCoder;
class NSError;
class NSXMLElement;

class NSNull : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSNull, NSObject)
public:
  static Ref<NSNull> null();  // the shared instance; alloc() is not used
  QString description() const override { return QStringLiteral("<null>"); }
  Id copyWithZone(void*) const override { return Id(const_cast<NSNull*>(this)); }

  // MARK: NSNull(HBExtensions)
  // Defined in HBFoundation/Extensions/NSNull-HBExtensions.cpp. An empty element named
  // `name` (nil: "null"); any element reads back as the shared null object.
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) const;
  Ref<NSNull> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                           Ref<NSError>* error);
  // The null object is an empty collection: it yields nothing.
  uint64_t countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                   uint64_t length) const override;
  bool enumerable_containsObject(const Id& object) override;
  uint64_t elementCount() override;
  Ref<NSSet> asSet() override;

protected:
  NSNull() = default;
};

namespace NS {
inline bool isNull(const Id& value) { return value == NSNull::null(); }
}  // namespace NS
