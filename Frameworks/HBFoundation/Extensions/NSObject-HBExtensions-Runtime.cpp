// NSObject(HBExtensions): runtime utilities: method exchange and copying, enumeration of
// implementations, protocols, properties and trees, per-key selectors, names of classes and
// protocols, comparison and the crash-report note.
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"

#include "HBFoundation/Extensions/HBPropertyDefinitionCache.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QByteArray>

#include <utility>

const char* __crashreporter_info__ = nullptr;

HB_IMPLEMENT_CLASS_NAMED(HB::detail::OutArgument, NSObject, "HBOutArgument") {}

namespace {

bool isClassObject(const NSObject* object) { return object->class_() == NSClass::classObject(); }

SEL superSelector(SEL selector) { return NSSelectorFromString(u"hbSuper_"_qs + NSStringFromSelector(selector)); }

void walkTree(const Id& node, HB::FunctionRef<Id(const Id&)> children,
              HB::FunctionRef<void(const Id&, bool&, bool&)> before, HB::FunctionRef<void(const Id&, bool&)> after,
              bool& stop) {
  bool skipChildren = false;
  if (before) before(node, skipChildren, stop);
  if (skipChildren || stop) return;
  const Id kids = children ? children(node) : Id();  // kept: the range below reads it
  for (const Id& child : NS::enumerable(kids)) {
    walkTree(child, children, before, after, stop);
    if (stop) return;  // the nodes on the way up get no after call
  }
  if (after) after(node, stop);
}

}  // namespace

namespace HB::detail {
Ref<OutArgument> makeOutArgument(void* pointer, const std::type_info& type) {
  Ref<OutArgument> argument = OutArgument::alloc();
  argument->pointer = pointer;
  argument->type = &type;
  return argument;
}
}  // namespace HB::detail

// MARK: Class-level utilities

const NSPropertyDescriptor* NSObject::ClassMethods::propertyWithName(const QString& name) {
  return self()->propertyWithName(name);
}

void NSObject::ClassMethods::definitionClassOrProtocolForPropertyWithName(NSClass** cls, NSProtocol** protocol,
                                                                         const QString& name) {
  HBPropertyDefinitionCache::sharedCache()->definitionClassOrProtocolForPropertyWithNameInClass(cls, protocol, name,
                                                                                               Id(self()));
}

void NSObject::ClassMethods::exchangeInstanceMethodWithMethod(SEL selector, SEL replacement) {
  NSClass* cls = self();
  if (!cls->ownInstanceMethodForSelector(selector)) {
    // The class reaches the inherited behaviour through its hbSuper_ method, which must exist.
    const NSMethodEntry* inherited = cls->instanceMethodForSelector(superSelector(selector));
    HBAssert(inherited, "%@ neither implements %@ nor provides hbSuper_%@", cls->name(),
             NSStringFromSelector(selector), NSStringFromSelector(selector));
    cls->addMethod(selector, *inherited);
  }
  const bool exchanged = cls->exchangeMethods(selector, replacement);
  HBAssert(exchanged, "%@ has no method %@ to exchange with", cls->name(), NSStringFromSelector(replacement));
}

void NSObject::ClassMethods::exchangeClassMethodWithMethod(SEL selector, SEL replacement) {
  NSClass* cls = self();
  if (!cls->ownClassMethodForSelector(selector)) {
    const NSMethodEntry* inherited = cls->classMethodForSelector(superSelector(selector));
    HBAssert(inherited, "%@ neither implements the class method %@ nor provides hbSuper_%@", cls->name(),
             NSStringFromSelector(selector), NSStringFromSelector(selector));
    cls->addClassMethod(selector, *inherited);
  }
  const bool exchanged = cls->exchangeClassMethods(selector, replacement);
  HBAssert(exchanged, "%@ has no class method %@ to exchange with", cls->name(), NSStringFromSelector(replacement));
}

void NSObject::ClassMethods::enumerateImplementationsOfSelectorStopClassUsingBlock(
    SEL selector, const NSClass* stopClass, HB::FunctionRef<void(NSClass*, bool&)> block) {
  bool stop = false;
  for (NSClass* c = self(); c && c != stopClass; c = c->superclass()) {
    if (!c->ownInstanceMethodForSelector(selector)) continue;
    block(c, stop);
    if (stop) return;
  }
}

bool NSObject::ClassMethods::isInstanceMethodImplemented(SEL selector) {
  return self()->ownInstanceMethodForSelector(selector);
}

bool NSObject::ClassMethods::enumerateProtocolsRecursivelyUsingBlock(bool recursive,
                                                                     HB::FunctionRef<void(NSProtocol*, bool&)> block) {
  bool stop = false;
  for (NSProtocol* protocol : self()->protocols()) {
    block(protocol, stop);
    if (stop) return true;
    if (recursive && HBEnumerateSubProtocolsOfProtocol(protocol, true, block)) return true;
  }
  return false;
}

void NSObject::ClassMethods::enumerateSubclassesAndProtocolsUsingBlock(
    HB::FunctionRef<void(NSClass*, NSProtocol*, bool&)> block) {
  for (NSClass* c = self(); c; c = c->superclass()) {
    bool stop = false;
    block(c, nullptr, stop);
    if (stop) return;
    const bool stopped = c->classMethods().enumerateProtocolsRecursivelyUsingBlock(
        true, [&](NSProtocol* protocol, bool& innerStop) { block(nullptr, protocol, innerStop); });
    if (stopped) return;
  }
}

void NSObject::ClassMethods::enumeratePropertiesUsingBlock(
    HB::FunctionRef<void(const NSPropertyDescriptor&, bool&)> block) {
  self()->enumerateOwnProperties(block);
}

