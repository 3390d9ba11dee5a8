// NSException: raising, the boxed C++ exception and the per-thread assertion handler.
#include "HBFoundation/Platform/Foundation/NSException.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QFileInfo>

#include <cstdio>

HB_IMPLEMENT_CLASS(NSException, NSObject) {}
HB_IMPLEMENT_CLASS(NSAssertionHandler, NSObject) {}

Ref<NSException> NSException::exceptionWithNameReasonUserInfo(const QString& name, const QString& reason,
                                                              const Id& userInfo) {
  Ref<NSException> e = alloc();
  e->name_ = name;
  e->reason_ = reason;
  e->userInfo_ = userInfo;
  return e;
}

void NSException::raise(const QString& name, const QString& reason, const Id& userInfo) {
  exceptionWithNameReasonUserInfo(name, reason, userInfo)->raise();
}

void NSException::raise() { throw HB::ExceptionBox(Ref<NSException>(this)); }

HB::ExceptionBox::ExceptionBox(Ref<NSException> exception)
    : exception_(std::move(exception)),
      what_((exception_->name() + QStringLiteral(": ") + exception_->reason()).toUtf8()) {}

namespace {
thread_local Ref<NSAssertionHandler> tCurrentHandler;
}

Ref<NSAssertionHandler> NSAssertionHandler::currentHandler() {
  if (!tCurrentHandler) tCurrentHandler = alloc();
  return tCurrentHandler;
}

void NSAssertionHandler::setCurrentHandler(const Ref<NSAssertionHandler>& handler) { tCurrentHandler = handler; }

void NSAssertionHandler::handleFailureInFunctionFileLineDescription(const QString& function, const QString& file,
                                                                    int64_t line, const QString& description) {
  NSException::raise(NSInternalInconsistencyException,
                     NS::stringWithFormat(QStringLiteral("%@ (%@, %@:%ld)"), description, function, QFileInfo(file).fileName(), line));
}

namespace HB::detail {

void assertionFailed(const char* function, const char* file, int line, const QString& description) {
  NSAssertionHandler::currentHandler()->handleFailureInFunctionFileLineDescription(
      QString::fromUtf8(function), QString::fromUtf8(file), line, description);
  // A handler that returns lets the failure pass, as on the platform; the caller's code
  // after the assertion is not written for that, so stop here.
  NSException::raise(NSInternalInconsistencyException, description);
}

void raiseInvalidArgument(const QString& reason) { NSException::raise(NSInvalidArgumentException, reason); }

void reportWrongClass(const Id& value, const char* expected) {
#ifdef HB_DEBUG_CHECKS
  NSException::raise(NSInternalInconsistencyException,
                     QStringLiteral("value of class %1 where %2 was expected").arg(value->className(),
                                                                                   QString::fromUtf8(expected)));
#else
  (void)value;
  (void)expected;
#endif
}

}  // namespace HB::detail
