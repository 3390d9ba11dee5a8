// HBByteCountValueType: the byte-count formatter for display, the integer one for import and export.
#include "HBFoundation/ValueTypes/HBByteCountValueType.h"

#include "HBFoundation/Platform/Foundation/NSByteCountFormatter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBByteCountValueType, HBIntegerValueType) {}

Ref<NSFormatter> HBByteCountValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id& object,
    const QString& keyPath) {
  if (isForImportExport(options)) {
    return super::directFormatterForContextOptionsObjectKeyPath(context, options, object, keyPath);
  }
  return NSByteCountFormatter::alloc()->init();
}
