// HBTimeScale: the margins before the start and after the end of the time range.
#include "HBFoundation/TimeScale/HBTimeScale.h"

#include "HBFoundation/Platform/Runtime/NSSelector.h"

#include <algorithm>

void HBTimeScale::setGivenStartMargin(double margin) {
  if (margin == givenStartMargin_) return;
  // A larger given margin that the margin in effect already covers changes nothing.
  const bool covered = margin >= givenStartMargin_ && margin <= startMargin_;
  givenStartMargin_ = margin;
  if (!covered) invalidateMargins();
}

void HBTimeScale::setGivenEndMargin(double margin) {
  if (margin == givenEndMargin_) return;
  const bool covered = margin >= givenEndMargin_ && margin <= endMargin_;
  givenEndMargin_ = margin;
  if (!covered) invalidateMargins();
}

void HBTimeScale::invalidateMargins() {
  if (!marginsAreValid_) return;
  marginsAreValid_ = false;
  if (!marginUpdateDisabled_) marginsDidBecomeInvalid();
}

void HBTimeScale::ensureValidMargins() {
  if (!marginUpdateDisabled_) doEnsureValidMargins();
}

void HBTimeScale::doEnsureValidMargins() {
  ensureTimeRangeAndScale();
  doUpdateGivenMargins();
  if (!marginsAreValid_) validateMargins();
}

void HBTimeScale::validateMargins() {
  if (marginsAreValid_) return;
  marginsAreValid_ = true;
  doValidateMargins();
}

void HBTimeScale::doValidateMargins() {
  double start = givenStartMargin_;
  double end = givenEndMargin_;
  sendExtraMarginsToBlock([&](const Ref<NSDate>& startOrigin, double extraStart, const Ref<NSDate>& endOrigin,
                              double extraEnd) {
    updateStartMarginEndMarginWithExtraStartMarginOriginExtraStartMarginExtraEndMarginOriginExtraEndMargin(
        start, end, startOrigin, extraStart, endOrigin, extraEnd);
  });
  setStartMarginEndMargin(start, end);
}

void HBTimeScale::updateGivenMargins() {
  const ProtoRef<HBTimeScaleDelegate> delegate = this->delegate();
  if (delegate && delegate.object()->respondsToSelector(HB_SEL("updateGivenMarginsOfTimeScale:"))) {
    delegate->updateGivenMarginsOfTimeScale(this);
  }
}

void HBTimeScale::sendExtraMarginsToBlock(HBTimeScaleDelegate::ExtraMarginsBlock block) {
  const ProtoRef<HBTimeScaleDelegate> delegate = this->delegate();
  if (delegate && delegate.object()->respondsToSelector(HB_SEL("timeScale:sendExtraMarginsToBlock:"))) {
    delegate->timeScaleSendExtraMarginsToBlock(this, block);
  }
}

void HBTimeScale::updateStartMarginEndMarginWithExtraStartMarginOriginExtraStartMarginExtraEndMarginOriginExtraEndMargin(
    double& startMargin, double& endMargin, const Ref<NSDate>& extraStartMarginOrigin, double extraStartMargin,
    const Ref<NSDate>& extraEndMarginOrigin, double extraEndMargin) {
  const double pointsPerSecond = this->pointsPerSecond();
  const ProtoRef<HBTimeMapping> map = timeMap();
  if (extraStartMarginOrigin) {
    const double needed =
        map->netTimeIntervalBetweenDateAndDate(extraStartMarginOrigin, startDate_) * pointsPerSecond + extraStartMargin;
    startMargin = std::max(startMargin, needed);
  }
  if (extraEndMarginOrigin) {
    const double needed =
        map->netTimeIntervalBetweenDateAndDate(endDate_, extraEndMarginOrigin) * pointsPerSecond + extraEndMargin;
    endMargin = std::max(endMargin, needed);
  }
}

void HBTimeScale::setStartMarginEndMargin(double startMargin, double endMargin) {
  if (startMargin == startMargin_ && endMargin == endMargin_) return;
  willChangeMargins();
  startMargin_ = startMargin;
  endMargin_ = endMargin;
  didChangeMargins();
}

void HBTimeScale::setMarginUpdateDisabled(bool disabled) {
  if (disabled == marginUpdateDisabled_) return;
  marginUpdateDisabled_ = disabled;
  if (disabled) return;
  if (!marginsAreValid_) marginsDidBecomeInvalid();
  // Shrinks the range back to what was last asked for.
  setTimeRangeFromTo(realStartDate_, realEndDate_);
}
