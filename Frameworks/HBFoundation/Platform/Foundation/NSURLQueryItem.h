// NSURLQueryItem: one name and optional value of a URL's query, as NSURLComponents reads them.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

// Immutable; any thread may share one. The value is nil for an item written without "="
// ("?flag"), "" for "?flag=". Equality and hash by name and value.
class NSURLQueryItem : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSURLQueryItem, NSObject)
public:
  static Ref<NSURLQueryItem> queryItemWithNameValue(const QString& name, const QString& value);
  Ref<NSURLQueryItem> initWithNameValue(const QString& name, const QString& value);  // nil name: ""

  QString name() const { return name_; }
  QString value() const { return value_; }

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;  // "{name = q, value = x}", "(null)" for a nil value
  Id copyWithZone(void*) const override { return Id(const_cast<NSURLQueryItem*>(this)); }

protected:
  NSURLQueryItem() = default;

private:
  QString name_;
  QString value_;
};
