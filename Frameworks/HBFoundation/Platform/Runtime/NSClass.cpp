// NSClass: building class objects, the method and property tables and the class registry.
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QHash>

#include <shared_mutex>

namespace {

struct ClassRegistry {
  std::shared_mutex mutex;
  std::unordered_map<QString, NSClass*> byName;
};

ClassRegistry& registry() {
  static ClassRegistry* r = new ClassRegistry;
  return *r;
}

}  // namespace

HB_IMPLEMENT_CLASS(NSClass, NSObject) {}

NSClass* NSClass::makeClass(const char* name, NSClass* superclass, const char* bundleIdentifier,
                            NSObject::ClassMethods* classMethods, Id (*factory)(),
                            void (*declare)(NSClassBuilder&), bool overridesValueForKey,
                            bool overridesSetValueForKey) {
  auto* cls = new NSClass;  // immortal: the creation reference is never released
  cls->overridesValueForKey_ = overridesValueForKey;
  cls->overridesSetValueForKey_ = overridesSetValueForKey;
  cls->name_ = QString::fromUtf8(name);
  cls->superclass_ = superclass;
  cls->bundleIdentifier_ = bundleIdentifier;
  cls->factory_ = factory;
  cls->classMethods_ = classMethods;
  classMethods->self_ = cls;
  NSClassBuilder builder(cls);
  declare(builder);
  {
    ClassRegistry& r = registry();
    std::unique_lock lock(r.mutex);
    r.byName.try_emplace(cls->name_, cls);  // the first class of a name wins
  }
  return cls;
}

bool NSClass::isSubclassOfClass(const NSClass* other) const {
  for (const NSClass* c = this; c; c = c->superclass_) {
    if (c == other) return true;
  }
  return false;
}

void NSClass::publish(std::atomic<const MethodTable*>& slot, SEL selector, NSMethodEntry entry) {
  const MethodTable* old = slot.load(std::memory_order_acquire);
  auto* table = old ? new MethodTable(*old) : new MethodTable;
  auto it = table->index.find(selector);
  if (it != table->index.end()) {
    table->ordered[it->second].second = std::move(entry);
  } else {
    table->index.emplace(selector, table->ordered.size());
    table->ordered.emplace_back(selector, std::move(entry));
  }
  slot.store(table, std::memory_order_release);  // the old snapshot stays valid for readers
  tablesGeneration_.fetch_add(1, std::memory_order_acq_rel);
}

void NSClass::addMethod(SEL selector, NSMethodEntry entry) {
  std::lock_guard lock(mutex_);
  publish(methods_, selector, std::move(entry));
}

void NSClass::addClassMethod(SEL selector, NSMethodEntry entry) {
  std::lock_guard lock(mutex_);
  publish(classMethodTable_, selector, std::move(entry));
}

const NSMethodEntry* NSClass::instanceMethodForSelector(SEL selector) const {
  for (const NSClass* c = this; c; c = c->superclass_) {
    if (const MethodTable* t = c->methods_.load(std::memory_order_acquire)) {
      if (const NSMethodEntry* e = t->find(selector)) return e;
    }
  }
  // A miss: give the class a chance to add the entry, then look once more.
  if (classMethods_->resolveInstanceMethod(selector)) {
    for (const NSClass* c = this; c; c = c->superclass_) {
      if (const MethodTable* t = c->methods_.load(std::memory_order_acquire)) {
        if (const NSMethodEntry* e = t->find(selector)) return e;
      }
    }
  }
  return nullptr;
}

const NSMethodEntry* NSClass::classMethodForSelector(SEL selector) const {
  for (const NSClass* c = this; c; c = c->superclass_) {
    if (const MethodTable* t = c->classMethodTable_.load(std::memory_order_acquire)) {
      if (const NSMethodEntry* e = t->find(selector)) return e;
    }
  }
  return nullptr;
}

bool NSClass::exchangeMethods(SEL a, SEL b) {
  const NSMethodEntry* ea = instanceMethodForSelector(a);
  const NSMethodEntry* eb = instanceMethodForSelector(b);
  if (!ea || !eb) return false;
  NSMethodEntry copyA = *ea, copyB = *eb;
  std::lock_guard lock(mutex_);
  publish(methods_, a, std::move(copyB));
  publish(methods_, b, std::move(copyA));
  return true;
}

bool NSClass::exchangeClassMethods(SEL a, SEL b) {
  const NSMethodEntry* ea = classMethodForSelector(a);
  const NSMethodEntry* eb = classMethodForSelector(b);
  if (!ea || !eb) return false;
  NSMethodEntry copyA = *ea, copyB = *eb;
  std::lock_guard lock(mutex_);
  publish(classMethodTable_, a, std::move(copyB));
  publish(classMethodTable_, b, std::move(copyA));
  return true;
}

const NSMethodEntry* NSClass::ownInstanceMethodForSelector(SEL selector) const {
  const MethodTable* t = methods_.load(std::memory_order_acquire);
  return t ? t->find(selector) : nullptr;
}

