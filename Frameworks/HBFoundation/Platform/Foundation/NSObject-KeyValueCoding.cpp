// NSObject(NSKeyValueCoding): reading and writing properties by key and key path.
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSKeyPath.h"
#include "HBFoundation/Platform/Foundation/NSKeyValueCoding.h"
#include "HBFoundation/Platform/Foundation/NSKeyValueObserving-Internal.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS_NAMED(HB::detail::KeyValueValidationArguments, NSObject, "HBKeyValueValidationArguments") {}

using HB::detail::KeyResolution;
using HB::detail::resolveKey;

namespace {

QString capitalized(const QString& key) { return key.isEmpty() ? key : key.left(1).toUpper() + key.mid(1); }

// Class objects answer from their class methods; nothing is cached for them.
const NSMethodEntry* classMethodWithArity(const NSObject* object, const QString& selector, int arity) {
  const auto* cls = static_cast<const NSClass*>(object);
  const NSMethodEntry* entry = cls->classMethodForSelector(NSSelectorFromString(selector));
  return entry && entry->arity == arity ? entry : nullptr;
}

bool isClassObject(const NSObject* object) { return object->class_() == NSClass::classObject(); }

QString receiverText(const NSObject* object) {
  return QStringLiteral("<%1 0x%2>").arg(object->className()).arg(quintptr(object), 0, 16);
}

Ref<NSDictionary> unknownKeyUserInfo(NSObject* object, const QString& key) {
  return NSDictionary::of({{Id(u"NSTargetObjectUserInfoKey"_qs), Id(object)},
                           {Id(u"NSUnknownUserInfoKey"_qs), key.isNull() ? Id(NSNull::null()) : Id(key)}});
}

}  // namespace

Id NSObject::valueForKey(const QString& key) {
  const NSKey k = NSKeyFromString(key);
  if (!k) return valueForUndefinedKey(key);
  if (isClassObject(this)) {
    const QString upper = capitalized(key);
    for (const QString& name : {key, u"get"_qs + upper, u"is"_qs + upper}) {
      if (const NSMethodEntry* entry = classMethodWithArity(this, name, 0)) return entry->thunk(this, {});
    }
    return valueForUndefinedKey(key);
  }
  return HB::detail::valueWithResolution(this, resolveKey(class_(), k));
}

void NSObject::setValueForKey(const Id& value, const QString& key) {
  const NSKey k = NSKeyFromString(key);
  if (!k) return setValueForUndefinedKey(value, key);
  if (isClassObject(this)) {
    if (const NSMethodEntry* entry = classMethodWithArity(this, u"set"_qs + capitalized(key) + u':', 1)) {
      entry->thunk(this, std::span<const Id>(&value, 1));
      return;
    }
    return setValueForUndefinedKey(value, key);
  }
  const KeyResolution& resolution = resolveKey(class_(), k);
#ifdef HB_DEBUG_CHECKS
  // Setters notify by themselves; an observed key set without a notification is a setter
  // that forgot HB_KVO_SCOPE, which observers would never learn about.
  const bool mustNotify = mayBeObserved() && resolution.automaticallyNotifies && HB::detail::isObservingKey(this, k);
  HB::detail::DidChangeCounter counter(this, k);
#endif
  if (resolution.row && resolution.row->set) {
    if (!value && resolution.row->scalarType) {
      setNilValueForKey(key);
    } else {
      resolution.row->set(this, value);
    }
  } else if (resolution.setter) {
    // The entry's parameter type is not known here, so nil reaches it as nil (0 for a scalar).
    Ref<NSObject> keepAlive(this);
    resolution.setter->thunk(this, std::span<const Id>(&value, 1));
  } else {
    return setValueForUndefinedKey(value, key);
  }
#ifdef HB_DEBUG_CHECKS
  HBAssert(!mustNotify || counter.count() > 0,
           "%@ is observed for the key %@ but its setter sent no change notification (HB_KVO_SCOPE)",
           className(), key);
#endif
}

Id NSObject::valueForKeyPath(const QString& keyPath) {
  const Ref<NSKeyPath> path = NSKeyPath::keyPathWithString(keyPath);
  if (!path) return valueForUndefinedKey(keyPath);
  return path->valueForObject(this);
}

void NSObject::setValueForKeyPath(const Id& value, const QString& keyPath) {
  const Ref<NSKeyPath> path = NSKeyPath::keyPathWithString(keyPath);
  if (!path) return setValueForUndefinedKey(value, keyPath);
  path->setValueForObject(value, this);
}

// NSObject::valueForUndefinedKey itself is the tolerant form of NSObject(HBExtensions); it
// ends here when it neither swallows nor answers the key.
void HB::detail::raiseValueForUndefinedKey(NSObject* object, const QString& key) {
  NSException::raise(NSUnknownKeyException,
                     QStringLiteral("[%1 valueForUndefinedKey:]: this class is not key value coding-compliant for the key %2.")
                         .arg(receiverText(object), key),
                     unknownKeyUserInfo(object, key));
}

void NSObject::setValueForUndefinedKey(const Id& value, const QString& key) {
  NSException::raise(NSUnknownKeyException,
                     QStringLiteral("[%1 setValue:forUndefinedKey:]: this class is not key value coding-compliant for the key %2.")
                         .arg(receiverText(this), key),
                     unknownKeyUserInfo(this, key));
}

void NSObject::setNilValueForKey(const QString& key) {
  NSException::raise(NSInvalidArgumentException,
                     QStringLiteral("[%1 setNilValueForKey]: could not set nil as the value for the key %2.")
                         .arg(receiverText(this), key));
}

Ref<NSDictionary> NSObject::dictionaryWithValuesForKeys(const Ref<NSArray>& keys) {
  Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
  if (!keys) return values;
  for (const Id& key : *keys) {
    const Id value = valueForKey(HB::detail::unboxString(key));
    values->setObjectForKey(value ? value : Id(NSNull::null()), key);
  }
  return values;
}

bool NSObject::validateValueForKeyError(Id& value, const QString& key, Ref<NSError>* error) {
  const NSKey k = NSKeyFromString(key);
  if (!k || isClassObject(this)) return true;
  const KeyResolution& resolution = resolveKey(class_(), k);
  if (!resolution.validator) return true;
  Ref<HB::detail::KeyValueValidationArguments> arguments = HB::detail::KeyValueValidationArguments::alloc();
  arguments->value = &value;
  arguments->error = error;
  const Id args[2] = {Id(arguments), Id()};
  Ref<NSObject> keepAlive(this);
  return HB::detail::unboxBool(resolution.validator->thunk(this, args));
}
