// NSManagedObject: slots over the committed row, faults, KVC, change tracking and inverses.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSKeyPath.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"

#include <unordered_map>

namespace objectgraph {

// What mutableSetValueForKey answers: its own members mirror the relationship, and each
// change goes through the owner (so the change is recorded and inverses follow).
class RelationshipSetProxy : public NSMutableSet {
  HB_OBJECT(RelationshipSetProxy, NSMutableSet)
public:
  void addObject(const Id& object) override;
  void removeObject(const Id& object) override;

  Ref<NSManagedObject> owner_;
  QString key_;

protected:
  RelationshipSetProxy() = default;
};

}  // namespace objectgraph

HB_IMPLEMENT_CLASS(NSManagedObject, NSObject) {
  HB_INITIALIZER(b, "initWithEntity:insertIntoManagedObjectContext:", NSManagedObject,
                 initWithEntityInsertIntoManagedObjectContext);
}
HB_IMPLEMENT_CLASS_NAMED(objectgraph::RelationshipSetProxy, NSMutableSet, "_HBRelationshipSetProxy") {}

namespace {

QString capitalized(const QString& key) { return key.isEmpty() ? key : key.left(1).toUpper() + key.mid(1); }

// The "set<Key>:" selector of a key. Built once per key name and thread: setValueForKey asks
// for it on every call, and building the name each time was a measurable part of inserting.
// Selectors are interned for the process's life, so cached ones never dangle.
SEL setterSelector(const QString& key) {
  thread_local std::unordered_map<QString, SEL> selectors;
  auto it = selectors.find(key);
  if (it == selectors.end()) {
    it = selectors.emplace(key, NSSelectorFromString(QStringLiteral("set%1:").arg(capitalized(key)))).first;
  }
  return it->second;
}

QString uncapitalized(const QString& key) { return key.isEmpty() ? key : key.left(1).toLower() + key.mid(1); }

// An entry a subclass registered (generated or hand-written accessors); NSManagedObject's and
// NSObject's own tables are not asked.
const NSMethodEntry* subclassEntry(const NSClass* cls, SEL selector, uint8_t arity) {
  const NSClass* stop = NSManagedObject::classObject();
  for (const NSClass* c = cls; c && c != stop; c = c->superclass()) {
    if (const NSMethodEntry* e = c->ownInstanceMethodForSelector(selector)) return e->arity == arity ? e : nullptr;
  }
  return nullptr;
}

Ref<NSError> validationError(int64_t code, NSManagedObject* object, const QString& key, const Id& value) {
  Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
  info->setObjectForKey(Id(object), Id(QString(NSValidationObjectErrorKey)));
  if (!key.isNull()) info->setObjectForKey(Id(key), Id(QString(NSValidationKeyErrorKey)));
  if (value) info->setObjectForKey(value, Id(QString(NSValidationValueErrorKey)));
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, code, info->copy().as<NSDictionary>());
}

}  // namespace

NSManagedObject::NSManagedObject() = default;
NSManagedObject::~NSManagedObject() = default;

void NSManagedObject::dealloc() {
  if (map_) map_->remove(Id(objectID_), this);
  super::dealloc();
}

bool NSManagedObject::ClassMethods::resolveInstanceMethod(SEL selector) {
  const QString name = NSStringFromSelector(selector);
  if (name.startsWith(u"setPrimitive") && name.endsWith(u':') && name.size() > 13 && name.count(u':') == 1) {
    const QString key = uncapitalized(name.mid(12, name.size() - 13));
    self()->addMethod(selector, {1, [key](NSObject* o, std::span<const Id> args) {
                                   static_cast<NSManagedObject*>(o)->setPrimitiveValueForKey(args[0], key);
                                   return Id();
                                 }});
    return true;
  }
  if (name.startsWith(u"primitive") && name.size() > 9 && !name.contains(u':') && name.at(9).isUpper()) {
    const QString key = uncapitalized(name.mid(9));
    self()->addMethod(selector, {0, [key](NSObject* o, std::span<const Id>) {
                                   return static_cast<NSManagedObject*>(o)->primitiveValueForKey(key);
                                 }});
    return true;
  }
  return false;
}

