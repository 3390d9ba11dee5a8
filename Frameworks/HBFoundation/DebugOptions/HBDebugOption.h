// HBDebugOption: one entry of a debug option group, bound to a variable and stored in the defaults.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSUserDefaults;

// The base of every option kind. An option that follows its stored default observes its
// defaults' key (key-value observing of NSUserDefaults) once loaded, and reloads its state
// when another part of the process (or the menu) writes that key.
class HBDebugOption : public NSObject {
  HB_OBJECT(HBDebugOption, NSObject)
public:
  // `observeUserDefaults` asks to follow the stored default; the option then needs a defaults key.
  Ref<HBDebugOption> initWithTitleToolTipObserveUserDefaults(const QString& title, const QString& toolTip,
                                                            bool observeUserDefaults);

  QString title() const { return title_; }
  QString toolTip() const { return toolTip_; }
  // The group class that added the option with a property name, and that name: the option's
  // value is the class-level property `propertyName` of `groupClass` (nil for actions).
  NSClass* groupClass() const { return groupClass_; }
  QString propertyName() const { return propertyName_; }
  void setGroupClassPropertyName(NSClass* groupClass, const QString& propertyName);

  // "DebugOption " followed by the name.
  static QString defaultsKeyForDebugOptionName(const QString& name);

  virtual QString defaultsKey() const { return {}; }
  virtual Ref<NSUserDefaults> userDefaults() const;
  virtual void setUserDefaults(const Ref<NSUserDefaults>&) {}
  // Remembers the defaults and starts following the stored default when asked to.
  virtual void loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults);
  virtual void removeStateFromUserDefaults(const Ref<NSUserDefaults>&) {}
  // The value as an object, for key-value access; nil for kinds without a value.
  virtual Id kvValue() { return nullptr; }
  virtual void setKvValue(const Id&) {}

  // Reloads from the reporting defaults when its own key changed.
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object,
                                                   const Ref<NSDictionary>& change, void* context) override;

protected:
  HBDebugOption();
  ~HBDebugOption() override;
  void dealloc() override;
  // Class-level change notifications of the property on the group class (nothing without one).
  void willChangeOptionValue();
  void didChangeOptionValue();

private:
  enum : int { NotFollowing = 0, FollowPending = 1, Observing = 2 };
  int observationState_ = NotFollowing;
  QString title_, toolTip_;
  NSClass* groupClass_ = nullptr;  // class objects are immortal
  QString propertyName_;
  Ref<NSUserDefaults> observedDefaults_;  // while observing
};
