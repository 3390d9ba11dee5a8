// HBErrorComponents: the builder of errors, with the system's error domains, user-info keys
// and the switch that puts the call stack into completed errors.
#pragma once

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <utility>

class NSArray;
class NSMutableDictionary;
class HBStringLocalizing;

// Every error domain of the system begins with this prefix.
HB_STRING_CONSTANT(HBErrorDomainsPrefix, "hollbeck.");
// The foundation framework's own domain.
HB_STRING_CONSTANT(HBErrorDomain, "hollbeck.HBFoundation.ErrorDomain");

// User-info keys of the system.
HB_STRING_CONSTANT(HBAffectedObjectErrorKey, "hollbeck.NSError.affectedObject");          // any object
HB_STRING_CONSTANT(HBErrorRecoveryBlockKey, "hollbeck.NSError.recoveryBlock");            // boxed block
HB_STRING_CONSTANT(HBErrorAsyncRecoveryBlockKey, "hollbeck.NSError.asyncRecoveryBlock");  // boxed block
HB_STRING_CONSTANT(HBErrorOriginErrorKey, "hollbeck.NSError.origin");                     // "file" or "file:line"
HB_STRING_CONSTANT(HBErrorStackTraceErrorKey, "hollbeck.NSError.stackTrace");             // array of strings
HB_STRING_CONSTANT(HBErrorContextErrorKey, "hollbeck.NSError.context");  // description of a context object
HB_STRING_CONSTANT(HBErrorHTTPStatusCodeKey, "hollbeck.NSError.HTTPStatusCode");  // number
HB_STRING_CONSTANT(HBExtendedRecoveryOptionsCountErrorKey, "hollbeck.NSError.extendedRecoveryOptionsCount");
HB_STRING_CONSTANT(HBErrorIdentifierErrorKey, "hollbeck.NSError.identifier");  // string
// Exported only: nothing in the system reads or writes it.
HB_STRING_CONSTANT(HBRecoveryOptionIdentifiersErrorKey, "hollbeck.NSError.options.identifier");
HB_STRING_CONSTANT(HBErrorUserDidCancelKey, "hollbeck.NSError.userDidCancel");  // boolean number
HB_STRING_CONSTANT(HBUnderlyingErrorsKey, "NSMultipleUnderlyingErrorsKey");     // array of errors

// Codes of HBErrorDomain raised by the error extensions themselves.
enum : int64_t {
  HBErrorCodeDisposedObject = 11,   // "%@ is disposed" (others: "%@ is being disposed")
  HBErrorCodeInvalidXMLElement = 32,
  HBErrorCodeOperationFailed = 60,  // "The operation failed"
  HBErrorCodeMultipleErrors = 61,   // several errors in one; the list is under HBUnderlyingErrorsKey
};

// Debug switch, off by default: completed errors carry the call stack under
// HBErrorStackTraceErrorKey. Read without a lock when an error is completed.
extern std::atomic<bool> HBErrorLogStackTraceInUserInfo;

// A mutable builder: collects domain, code and user-info entries, translates its texts
// through the localizer (when there is one, every text given is a localisation key) and
// yields the finished error. Short-lived and owned by the thread that fills it.
class HBErrorComponents : public NSObject {
  HB_OBJECT(HBErrorComponents, NSObject)
public:
  static Ref<HBErrorComponents> componentsWithDomainCode(const QString& domain, int64_t code);

  Ref<HBErrorComponents> init();  // empty domain, code 0, no origin
  // origin (nil: none) is stored as given, without shortening the path.
  Ref<HBErrorComponents> initWithDomainCodeOrigin(const QString& domain, int64_t code, const QString& origin);
  // Domain, code and a mutable copy of the user info of the error; no localizer.
  Ref<HBErrorComponents> initWithError(const Ref<NSError>& error);

  QString domain() const { return domain_; }
  void setDomain(const QString& domain) { domain_ = domain; }
  int64_t code() const { return code_; }
  void setCode(int64_t code) { code_ = code; }
  Ref<NSMutableDictionary> userInfo() const;  // the builder's own dictionary, not a copy
  // An object adopting HBStringLocalizing, or nil; anything else raises.
  Id localizer() const { return localizer_; }
  void setLocalizer(const Id& localizer);

