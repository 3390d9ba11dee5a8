// HBUserCredentials: a user name and password, as taken from a URL or given.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSURL;

// Immutable; any thread may share one. The password lives in memory only: description never
// shows it and nothing here writes it anywhere. Either part may be nil. Equality and hash by
// both parts.
class HBUserCredentials : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBUserCredentials, NSObject)
public:
  // The URL's user and its password with percent escapes removed; nil for a nil URL.
  Ref<HBUserCredentials> initWithURL(const Ref<NSURL>& url);
  Ref<HBUserCredentials> initWithUsernamePassword(const QString& username, const QString& password);

  QString username() const { return username_; }
  QString password() const { return password_; }

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // "<HBUserCredentials username=… password=***>" ("(null)" for a missing part).
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBUserCredentials*>(this)); }

protected:
  HBUserCredentials() = default;

private:
  QString username_;
  QString password_;
};
