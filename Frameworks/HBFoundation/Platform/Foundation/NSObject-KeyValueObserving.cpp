// NSObject(NSKeyValueObserving): registrations, key-path watching and change delivery.
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSIndexSet.h"
#include "HBFoundation/Platform/Foundation/NSKeyPath.h"
#include "HBFoundation/Platform/Foundation/NSKeyValueObserving-Internal.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSObject-Internal.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

// How observation works here:
// (1) Each addObserver call makes one Observance, owned by the observed object's
//     ObservationInfo (list `observances`), and a tree of Watchers for its key path.
// (2) A Watcher watches one key of one target (plus the plain keys that affect it) through
//     Entries in the target's ObservationInfo; dotted affecting key paths are child
//     Watchers on the same target; the rest of the path is a child Watcher on the value of
//     the key, rebuilt at each did-change of a watched key ("a" of "a.b.c" re-attaches).
// (3) A change of any watched key notifies the Observance as a whole: old and new values are
//     always those of its full key path read from its own object.
// (4) Will-changes push a PendingChange on a per-thread stack holding the old values; a
//     did-change takes the most recent one of the same object and key.
// Lock order: an Observance's mutex before any ObservationInfo's; observers are called with
// no lock held.

namespace {

using HB::detail::ObjectSideTable;

struct Observance;
struct Watcher;

struct Entry {
  NSKey key;
  Watcher* watcher;
  std::shared_ptr<Observance> observance;
};

struct ObservationInfo {
  std::mutex mutex;
  std::vector<std::shared_ptr<Observance>> observances;  // rooted here, in registration order
  std::vector<Entry> entries;                             // every watcher looking at this object
};

struct Watcher {
  NSObject* target = nullptr;  // held through keepAlive, except the observed object itself
  Id keepAlive;
  Ref<NSKeyPath> path;
  size_t index = 0;
  std::vector<NSKey> keys;  // the key at `index` and the plain keys affecting it
  std::vector<std::unique_ptr<Watcher>> dependents;
  std::unique_ptr<Watcher> next;  // the rest of the path, on the value of the key
};

struct Observance {
  NSObject* object = nullptr;    // observed; owns this through its ObservationInfo
  NSObject* observer = nullptr;  // held without ownership
  QString keyPath;
  Ref<NSKeyPath> path;
  NSKeyValueObservingOptions options{};
  void* context = nullptr;
  std::recursive_mutex mutex;  // guards the watcher tree; recursive: reading values may observe
  std::unique_ptr<Watcher> root;
  std::unordered_set<Watcher*> live;
  std::atomic<bool> removed{false};
};

void deleteObservationInfo(void* info);

ObservationInfo* infoOf(const NSObject* object, bool create) {
  ObjectSideTable* side = object->sideTable(create);
  if (!side) return nullptr;
  auto* info = static_cast<ObservationInfo*>(side->observationInfo.load(std::memory_order_acquire));
  if (info || !create) return info;
  auto* made = new ObservationInfo;
  void* expected = nullptr;
  side->observationInfoDeleter = &deleteObservationInfo;
  if (side->observationInfo.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return made;
  delete made;
  return static_cast<ObservationInfo*>(expected);
}

Ref<NSSet> affectingKeyPaths(NSObject* target, const QString& key) {
  return target->class_()->classMethods().keyPathsForValuesAffectingValueForKey(key);
}

std::unique_ptr<Watcher> attach(const std::shared_ptr<Observance>& observance, NSObject* target, Id keepAlive,
                                const Ref<NSKeyPath>& path, size_t index);

void detach(Observance& observance, std::unique_ptr<Watcher> watcher) {
  if (!watcher) return;
  if (ObservationInfo* info = infoOf(watcher->target, false)) {
    std::vector<Entry> dropped;  // released after the lock
    std::lock_guard lock(info->mutex);
    auto keep = std::stable_partition(info->entries.begin(), info->entries.end(),
                                      [&](const Entry& e) { return e.watcher != watcher.get(); });
    std::move(keep, info->entries.end(), std::back_inserter(dropped));
    info->entries.erase(keep, info->entries.end());
  }
  observance.live.erase(watcher.get());
  for (auto& dependent : watcher->dependents) detach(observance, std::move(dependent));
  detach(observance, std::move(watcher->next));
}

std::unique_ptr<Watcher> attach(const std::shared_ptr<Observance>& observance, NSObject* target, Id keepAlive,
                                const Ref<NSKeyPath>& path, size_t index) {
  if (!target || !path || index >= path->count()) return nullptr;
  const NSKeyPath::Component& component = path->componentAtIndex(index);
  // An operator ends what can be watched: the collection before it is watched as a whole.
  if (!component.key || component.string.startsWith(u'@')) return nullptr;
  auto watcher = std::make_unique<Watcher>();
  watcher->target = target;
  watcher->keepAlive = std::move(keepAlive);
  watcher->path = path;
  watcher->index = index;
  observance->live.insert(watcher.get());
  HB::ScopeExit undo([&] { detach(*observance, std::move(watcher)); });  // on an exception

  // The key and, transitively, the plain keys affecting it; dotted ones watch from here.
  std::vector<QString> pending{component.string};
  std::unordered_set<QString> seen{component.string};
  while (!pending.empty()) {
    const QString key = pending.back();
    pending.pop_back();
    watcher->keys.push_back(NSKeyFromString(key));
    const Ref<NSSet> affecting = affectingKeyPaths(target, key);
    if (!affecting) continue;
    const Ref<NSArray> affectingList = affecting->allObjects();  // kept: the loop runs over it
    for (const Id& item : *affectingList) {
      const QString affectingPath = HB::detail::unboxString(item);
      if (affectingPath.isEmpty()) continue;
      if (affectingPath.contains(u'.')) {
        if (auto dependent = attach(observance, target, nullptr, NSKeyPath::keyPathWithString(affectingPath), 0)) {
          watcher->dependents.push_back(std::move(dependent));
        }
      } else if (seen.insert(affectingPath).second) {
        pending.push_back(affectingPath);
      }
    }
  }
  {
    ObservationInfo* info = infoOf(target, true);
    std::lock_guard lock(info->mutex);
    for (NSKey key : watcher->keys) info->entries.push_back({key, watcher.get(), observance});
  }
  if (index + 1 < path->count()) {
    const Id value = target->valueForKey(component.string);
    watcher->next = attach(observance, value.get(), value, path, index + 1);
  }
  undo.dismiss();
  return watcher;
}

// Rebuilds the rest of the path below `watcher` after its key may have changed.
void reattach(const std::shared_ptr<Observance>& observance, Watcher* watcher) {
  std::lock_guard lock(observance->mutex);
  if (observance->removed || !observance->live.count(watcher)) return;
  if (watcher->index + 1 >= watcher->path->count()) return;
  detach(*observance, std::move(watcher->next));
  const Id value = watcher->target->valueForKey(watcher->path->componentAtIndex(watcher->index).string);
  watcher->next = attach(observance, value.get(), value, watcher->path, watcher->index + 1);
}

void removeObservance(const std::shared_ptr<Observance>& observance) {
  observance->removed = true;
  std::lock_guard lock(observance->mutex);
  detach(*observance, std::move(observance->root));
}

void deleteObservationInfo(void* pointer) {
  auto* info = static_cast<ObservationInfo*>(pointer);
  // Registrations left on an object that goes away: their watchers on other objects go too.
  std::vector<std::shared_ptr<Observance>> left;
  {
    std::lock_guard lock(info->mutex);
    left.swap(info->observances);
  }
  for (const auto& observance : left) removeObservance(observance);
  delete info;
}

// MARK: Changes in flight

struct ChangeSpec {
  NSKeyValueChange kind = NSKeyValueChangeSetting;
  Ref<NSIndexSet> indexes;  // to-many changes of arrays
  bool isSetMutation = false;
  Ref<NSSet> setOld, setNew;  // set mutations: the members leaving and arriving
};

struct PendingItem {
  std::shared_ptr<Observance> observance;
  Id oldValue;
  bool toMany = false;  // the observance watches exactly this object and key
};

struct PendingChange {
  NSObject* object;
  NSKey key;
  ChangeSpec spec;
  std::vector<PendingItem> items;
};

thread_local std::vector<PendingChange> tPending;

Id orNull(const Id& value) { return value ? value : Id(NSNull::null()); }

Ref<NSArray> objectsAtIndexes(const Id& collection, const Ref<NSIndexSet>& indexes) {
  std::vector<Id> objects;
  auto* array = dynamic_cast<NSArray*>(collection.get());
  if (array && indexes) {
    indexes->enumerateIndexesUsingBlock([&](uint64_t index, bool&) {
      if (index < array->count()) objects.push_back(array->objectAtIndex(index));
    });
  }
  return NSArray::arrayWithVector(std::move(objects));
}

Ref<NSDictionary> makeChange(const ChangeSpec& spec, bool toMany, bool prior) {
  Ref<NSMutableDictionary> change = NSMutableDictionary::dictionary();
  change->setObjectForKey(NS::box(toMany ? spec.kind : NSKeyValueChangeSetting), Id(NSKeyValueChangeKindKey));
  if (toMany && spec.indexes) change->setObjectForKey(spec.indexes, Id(NSKeyValueChangeIndexesKey));
  if (prior) change->setObjectForKey(NSNumber::yes(), Id(NSKeyValueChangeNotificationIsPriorKey));
  return change;
}

void deliver(const std::shared_ptr<Observance>& observance, const Ref<NSDictionary>& change) {
  if (observance->removed) return;
  observance->observer->observeValueForKeyPathOfObjectChangeContext(observance->keyPath, Id(observance->object),
                                                                    change, observance->context);
}

std::vector<std::pair<std::shared_ptr<Observance>, Watcher*>> watchersFor(NSObject* object, NSKey key) {
  std::vector<std::pair<std::shared_ptr<Observance>, Watcher*>> found;
  ObservationInfo* info = infoOf(object, false);
  if (!info) return found;
  std::lock_guard lock(info->mutex);
  for (const Entry& e : info->entries) {
    if (e.key == key) found.emplace_back(e.observance, e.watcher);
  }
  return found;
}

// Pushes the pending change and sends the prior notifications; false when nothing was
// pushed (nobody watches the key and `alwaysPush` is off).
bool willChange(NSObject* object, NSKey key, ChangeSpec spec, bool alwaysPush) {
  if (!key || !infoOf(object, false)) return false;
  std::vector<std::shared_ptr<Observance>> observances;
  for (auto& [observance, watcher] : watchersFor(object, key)) {
    if (std::find(observances.begin(), observances.end(), observance) == observances.end()) {
      observances.push_back(observance);
    }
  }
  if (observances.empty() && !alwaysPush) return false;
  tPending.push_back({object, key, spec, {}});
  const size_t depth = tPending.size();
  HB::ScopeExit unwind([&] { tPending.erase(tPending.begin() + std::ptrdiff_t(depth - 1)); });
  for (const auto& observance : observances) {
    if (observance->removed) continue;
    PendingItem item{observance, nullptr, false};
    item.toMany = (spec.indexes || spec.isSetMutation) && observance->object == object && observance->path->count() == 1 &&
                  observance->path->componentAtIndex(0).key == key;
    const bool wantsOld = observance->options & NSKeyValueObservingOptionOld;
    if (wantsOld) {
      if (item.toMany && spec.isSetMutation) {
        item.oldValue = spec.setOld;
      } else if (item.toMany) {
        item.oldValue = objectsAtIndexes(observance->path->valueForObject(Id(object)), spec.indexes);
      } else {
        item.oldValue = observance->path->valueForObject(Id(observance->object));
      }
    }
    if (observance->options & NSKeyValueObservingOptionPrior) {
      Ref<NSDictionary> change = makeChange(spec, item.toMany, true);
      if (wantsOld && (!item.toMany || spec.kind != NSKeyValueChangeInsertion)) {
        static_cast<NSMutableDictionary*>(change.get())->setObjectForKey(orNull(item.oldValue), Id(NSKeyValueChangeOldKey));
      }
      deliver(observance, change);
    }
    tPending[depth - 1].items.push_back(std::move(item));
  }
  unwind.dismiss();
  return true;
}

// Takes the most recent pending change of the object and key off the thread's stack.
bool takePending(NSObject* object, NSKey key, PendingChange& taken) {
  for (auto it = tPending.rbegin(); it != tPending.rend(); ++it) {
    if (it->object == object && it->key == key) {
      taken = std::move(*it);
      tPending.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

void didChange(NSObject* object, NSKey key) {
  if (!key || !infoOf(object, false)) return;
  HB::detail::DidChangeCounter::noteDidChange(object, key);
  for (auto& [observance, watcher] : watchersFor(object, key)) reattach(observance, watcher);
  PendingChange pending;
  if (!takePending(object, key, pending)) return;
  for (const PendingItem& item : pending.items) {
    const std::shared_ptr<Observance>& observance = item.observance;
    if (observance->removed) continue;
    Ref<NSDictionary> change = makeChange(pending.spec, item.toMany, false);
    auto* mutableChange = static_cast<NSMutableDictionary*>(change.get());
    const bool insertion = item.toMany && pending.spec.kind == NSKeyValueChangeInsertion;
    const bool removal = item.toMany && pending.spec.kind == NSKeyValueChangeRemoval;
    if ((observance->options & NSKeyValueObservingOptionOld) && !insertion) {
      mutableChange->setObjectForKey(orNull(item.oldValue), Id(NSKeyValueChangeOldKey));
    }
    if ((observance->options & NSKeyValueObservingOptionNew) && !removal) {
      Id newValue;
      if (item.toMany && pending.spec.isSetMutation) {
        newValue = pending.spec.setNew;
      } else if (item.toMany) {
        newValue = objectsAtIndexes(observance->path->valueForObject(Id(object)), pending.spec.indexes);
      } else {
        newValue = observance->path->valueForObject(Id(observance->object));
      }
      mutableChange->setObjectForKey(orNull(newValue), Id(NSKeyValueChangeNewKey));
    }
    deliver(observance, change);
  }
}

void cancelPending(NSObject* object, NSKey key) {
  PendingChange dropped;
  takePending(object, key, dropped);
}

ChangeSpec setMutationSpec(NSObject* object, const QString& key, NSKeyValueSetMutationKind kind, const Ref<NSSet>& objects) {
  ChangeSpec spec;
  spec.isSetMutation = true;
  const Ref<NSSet> current = object->valueForKey(key).as<NSSet>();
  const Ref<NSSet> given = objects ? objects : NSSet::set();
  Ref<NSMutableSet> leaving = NSMutableSet::set(), arriving = NSMutableSet::set();
  switch (kind) {
    case NSKeyValueUnionSetMutation:
      spec.kind = NSKeyValueChangeInsertion;
      arriving->unionSet(given);
      if (current) arriving->minusSet(current);
      break;
    case NSKeyValueMinusSetMutation:
      spec.kind = NSKeyValueChangeRemoval;
      if (current) leaving->unionSet(current);
      leaving->intersectSet(given);
      break;
    case NSKeyValueIntersectSetMutation:
      spec.kind = NSKeyValueChangeRemoval;
      if (current) leaving->unionSet(current);
      leaving->minusSet(given);
      break;
    default:  // NSKeyValueSetSetMutation
      spec.kind = NSKeyValueChangeReplacement;
      if (current) leaving->unionSet(current);
      leaving->minusSet(given);
      arriving->unionSet(given);
      if (current) arriving->minusSet(current);
      break;
  }
  spec.setOld = leaving->copy().as<NSSet>();
  spec.setNew = arriving->copy().as<NSSet>();
  return spec;
}

thread_local HB::detail::DidChangeCounter* tCounters = nullptr;

}  // namespace

// MARK: Registration

void NSObject::addObserverForKeyPathOptionsContext(NSObject* observer, const QString& keyPath,
                                                   NSKeyValueObservingOptions options, void* context) {
  const Ref<NSKeyPath> path = NSKeyPath::keyPathWithString(keyPath);
  HBAssert(observer && path, "addObserver needs an observer and a key path");
  auto observance = std::make_shared<Observance>();
  observance->object = this;
  observance->observer = observer;
  observance->keyPath = keyPath;
  observance->path = path;
  observance->options = options;
  observance->context = context;
  {
    std::lock_guard lock(observance->mutex);
    observance->root = attach(observance, this, nullptr, path, 0);
  }
  ObservationInfo* info = infoOf(this, true);
  {
    std::lock_guard lock(info->mutex);
    info->observances.push_back(observance);
  }
  if (options & NSKeyValueObservingOptionInitial) {
    Ref<NSMutableDictionary> change = NSMutableDictionary::dictionary();
    change->setObjectForKey(NS::box(NSKeyValueChangeSetting), Id(NSKeyValueChangeKindKey));
    if (options & NSKeyValueObservingOptionNew) change->setObjectForKey(orNull(path->valueForObject(this)), Id(NSKeyValueChangeNewKey));
    deliver(observance, change);
  }
}

static void removeRegistration(NSObject* object, NSObject* observer, const QString& keyPath, const void* context,
                               bool matchContext) {
  std::shared_ptr<Observance> found;
  if (ObservationInfo* info = infoOf(object, false)) {
    std::lock_guard lock(info->mutex);
    auto& list = info->observances;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const Observance& o = **it;
      if (o.observer == observer && o.keyPath == keyPath && (!matchContext || o.context == context)) {
        found = *it;
        list.erase(std::next(it).base());
        break;
      }
    }
  }
  if (!found) {
    NSException::raise(NSRangeException,
                       QStringLiteral("Cannot remove an observer <%1 0x%2> for the key path \"%3\" from <%4 0x%5> because "
                                      "it is not registered as an observer.")
                           .arg(observer ? observer->className() : u"nil"_qs)
                           .arg(quintptr(observer), 0, 16)
                           .arg(keyPath, object->className())
                           .arg(quintptr(object), 0, 16));
  }
  removeObservance(found);
}

void NSObject::removeObserverForKeyPathContext(NSObject* observer, const QString& keyPath, void* context) {
  removeRegistration(this, observer, keyPath, context, true);
}

void NSObject::removeObserverForKeyPath(NSObject* observer, const QString& keyPath) {
  removeRegistration(this, observer, keyPath, nullptr, false);
}

void NSObject::observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object,
                                                           const Ref<NSDictionary>& change, void* context) {
  NSException::raise(NSInternalInconsistencyException,
                     QStringLiteral("<%1 0x%2>: An -observeValueForKeyPath:ofObject:change:context: message was received "
                                    "but not handled.\nKey path: %3\nObserved object: %4\nChange: %5\nContext: 0x%6")
                         .arg(className())
                         .arg(quintptr(this), 0, 16)
                         .arg(keyPath, NS::description(object), NS::description(change))
                         .arg(quintptr(context), 0, 16));
}

// MARK: Notifications

void NSObject::willChangeValueForKey(const QString& key) { NSObjectWillChangeValueForKey(this, key); }

void NSObject::didChangeValueForKey(const QString& key) { NSObjectDidChangeValueForKey(this, key); }

void NSObject::willChangeValuesAtIndexesForKey(NSKeyValueChange kind, const Ref<NSIndexSet>& indexes, const QString& key) {
  if (!mayBeObserved()) return;
  ChangeSpec spec;
  spec.kind = kind;
  spec.indexes = indexes ? indexes : NSIndexSet::indexSet();
  willChange(this, NSKeyFromString(key), spec, true);
}

void NSObject::didChangeValuesAtIndexesForKey(NSKeyValueChange, const Ref<NSIndexSet>&, const QString& key) {
  if (!mayBeObserved()) return;
  didChange(this, NSKeyFromString(key));
}

void NSObject::willChangeValueForKeyWithSetMutationUsingObjects(const QString& key, NSKeyValueSetMutationKind kind,
                                                                const Ref<NSSet>& objects) {
  if (!mayBeObserved() || !infoOf(this, false)) return;
  willChange(this, NSKeyFromString(key), setMutationSpec(this, key, kind, objects), true);
}

void NSObject::didChangeValueForKeyWithSetMutationUsingObjects(const QString& key, NSKeyValueSetMutationKind,
                                                               const Ref<NSSet>&) {
  if (!mayBeObserved()) return;
  didChange(this, NSKeyFromString(key));
}

void NSObjectWillChangeValueForKey(NSObject* object, const QString& key) {
  if (!object || !object->mayBeObserved()) return;
  willChange(object, NSKeyFromString(key), ChangeSpec(), true);
}

void NSObjectDidChangeValueForKey(NSObject* object, const QString& key) {
  if (!object || !object->mayBeObserved()) return;
  didChange(object, NSKeyFromString(key));
}

// MARK: Class-level defaults

Ref<NSSet> NSObject::ClassMethods::keyPathsForValuesAffectingValueForKey(const QString& key) {
  if (key.isEmpty()) return NSSet::set();
  const SEL selector = NSSelectorFromString(u"keyPathsForValuesAffecting"_qs + key.left(1).toUpper() + key.mid(1));
  const NSMethodEntry* entry = self()->classMethodForSelector(selector);
  if (!entry || entry->arity != 0) return NSSet::set();
  const Id paths = entry->thunk(self(), {});
  if (auto* array = dynamic_cast<NSArray*>(paths.get())) return NSSet::setWithArray(Ref<NSArray>(array));
  const Ref<NSSet> set = paths.as<NSSet>();
  return set ? set : NSSet::set();
}

bool NSObject::ClassMethods::automaticallyNotifiesObserversForKey(const QString& key) {
  if (key.isEmpty()) return true;
  const SEL selector = NSSelectorFromString(u"automaticallyNotifiesObserversOf"_qs + key.left(1).toUpper() + key.mid(1));
  const NSMethodEntry* entry = self()->classMethodForSelector(selector);
  if (!entry || entry->arity != 0) return true;
  return HB::detail::unboxBool(entry->thunk(self(), {}));
}

// MARK: HB_KVO_SCOPE and debug checks

namespace HB::detail {

bool keyValueScopeWillChange(NSObject* object, NSKey key) {
  if (!infoOf(object, false)) return false;
  NSClass* cls = object->class_();
  if (cls != NSClass::classObject() && !resolveKey(cls, key).automaticallyNotifies) return false;
  return willChange(object, key, ChangeSpec(), false);
}

void keyValueScopeDidChange(NSObject* object, NSKey key) { didChange(object, key); }

void keyValueScopeCancel(NSObject* object, NSKey key) { cancelPending(object, key); }

bool isObservingKey(const NSObject* object, NSKey key) {
  return !watchersFor(const_cast<NSObject*>(object), key).empty();
}

DidChangeCounter::DidChangeCounter(const NSObject* object, NSKey key) : object_(object), key_(key), outer_(tCounters) {
  tCounters = this;
}

DidChangeCounter::~DidChangeCounter() { tCounters = outer_; }

void DidChangeCounter::noteDidChange(const NSObject* object, NSKey key) {
  for (DidChangeCounter* c = tCounters; c; c = c->outer_) {
    if (c->object_ == object && c->key_ == key) ++c->count_;
  }
}

}  // namespace HB::detail
