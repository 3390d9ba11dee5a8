// HBAnalytics: the class-level facade through which the frameworks report usage events,
// logged messages and errors to the application's usage reporting.
#pragma once

#include "HBFoundation/Diagnostics/HBAnalyticsDelegate.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"

class NSError;

// Class-level only. The delegate (held strongly) is set once at start by the application's
// main controller; events tracked while there is none are dropped.
class HBAnalytics : public NSObject {
  HB_OBJECT(HBAnalytics, NSObject)
public:
  static ProtoRef<HBAnalyticsDelegate> delegate();
  static void setDelegate(const ProtoRef<HBAnalyticsDelegate>& delegate);

  static void trackEventWithProperties(const QString& event, const Ref<NSDictionary>& properties);
  // Logs the message, then tracks "log" with {"message": message}.
  static void trackLogEventWithMessage(const QString& message);
  // Nothing for a presented error that offers recovery options; otherwise logs its
  // user-presentable description and tracks "error" with {"type": "<domain>-<code>"}.
  static void trackErrorWasPresented(const Ref<NSError>& error, bool wasPresented);

protected:
  HBAnalytics() = default;
};