  // nil removes the entry; otherwise the text is translated, then stored.
  void setTextForKey(const QString& text, const QString& key);
  // The format is translated, then filled; a nil format removes the entry.
  template <class... A>
  void setTextForKeyWithFormat(const QString& key, const QString& format, A&&... arguments) {
    setTextForKeyWithFormatArguments(key, format, NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  void setTextForKeyWithFormatArguments(const QString& key, const QString& format, const NSFormatArguments& arguments);

  QString localizedDescription() const;
  void setLocalizedDescription(const QString& text);
  template <class... A>
  void setLocalizedDescriptionWithFormat(const QString& format, A&&... arguments) {
    setTextForKeyWithFormatArguments(NSLocalizedDescriptionKey, format,
                                     NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  QString localizedFailureReason() const;
  void setLocalizedFailureReason(const QString& text);
  template <class... A>
  void setLocalizedFailureReasonWithFormat(const QString& format, A&&... arguments) {
    setTextForKeyWithFormatArguments(NSLocalizedFailureReasonErrorKey, format,
                                     NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  QString localizedRecoverySuggestion() const;
  void setLocalizedRecoverySuggestion(const QString& text);
  template <class... A>
  void setLocalizedRecoverySuggestionWithFormat(const QString& format, A&&... arguments) {
    setTextForKeyWithFormatArguments(NSLocalizedRecoverySuggestionErrorKey, format,
                                     NSFormatArguments::pack(std::forward<A>(arguments)...));
  }

  Id affectedObject() const;
  void setAffectedObject(const Id& object);
  Ref<NSError> underlyingError() const;
  void setUnderlyingError(const Ref<NSError>& error);
  Ref<NSArray> underlyingErrors() const;  // the HBUnderlyingErrorsKey list
  void setUnderlyingErrors(const Ref<NSArray>& errors);
  Ref<NSArray> recoveryOptions() const;
  // Stores a copy of the titles, each translated, in the order given.
  void setRecoveryOptions(const Ref<NSArray>& titles);
  uint64_t extendedRecoveryOptionsCount() const;
  void setExtendedRecoveryOptionsCount(uint64_t count);
  HBErrorRecoveryBlock recoveryBlock() const;  // empty when absent
  void setRecoveryBlock(HBErrorRecoveryBlock block);
  HBErrorAsyncRecoveryBlock asyncRecoveryBlock() const;  // empty when absent
  void setAsyncRecoveryBlock(HBErrorAsyncRecoveryBlock block);
  QString errorOrigin() const;
  void setErrorOrigin(const QString& origin);
  QString identifier() const;
  void setIdentifier(const QString& identifier);

  // Raw user-info access; a nil value removes the entry.
  // Key-value coding reads and writes the user info.
  void setValueForKey(const Id& value, const QString& key) override;
  Id valueForKey(const QString& key) override;
  void setObjectForKeyedSubscript(const Id& object, const QString& key) { setValueForKey(object, key); }
  Id objectForKeyedSubscript(const QString& key) const { return userInfoValueForKey(key); }
  Id userInfoValueForKey(const QString& key) const;

  // Adds the call stack (switch on, none yet) and the recovery attempter (when a recovery
  // block is present). Run by error(); running it again keeps an existing stack trace.
  void checkAndCompleteError();
  // Completes, then makes a new error of the domain, code and a copy of the user info.
  Ref<NSError> error();

protected:
  // Out of line: the header only forward-declares the dictionary its field holds.
  HBErrorComponents();
  ~HBErrorComponents() override;

private:
  QString translated(const QString& text) const;

  Ref<NSMutableDictionary> userInfo_;
  QString domain_;
  int64_t code_ = 0;
  Id localizer_;                                  // strong; keeps localizing_ alive
  HBStringLocalizing* localizing_ = nullptr;      // localizer_ seen as its protocol
};
