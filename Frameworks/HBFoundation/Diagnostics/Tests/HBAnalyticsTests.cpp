// HBAnalytics: events reach the delegate; logged messages and errors become events; presented
// errors with recovery options are not tracked.
#include "HBFoundation/Diagnostics/HBAnalytics.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class RecordingDelegate : public NSObject, virtual public HBAnalyticsDelegate {
  HB_OBJECT(RecordingDelegate, NSObject)
public:
  void analyticsWantsToTrackEventWithProperties(const QString& event, const Ref<NSDictionary>& properties) override {
    const Id type = properties ? properties->objectForKey(u"type"_qs) : Id();
    const Id message = properties ? properties->objectForKey(u"message"_qs) : Id();
    events << event + u" "_qs + NS::description(type ? type : message);
  }
  QStringList events;

protected:
  RecordingDelegate() = default;
};
HB_IMPLEMENT_CLASS(RecordingDelegate, NSObject) { b.adopts(HBAnalyticsDelegate::protocolObject()); }

TEST(HBAnalytics, ForwardsEventsToTheDelegate) {
  HBAnalytics::trackEventWithProperties(u"dropped"_qs, nullptr);  // no delegate: nothing happens
  const Ref<RecordingDelegate> delegate = RecordingDelegate::alloc();
  HBAnalytics::setDelegate(delegate);
  HB::ScopeExit reset([] { HBAnalytics::setDelegate(nullptr); });

  HBAnalytics::trackLogEventWithMessage(u"hello"_qs);
  const Ref<NSError> plain = NSError::errorWithDomainCodeUserInfo(u"test.domain"_qs, 42, nullptr);
  HBAnalytics::trackErrorWasPresented(plain, true);
  const Ref<NSError> recoverable = NSError::errorWithDomainCodeUserInfo(
      u"test.domain"_qs, 7,
      NSDictionary::of({{Id(NSLocalizedRecoveryOptionsErrorKey.string()), NSArray::of({Id(u"Retry"_qs)})}}));
  HBAnalytics::trackErrorWasPresented(recoverable, true);   // the user chose: not tracked
  HBAnalytics::trackErrorWasPresented(recoverable, false);  // not shown: tracked
  EXPECT_EQ(delegate->events,
            (QStringList{u"log hello"_qs, u"error test.domain-42"_qs, u"error test.domain-7"_qs}));
}

}  // namespace
