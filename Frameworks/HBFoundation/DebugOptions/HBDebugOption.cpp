// HBDebugOption: title, binding to the group class's property and following the stored default.
#include "HBFoundation/DebugOptions/HBDebugOption.h"

#include "HBFoundation/DebugOptions/HBDebugOptionGroup.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDebugOption, NSObject) {
  b.property("title", &HBDebugOption::title);
  b.property("toolTip", &HBDebugOption::toolTip);
  b.property("propertyName", &HBDebugOption::propertyName);
  b.property("kvValue", &HBDebugOption::kvValue, &HBDebugOption::setKvValue);
}

HBDebugOption::HBDebugOption() = default;
HBDebugOption::~HBDebugOption() = default;

Ref<NSUserDefaults> HBDebugOption::userDefaults() const { return nullptr; }

Ref<HBDebugOption> HBDebugOption::initWithTitleToolTipObserveUserDefaults(const QString& title, const QString& toolTip,
                                                                         bool observeUserDefaults) {
  title_ = title;
  toolTip_ = toolTip;
  observationState_ = observeUserDefaults ? FollowPending : NotFollowing;
  return this;
}

void HBDebugOption::setGroupClassPropertyName(NSClass* groupClass, const QString& propertyName) {
  groupClass_ = groupClass;
  propertyName_ = propertyName;
}

QString HBDebugOption::defaultsKeyForDebugOptionName(const QString& name) { return u"DebugOption "_qs + name; }

void HBDebugOption::loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) {
  setUserDefaults(defaults);
  if (observationState_ != FollowPending || !defaults) return;
  const QString key = defaultsKey();
  // Following needs a key to follow; an option without one stays as it is.
  if (key.isEmpty()) return;
  defaults->addObserverForKeyPathOptionsContext(this, key, NSKeyValueObservingOptions(0), nullptr);
  observedDefaults_ = defaults;
  observationState_ = Observing;
}

void HBDebugOption::observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object,
                                                               const Ref<NSDictionary>& change, void* context) {
  const Ref<NSUserDefaults> defaults = object.as<NSUserDefaults>();
  if (defaults && !keyPath.isEmpty() && keyPath == defaultsKey()) {
    loadStateFromUserDefaults(defaults);
    return;
  }
  super::observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, context);
}

void HBDebugOption::dealloc() {
  if (observationState_ == Observing && observedDefaults_) {
    observedDefaults_->removeObserverForKeyPathContext(this, defaultsKey(), nullptr);
  }
  observedDefaults_ = nullptr;
  super::dealloc();
}

void HBDebugOption::willChangeOptionValue() {
  if (groupClass_ && !propertyName_.isEmpty()) {
    groupClass_->methods<HBDebugOptionGroup::ClassMethods>().willChangeValueForKey(propertyName_);
  }
}

void HBDebugOption::didChangeOptionValue() {
  if (groupClass_ && !propertyName_.isEmpty()) {
    groupClass_->methods<HBDebugOptionGroup::ClassMethods>().didChangeValueForKey(propertyName_);
  }
}
