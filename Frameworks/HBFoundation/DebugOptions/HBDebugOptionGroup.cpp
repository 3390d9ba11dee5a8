// HBDebugOptionGroup: running the declaring operations, state passing and class-level observation.
#include "HBFoundation/DebugOptions/HBDebugOptionGroup.h"

#include "HBFoundation/DebugOptions/HBDebugOption.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <mutex>
#include <vector>

HB_IMPLEMENT_CLASS(HBDebugOptionGroup, NSObject) {
  b.property("options", &HBDebugOptionGroup::options);
  b.property("userDefaultsSuiteName", &HBDebugOptionGroup::userDefaultsSuiteName);
}

namespace {

const QString kDeclaringPrefix = u"createOption"_qs;

// One class-level observer registration.
struct ObservationInfo {
  WeakRef<NSObject> observer;
  QString key;
  NSKeyValueObservingOptions options;
  void* context;
  NSClass* groupClass;
};

struct ObservationRegistry {
  std::mutex lock;
  std::vector<ObservationInfo> registrations;
  static ObservationRegistry& shared() {
    static auto* registry = new ObservationRegistry();  // lives for the process
    return *registry;
  }
};

}  // namespace

HBDebugOptionGroup::HBDebugOptionGroup() = default;
HBDebugOptionGroup::~HBDebugOptionGroup() = default;

Ref<HBDebugOptionGroup> HBDebugOptionGroup::initWithUserDefaultsSuiteName(const QString& suiteName) {
  userDefaultsSuiteName_ = suiteName;
  options_ = NSMutableArray::array();
  // Collect first: a declaring operation may not change the table while it is enumerated.
  std::vector<SEL> declaring;
  class_()->enumerateMethods([&](SEL selector, const NSMethodEntry& entry, bool&) {
    if (entry.arity == 0 && NSStringFromSelector(selector).startsWith(kDeclaringPrefix)) declaring.push_back(selector);
  });
  for (SEL selector : declaring) performWithArguments(selector, {});
  return this;
}

Ref<NSMutableArray> HBDebugOptionGroup::options() const { return options_; }

void HBDebugOptionGroup::addOption(const Ref<HBDebugOption>& option) {
  HBAssert(option, "a group holds no nil option");
  options_->addObject(option);
}

void HBDebugOptionGroup::addOptionWithPropertyName(const Ref<HBDebugOption>& option, const QString& propertyName) {
  addOption(option);
  option->setGroupClassPropertyName(class_(), propertyName);
}

Ref<HBDebugOption> HBDebugOptionGroup::optionWithTitle(const QString& title) const {
  const Ref<NSMutableArray> options = options_;
  for (const Id& element : options->enumerable()) {
    const Ref<HBDebugOption> option = element.as<HBDebugOption>();
    if (option && option->title() == title) return option;
  }
  return nullptr;
}

void HBDebugOptionGroup::sortOptionsUsingComparator(HB::FunctionRef<NSComparisonResult(const Id&, const Id&)> comparator) {
  options_->sortUsingComparator(comparator);
}

Ref<NSUserDefaults> HBDebugOptionGroup::effectiveDefaults(const Ref<NSUserDefaults>& given) const {
  if (userDefaultsSuiteName_.isNull()) return given;
  return NSUserDefaults::alloc()->initWithSuiteName(userDefaultsSuiteName_);
}

void HBDebugOptionGroup::loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) {
  const Ref<NSUserDefaults> used = effectiveDefaults(defaults);
  const Ref<NSMutableArray> options = options_;
  for (const Id& element : options->enumerable()) element.as<HBDebugOption>()->loadStateFromUserDefaults(used);
}

void HBDebugOptionGroup::removeStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) {
  const Ref<NSUserDefaults> used = effectiveDefaults(defaults);
  const Ref<NSMutableArray> options = options_;
  for (const Id& element : options->enumerable()) element.as<HBDebugOption>()->removeStateFromUserDefaults(used);
}

// MARK: Class-level operations

void HBDebugOptionGroup::ClassMethods::addObserverForKeyPathOptionsContext(NSObject* observer, const QString& key,
                                                                          NSKeyValueObservingOptions options,
                                                                          void* context) {
  if (!observer) return;
  auto& registry = ObservationRegistry::shared();
  std::lock_guard guard(registry.lock);
  registry.registrations.push_back({WeakRef<NSObject>(observer), key, options, context, self()});
}

void HBDebugOptionGroup::ClassMethods::removeObserverForKeyPathContext(NSObject* observer, const QString& key,
                                                                      void* context) {
  auto& registry = ObservationRegistry::shared();
  std::lock_guard guard(registry.lock);
  std::erase_if(registry.registrations, [&](const ObservationInfo& info) {
    // A registration whose observer has gone compares as nil, so it matches no live observer.
    return info.groupClass == self() && info.context == context && info.key == key &&
           info.observer.lock().get() == observer;
  });
}

void HBDebugOptionGroup::ClassMethods::willChangeValueForKey(const QString&) {
  // Nothing to remember: observers receive no old value.
}

void HBDebugOptionGroup::ClassMethods::didChangeValueForKey(const QString& key) {
  struct Delivery {
    Ref<NSObject> observer;
    void* context;
  };
  std::vector<Delivery> deliveries;
  {
    auto& registry = ObservationRegistry::shared();
    std::lock_guard guard(registry.lock);
    std::erase_if(registry.registrations, [](const ObservationInfo& info) { return !info.observer.lock(); });
    for (const ObservationInfo& info : registry.registrations) {
      if (info.groupClass != self() || info.key != key) continue;
      if (Ref<NSObject> observer = info.observer.lock()) deliveries.push_back({std::move(observer), info.context});
    }
  }
  if (deliveries.empty()) return;
  const Ref<NSDictionary> change =
      NSDictionary::dictionaryWithObjectForKey(NSNumber::numberWithUnsignedLongLong(NSKeyValueChangeSetting),
                                               NSString::stringWithString(NSKeyValueChangeKindKey.string()));
  const Id groupClass(self());
  for (const Delivery& delivery : deliveries) {
    delivery.observer->observeValueForKeyPathOfObjectChangeContext(key, groupClass, change, delivery.context);
  }
}

void HBDebugOptionGroup::ClassMethods::addDeclaringOperation(const QString& name,
                                                            std::function<void(HBDebugOptionGroup*)> body) {
  self()->addMethod(NSSelectorFromString(kDeclaringPrefix + name),
                    {0, [body = std::move(body)](NSObject* receiver, std::span<const Id>) -> Id {
                       body(dynamic_cast<HBDebugOptionGroup*>(receiver));
                       return Id();
                     }});
}
