// NSObject: reference counting, deallocation, weak anchors, associations and dispatch by
// selector.
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject-Internal.h"

#include <array>
#include <limits>

namespace {

// Set when the count reaches zero; far from both 0 and any real count, so retains and
// releases made inside dealloc() never reach zero again.
constexpr uint32_t kDeallocating = 0x8000'0000u;

}  // namespace

namespace HB::detail {

std::mutex& stripeFor(const void* address) {
  static std::array<std::mutex, 64>* stripes = new std::array<std::mutex, 64>;
  const auto bits = reinterpret_cast<uintptr_t>(address);
  return (*stripes)[(bits >> 4 ^ bits >> 10) & 63];
}

void retainObject(const NSObject* object) { object->retain(); }
void releaseObject(const NSObject* object) { object->release(); }

WeakAnchor* weakAnchorRetain(const NSObject* object) {
  if (!object) return nullptr;
  ObjectSideTable* side = object->sideTable(true);
  WeakAnchor* anchor = side->anchor.load(std::memory_order_acquire);
  if (!anchor) {
    auto* made = new WeakAnchor;
    {
      std::lock_guard lock(stripeFor(made));
      made->object = const_cast<NSObject*>(object);
    }
    if (side->anchor.compare_exchange_strong(anchor, made, std::memory_order_acq_rel)) {
      anchor = made;
    } else {
      delete made;
    }
  }
  {
    // Forming a weak reference to an object that is deallocating stores nil.
    std::lock_guard lock(stripeFor(anchor));
    if (!anchor->object || object->retainCount() == 0 || object->retainCount() >= kDeallocating) return nullptr;
  }
  anchor->refs.fetch_add(1, std::memory_order_relaxed);
  return anchor;
}

void weakAnchorRetain(WeakAnchor* anchor) { anchor->refs.fetch_add(1, std::memory_order_relaxed); }

void weakAnchorRelease(WeakAnchor* anchor) {
  if (anchor->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete anchor;
}

NSObject* weakAnchorLoad(WeakAnchor* anchor) {
  std::lock_guard lock(stripeFor(anchor));
  NSObject* object = anchor->object;
  return object && object->tryRetain() ? object : nullptr;
}

}  // namespace HB::detail

using namespace HB::detail;

NSClass* NSObject::classObject() {
  static NSClass* const cls = NSClass::registerClass<NSObject>("NSObject", HB_BUNDLE_IDENTIFIER);
  return cls;
}
[[maybe_unused]] static const bool gNSObjectRegistered = (NSObject::classObject(), true);

// The root's public methods, reached by key-value coding ("self" answers the object itself,
// which filters and sort descriptors over plain values rely on), respondsToSelector and
// perform. Class objects answer the class-level forms.
void NSObject::declareMembers(NSClassBuilder& b) {
  HB::detail::addMethods(b, {
      {HB_SEL("self"), {0, [](NSObject* o, std::span<const Id>) { return Id(o); }}},
      {HB_SEL("class"), {0, [](NSObject* o, std::span<const Id>) { return Id(o->class_()); }}},
      {HB_SEL("description"), HB::detail::readerEntry<NSObject>([](const NSObject& o) { return o.description(); })},
      {HB_SEL("debugDescription"),
       HB::detail::readerEntry<NSObject>([](const NSObject& o) { return o.debugDescription(); })},
      {HB_SEL("hash"), HB::detail::readerEntry<NSObject>([](const NSObject& o) { return o.hash(); })},
      {HB_SEL("className"), HB::detail::readerEntry<NSObject>([](const NSObject& o) { return o.className(); })},
      {HB_SEL("isEqual:"), HB::detail::unaryEntry<NSObject, Id>(
                               [](const NSObject& o, const Id& other) { return o.isEqual(other.get()); })},
      {HB_SEL("isKindOfClass:"),
       HB::detail::unaryEntry<NSObject, NSClass*>([](const NSObject& o, NSClass* cls) { return o.isKindOfClass(cls); })},
      {HB_SEL("isMemberOfClass:"), HB::detail::unaryEntry<NSObject, NSClass*>(
                                       [](const NSObject& o, NSClass* cls) { return o.isMemberOfClass(cls); })},
  });
  const auto classEntry = [](NSClass* (*read)(NSClass*)) -> NSMethodEntry {
    return {0, [read](NSObject* o, std::span<const Id>) { return Id(read(static_cast<NSClass*>(o))); }};
  };
  b.addClassMethod(HB_SEL("self"), classEntry([](NSClass* c) { return c; }));
  b.addClassMethod(HB_SEL("class"), classEntry([](NSClass* c) { return c; }));
  b.addClassMethod(HB_SEL("superclass"), classEntry([](NSClass* c) { return c->superclass(); }));
  b.addClassMethod(HB_SEL("description"), {0, [](NSObject* o, std::span<const Id>) {
                                             return Boxing<QString>::box(static_cast<NSClass*>(o)->name());
                                           }});
}

NSClass* NSObject::class_() const { return NSObject::classObject(); }

void NSObject::release() const noexcept {
  if (rc_.fetch_sub(1, std::memory_order_acq_rel) == 1) deallocate();
}

bool NSObject::tryRetain() const noexcept {
  uint32_t count = rc_.load(std::memory_order_relaxed);
  do {
    if (count == 0 || count >= kDeallocating) return false;
  } while (!rc_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed));
  return true;
}