Ref<NSManagedObject> NSManagedObject::initWithEntityInsertIntoManagedObjectContext(
    const Ref<NSEntityDescription>& entity, const Ref<NSManagedObjectContext>& context) {
  if (!entity) NSException::raise(NSInvalidArgumentException, QStringLiteral("An entity is required."));
  entity_ = entity;
  slots_.assign(entity->slotProperties().size(), Id());
  filled_.assign(slots_.size(), false);
  if (context) {
    context->insertNewObject(this);
  } else {
    awaitsInsertion_ = true;
  }
  return this;
}

Ref<NSManagedObjectContext> NSManagedObject::managedObjectContext() const { return context_; }

void NSManagedObject::assertQueue() const {
#if HB_DEBUG_CHECKS
  if (context_) {
    HBAssert(context_->isCurrentQueueForObjectAccess(), "A managed object was used outside its context's queue.");
  }
#endif
}

NSPropertyDescription* NSManagedObject::propertyForKey(const QString& key) const {
  if (!entity_) return nullptr;
  return entity_->propertyNamed(key).get();
}

void NSManagedObject::fireFault() {
  if (!isFault_) return;
  if (!context_) {
    NSException::raise(NSObjectInaccessibleException,
                       QStringLiteral("The object %1 has no context to fulfil its fault.").arg(NS::description(objectID_)));
  }
  // A held row is out of reach too once the store left its coordinator.
  if (row_ && NSManagedObjectContext::isIDOfRemovedStore(objectID_.get())) row_ = nullptr;
  objectgraph::RowRef row = row_ ? row_ : context_->loadRow(this, nullptr);
  if (!row) {
    NSException::raise(NSObjectInaccessibleException,
                       QStringLiteral("The row of %1 is gone.").arg(NS::description(objectID_)));
  }
  row_ = std::move(row);
  isFault_ = false;
  // Relationships prefetched into the fault stay (turnIntoFault left the slots empty).
  if (slots_.size() != entity_->slotProperties().size()) {
    slots_.assign(entity_->slotProperties().size(), Id());
    filled_.assign(slots_.size(), false);
  }
  awakeFromFetch();
}

void NSManagedObject::fillSlot(const NSPropertyDescription* property) {
  fireFault();
  fillSlotFromRow(property);
}

void NSManagedObject::fillSlotFromRow(const NSPropertyDescription* property, const Ref<NSSet>& prefetchedIDs) {
  const size_t i = size_t(property->slotIndex());
  Id value;
  const auto* relationship = dynamic_cast<const NSRelationshipDescription*>(property);
  if (row_ && i < row_->values.size()) {
    const Id& stored = row_->values[i];
    if (!relationship) {
      value = stored;
    } else if (!relationship->isToMany()) {
      if (stored) {
        if (!context_) NSException::raise(NSObjectInaccessibleException, QStringLiteral("The object has no context."));
        value = Id(context_->objectWithID(stored.as<NSManagedObjectID>()));
      }
    }
  }
  if (relationship && relationship->isToMany()) {
    Ref<NSMutableSet> set = NSMutableSet::set();
    if (row_ && context_) {
      Ref<NSPersistentStore> store = objectID_->persistentStore();
      Ref<NSSet> ids = prefetchedIDs ? prefetchedIDs
                       : store       ? store->relationshipIDs(*row_, relationship, nullptr)
                                     : nullptr;
      for (const Id& id : NS::enumerable(ids)) set->addObject(Id(context_->objectWithID(id.as<NSManagedObjectID>())));
    }
    if (pendingToMany_) {
      auto pending = pendingToMany_->find(int64_t(i));
      if (pending != pendingToMany_->end()) {
        for (const Id& x : pending->second.first) set->addObject(x);
        for (const Id& x : pending->second.second) set->removeObject(x);
        pendingToMany_->erase(pending);
      }
    }
    value = Id(set);
  }
  slots_[i] = value;
  filled_[i] = true;
}