const NSMethodEntry* NSClass::ownClassMethodForSelector(SEL selector) const {
  const MethodTable* t = classMethodTable_.load(std::memory_order_acquire);
  return t ? t->find(selector) : nullptr;
}

bool NSClass::copyMethod(SEL from, SEL to, NSClass* target) {
  if (!target || !target->isSubclassOfClass(this)) {
    HB::detail::raiseInvalidArgument(QStringLiteral("copyMethod: the target is not %1 or a subclass").arg(name_));
  }
  const NSMethodEntry* entry = instanceMethodForSelector(from);
  if (!entry) return false;
  target->addMethod(to, *entry);
  return true;
}

void NSClass::enumerateMethods(HB::FunctionRef<void(SEL, const NSMethodEntry&, bool& stop)> block) const {
  const MethodTable* t = methods_.load(std::memory_order_acquire);
  if (!t) return;
  bool stop = false;
  for (const auto& [selector, entry] : t->ordered) {
    block(selector, entry, stop);
    if (stop) return;
  }
}

const NSPropertyDescriptor* NSClass::propertyWithName(NSKey name) const {
  for (const NSClass* c = this; c; c = c->superclass_) {
    if (const PropertyTable* t = c->properties_.load(std::memory_order_acquire)) {
      auto it = t->index.find(name);
      if (it != t->index.end()) return &t->rows[it->second];
    }
  }
  return nullptr;
}

void NSClass::enumerateProperties(HB::FunctionRef<void(const NSPropertyDescriptor&, bool& stop)> block) const {
  bool stop = false;
  for (const NSClass* c = this; c; c = c->superclass_) {
    const PropertyTable* t = c->properties_.load(std::memory_order_acquire);
    if (!t) continue;
    for (const NSPropertyDescriptor& row : t->rows) {
      if (c != this && propertyWithName(row.name) != &row) continue;  // overridden below
      block(row, stop);
      if (stop) return;
    }
  }
}

void NSClass::enumerateOwnProperties(HB::FunctionRef<void(const NSPropertyDescriptor&, bool& stop)> block) const {
  const PropertyTable* t = properties_.load(std::memory_order_acquire);
  if (!t) return;
  bool stop = false;
  for (const NSPropertyDescriptor& row : t->rows) {
    block(row, stop);
    if (stop) return;
  }
}

bool NSClass::conformsToProtocol(const NSProtocol* protocol) const {
  if (!protocol) return false;
  for (const NSClass* c = this; c; c = c->superclass_) {
    if (const auto* list = c->protocols_.load(std::memory_order_acquire)) {
      for (NSProtocol* p : *list) {
        if (p->conformsToProtocol(protocol)) return true;
      }
    }
  }
  return false;
}

std::vector<NSProtocol*> NSClass::protocols() const {
  const auto* list = protocols_.load(std::memory_order_acquire);
  return list ? *list : std::vector<NSProtocol*>();
}

Id NSClass::createInstance() const { return factory_ ? factory_() : Id(); }

Id NSClass::createInstance(SEL initializer, std::span<const Id> arguments) const {
  Id instance = createInstance();
  if (!instance) return nullptr;
  return instance->performWithArguments(initializer, arguments);
}

// MARK: NSClassBuilder

void NSClassBuilder::addMethod(SEL selector, NSMethodEntry entry) { cls_->addMethod(selector, std::move(entry)); }

void NSClassBuilder::addClassMethod(SEL selector, NSMethodEntry entry) {
  cls_->addClassMethod(selector, std::move(entry));
}

void NSClassBuilder::addProperty(NSPropertyDescriptor descriptor) {
  std::lock_guard lock(cls_->mutex_);
  const NSClass::PropertyTable* old = cls_->properties_.load(std::memory_order_acquire);
  auto* table = old ? new NSClass::PropertyTable(*old) : new NSClass::PropertyTable;
  auto it = table->index.find(descriptor.name);
  if (it != table->index.end()) {
    table->rows[it->second] = std::move(descriptor);
  } else {
    table->index.emplace(descriptor.name, table->rows.size());
    table->rows.push_back(std::move(descriptor));
  }
  cls_->properties_.store(table, std::memory_order_release);
  NSClass::tablesGeneration_.fetch_add(1, std::memory_order_acq_rel);
}

void NSClassBuilder::adopts(NSProtocol* protocol) {
  std::lock_guard lock(cls_->mutex_);
  const auto* old = cls_->protocols_.load(std::memory_order_acquire);
  auto* list = old ? new std::vector<NSProtocol*>(*old) : new std::vector<NSProtocol*>;
  list->push_back(protocol);
  cls_->protocols_.store(list, std::memory_order_release);
}

NSClass* NSClassFromString(const QString& name) {
  ClassRegistry& r = registry();
  std::shared_lock lock(r.mutex);
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

QString NSStringFromClass(const NSClass* cls) { return cls ? cls->name() : QString(); }

std::vector<NSClass*> NSCopyClassList() {
  ClassRegistry& r = registry();
  std::shared_lock lock(r.mutex);
  std::vector<NSClass*> classes;
  classes.reserve(r.byName.size());
  for (const auto& [name, cls] : r.byName) classes.push_back(cls);
  return classes;
}