void NSObject::deallocate() const noexcept {
  rc_.store(kDeallocating, std::memory_order_relaxed);
  if (ObjectSideTable* side = side_.load(std::memory_order_acquire)) {
    if (WeakAnchor* anchor = side->anchor.load(std::memory_order_acquire)) {
      std::lock_guard lock(stripeFor(anchor));
      anchor->object = nullptr;
    }
  }
  auto* self = const_cast<NSObject*>(this);
  self->dealloc();
  delete self;
}

NSObject::~NSObject() {
  ObjectSideTable* side = side_.load(std::memory_order_acquire);
  if (!side) return;
  if (WeakAnchor* anchor = side->anchor.load(std::memory_order_acquire)) {
    {
      std::lock_guard lock(stripeFor(anchor));
      anchor->object = nullptr;  // an anchor formed during dealloc()
    }
    weakAnchorRelease(anchor);
  }
  // Associations go after dealloc(), as on the platform; release them outside any lock.
  std::unique_ptr<std::unordered_map<const void*, Association>> associations(side->associations);
  associations.reset();
  if (void* info = side->observationInfo.load()) {
    if (side->observationInfoDeleter) side->observationInfoDeleter(info);
  }
  delete side;
}

ObjectSideTable* NSObject::sideTable(bool create) const {
  ObjectSideTable* side = side_.load(std::memory_order_acquire);
  if (side || !create) return side;
  auto* made = new ObjectSideTable;
  if (side_.compare_exchange_strong(side, made, std::memory_order_acq_rel)) return made;
  delete made;
  return side;
}

bool NSObject::isKindOfClass(const NSClass* cls) const { return cls && class_()->isSubclassOfClass(cls); }

bool NSObject::isMemberOfClass(const NSClass* cls) const { return class_() == cls; }

QString NSObject::className() const { return class_()->name(); }

QString NSObject::description() const {
  return QStringLiteral("<%1: 0x%2>").arg(className()).arg(quintptr(this), 0, 16);
}

NSComparisonResult NSObject::compare(const Id& other) {
  raiseInvalidArgument(QStringLiteral("-[%1 compare:]: unrecognized selector sent to instance").arg(className()));
}

Id NSObject::copy() const {
  if (auto* copying = dynamic_cast<const NSCopying*>(this)) return copying->copyWithZone(nullptr);
  raiseInvalidArgument(QStringLiteral("-[%1 copyWithZone:]: unrecognized selector sent to instance").arg(className()));
}

Id NSObject::mutableCopy() const {
  if (auto* copying = dynamic_cast<const NSMutableCopying*>(this)) return copying->mutableCopyWithZone(nullptr);
  raiseInvalidArgument(
      QStringLiteral("-[%1 mutableCopyWithZone:]: unrecognized selector sent to instance").arg(className()));
}

const NSMethodEntry* NSObject::methodEntryForSelector(SEL selector) const {
  return class_()->instanceMethodForSelector(selector);
}

