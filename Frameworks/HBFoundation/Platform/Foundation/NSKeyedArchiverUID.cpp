// NSKeyedArchiverUID: equality and text of archive references.
#include "HBFoundation/Platform/Foundation/NSKeyedArchiverUID.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSKeyedArchiverUID, NSObject) {}

Ref<NSKeyedArchiverUID> NSKeyedArchiverUID::UIDWithValue(uint64_t value) {
  Ref<NSKeyedArchiverUID> uid = alloc();
  uid->value_ = value;
  return uid;
}

bool NSKeyedArchiverUID::isEqual(const NSObject* other) const {
  const auto* uid = dynamic_cast<const NSKeyedArchiverUID*>(other);
  return uid && uid->value_ == value_;
}

QString NSKeyedArchiverUID::description() const {
  return QStringLiteral("<CFKeyedArchiverUID>{value = %1}").arg(value_);
}
