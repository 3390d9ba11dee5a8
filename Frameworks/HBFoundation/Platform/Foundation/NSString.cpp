// NSString: boxing of QString and the string object's equality, hash and order.
#include "HBFoundation/Platform/Foundation/NSString.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

HB_IMPLEMENT_CLASS(NSString, NSObject) {}
HB_IMPLEMENT_CLASS(NSMutableString, NSString) {}

namespace HB::detail {

Id boxString(const QString& string) { return NSString::stringWithString(string); }

QString unboxString(const Id& value) {
  if (!value) return QString();
  if (auto* s = dynamic_cast<const NSString*>(value.get())) return s->string();
  reportWrongClass(value, "NSString");
  return QString();
}

bool isString(const Id& value) { return dynamic_cast<const NSString*>(value.get()) != nullptr; }

}  // namespace HB::detail

Ref<NSString> NSString::stringWithString(const QString& string) {
  if (string.isNull()) return nullptr;
  return alloc()->initWithString(string);
}

Ref<NSString> NSString::initWithString(const QString& string) {
  string_ = string.isNull() ? QStringLiteral("") : string;  // an object never holds a null string
  return this;
}

bool NSString::isEqual(const NSObject* other) const {
  if (other == this) return true;
  auto* s = dynamic_cast<const NSString*>(other);
  return s && s->string_ == string_;
}

uint64_t NSString::hash() const { return qHash(string_, 0); }

NSComparisonResult NSString::compare(const Id& other) {
  auto* s = dynamic_cast<const NSString*>(other.get());
  if (!s) HB::detail::raiseInvalidArgument(QStringLiteral("-[NSString compare:]: nil or not a string"));
  const int order = string_.compare(s->string_);
  return NSComparisonResult((order > 0) - (order < 0));
}

Id NSString::mutableCopyWithZone(void*) const { return NSMutableString::stringWithString(string_); }

Ref<NSMutableString> NSMutableString::stringWithString(const QString& string) {
  Ref<NSMutableString> s = alloc();
  s->initWithString(string);
  return s;
}
