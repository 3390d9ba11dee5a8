// NSURLQueryItem: a name and an optional value.
#include "HBFoundation/Platform/Foundation/NSURLQueryItem.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

HB_IMPLEMENT_CLASS(NSURLQueryItem, NSObject) {
  b.property("name", &NSURLQueryItem::name);
  b.property("value", &NSURLQueryItem::value);
}

Ref<NSURLQueryItem> NSURLQueryItem::queryItemWithNameValue(const QString& name, const QString& value) {
  return alloc()->initWithNameValue(name, value);
}

Ref<NSURLQueryItem> NSURLQueryItem::initWithNameValue(const QString& name, const QString& value) {
  if (!super::init()) return nullptr;
  name_ = name.isNull() ? u""_qs : name;
  value_ = value;
  return this;
}

bool NSURLQueryItem::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* item = dynamic_cast<const NSURLQueryItem*>(other);
  return item && item->name_ == name_ && item->value_.isNull() == value_.isNull() && item->value_ == value_;
}

uint64_t NSURLQueryItem::hash() const { return qHash(name_, 0) * 37 + qHash(value_, 0); }

QString NSURLQueryItem::description() const {
  return u"{name = "_qs + name_ + u", value = "_qs + (value_.isNull() ? u"(null)"_qs : value_) + u'}';
}
