// NSNotification: one announcement: a name, the object that sent it and optional user info.
#pragma once

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

// Immutable; copy answers the receiver. Holds its object and user info strongly for as long
// as it lives (observers may keep it past the post).
class NSNotification : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSNotification, NSObject)
public:
  static Ref<NSNotification> notificationWithNameObject(const QString& name, const Id& object);
  static Ref<NSNotification> notificationWithNameObjectUserInfo(const QString& name, const Id& object,
                                                                const Ref<NSDictionary>& userInfo);
  // The name must not be null or empty (a programming error: raises).
  Ref<NSNotification> initWithNameObjectUserInfo(const QString& name, const Id& object,
                                                 const Ref<NSDictionary>& userInfo);

  QString name() const { return name_; }
  Id object() const { return object_; }                     // nil when posted without a sender
  Ref<NSDictionary> userInfo() const { return userInfo_; }  // nil when posted without one

  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<NSNotification*>(this)); }

protected:
  NSNotification() = default;

private:
  QString name_;
  Id object_;
  Ref<NSDictionary> userInfo_;
};
