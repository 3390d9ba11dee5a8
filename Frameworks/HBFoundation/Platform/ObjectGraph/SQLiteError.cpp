// SQLiteError: NSErrors from SQLite result codes and errno values.
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <cstring>

namespace objectgraph {

namespace {

Ref<NSMutableDictionary> baseUserInfo(const QString& path, const QString& reason) {
  Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
  if (!path.isNull()) userInfo->setObjectForKey(path, QString(NSFilePathErrorKey));
  if (!reason.isNull()) userInfo->setObjectForKey(reason, QString(NSLocalizedFailureReasonErrorKey));
  return userInfo;
}

}  // namespace

Ref<NSError> sqliteError(int64_t code, int sqliteCode, const QString& sqliteMessage, const QString& path,
                         const QString& reason) {
  Ref<NSMutableDictionary> userInfo = baseUserInfo(path, reason);
  userInfo->setObjectForKey(NSNumber::numberWithInt(sqliteCode), QString(kSQLiteErrorDomain));
  Ref<NSDictionary> underlyingInfo = sqliteMessage.isNull()
                                         ? NSDictionary::dictionary()
                                         : NSDictionary::of({{QString(NSLocalizedDescriptionKey), sqliteMessage}});
  userInfo->setObjectForKey(NSError::errorWithDomainCodeUserInfo(kSQLiteErrorDomain, sqliteCode, underlyingInfo),
                            QString(NSUnderlyingErrorKey));
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, code, userInfo);
}

Ref<NSError> posixError(int64_t code, int errorNumber, const QString& path, const QString& reason) {
  Ref<NSMutableDictionary> userInfo = baseUserInfo(path, reason);
  Ref<NSDictionary> underlyingInfo =
      NSDictionary::of({{QString(NSLocalizedDescriptionKey), QString::fromLocal8Bit(std::strerror(errorNumber))}});
  userInfo->setObjectForKey(NSError::errorWithDomainCodeUserInfo(NSPOSIXErrorDomain, errorNumber, underlyingInfo),
                            QString(NSUnderlyingErrorKey));
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, code, userInfo);
}

Ref<NSError> refusalError(int64_t code, const QString& reason, const QString& path) {
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, code, baseUserInfo(path, reason));
}

bool fail(Ref<NSError>* error, const Ref<NSError>& made) {
  if (error) *error = made;
  return false;
}

std::nullptr_t failNil(Ref<NSError>* error, const Ref<NSError>& made) {
  fail(error, made);
  return nullptr;
}

}  // namespace objectgraph
