// HBErrorComponents: the user-info views, text translation and completion of errors.
#include "HBFoundation/Errors/HBErrorComponents.h"

#include "HBFoundation/Errors/HBErrorComponents-Internal.h"
#include "HBFoundation/Errors/HBErrorRecoveryAttempter.h"
#include "HBFoundation/DebugOptions/HBDebugSwitch.h"
#include "HBFoundation/ValueTypes/HBStringLocalizing.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <boost/stacktrace.hpp>

#include <string>
#include <vector>

HB_DEBUG_SWITCH(HBErrorLogStackTraceInUserInfo, false);

HB_IMPLEMENT_CLASS(HBErrorComponents, NSObject) {}

namespace {

// The calling thread's stack, one line per frame, innermost first, starting at the caller
// of this function (its own frame is skipped, so it must stay a frame of its own).
BOOST_NOINLINE std::vector<QString> callStackSymbols() {
  const boost::stacktrace::stacktrace trace(1, static_cast<std::size_t>(-1));
  std::vector<QString> symbols;
  symbols.reserve(trace.size());
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const std::string name = boost::stacktrace::to_string(trace[i]);
    symbols.push_back(QStringLiteral("%1 %2").arg(i, -3).arg(QString::fromStdString(name)));
  }
  return symbols;
}

}  // namespace

Ref<HBErrorComponents> HBErrorComponents::componentsWithDomainCode(const QString& domain, int64_t code) {
  return alloc()->initWithDomainCodeOrigin(domain, code, QString());
}

Ref<HBErrorComponents> HBErrorComponents::init() {
  return initWithDomainCodeOrigin(QStringLiteral(""), 0, QString());
}

Ref<HBErrorComponents> HBErrorComponents::initWithDomainCodeOrigin(const QString& domain, int64_t code,
                                                                   const QString& origin) {
  if (!super::init()) return nullptr;
  domain_ = domain;
  code_ = code;
  userInfo_ = NSMutableDictionary::dictionary();
  if (!origin.isNull()) setErrorOrigin(origin);
  return this;
}

Ref<HBErrorComponents> HBErrorComponents::initWithError(const Ref<NSError>& error) {
  HBAssert(error, "initWithError needs an error");
  if (!super::init()) return nullptr;
  domain_ = error->domain();
  code_ = error->code();
  userInfo_ = NSMutableDictionary::dictionaryWithDictionary(error->userInfo());
  return this;
}

HBErrorComponents::HBErrorComponents() = default;
HBErrorComponents::~HBErrorComponents() = default;

Ref<NSMutableDictionary> HBErrorComponents::userInfo() const { return userInfo_; }

void HBErrorComponents::setLocalizer(const Id& localizer) {
  auto* localizing = dynamic_cast<HBStringLocalizing*>(localizer.get());
  HBAssert(!localizer || localizing, "a localizer must adopt HBStringLocalizing, not %@", localizer);
  localizer_ = localizer;
  localizing_ = localizing;
}

QString HBErrorComponents::translated(const QString& text) const {
  if (!localizing_ || text.isNull()) return text;
  const QString found = localizing_->localizedString(text);
  // A localizer answers the key when no table has it; one that answers nil must not lose the
  // text, which is still the best message there is.
  return found.isNull() ? text : found;
}

void HBErrorComponents::setTextForKey(const QString& text, const QString& key) {
  if (text.isNull()) {
    userInfo_->removeObjectForKey(key);
    return;
  }
  userInfo_->setObjectForKey(translated(text), key);
}

void HBErrorComponents::setTextForKeyWithFormatArguments(const QString& key, const QString& format,
                                                         const NSFormatArguments& arguments) {
  if (format.isNull()) {
    userInfo_->removeObjectForKey(key);
    return;
  }
  userInfo_->setObjectForKey(NS::stringWithFormatArguments(translated(format), arguments), key);
}

QString HBErrorComponents::localizedDescription() const {
  return NS::unbox<QString>(userInfo_->objectForKey(NSLocalizedDescriptionKey.string()));
}
void HBErrorComponents::setLocalizedDescription(const QString& text) { setTextForKey(text, NSLocalizedDescriptionKey); }

