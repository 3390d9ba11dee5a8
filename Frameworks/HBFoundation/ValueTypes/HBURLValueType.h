// HBURLValueType: the value type of URLs.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are NSURLs, shown by their absolute string; a URL of a package (a folder shown as one
// file) loses its trailing slash first. Typed text that makes no valid URL, and no text, give
// no value; typing never fails. One shared formatter serves every context and options.
// Immutable; any thread.
class HBURLValueType : public HBValueType {
  HB_OBJECT(HBURLValueType, HBValueType)
public:
  NSClass* valueClass() override;  // NSURL
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options,
                                                                 const Id& object,
                                                                 const QString& keyPath) override;

protected:
  HBURLValueType() = default;
};
