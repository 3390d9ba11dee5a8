// HBAnalytics: forwarding events, log messages and errors to the delegate.
#include "HBFoundation/Diagnostics/HBAnalytics.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QDebug>

HB_IMPLEMENT_CLASS(HBAnalytics, NSObject) {}
HB_PROTOCOL(HBAnalyticsDelegate, "HBAnalyticsDelegate");

namespace {
AtomicRef<NSObject>& delegateSlot() {
  static AtomicRef<NSObject>* slot = new AtomicRef<NSObject>;  // lives for the process
  return *slot;
}
}  // namespace

ProtoRef<HBAnalyticsDelegate> HBAnalytics::delegate() { return ProtoRef<HBAnalyticsDelegate>(delegateSlot().load()); }

void HBAnalytics::setDelegate(const ProtoRef<HBAnalyticsDelegate>& delegate) { delegateSlot().store(delegate.object()); }

void HBAnalytics::trackEventWithProperties(const QString& event, const Ref<NSDictionary>& properties) {
  if (const ProtoRef<HBAnalyticsDelegate> target = delegate()) {
    target->analyticsWantsToTrackEventWithProperties(event, properties);
  }
}

void HBAnalytics::trackLogEventWithMessage(const QString& message) {
  qInfo().noquote() << NS::stringWithFormat(u"%@"_qs, message);
  trackEventWithProperties(u"log"_qs, NSDictionary::of({{Id(u"message"_qs), Id(message.isNull() ? u""_qs : message)}}));
}

void HBAnalytics::trackErrorWasPresented(const Ref<NSError>& error, bool wasPresented) {
  if (!error) return;
  // The user chose how to go on, so the error is not a failure worth reporting.
  if (wasPresented && NS::count(error->localizedRecoveryOptions()) > 0) return;
  qInfo().noquote() << error->userPresentableDescription();
  trackEventWithProperties(
      u"error"_qs,
      NSDictionary::of({{Id(u"type"_qs), Id(NS::stringWithFormat(u"%@-%ld"_qs, error->domain(), error->code()))}}));
}
