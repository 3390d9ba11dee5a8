// NSException: exceptions for programming errors, thrown as HB::ExceptionBox, and HBAssert.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>

#include <exception>

HB_STRING_CONSTANT(NSGenericException, "NSGenericException");
HB_STRING_CONSTANT(NSInternalInconsistencyException, "NSInternalInconsistencyException");
HB_STRING_CONSTANT(NSInvalidArgumentException, "NSInvalidArgumentException");
HB_STRING_CONSTANT(NSRangeException, "NSRangeException");
HB_STRING_CONSTANT(NSUnknownKeyException, "NSUnknownKeyException");

// Immutable: a name, a reason and optional user info. Only programming errors raise;
// failures a caller can meet go through NSError.
class NSException : public NSObject {
  HB_OBJECT(NSException, NSObject)
public:
  static Ref<NSException> exceptionWithNameReasonUserInfo(const QString& name, const QString& reason,
                                                          const Id& userInfo);
  // Throws HB::ExceptionBox holding a new exception.
  [[noreturn]] static void raise(const QString& name, const QString& reason, const Id& userInfo = nullptr);
  template <class... A>
  [[noreturn]] static void raiseFormat(const QString& name, const QString& format, A&&... arguments) {
    raise(name, NS::stringWithFormat(format, std::forward<A>(arguments)...));
  }
  [[noreturn]] void raise();

  QString name() const { return name_; }
  QString reason() const { return reason_; }
  Id userInfo() const { return userInfo_; }
  QString description() const override { return reason_; }

protected:
  NSException() = default;

private:
  QString name_, reason_;
  Id userInfo_;
};

namespace HB {

// What is thrown: a std::exception holding the NSException. catch (const HB::ExceptionBox& e).
class ExceptionBox : public std::exception {
public:
  explicit ExceptionBox(Ref<NSException> exception);
  const char* what() const noexcept override { return what_.constData(); }
  const Ref<NSException>& exception() const { return exception_; }
  QString name() const { return exception_->name(); }
  QString reason() const { return exception_->reason(); }

private:
  Ref<NSException> exception_;
  QByteArray what_;
};

}  // namespace HB

// The thread's handler of failed assertions; the default raises
// NSInternalInconsistencyException whose reason ends with the place ("file:line").
class NSAssertionHandler : public NSObject {
  HB_OBJECT(NSAssertionHandler, NSObject)
public:
  static Ref<NSAssertionHandler> currentHandler();
  static void setCurrentHandler(const Ref<NSAssertionHandler>& handler);  // nil restores the default
  virtual void handleFailureInFunctionFileLineDescription(const QString& function, const QString& file,
                                                          int64_t line, const QString& description);

protected:
  NSAssertionHandler() = default;
};

namespace HB::detail {
[[noreturn]] void assertionFailed(const char* function, const char* file, int line, const QString& description);
}  // namespace HB::detail

// On in every build: behaviour depends on it. HBAssert(count > 0, "no rows in %@", table).
#define HBAssert(condition, ...)                                                                       \
  do {                                                                                                 \
    if (!(condition)) [[unlikely]] {                                                                   \
      HB::detail::assertionFailed(__func__, __FILE__, __LINE__,                                        \
                                  NS::stringWithFormat(QStringLiteral(HB_FIRST_ARG(__VA_ARGS__))       \
                                                           HB_REST_ARGS(__VA_ARGS__)));                \
    }                                                                                                  \
  } while (0)

#define HB_FIRST_ARG(first, ...) first
#define HB_REST_ARGS(first, ...) __VA_OPT__(, ) __VA_ARGS__