Id& NSManagedObject::slot(const NSPropertyDescription* property) {
  fireFault();
  const size_t i = size_t(property->slotIndex());
  if (!filled_[i]) fillSlot(property);
  return slots_[i];
}

void NSManagedObject::turnIntoFault() {
  // Released after the fields are reset: a destination's dealloc may reach back here.
  std::vector<Id> dropped = std::move(slots_);
  objectgraph::RowRef row = std::move(row_);
  slots_.assign(entity_->slotProperties().size(), Id());
  filled_.assign(slots_.size(), false);
  pendingToMany_.reset();
  changeStack_.clear();
  isFault_ = true;
  isUpdated_ = false;
}

bool NSManagedObject::hasFaultForRelationshipNamed(const QString& name) {
  NSPropertyDescription* p = propertyForKey(name);
  if (!dynamic_cast<NSRelationshipDescription*>(p)) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("\"%1\" is not a relationship.").arg(name));
  }
  return isFault_ || !filled_[size_t(p->slotIndex())];
}

void NSManagedObject::willAccessValueForKey(const QString&) {
  assertQueue();
  if (isFault_) fireFault();
}

void NSManagedObject::didAccessValueForKey(const QString&) {}

// MARK: Primitive access

Id NSManagedObject::primitiveValueForProperty(const NSPropertyDescription* property) { return slot(property); }

void NSManagedObject::setPrimitiveValueForProperty(const Id& value, const NSPropertyDescription* property) {
  fireFault();
  const size_t i = size_t(property->slotIndex());
  const auto* relationship = dynamic_cast<const NSRelationshipDescription*>(property);
  if (relationship && relationship->isToMany()) {
    Ref<NSMutableSet> set = NSMutableSet::set();
    for (const Id& x : NS::enumerable(value)) set->addObject(x);
    slots_[i] = Id(set);
    if (pendingToMany_) pendingToMany_->erase(int64_t(i));
  } else {
    slots_[i] = value;
  }
  filled_[i] = true;
}

Id NSManagedObject::primitiveValueForKey(const QString& key) {
  NSPropertyDescription* p = propertyForKey(key);
  if (!p) {
    NSException::raise(NSUnknownKeyException,
                       QStringLiteral("The entity %1 has no property \"%2\".").arg(entity_ ? entity_->name() : QString(), key));
  }
  return primitiveValueForProperty(p);
}

void NSManagedObject::setPrimitiveValueForKey(const Id& value, const QString& key) {
  NSPropertyDescription* p = propertyForKey(key);
  if (!p) {
    NSException::raise(NSUnknownKeyException,
                       QStringLiteral("The entity %1 has no property \"%2\".").arg(entity_ ? entity_->name() : QString(), key));
  }
  setPrimitiveValueForProperty(value, p);
}

// MARK: KVC

Id NSManagedObject::valueForKey(const QString& key) {
  NSPropertyDescription* p = propertyForKey(key);
  if (!p) return super::valueForKey(key);
  if (const NSMethodEntry* getter = subclassEntry(class_(), NSSelectorFromString(key), 0)) {
    return getter->thunk(this, {});
  }
  willAccessValueForKey(key);
  Id value = primitiveValueForProperty(p);
  didAccessValueForKey(key);
  const auto* relationship = dynamic_cast<const NSRelationshipDescription*>(p);
  if (relationship && relationship->isToMany()) return Id(NSSet::setWithSet(value.as<NSSet>()));
  return value;
}

void NSManagedObject::setValueForKey(const Id& value, const QString& key) {
  NSPropertyDescription* p = propertyForKey(key);
  if (!p) {
    super::setValueForKey(value, key);
    return;
  }
  if (const NSMethodEntry* setter =
          subclassEntry(class_(), setterSelector(key), 1)) {
    const Id args[1] = {value};
    setter->thunk(this, args);
    return;
  }
  willChangeValueForKey(key);
  setPrimitiveValueForProperty(value, p);
  didChangeValueForKey(key);
}

