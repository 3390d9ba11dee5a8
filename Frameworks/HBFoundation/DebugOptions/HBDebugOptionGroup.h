// HBDebugOptionGroup: a group of debug options, declared by the group class's "createOption…" operations.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <functional>

class HBDebugOption;
class NSMutableArray;
class NSUserDefaults;

// Each component has a group class (an empty subclass) whose options are declared by
// zero-argument instance operations named "createOption…", added in categories by the
// components that own the variables (addDeclaringOperation). Making a group runs every such
// operation of its own class, so adding a category is enough to add options.
//
// Key-value observers follow an option as a class-level property of its group class: the
// class methods below keep the registrations of every group class in one process-wide list.
class HBDebugOptionGroup : public NSObject {
  HB_OBJECT(HBDebugOptionGroup, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // The observer is held weakly; `options` are kept but not used (no old or new values).
    void addObserverForKeyPathOptionsContext(NSObject* observer, const QString& key,
                                             NSKeyValueObservingOptions options, void* context);
    // Removes every registration of this observer (identity), key and context on this class.
    void removeObserverForKeyPathContext(NSObject* observer, const QString& key, void* context);
    void willChangeValueForKey(const QString& key);
    // Tells the observers of this class and key, outside the lock, on the calling thread,
    // with a change of kind NSKeyValueChangeSetting and the group class as the object.
    void didChangeValueForKey(const QString& key);
    // Adds the declaring operation "createOption" + name to this class's method table.
    void addDeclaringOperation(const QString& name, std::function<void(HBDebugOptionGroup*)> body);
  };

  // Runs every declaring operation of the receiver's own class (not inherited ones). With a
  // suite name, the group keeps its options' state in that suite.
  Ref<HBDebugOptionGroup> initWithUserDefaultsSuiteName(const QString& suiteName);

  Ref<NSMutableArray> options() const;
  QString userDefaultsSuiteName() const { return userDefaultsSuiteName_; }

  void addOption(const Ref<HBDebugOption>& option);
  // Binds the option to the class-level property `propertyName` of the receiver's class.
  void addOptionWithPropertyName(const Ref<HBDebugOption>& option, const QString& propertyName);
  Ref<HBDebugOption> optionWithTitle(const QString& title) const;  // the first, or nil
  void sortOptionsUsingComparator(HB::FunctionRef<NSComparisonResult(const Id&, const Id&)> comparator);

  // Pass the defaults (or a user-defaults object of the group's own suite) to every option.
  virtual void loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults);
  virtual void removeStateFromUserDefaults(const Ref<NSUserDefaults>& defaults);

protected:
  HBDebugOptionGroup();
  ~HBDebugOptionGroup() override;
  // The defaults the options use: the group's suite when it has one, else the given ones.
  Ref<NSUserDefaults> effectiveDefaults(const Ref<NSUserDefaults>& given) const;

private:
  Ref<NSMutableArray> options_;
  QString userDefaultsSuiteName_;
};
