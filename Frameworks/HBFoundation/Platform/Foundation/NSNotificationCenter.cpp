// NSNotificationCenter: registration lists by name, matching under the lock, delivery outside it.
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>
#include <atomic>

// The observer the block form answers: it owns the block, so the block's captures go when
// the caller lets go of the token.
class NSNotificationObserverToken : public NSObject {
  HB_OBJECT(NSNotificationObserverToken, NSObject)
public:
  NSNotificationCenter::Block block;

protected:
  NSNotificationObserverToken() = default;
};

HB_IMPLEMENT_CLASS(NSNotificationObserverToken, NSObject) {}
HB_IMPLEMENT_CLASS(NSNotificationCenter, NSObject) {}

struct NSNotificationCenter::Registration {
  uint64_t order = 0;
  QString name;  // null: every name
  const NSObject* observerAddress = nullptr;
  WeakRef<NSObject> observer;
  // The sender to match; nullptr: every sender. The weak reference tells a live sender from
  // a new object that took a dead one's address.
  const NSObject* objectAddress = nullptr;
  WeakRef<NSObject> object;
  Deliver deliver;
  std::atomic<bool> removed{false};  // set under the centre's lock, read by deliveries in progress
};

Ref<NSNotificationCenter> NSNotificationCenter::defaultCenter() {
  static NSNotificationCenter* const center = alloc()->init().detach();
  return center;
}

Ref<NSNotificationCenter> NSNotificationCenter::init() { return this; }

void NSNotificationCenter::addObserverSelectorNameObject(const Id& observer, SEL selector, const QString& name,
                                                         const Id& object) {
  HBAssert(observer && observer->methodArity(selector) == 1,
           "the observer must have a registered one-argument method %@", NSStringFromSelector(selector));
  addRegistration(observer, name, object, [selector](NSObject* o, const Ref<NSNotification>& notification) {
    o->perform<void>(selector, notification);
  });
}

Id NSNotificationCenter::addObserverForNameObjectUsingBlock(const QString& name, const Id& object, Block block) {
  if (!block) return nullptr;
  Ref<NSNotificationObserverToken> token = NSNotificationObserverToken::alloc();
  token->block = std::move(block);
  addRegistration(token, name, object, [](NSObject* o, const Ref<NSNotification>& notification) {
    static_cast<NSNotificationObserverToken*>(o)->block(notification);
  });
  return token;
}

void NSNotificationCenter::addRegistration(const Id& observer, const QString& name, const Id& object,
                                           Deliver deliver) {
  HBAssert(observer, "a notification observer must not be nil");
  auto registration = std::make_shared<Registration>();
  registration->name = name;
  registration->observerAddress = observer.get();
  registration->observer = WeakRef<NSObject>(observer.get());
  if (object) {
    registration->objectAddress = object.get();
    registration->object = WeakRef<NSObject>(object.get());
  }
  registration->deliver = std::move(deliver);

  std::lock_guard lock(mutex_);
  registration->order = nextOrder_++;
  (name.isNull() ? anyName_ : byName_[name]).push_back(registration);
  byObserver_[registration->observerAddress].push_back(std::move(registration));
}

void NSNotificationCenter::removeObserver(const Id& observer) {
  if (!observer) return;
  removeMatching(observer.get(), QString(), nullptr);
}

void NSNotificationCenter::removeObserverNameObject(const Id& observer, const QString& name, const Id& object) {
  if (!observer) return;
  removeMatching(observer.get(), name, object.get());
}

void NSNotificationCenter::removeMatching(const NSObject* observer, const QString& name, const NSObject* object) {
  std::lock_guard lock(mutex_);
  const auto found = byObserver_.find(observer);
  if (found == byObserver_.end()) return;
  // A null name or nil object is no criterion; a given one removes only the registrations
  // that name exactly it (a registration for every name stays when one name is removed).
  const auto matches = [&](const std::shared_ptr<Registration>& r) {
    return (name.isNull() || (!r->name.isNull() && r->name == name)) && (!object || r->objectAddress == object);
  };
  const RegistrationList matching = [&] {
    RegistrationList list;
    std::copy_if(found->second.begin(), found->second.end(), std::back_inserter(list), matches);
    return list;
  }();
  for (const std::shared_ptr<Registration>& r : matching) eraseLocked(r);
}

void NSNotificationCenter::dropRegistrations(const RegistrationList& dead) {
  std::lock_guard lock(mutex_);
  for (const std::shared_ptr<Registration>& r : dead) {
    if (!r->removed.load(std::memory_order_relaxed)) eraseLocked(r);
  }
}

void NSNotificationCenter::eraseLocked(const std::shared_ptr<Registration>& registration) {
  registration->removed.store(true, std::memory_order_release);
  const auto eraseFrom = [&](RegistrationList& list) {
    list.erase(std::find(list.begin(), list.end(), registration));
  };
  if (registration->name.isNull()) {
    eraseFrom(anyName_);
  } else {
    const auto named = byName_.find(registration->name);
    eraseFrom(named->second);
    if (named->second.empty()) byName_.erase(named);
  }
  const auto byObserver = byObserver_.find(registration->observerAddress);
  eraseFrom(byObserver->second);
  if (byObserver->second.empty()) byObserver_.erase(byObserver);
}

void NSNotificationCenter::postNotification(const Ref<NSNotification>& notification) {
  HBAssert(notification, "posting a nil notification");
  const NSObject* sender = notification->object().get();
  const auto senderMatches = [sender](const std::shared_ptr<Registration>& r) {
    return !r->objectAddress || r->objectAddress == sender;
  };

  // The snapshot: the registrations that match now, in registration order (a merge of the
  // two lists, each already in that order).
  RegistrationList matched;
  {
    std::lock_guard lock(mutex_);
    const auto named = byName_.find(notification->name());
    const RegistrationList empty;
    const RegistrationList& namedList = named == byName_.end() ? empty : named->second;
    matched.reserve(namedList.size() + anyName_.size());
    auto a = namedList.cbegin(), b = anyName_.cbegin();
    while (a != namedList.cend() || b != anyName_.cend()) {
      const bool takeA = b == anyName_.cend() || (a != namedList.cend() && (*a)->order < (*b)->order);
      const std::shared_ptr<Registration>& r = takeA ? *a++ : *b++;
      if (senderMatches(r)) matched.push_back(r);
    }
  }

  RegistrationList dead;
  HB::ScopeExit dropDead([&] {
    if (!dead.empty()) dropRegistrations(dead);
  });
  for (const std::shared_ptr<Registration>& r : matched) {
    if (r->removed.load(std::memory_order_acquire)) continue;  // removed by an earlier observer
    const Id observer = r->observer.lock();
    if (!observer) {
      dead.push_back(r);
      continue;
    }
    if (r->objectAddress && r->object.lock().get() != sender) {
      dead.push_back(r);  // the sender it watched died; its address now belongs to another object
      continue;
    }
    r->deliver(observer.get(), notification);
  }
}

void NSNotificationCenter::postNotificationNameObject(const QString& name, const Id& object) {
  postNotification(NSNotification::notificationWithNameObject(name, object));
}

void NSNotificationCenter::postNotificationNameObjectUserInfo(const QString& name, const Id& object,
                                                              const Ref<NSDictionary>& userInfo) {
  postNotification(NSNotification::notificationWithNameObjectUserInfo(name, object, userInfo));
}