bool NSManagedObject::validateValueForKeyError(Id& value, const QString& key, Ref<NSError>* error) {
  return super::validateValueForKeyError(value, key, error);
}

Ref<NSMutableSet> NSManagedObject::mutableSetValueForKey(const QString& key) {
  NSPropertyDescription* p = propertyForKey(key);
  const auto* relationship = dynamic_cast<const NSRelationshipDescription*>(p);
  if (!relationship || !relationship->isToMany()) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("\"%1\" is not a to-many relationship.").arg(key));
  }
  Ref<objectgraph::RelationshipSetProxy> proxy = objectgraph::RelationshipSetProxy::alloc();
  for (const Id& x : NS::enumerable(primitiveValueForProperty(p))) proxy->NSMutableSet::addObject(x);
  proxy->owner_ = this;
  proxy->key_ = key;
  return proxy;
}

void objectgraph::RelationshipSetProxy::addObject(const Id& object) {
  if (containsObject(object)) return;
  const Ref<NSSet> one = NSSet::setWithObject(object);
  if (const NSMethodEntry* adder = subclassEntry(
          owner_->class_(), NSSelectorFromString(QStringLiteral("add%1:").arg(capitalized(key_))), 1)) {
    const Id args[1] = {Id(one)};
    adder->thunk(owner_.get(), args);
  } else {
    owner_->willChangeValueForKeyWithSetMutationUsingObjects(key_, NSKeyValueUnionSetMutation, one);
    owner_->primitiveValueForKey(key_).as<NSMutableSet>()->addObject(object);
    owner_->didChangeValueForKeyWithSetMutationUsingObjects(key_, NSKeyValueUnionSetMutation, one);
  }
  NSMutableSet::addObject(object);
}

void objectgraph::RelationshipSetProxy::removeObject(const Id& object) {
  if (!containsObject(object)) return;
  const Ref<NSSet> one = NSSet::setWithObject(object);
  if (const NSMethodEntry* remover = subclassEntry(
          owner_->class_(), NSSelectorFromString(QStringLiteral("remove%1:").arg(capitalized(key_))), 1)) {
    const Id args[1] = {Id(one)};
    remover->thunk(owner_.get(), args);
  } else {
    owner_->willChangeValueForKeyWithSetMutationUsingObjects(key_, NSKeyValueMinusSetMutation, one);
    owner_->primitiveValueForKey(key_).as<NSMutableSet>()->removeObject(object);
    owner_->didChangeValueForKeyWithSetMutationUsingObjects(key_, NSKeyValueMinusSetMutation, one);
  }
  NSMutableSet::removeObject(object);
}

// MARK: Change tracking

void NSManagedObject::willChangeValueForKey(const QString& key) {
  if (NSPropertyDescription* p = propertyForKey(key)) {
    assertQueue();
    if (isFault_) fireFault();
    if (context_) context_->noteOldValue(this, key, primitiveValueForProperty(p));
    if (auto* r = dynamic_cast<NSRelationshipDescription*>(p)) relationshipWillChange(r);
  }
  super::willChangeValueForKey(key);
}

void NSManagedObject::didChangeValueForKey(const QString& key) {
  if (NSPropertyDescription* p = propertyForKey(key)) {
    if (auto* r = dynamic_cast<NSRelationshipDescription*>(p)) relationshipDidChange(r);
    markUpdated();
  }
  super::didChangeValueForKey(key);
}

void NSManagedObject::willChangeValueForKeyWithSetMutationUsingObjects(const QString& key,
                                                                       NSKeyValueSetMutationKind kind,
                                                                       const Ref<NSSet>& objects) {
  if (NSPropertyDescription* p = propertyForKey(key)) {
    assertQueue();
    if (isFault_) fireFault();
    if (context_) context_->noteOldValue(this, key, primitiveValueForProperty(p));
    if (auto* r = dynamic_cast<NSRelationshipDescription*>(p)) relationshipWillChange(r);
  }
  super::willChangeValueForKeyWithSetMutationUsingObjects(key, kind, objects);
}

