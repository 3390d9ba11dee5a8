// NSNotificationCenter: delivers notifications by name and sender to registered observers.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class NSDictionary;
class NSNotification;
class HBDispatchNotificationObserver;
class HBDispatchQueueing;
template <class P>
class ProtoRef;
enum HBDispatchKind : int32_t;  // HBFoundation/GCD/HBDispatchQueueing.h

// Delivery is synchronous on the posting thread, in registration order, over the
// registrations that matched when the post began: an observer added during delivery sees the
// next post, one removed during delivery is no longer called. Registration, removal and
// posting are safe from any thread; an observer runs on whichever thread posts.
//
// Observers are held weakly: an observer that died is skipped and its registration dropped
// (by the first post that reaches it, or by removal). A registration's sender is held
// weakly too; once it dies the registration matches nothing.
// A null name matches every name and a nil object every sender.
//
// Departure from the platform: the block form answers a token that the centre holds weakly,
// like every observer; the caller keeps it for as long as the block should run and passes
// it to removeObserver. The platform's operation-queue argument is not offered yet: blocks
// run on the posting thread, as with the platform's nil queue.
class NSNotificationCenter : public NSObject {
  HB_OBJECT(NSNotificationCenter, NSObject)
public:
  using Block = std::function<void(Ref<NSNotification>)>;

  // The process-wide centre; immortal.
  static Ref<NSNotificationCenter> defaultCenter();
  Ref<NSNotificationCenter> init();

  // The selector names a method registered as void(Ref<NSNotification>) in the observer's
  // method table; it is performed through the table.
  void addObserverSelectorNameObject(const Id& observer, SEL selector, const QString& name, const Id& object);
  // A member function of the observer, called directly.
  template <class T>
  void addObserverMemberNameObject(T* observer, void (T::*member)(Ref<NSNotification>), const QString& name,
                                   const Id& object) {
    addRegistration(Id(observer), name, object, [member](NSObject* o, const Ref<NSNotification>& n) {
      (dynamic_cast<T*>(o)->*member)(n);
    });
  }
  // Answers the observer token (see the class comment); an empty block registers nothing
  // and answers nil.
  Id addObserverForNameObjectUsingBlock(const QString& name, const Id& object, Block block);

  // Every registration of the observer.
  void removeObserver(const Id& observer);
  // The observer's registrations for that name and sender; a null name or nil object
  // widens the match to every name or every sender.
  void removeObserverNameObject(const Id& observer, const QString& name, const Id& object);

  void postNotification(const Ref<NSNotification>& notification);
  void postNotificationNameObject(const QString& name, const Id& object);
  void postNotificationNameObjectUserInfo(const QString& name, const Id& object, const Ref<NSDictionary>& userInfo);

  // MARK: NSNotificationCenter(HBDispatchExtensions)
  // Bodies live in HBFoundation/GCD (NSNotificationCenter-HBDispatchExtensions.cpp). Each
  // answers a new observer registered with the receiver that delivers on the queue (nil: the
  // shared main queue) with the dispatch kind. The centre does not keep it: the caller holds
  // it and disposes it. Include HBFoundation/GCD/HBDispatchNotificationObserver.h to use it.
  Ref<HBDispatchNotificationObserver> addObserverForNameObjectDispatchQueueDispatchKindUsingBlock(
      const QString& name, const Id& object, const ProtoRef<HBDispatchQueueing>& queue, HBDispatchKind kind,
      Block block);
  Ref<HBDispatchNotificationObserver> addObserverForNameObjectDispatchQueueSynchronouslyUsingBlock(
      const QString& name, const Id& object, const ProtoRef<HBDispatchQueueing>& queue, bool synchronously,
      Block block);

protected:
  NSNotificationCenter() = default;

private:
  struct Registration;
  using Deliver = std::function<void(NSObject* observer, const Ref<NSNotification>& notification)>;
  using RegistrationList = std::vector<std::shared_ptr<Registration>>;

  void addRegistration(const Id& observer, const QString& name, const Id& object, Deliver deliver);
  void removeMatching(const NSObject* observer, const QString& name, const NSObject* object);
  void dropRegistrations(const RegistrationList& dead);  // takes the lock
  void eraseLocked(const std::shared_ptr<Registration>& registration);

  std::mutex mutex_;      // guards everything below
  uint64_t nextOrder_ = 0;  // registration order, across all lists
  RegistrationList anyName_;                              // registrations with a null name
  std::unordered_map<QString, RegistrationList> byName_;  // each list in registration order
  // Every registration of an observer, by the observer's address (for removeObserver).
  std::unordered_map<const NSObject*, RegistrationList> byObserver_;
};