bool NSObject::respondsToSelector(SEL selector) const { return selector && methodEntryForSelector(selector); }

int NSObject::methodArity(SEL selector) const {
  const NSMethodEntry* entry = selector ? methodEntryForSelector(selector) : nullptr;
  return entry ? entry->arity : -1;
}

Id NSObject::performWithArguments(SEL selector, std::span<const Id> arguments) {
  const NSMethodEntry* entry = selector ? methodEntryForSelector(selector) : nullptr;
  if (!entry) {
    raiseInvalidArgument(QStringLiteral("-[%1 %2]: unrecognized selector sent to instance %3")
                             .arg(className(), NSStringFromSelector(selector))
                             .arg(quintptr(this), 0, 16));
  }
  if (entry->arity != arguments.size()) {
    raiseInvalidArgument(QStringLiteral("-[%1 %2]: takes %3 arguments, %4 given")
                             .arg(className(), NSStringFromSelector(selector))
                             .arg(entry->arity)
                             .arg(arguments.size()));
  }
  Ref<NSObject> keepAlive(this);  // the method may drop the caller's last reference
  return entry->thunk(this, arguments);
}

// MARK: HBEnumerable

bool HBEnumerableRange::containsObject(const Id& object) const {
  for (const Id& element : *this) {
    if (NS::isEqual(element, object)) return true;
  }
  return false;
}

uint64_t HBEnumerableRange::count() const {
  uint64_t n = 0;
  for (auto it = begin(); it != end(); ++it) ++n;
  return n;
}

// MARK: Associated objects

namespace NS {

void setAssociatedObject(const NSObject* object, const void* key, const Id& value, NSAssociationPolicy policy) {
  if (!object || !key) return;
  ObjectSideTable* side = object->sideTable(true);
  Association association;
  association.policy = policy;
  if (value) {
    if (policy == NSAssociationAssign) {
      association.weak = WeakRef<NSObject>(value);
    } else if (policy == NSAssociationCopy || policy == NSAssociationCopyNonatomic) {
      association.strong = value->copy();
    } else {
      association.strong = value;
    }
  }
  Association old;  // released after the lock is dropped: its dealloc may touch associations
  std::lock_guard lock(side->associationsMutex);
  if (!side->associations) side->associations = new std::unordered_map<const void*, Association>;
  auto it = side->associations->find(key);
  if (it != side->associations->end()) {
    old = std::move(it->second);
    if (value) {
      it->second = std::move(association);
    } else {
      side->associations->erase(it);
    }
  } else if (value) {
    side->associations->emplace(key, std::move(association));
  }
}

Id associatedObject(const NSObject* object, const void* key) {
  if (!object || !key) return nullptr;
  ObjectSideTable* side = object->sideTable(false);
  if (!side) return nullptr;
  std::lock_guard lock(side->associationsMutex);
  if (!side->associations) return nullptr;
  auto it = side->associations->find(key);
  if (it == side->associations->end()) return nullptr;
  return it->second.policy == NSAssociationAssign ? it->second.weak.lock() : it->second.strong;
}

bool removeAssociatedObjectIfGone(const NSObject* object, const void* key) {
  if (!object || !key) return false;
  ObjectSideTable* side = object->sideTable(false);
  if (!side) return false;
  Ref<NSObject> target;  // released after the lock is dropped: its dealloc may touch associations
  std::lock_guard lock(side->associationsMutex);
  if (!side->associations) return false;
  auto it = side->associations->find(key);
  if (it == side->associations->end() || it->second.policy != NSAssociationAssign) return false;
  target = it->second.weak.lock();
  if (target) return false;  // a live object was associated again meanwhile
  side->associations->erase(it);  // a lapsed weak reference owns nothing, so erasing under the lock is safe
  return true;
}

void removeAssociatedObjects(const NSObject* object) {
  if (!object) return;
  ObjectSideTable* side = object->sideTable(false);
  if (!side) return;
  std::unique_ptr<std::unordered_map<const void*, Association>> old;
  std::lock_guard lock(side->associationsMutex);
  old.reset(std::exchange(side->associations, nullptr));
}

QString description(const Id& object) { return object ? object->description() : QStringLiteral("(null)"); }

}  // namespace NS