void NSManagedObject::didChangeValueForKeyWithSetMutationUsingObjects(const QString& key,
                                                                      NSKeyValueSetMutationKind kind,
                                                                      const Ref<NSSet>& objects) {
  if (NSPropertyDescription* p = propertyForKey(key)) {
    if (auto* r = dynamic_cast<NSRelationshipDescription*>(p)) relationshipDidChange(r);
    markUpdated();
  }
  super::didChangeValueForKeyWithSetMutationUsingObjects(key, kind, objects);
}

void NSManagedObject::markUpdated() {
  if (context_) context_->noteUpdated(this);
}

void NSManagedObject::relationshipWillChange(const NSRelationshipDescription* relationship) {
  Id old = primitiveValueForProperty(relationship);
  // The copy serves only to tell who joined or left, for their inverses. While this object's
  // own inverse is being updated, relationshipDidChange sends nothing back, so no copy: one
  // per change would copy a growing to-many set once for every object that joins it.
  if (relationship->isToMany()) old = inverseEcho_ > 0 ? Id() : Id(NSSet::setWithSet(old.as<NSSet>()));
  changeStack_.emplace_back(relationship, old);
}

void NSManagedObject::relationshipDidChange(const NSRelationshipDescription* relationship) {
  Id old;
  bool found = false;
  for (auto it = changeStack_.rbegin(); it != changeStack_.rend(); ++it) {
    if (it->first == relationship) {
      old = it->second;
      changeStack_.erase(std::next(it).base());
      found = true;
      break;
    }
  }
  if (!found || inverseEcho_ > 0) return;
  const Ref<NSRelationshipDescription> inverse = relationship->inverseRelationship();
  if (!inverse) return;
  const Id current = primitiveValueForProperty(relationship);
  std::vector<Id> removed, added;
  if (relationship->isToMany()) {
    const Ref<NSSet> before = old.as<NSSet>();
    const Ref<NSSet> after = current.as<NSSet>();
    for (const Id& x : membersOf(before)) {
      if (!after || !after->containsObject(x)) removed.push_back(x);
    }
    for (const Id& x : membersOf(after)) {
      if (!before || !before->containsObject(x)) added.push_back(x);
    }
  } else if (old != current) {
    if (old) removed.push_back(old);
    if (current) added.push_back(current);
  }
  Ref<NSManagedObject> keep(this);
  for (const Id& x : removed) {
    if (Ref<NSManagedObject> d = x.as<NSManagedObject>()) d->inverseRemove(inverse.get(), this);
  }
  for (const Id& x : added) {
    if (Ref<NSManagedObject> d = x.as<NSManagedObject>()) d->inverseAdd(inverse.get(), this);
  }
}

// This object's `relationship` gains `source` (the other side already changed).
void NSManagedObject::inverseAdd(const NSRelationshipDescription* relationship, NSManagedObject* source) {
  const QString key = relationship->name();
  const size_t i = size_t(relationship->slotIndex());
  if (!relationship->isToMany()) {
    const Id previous = primitiveValueForProperty(relationship);
    if (previous.get() == source) return;
    ++inverseEcho_;
    willChangeValueForKey(key);
    slots_[i] = Id(source);
    didChangeValueForKey(key);
    --inverseEcho_;
    // One object per to-one: the previous partner lets go of this one.
    if (Ref<NSManagedObject> p = previous.as<NSManagedObject>()) {
      if (Ref<NSRelationshipDescription> back = relationship->inverseRelationship()) p->inverseRemove(back.get(), this);
    }
    return;
  }
  const Ref<NSSet> one = NSSet::setWithObject(Id(source));
  if (isFault_ || !filled_[i]) {
    // Not fired for this: a set not read yet keeps the change until it is read; one
    // prefetched into the fault takes it at once.
    if (filled_[i]) {
      slots_[i].as<NSMutableSet>()->addObject(Id(source));  // prefetched into the fault
    } else {
      auto& pending = pendingToManyChanges()[int64_t(i)];
      std::erase(pending.second, Id(source));
      pending.first.push_back(Id(source));
    }
    NSObject::willChangeValueForKeyWithSetMutationUsingObjects(key, NSKeyValueUnionSetMutation, one);
    markUpdated();
    NSObject::didChangeValueForKeyWithSetMutationUsingObjects(key, NSKeyValueUnionSetMutation, one);
    return;
  }
  Ref<NSMutableSet> set = slots_[i].as<NSMutableSet>();
  if (set->containsObject(Id(source))) return;
  ++inverseEcho_;
  willChangeValueForKeyWithSetMutationUsingObjects(key, NSKeyValueUnionSetMutation, one);
  set->addObject(Id(source));
  didChangeValueForKeyWithSetMutationUsingObjects(key, NSKeyValueUnionSetMutation, one);
  --inverseEcho_;
}

