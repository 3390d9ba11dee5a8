// HBUserCredentials: construction, equality and a description without the password.
#include "HBFoundation/Network/HBUserCredentials.h"

#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

// Only the user name is a readable property: key-value coding and property listings must not
// hand the password to generic code (descriptions, archives, debug dumps).
HB_IMPLEMENT_CLASS(HBUserCredentials, NSObject) { b.property("username", &HBUserCredentials::username); }

Ref<HBUserCredentials> HBUserCredentials::initWithURL(const Ref<NSURL>& url) {
  if (!url) return nullptr;
  return initWithUsernamePassword(url->user(), url->passwordWithoutEscapes());
}

Ref<HBUserCredentials> HBUserCredentials::initWithUsernamePassword(const QString& username, const QString& password) {
  if (!super::init()) return nullptr;
  username_ = username;
  password_ = password;
  return this;
}

bool HBUserCredentials::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* credentials = dynamic_cast<const HBUserCredentials*>(other);
  const auto same = [](const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; };
  return credentials && same(username_, credentials->username_) && same(password_, credentials->password_);
}

// The password stays out of the hash too: a hash may be logged or used as a key in a file.
uint64_t HBUserCredentials::hash() const { return qHash(username_, 0); }

QString HBUserCredentials::description() const {
  return u"<HBUserCredentials username="_qs + (username_.isNull() ? u"(null)"_qs : username_) + u" password="_qs +
         (password_.isNull() ? u"(null)"_qs : u"***"_qs) + u'>';
}