QString HBErrorComponents::localizedFailureReason() const {
  return NS::unbox<QString>(userInfo_->objectForKey(NSLocalizedFailureReasonErrorKey.string()));
}
void HBErrorComponents::setLocalizedFailureReason(const QString& text) {
  setTextForKey(text, NSLocalizedFailureReasonErrorKey);
}

QString HBErrorComponents::localizedRecoverySuggestion() const {
  return NS::unbox<QString>(userInfo_->objectForKey(NSLocalizedRecoverySuggestionErrorKey.string()));
}
void HBErrorComponents::setLocalizedRecoverySuggestion(const QString& text) {
  setTextForKey(text, NSLocalizedRecoverySuggestionErrorKey);
}

Id HBErrorComponents::affectedObject() const { return userInfoValueForKey(HBAffectedObjectErrorKey); }
void HBErrorComponents::setAffectedObject(const Id& object) { setValueForKey(object, HBAffectedObjectErrorKey); }

Ref<NSError> HBErrorComponents::underlyingError() const {
  return userInfoValueForKey(NSUnderlyingErrorKey).as<NSError>();
}
void HBErrorComponents::setUnderlyingError(const Ref<NSError>& error) { setValueForKey(error, NSUnderlyingErrorKey); }

Ref<NSArray> HBErrorComponents::underlyingErrors() const { return userInfoValueForKey(HBUnderlyingErrorsKey).as<NSArray>(); }
void HBErrorComponents::setUnderlyingErrors(const Ref<NSArray>& errors) {
  setValueForKey(errors ? errors->copy() : Id(), HBUnderlyingErrorsKey);
}

Ref<NSArray> HBErrorComponents::recoveryOptions() const {
  return userInfoValueForKey(NSLocalizedRecoveryOptionsErrorKey).as<NSArray>();
}

void HBErrorComponents::setRecoveryOptions(const Ref<NSArray>& titles) {
  if (!titles) {
    userInfo_->removeObjectForKey(NSLocalizedRecoveryOptionsErrorKey);
    return;
  }
  std::vector<Id> options;
  options.reserve(titles->count());
  for (const Id& title : *titles) {
    // Titles are strings; anything else is kept as it is rather than dropped.
    options.push_back(HB::detail::isString(title) ? Id(translated(NS::unbox<QString>(title))) : title);
  }
  userInfo_->setObjectForKey(NSArray::arrayWithVector(std::move(options)), NSLocalizedRecoveryOptionsErrorKey.string());
}

uint64_t HBErrorComponents::extendedRecoveryOptionsCount() const {
  return NS::unbox<uint64_t>(userInfoValueForKey(HBExtendedRecoveryOptionsCountErrorKey));
}
void HBErrorComponents::setExtendedRecoveryOptionsCount(uint64_t count) {
  setValueForKey(NSNumber::numberWithUnsignedInteger(count), HBExtendedRecoveryOptionsCountErrorKey);
}

HBErrorRecoveryBlock HBErrorComponents::recoveryBlock() const {
  const Ref<HBErrorRecoveryBlockBox> box = userInfoValueForKey(HBErrorRecoveryBlockKey).as<HBErrorRecoveryBlockBox>();
  return box ? box->block() : HBErrorRecoveryBlock();
}
void HBErrorComponents::setRecoveryBlock(HBErrorRecoveryBlock block) {
  setValueForKey(block ? Id(HBErrorRecoveryBlockBox::boxWithBlock(std::move(block))) : Id(), HBErrorRecoveryBlockKey);
}

HBErrorAsyncRecoveryBlock HBErrorComponents::asyncRecoveryBlock() const {
  const Ref<HBErrorAsyncRecoveryBlockBox> box =
      userInfoValueForKey(HBErrorAsyncRecoveryBlockKey).as<HBErrorAsyncRecoveryBlockBox>();
  return box ? box->block() : HBErrorAsyncRecoveryBlock();
}
void HBErrorComponents::setAsyncRecoveryBlock(HBErrorAsyncRecoveryBlock block) {
  setValueForKey(block ? Id(HBErrorAsyncRecoveryBlockBox::boxWithBlock(std::move(block))) : Id(),
                 HBErrorAsyncRecoveryBlockKey);
}