// This object's `relationship` loses `source`.
void NSManagedObject::inverseRemove(const NSRelationshipDescription* relationship, NSManagedObject* source) {
  const QString key = relationship->name();
  const size_t i = size_t(relationship->slotIndex());
  if (!relationship->isToMany()) {
    if (primitiveValueForProperty(relationship).get() != source) return;
    ++inverseEcho_;
    willChangeValueForKey(key);
    slots_[i] = Id();
    didChangeValueForKey(key);
    --inverseEcho_;
    return;
  }
  const Ref<NSSet> one = NSSet::setWithObject(Id(source));
  if (isFault_ || !filled_[i]) {
    if (filled_[i]) {
      slots_[i].as<NSMutableSet>()->removeObject(Id(source));  // prefetched into the fault
    } else {
      auto& pending = pendingToManyChanges()[int64_t(i)];
      std::erase(pending.first, Id(source));
      pending.second.push_back(Id(source));
    }
    NSObject::willChangeValueForKeyWithSetMutationUsingObjects(key, NSKeyValueMinusSetMutation, one);
    markUpdated();
    NSObject::didChangeValueForKeyWithSetMutationUsingObjects(key, NSKeyValueMinusSetMutation, one);
    return;
  }
  Ref<NSMutableSet> set = slots_[i].as<NSMutableSet>();
  if (!set->containsObject(Id(source))) return;
  ++inverseEcho_;
  willChangeValueForKeyWithSetMutationUsingObjects(key, NSKeyValueMinusSetMutation, one);
  set->removeObject(Id(source));
  didChangeValueForKeyWithSetMutationUsingObjects(key, NSKeyValueMinusSetMutation, one);
  --inverseEcho_;
}

std::vector<Id> NSManagedObject::snapshotValues() {
  std::vector<Id> values;
  for (NSPropertyDescription* p : entity_->slotProperties()) {
    Id v = primitiveValueForProperty(p);
    const auto* r = dynamic_cast<const NSRelationshipDescription*>(p);
    if (r && r->isToMany()) v = Id(NSSet::setWithSet(v.as<NSSet>()));
    values.push_back(v);
  }
  return values;
}

void NSManagedObject::restoreValues(const std::vector<Id>& values) {
  const auto& properties = entity_->slotProperties();
  for (size_t i = 0; i < properties.size() && i < values.size(); ++i) {
    const QString key = properties[i]->name();
    const Id current = primitiveValueForProperty(properties[i]);
    if (NS::isEqual(current, values[i])) continue;
    willChangeValueForKey(key);
    setPrimitiveValueForProperty(values[i], properties[i]);
    didChangeValueForKey(key);
  }
}

// MARK: Committed and changed values