Id NSObject::ClassMethods::uniqueObjectDifferentFromObjectsNextCandidateWithBlock(
    const Id& candidate, const Id& objects, HB::FunctionRef<Id(const Id&)> nextCandidate) {
  const Ref<NSSet> taken = objects ? objects->asSet() : NSSet::set();
  Id current = candidate;
  while (current && taken->containsObject(current)) current = nextCandidate(current);
  return current;
}

// MARK: Instance utilities

void NSObject::enumerateImplementationsOfSelectorStopClassUsingBlock(SEL selector, const NSClass* stopClass,
                                                                     HB::FunctionRef<void(NSClass*, bool&)> block) {
  class_()->classMethods().enumerateImplementationsOfSelectorStopClassUsingBlock(selector, stopClass, block);
}

void NSObject::enumerateTreeDepthFirstWithChildrenAccessorBeforeChildrenAfterChildren(
    HB::FunctionRef<Id(const Id&)> children, HB::FunctionRef<void(const Id&, bool&, bool&)> before,
    HB::FunctionRef<void(const Id&, bool&)> after) {
  bool stop = false;
  enumerateTreeDepthFirstWithChildrenAccessorBeforeChildrenAfterChildrenStop(children, before, after, stop);
}

void NSObject::enumerateTreeDepthFirstWithChildrenAccessorBeforeChildrenAfterChildrenStop(
    HB::FunctionRef<Id(const Id&)> children, HB::FunctionRef<void(const Id&, bool&, bool&)> before,
    HB::FunctionRef<void(const Id&, bool&)> after, bool& stop) {
  walkTree(Id(this), children, before, after, stop);
}

// MARK: Free functions

NSComparisonResult HBCompareObjects(const Id& a, const Id& b) {
  if (a == b) return NSOrderedSame;
  if (!a) return NSOrderedAscending;
  if (!b) return NSOrderedDescending;
  return a->compare(b);
}

Id HBClassOrProtocolFromString(const QString& name) {
  if (NSClass* cls = NSClassFromString(name)) return Id(cls);
  if (NSProtocol* protocol = NSProtocolFromString(name)) return Id(protocol);
  return nullptr;
}

QString HBStringFromClass(const Id& classOrInstance) {
  if (!classOrInstance) return QString();
  if (isClassObject(classOrInstance.get())) return static_cast<NSClass*>(classOrInstance.get())->name();
  return classOrInstance->className();
}

QString HBStringFromClassOrProtocol(const Id& classInstanceOrProtocol) {
  if (const auto protocol = classInstanceOrProtocol.as<NSProtocol>()) return protocol->name();
  return HBStringFromClass(classInstanceOrProtocol);
}

bool HBEnumerateSubProtocolsOfProtocol(NSProtocol* protocol, bool recursive,
                                       HB::FunctionRef<void(NSProtocol*, bool&)> block) {
  if (!protocol) return false;
  bool stop = false;
  for (NSProtocol* parent : protocol->parents()) {
    block(parent, stop);
    if (stop) return true;
    if (recursive && HBEnumerateSubProtocolsOfProtocol(parent, true, block)) return true;
  }
  return false;
}

void HBEnumeratePropertiesOfProtocol(NSProtocol* protocol, HB::FunctionRef<void(NSKey, bool&)> block) {
  if (!protocol) return;
  bool stop = false;
  for (NSKey name : protocol->propertyNames()) {
    block(name, stop);
    if (stop) return;
  }
}

bool HBCopyInstanceMethod(NSClass* source, SEL selector, NSClass* target, SEL newSelector) {
  if (!source || !target) return false;
  const NSMethodEntry* entry = source->instanceMethodForSelector(selector);
  if (!entry || target->ownInstanceMethodForSelector(newSelector)) return false;
  target->addMethod(newSelector, *entry);
  return true;
}

bool HBCopyClassMethod(NSClass* source, SEL selector, NSClass* target, SEL newSelector) {
  if (!source || !target) return false;
  const NSMethodEntry* entry = source->classMethodForSelector(selector);
  if (!entry || target->ownClassMethodForSelector(newSelector)) return false;
  target->addClassMethod(newSelector, *entry);
  return true;
}

bool HBCopyMethod(NSClass* source, SEL selector, NSClass* target, SEL newSelector, bool classLevel) {
  return classLevel ? HBCopyClassMethod(source, selector, target, newSelector)
                    : HBCopyInstanceMethod(source, selector, target, newSelector);
}

SEL HBSelectorByExtendingKey(const QString& key, const char* prefix, size_t prefixLength, const char* suffix,
                             size_t suffixLength) {
  QByteArray name;
  name.reserve(qsizetype(prefixLength + size_t(key.size()) + suffixLength));
  if (prefix) name.append(prefix, qsizetype(prefixLength));
  QByteArray ascii = key.toLatin1();
  // With a prefix the key's first letter becomes a capital (C locale), as in setTitle:.
  if (prefix && !ascii.isEmpty() && ascii[0] >= 'a' && ascii[0] <= 'z') ascii[0] = char(ascii[0] - 'a' + 'A');
  name.append(ascii);
  if (suffix) name.append(suffix, qsizetype(suffixLength));
  return NSSelectorFromString(QString::fromLatin1(name));
}

void HBNoteInCrashReportForPerformingBlock(const QString& note, HB::FunctionRef<void()> block) {
  const QByteArray text = note.toUtf8();  // outlives the block, which the pointer covers
  const char* previous = std::exchange(__crashreporter_info__, text.constData());
  HB::ScopeExit restore([previous] { __crashreporter_info__ = previous; });
  block();
}
