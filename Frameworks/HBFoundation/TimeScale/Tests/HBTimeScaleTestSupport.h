// HBTimeScaleTestSupport: a UTC locality, a delegate and a mapping delegate that tests set up
// as they need, a recorder of key-value notifications, and a time scale that counts its hooks.
#pragma once

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScale.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <map>
#include <string>
#include <vector>

namespace HBTimeScaleTesting {

inline Ref<HBLocality> utcLocality(const char* locale = "en_US") {
  const Ref<NSCalendar> calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian.string());
  calendar->setTimeZone(NSTimeZone::timeZoneWithName(u"UTC"_qs));
  calendar->setLocale(NSLocale::localeWithLocaleIdentifier(QString::fromUtf8(locale)));
  return HBLocality::alloc()->initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendar(
      NSLocale::localeWithLocaleIdentifier(QString::fromUtf8(locale)), u"en"_qs, QString(), 0, calendar);
}

// The reference date, 2001-01-01 00:00 UTC, is a Monday.
inline Ref<NSDate> dateAt(double seconds) { return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds); }

}  // namespace HBTimeScaleTesting

// Counts key-value notifications by key path, the prior (will-change) ones separately.
class HBTimeScaleTestsRecorder : public NSObject {
  HB_OBJECT(HBTimeScaleTestsRecorder, NSObject)
public:
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id&, const Ref<NSDictionary>& change,
                                                   void*) override {
    const bool prior = change && change->objectForKey(NSKeyValueChangeNotificationIsPriorKey.string());
    (prior ? willChanges : didChanges)[keyPath.toStdString()]++;
    order.push_back((prior ? "will " : "did ") + keyPath.toStdString());
  }
  std::map<std::string, int> willChanges, didChanges;
  std::vector<std::string> order;

protected:
  HBTimeScaleTestsRecorder() = default;
};

// A delegate whose answered operations the test switches on through the fields.
class HBTimeScaleTestsDelegate : public NSObject, virtual public HBTimeScaleDelegate {
  HB_OBJECT(HBTimeScaleTestsDelegate, NSObject)
public:
  void timeScaleGetTimeRangeStartStartIsConstrainedEndEndIsConstrained(const Ref<HBTimeScale>&, Ref<NSDate>* start,
                                                                       bool* startIsConstrained, Ref<NSDate>* end,
                                                                       bool* endIsConstrained) override {
    ++rangeRequests;
    *start = start_;
    *end = end_;
    *startIsConstrained = startIsConstrained_;
    *endIsConstrained = endIsConstrained_;
  }
  void timeScaleSendExtraMarginsToBlock(const Ref<HBTimeScale>&, ExtraMarginsBlock block) override {
    for (const Extra& extra : extras) block(extra.startOrigin, extra.startMargin, extra.endOrigin, extra.endMargin);
  }
  double timeScaleSuggestedCellWidthForDurationLimitIsMinimum(const Ref<HBTimeScale>&, double,
                                                              bool* isMinimum) override {
    ++suggestionRequests;
    if (isMinimum) *isMinimum = true;
    return suggestedWidth;
  }
  void didChangeCellDurationOfPrimaryTierOfTimeScale(const Ref<HBTimeScale>&) override { ++cellDurationChanges; }
  void changedSettingsOfTimeScale(const Ref<HBTimeScale>&) override { ++settingsChanges; }

  struct Extra {
    Ref<NSDate> startOrigin;
    double startMargin;
    Ref<NSDate> endOrigin;
    double endMargin;
  };
  Ref<NSDate> start_, end_;
  bool startIsConstrained_ = false, endIsConstrained_ = false;
  std::vector<Extra> extras;
  double suggestedWidth = 0;
  int rangeRequests = 0, suggestionRequests = 0, cellDurationChanges = 0, settingsChanges = 0;

protected:
  HBTimeScaleTestsDelegate() = default;
};

// Hands out a fixed time map and factor and shows a share of each unit.
class HBTimeScaleTestsMappingDelegate : public NSObject, virtual public HBTimeScaleMappingDelegate {
  HB_OBJECT(HBTimeScaleTestsMappingDelegate, NSObject)
public:
  void timeScaleGetTimeMapAndScaleFactor(const Ref<HBTimeScale>&, ProtoRef<HBTimeMapping>* timeMap,
                                         double* scaleFactor) override {
    *timeMap = map;
    *scaleFactor = factor;
  }
  double timeScaleAdjustedSecondsPerUnitForTiersAndClusterSizes(const Ref<HBTimeScale>&,
                                                                const Ref<HBTimeScaleUnit>& unit, const Ref<NSArray>&,
                                                                const int64_t*) override {
    return unit->secondsPerUnit() * visibleShare;
  }
  double timeScaleRegularVisibleSecondsPerUnit(const Ref<HBTimeScale>&, const Ref<HBTimeScaleUnit>& unit) override {
    return unit->secondsPerUnit() * visibleShare;
  }
  ProtoRef<HBTimeMapping> map;
  double factor = 1;
  double visibleShare = 1;

protected:
  HBTimeScaleTestsMappingDelegate() = default;
};

// Counts the hooks a view would override.
class HBTimeScaleTestsTimeScale : public HBTimeScale {
  HB_OBJECT(HBTimeScaleTestsTimeScale, HBTimeScale)
public:
  void willChangeTimeRange() override {
    ++rangeChanges;
    super::willChangeTimeRange();
  }
  void marginsDidBecomeInvalid() override { ++marginInvalidations; }
  void willChangeDateToPositionMapping() override { ++mappingChanges; }
  void willChangeTierContents() override { ++tierContentChanges; }
  void didChangeTierContents() override { ++tierContentChangesEnded; }
  int rangeChanges = 0, marginInvalidations = 0, mappingChanges = 0, tierContentChanges = 0,
      tierContentChangesEnded = 0;

protected:
  HBTimeScaleTestsTimeScale() = default;
};
