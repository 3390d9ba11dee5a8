// HBAnalyticsDelegate: the application's usage reporting, to which HBAnalytics forwards events.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

class NSDictionary;

class HBAnalyticsDelegate {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBAnalyticsDelegate() = default;
  virtual void analyticsWantsToTrackEventWithProperties(const QString& event, const Ref<NSDictionary>& properties) = 0;
};
