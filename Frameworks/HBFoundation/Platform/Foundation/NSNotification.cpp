// NSNotification: construction and description.
#include "HBFoundation/Platform/Foundation/NSNotification.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSNotification, NSObject) {}

Ref<NSNotification> NSNotification::notificationWithNameObject(const QString& name, const Id& object) {
  return alloc()->initWithNameObjectUserInfo(name, object, nullptr);
}

Ref<NSNotification> NSNotification::notificationWithNameObjectUserInfo(const QString& name, const Id& object,
                                                                       const Ref<NSDictionary>& userInfo) {
  return alloc()->initWithNameObjectUserInfo(name, object, userInfo);
}

Ref<NSNotification> NSNotification::initWithNameObjectUserInfo(const QString& name, const Id& object,
                                                               const Ref<NSDictionary>& userInfo) {
  HBAssert(!name.isEmpty(), "a notification needs a name");
  name_ = name;
  object_ = object;
  // The poster may go on changing a mutable dictionary after the post; observers see the
  // contents as they were when it was posted.
  userInfo_ = userInfo ? userInfo->copy().as<NSDictionary>() : nullptr;
  return this;
}

QString NSNotification::description() const {
  return NS::stringWithFormat(QStringLiteral("<NSNotification %p {name = %@; object = %@; userInfo = %@}>"),
                              static_cast<const void*>(this), name_, object_, userInfo_);
}