Ref<NSDictionary> NSManagedObject::changedValues() {
  Ref<NSMutableDictionary> changed = NSMutableDictionary::dictionary();
  if (isFault_) return changed;
  for (NSPropertyDescription* p : entity_->slotProperties()) {
    const size_t i = size_t(p->slotIndex());
    if (p->isTransient() || !filled_[i]) continue;
    const Id& value = slots_[i];
    const auto* r = dynamic_cast<const NSRelationshipDescription*>(p);
    bool differs;
    if (!row_) {
      differs = r && r->isToMany() ? NS::count(value) > 0 : bool(value);
    } else if (!r) {
      differs = !NS::isEqual(value, row_->values[i]);
    } else if (!r->isToMany()) {
      const Ref<NSManagedObject> d = value.as<NSManagedObject>();
      differs = !NS::isEqual(d ? Id(d->objectID_) : Id(), row_->values[i]);
    } else {
      Ref<NSPersistentStore> store = objectID_->persistentStore();
      const Ref<NSSet> committed = store ? store->relationshipIDs(*row_, r, nullptr) : NSSet::set();
      differs = NS::count(value) != committed->count();
      for (const Id& x : membersOf(value)) {
        if (differs) break;
        differs = !committed->containsObject(Id(x.as<NSManagedObject>()->objectID_));
      }
    }
    if (differs) {
      Id shown = value;
      if (r && r->isToMany()) shown = Id(NSSet::setWithSet(value.as<NSSet>()));
      changed->setObjectForKey(shown ? shown : Id(NSNull::null()), Id(p->name()));
    }
  }
  return changed->copy().as<NSDictionary>();
}

Ref<NSDictionary> NSManagedObject::committedValuesForKeys(const Ref<NSArray>& keys) {
  Ref<NSMutableDictionary> committed = NSMutableDictionary::dictionary();
  if (isFault_ && context_) fireFault();
  if (!row_) return committed->copy().as<NSDictionary>();
  for (NSPropertyDescription* p : entity_->slotProperties()) {
    if (keys && !keys->containsObject(Id(p->name()))) continue;
    const Id& stored = row_->values[size_t(p->slotIndex())];
    Id value = stored;
    if (const auto* r = dynamic_cast<const NSRelationshipDescription*>(p)) {
      if (!r->isToMany()) {
        value = stored && context_ ? Id(context_->objectWithID(stored.as<NSManagedObjectID>())) : Id();
      } else {
        Ref<NSPersistentStore> store = objectID_->persistentStore();
        Ref<NSMutableSet> set = NSMutableSet::set();
        for (const Id& id : NS::enumerable(store ? store->relationshipIDs(*row_, r, nullptr) : nullptr)) {
          if (context_) set->addObject(Id(context_->objectWithID(id.as<NSManagedObjectID>())));
        }
        value = set->copy();
      }
    }
    committed->setObjectForKey(value ? value : Id(NSNull::null()), Id(p->name()));
  }
  return committed->copy().as<NSDictionary>();
}

// MARK: Validation

bool NSManagedObject::validateForInsert(Ref<NSError>* error) { return validateProperties(false, error); }

bool NSManagedObject::validateForUpdate(Ref<NSError>* error) { return validateProperties(false, error); }

bool NSManagedObject::validateForDelete(Ref<NSError>* error) { return validateProperties(true, error); }

std::vector<Id> NSManagedObject::membersOf(const Id& value) {
  std::vector<Id> out;
  for (const Id& x : NS::enumerable(value)) out.push_back(x);
  return out;
}

bool NSManagedObject::isUntouchedToMany(const NSRelationshipDescription* relationship) const {
  const size_t slot = size_t(relationship->slotIndex());
  return relationship->isToMany() && !isInserted_ && row_ && !isFault_ && !filled_[slot] &&
         !(pendingToMany_ && pendingToMany_->count(int64_t(slot)));
}