QString HBErrorComponents::errorOrigin() const { return NS::unbox<QString>(userInfoValueForKey(HBErrorOriginErrorKey)); }
void HBErrorComponents::setErrorOrigin(const QString& origin) { setValueForKey(origin, HBErrorOriginErrorKey); }

QString HBErrorComponents::identifier() const { return NS::unbox<QString>(userInfoValueForKey(HBErrorIdentifierErrorKey)); }
void HBErrorComponents::setIdentifier(const QString& identifier) {
  setValueForKey(identifier, HBErrorIdentifierErrorKey);
}

void HBErrorComponents::setValueForKey(const Id& value, const QString& key) {
  if (!value) {
    userInfo_->removeObjectForKey(key);
    return;
  }
  userInfo_->setObjectForKey(value, key);
}

Id HBErrorComponents::valueForKey(const QString& key) { return userInfoValueForKey(key); }

Id HBErrorComponents::userInfoValueForKey(const QString& key) const { return userInfo_->objectForKey(key); }

// Not inlined into error(): the stack trace drops exactly this frame and error()'s.
BOOST_NOINLINE void HBErrorComponents::checkAndCompleteError() {
  if (HBErrorLogStackTraceInUserInfo.load(std::memory_order_relaxed) &&
      !userInfo_->objectForKey(HBErrorStackTraceErrorKey.string())) {
    const std::vector<QString> symbols = callStackSymbols();
    // Without this function and error(), the builder's own frames.
    std::vector<Id> kept;
    for (std::size_t i = 2; i < symbols.size(); ++i) kept.push_back(Id(symbols[i]));
    userInfo_->setObjectForKey(NSArray::arrayWithVector(std::move(kept)), HBErrorStackTraceErrorKey.string());
  }
  if (userInfo_->objectForKey(HBErrorRecoveryBlockKey.string()) ||
      userInfo_->objectForKey(HBErrorAsyncRecoveryBlockKey.string())) {
    userInfo_->setObjectForKey(HBErrorRecoveryAttempter::classObject(), NSRecoveryAttempterErrorKey.string());
  }
}

Ref<NSError> HBErrorComponents::error() {
  checkAndCompleteError();
  return NSError::errorWithDomainCodeUserInfo(domain_, code_, userInfo_);
}

// MARK: Boxes and the origin rule

HB_IMPLEMENT_CLASS(HBErrorRecoveryBlockBox, NSObject) {}
HB_IMPLEMENT_CLASS(HBErrorAsyncRecoveryBlockBox, NSObject) {}
HB_IMPLEMENT_CLASS(HBErrorRecoveryCompletionBox, NSObject) {}

Ref<HBErrorRecoveryBlockBox> HBErrorRecoveryBlockBox::boxWithBlock(HBErrorRecoveryBlock block) {
  Ref<HBErrorRecoveryBlockBox> box = alloc();
  box->block_ = std::move(block);
  return box;
}

Ref<HBErrorAsyncRecoveryBlockBox> HBErrorAsyncRecoveryBlockBox::boxWithBlock(HBErrorAsyncRecoveryBlock block) {
  Ref<HBErrorAsyncRecoveryBlockBox> box = alloc();
  box->block_ = std::move(block);
  return box;
}

Ref<HBErrorRecoveryCompletionBox> HBErrorRecoveryCompletionBox::boxWithHandler(
    HBErrorRecoveryCompletionHandler handler) {
  Ref<HBErrorRecoveryCompletionBox> box = alloc();
  box->handler_ = std::move(handler);
  return box;
}

HBErrorRecoveryCompletionHandler HBErrorRecoveryCompletionBox::takeHandler() {
  std::lock_guard lock(mutex_);
  return std::exchange(handler_, nullptr);
}

QString HB::detail::errorOriginFromPath(const QString& path) {
  if (path.isNull()) return QString();
  qsizetype end = path.size();
  while (end > 1 && path[end - 1] == u'/') --end;  // "dir/" names "dir"; "/" stays "/"
  const QString trimmed = path.left(end);
  if (trimmed == QStringLiteral("/")) return trimmed;
  const qsizetype slash = trimmed.lastIndexOf(u'/');
  return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}
