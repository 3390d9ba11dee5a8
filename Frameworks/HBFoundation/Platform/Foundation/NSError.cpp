// NSError: storage, the localized texts with their fallbacks, equality and description.
#include "HBFoundation/Platform/Foundation/NSError.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"

#include <QHash>

// The platform's public methods, reached by key-value coding ("error.code") and perform.
HB_IMPLEMENT_CLASS(NSError, NSObject) {
  HB::detail::addMethods(b, {
      HB_METHOD_ENTRY("domain", NSError, domain),
      HB_METHOD_ENTRY("code", NSError, code),
      HB_METHOD_ENTRY("userInfo", NSError, userInfo),
      HB_METHOD_ENTRY("localizedDescription", NSError, localizedDescription),
      HB_METHOD_ENTRY("localizedFailureReason", NSError, localizedFailureReason),
      HB_METHOD_ENTRY("localizedRecoverySuggestion", NSError, localizedRecoverySuggestion),
  });
}

Ref<NSError> NSError::errorWithDomainCodeUserInfo(const QString& domain, int64_t code,
                                                  const Ref<NSDictionary>& userInfo) {
  return alloc()->initWithDomainCodeUserInfo(domain, code, userInfo);
}

Ref<NSError> NSError::initWithDomainCodeUserInfo(const QString& domain, int64_t code,
                                                 const Ref<NSDictionary>& userInfo) {
  domain_ = domain.isNull() ? QStringLiteral("") : domain;
  code_ = code;
  userInfo_ = userInfo ? userInfo->copy().as<NSDictionary>() : NSDictionary::dictionary();
  return this;
}

// Out of line: the header only forward-declares NSDictionary.
NSError::NSError() = default;
NSError::~NSError() = default;
Ref<NSDictionary> NSError::userInfo() const { return userInfo_; }

QString NSError::localizedDescription() const {
  const QString given = NS::unbox<QString>(userInfo_->objectForKey(NSLocalizedDescriptionKey.string()));
  if (!given.isNull()) return given;
  const QString reason = localizedFailureReason();
  if (!reason.isNull()) return QStringLiteral("The operation couldn’t be completed. %1").arg(reason);
  return NS::stringWithFormat(QStringLiteral("The operation couldn’t be completed. (%@ error %ld.)"), domain_, code_);
}

QString NSError::localizedFailureReason() const {
  return NS::unbox<QString>(userInfo_->objectForKey(NSLocalizedFailureReasonErrorKey.string()));
}

QString NSError::localizedRecoverySuggestion() const {
  return NS::unbox<QString>(userInfo_->objectForKey(NSLocalizedRecoverySuggestionErrorKey.string()));
}

Ref<NSArray> NSError::localizedRecoveryOptions() const {
  return userInfo_->objectForKey(NSLocalizedRecoveryOptionsErrorKey.string()).as<NSArray>();
}

Id NSError::recoveryAttempter() const { return userInfo_->objectForKey(NSRecoveryAttempterErrorKey.string()); }

QString NSError::helpAnchor() const { return NS::unbox<QString>(userInfo_->objectForKey(NSHelpAnchorErrorKey.string())); }

Ref<NSError> NSError::underlyingError() const {
  return userInfo_->objectForKey(NSUnderlyingErrorKey.string()).as<NSError>();
}

bool NSError::isEqual(const NSObject* other) const {
  if (other == this) return true;
  auto* e = dynamic_cast<const NSError*>(other);
  return e && e->code_ == code_ && e->domain_ == domain_ && NS::isEqual(e->userInfo_, userInfo_);
}

uint64_t NSError::hash() const { return qHash(domain_, 0) ^ uint64_t(code_); }

QString NSError::description() const {
  return NS::stringWithFormat(QStringLiteral("Error Domain=%@ Code=%ld \"%@\" UserInfo=%@"), domain_, code_,
                              localizedDescription(), userInfo_);
}