bool NSManagedObject::validateProperties(bool forDelete, Ref<NSError>* error) {
  std::vector<Ref<NSError>> errors;
  for (NSPropertyDescription* p : entity_->slotProperties()) {
    const QString key = p->name();
    const auto* r = dynamic_cast<const NSRelationshipDescription*>(p);
    // An unchanged to-many passed these checks when it was saved; only a validator of the
    // class's own may still want to see it.
    if (!forDelete && r && isUntouchedToMany(r) &&
        !HB::detail::resolveKey(class_(), NSKeyFromString(key)).validator) {
      continue;
    }
    Id value = primitiveValueForProperty(p);
    if (forDelete) {
      if (r && r->deleteRule() == NSDenyDeleteRule) {
        bool denies = false;
        for (const Id& x : r->isToMany() ? membersOf(value) : std::vector<Id>{value}) {
          const Ref<NSManagedObject> d = x.as<NSManagedObject>();
          if (d && !d->isDeleted()) denies = true;
        }
        if (denies) errors.push_back(validationError(NSValidationRelationshipDeniedDeleteError, this, key, value));
      }
      continue;
    }
    if (r && r->isToMany()) {
      const uint64_t count = NS::count(value);
      if (count == 0 && !p->isOptional() && r->minCount() == 0) {
        errors.push_back(validationError(NSValidationMissingMandatoryPropertyError, this, key, value));
      } else if (count < r->minCount() && !(count == 0 && p->isOptional())) {
        errors.push_back(validationError(NSValidationRelationshipLacksMinimumCountError, this, key, value));
      } else if (r->maxCount() > 0 && count > r->maxCount()) {
        errors.push_back(validationError(NSValidationRelationshipExceedsMaximumCountError, this, key, value));
      }
    } else if (!value) {
      if (!p->isOptional()) errors.push_back(validationError(NSValidationMissingMandatoryPropertyError, this, key, value));
    } else if (!r) {
      const auto* attribute = static_cast<const NSAttributeDescription*>(p);
      const NSClass* valueClass = attribute->attributeType() == NSTransformableAttributeType
                                      ? nullptr
                                      : NSClassFromString(attribute->attributeValueClassName());
      if (valueClass && !value->isKindOfClass(valueClass)) {
        errors.push_back(validationError(NSManagedObjectValidationError, this, key, value));
        continue;
      }
      const Ref<NSArray> predicates = p->validationPredicates();
      const Ref<NSArray> warnings = p->validationWarnings();
      for (uint64_t k = 0; k < NS::count(predicates); ++k) {
        const Ref<NSPredicate> predicate = predicates->objectAtIndex(k).as<NSPredicate>();
        if (!predicate || predicate->evaluateWithObject(value)) continue;
        const Ref<NSNumber> code = k < NS::count(warnings) ? warnings->objectAtIndex(k).as<NSNumber>() : nullptr;
        Ref<NSError> e = validationError(code ? code->longLongValue() : NSManagedObjectValidationError, this, key, value);
        errors.push_back(e);
        break;
      }
    }
    Id validated = value;
    Ref<NSError> custom;
    if (!validateValueForKeyError(validated, key, &custom)) {
      errors.push_back(custom ? custom : validationError(NSManagedObjectValidationError, this, key, value));
    } else if (validated != value) {
      // A replaced value is stored as a change, so observers and the save see it.
      willChangeValueForKey(key);
      setPrimitiveValueForProperty(validated, p);
      didChangeValueForKey(key);
    }
  }
  if (errors.empty()) return true;
  if (error) {
    if (errors.size() == 1) {
      *error = errors.front();
    } else {
      std::vector<Id> all(errors.begin(), errors.end());
      *error = NSError::errorWithDomainCodeUserInfo(
          NSCocoaErrorDomain, NSValidationMultipleErrorsError,
          NSDictionary::of({{Id(QString(NSDetailedErrorsKey)), Id(NSArray::arrayWithVector(std::move(all)))}}));
    }
  }
  return false;
}

QString NSManagedObject::description() const {
  return QStringLiteral("<%1: 0x%2> (entity: %3; id: %4; data: %5)")
      .arg(className())
      .arg(quintptr(this), 0, 16)
      .arg(entity_ ? entity_->name() : QStringLiteral("(null)"), NS::description(objectID_),
           isFault_ ? QStringLiteral("<fault>") : QStringLiteral("{…}"));
}
