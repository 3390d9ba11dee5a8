// HBPropertyDefinition: set-up by the naming rules, value-type resolution, optional override
// selectors and localised texts.
#include "HBFoundation/CoreData/HBPropertyDefinition.h"

#include "HBFoundation/ValueTypes/HBClassProperty.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Help/HBHelp.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

HB_IMPLEMENT_CLASS(HBPropertyDefinition, NSObject) {}

HBPropertyDefinition::HBPropertyDefinition() = default;
HBPropertyDefinition::~HBPropertyDefinition() = default;

Ref<HBEntityDescription> HBPropertyDefinition::entity() const {
  return nullptr;
}

SEL HBPropertyDefinition::noSelectorMarkerSelector() {
  return HB_SEL("noSelectorMarkerSelector");
}

void HBPropertyDefinition::setup() {
  const QString propertyName = name();
  getterSelector_ = NSSelectorFromString(propertyName);
  isConstant_ = classAnswers(HBSelectorByExtendingKey(propertyName, {}, "IsConstant"));
  setupCanBeSet();
}

SEL HBPropertyDefinition::setterSelector() const {
  return HBSelectorByExtendingKey(name(), "set", ":");
}

NSClass* HBPropertyDefinition::managedObjectClass() const {
  const Ref<HBEntityDescription> owner = entity();
  return owner ? owner->managedObjectClass() : nullptr;
}

bool HBPropertyDefinition::classAnswers(SEL selector) const {
  NSClass* cls = managedObjectClass();
  if (!cls || !selector) return false;
  // Markers are registered with HB_MARKER (an entry that answers nil) as well as class
  // methods; either one's presence counts, its result never does.
  return cls->classMethodForSelector(selector) || cls->instancesRespondToSelector(selector);
}

bool HBPropertyDefinition::instancesAnswer(SEL selector) const {
  NSClass* cls = managedObjectClass();
  return cls && selector && cls->instancesRespondToSelector(selector);
}

SEL HBPropertyDefinition::lookUpOverride(std::atomic<SEL>& slot, const char* prefix, const char* suffix) {
  SEL found = slot.load(std::memory_order_acquire);
  if (!found) {
    // Two threads may both look it up; they store the same answer.
    found = noSelectorMarkerSelector();
    if (canBeSet()) {
      const SEL candidate = HBSelectorByExtendingKey(name(), prefix, suffix);
      if (instancesAnswer(candidate)) found = candidate;
    }
    slot.exchange(found, std::memory_order_acq_rel);
  }
  return found == noSelectorMarkerSelector() ? nullptr : found;
}

SEL HBPropertyDefinition::presentationModeSelector() {
  return lookUpOverride(presentationModeSelector_, "presentationModeFor", "Description:");
}

SEL HBPropertyDefinition::mayChangeSelector() {
  return lookUpOverride(mayChangeSelector_, "mayChange", "Error:");
}

Ref<HBValueType> HBPropertyDefinition::createValueType() {
  NSClass* cls = managedObjectClass();
  if (!cls) return nullptr;
  const SEL selector = HBSelectorByExtendingKey(name(), {}, "ValueType");
  if (cls->instancesRespondToSelector(selector)) {
    // Each object supplies its own value type; the definition's comes from the fallbacks.
    instancesValueTypeSelector_ = selector;
    return nullptr;
  }
  if (cls->classMethodForSelector(selector)) {
    if (Ref<HBValueType> type = cls->perform(selector).as<HBValueType>()) return type;
  }
  const SEL withDefinition = HBSelectorByExtendingKey(name(), {}, "ValueType:");
  if (cls->classMethodForSelector(withDefinition)) {
    return cls->perform(withDefinition, Id(this)).as<HBValueType>();
  }
  return nullptr;
}

void HBPropertyDefinition::resolveValueTypeLocked() {
  if (isValueTypeValid_) return;
  Ref<HBValueType> type = createValueType();
  if (!type) {
    // The managed object class may override the default (its ClassMethods).
    NSClass* cls = managedObjectClass();
    type = cls ? cls->classMethods().defaultValueTypeForValueClassProperty(valueClass(), Id(this))
               : NSObject::defaultValueTypeForValueClassProperty(valueClass(), Id(this));
  }
  valueType_ = type;
  isValueTypeValid_ = true;
}

Ref<HBValueType> HBPropertyDefinition::valueType() {
  std::lock_guard lock(valueTypeLock_);
  resolveValueTypeLocked();
  return valueType_;
}

SEL HBPropertyDefinition::instancesValueTypeSelector() {
  std::lock_guard lock(valueTypeLock_);
  resolveValueTypeLocked();
  return instancesValueTypeSelector_;
}

NSClass* HBPropertyDefinition::valueClass() {
  NSClass* cls = managedObjectClass();
  const NSPropertyDescriptor* property = cls ? cls->propertyWithName(name()) : nullptr;
  if (property && property->isString) return NSClassFromString(u"NSString"_qs);
  if (property && property->valueClassFn) {
    if (NSClass* valueClass = property->valueClassFn()) return valueClass;
  }
  // No declared property, a scalar or an untyped object: the root class.
  return NSObject::classObject();
}

Ref<NSDictionary> HBPropertyDefinition::userInfo() {
  {
    std::lock_guard lock(valueTypeLock_);
    if (isUserInfoLoaded_) return userInfo_.load();
  }
  const Ref<HBEntityDescription> owner = entity();
  Ref<NSDictionary> info;
  if (owner) {
    const Ref<NSDictionary> table = owner->userInfoByPropertyName();
    if (table) info = table->objectForKey(name()).as<NSDictionary>();
  }
  std::lock_guard lock(valueTypeLock_);
  userInfo_.store(info);
  isUserInfoLoaded_ = true;
  return info;
}

QString HBPropertyDefinition::localizedNameForLocalization(const QString& language) {
  NSClass* cls = managedObjectClass();
  if (!cls) return QString();
  return cls->classMethods().localizedNameForPropertyWithNameValueLanguage(name(), name(), language);
}

QString HBPropertyDefinition::localizedShortNameForLocalization(const QString& language) {
  NSClass* cls = managedObjectClass();
  if (!cls) return QString();
  return cls->classMethods().localizedShortNameForPropertyWithNameValueLanguage(name(), QString(), language);
}

QString HBPropertyDefinition::localizedDescriptionForLocalization(const QString& language) {
  NSClass* cls = managedObjectClass();
  if (!cls) return QString();
  const Ref<HBHelp> help = cls->classMethods().localizedHelpForPropertyWithNameDefaultTitleLanguage(
      name(), localizedNameForLocalization(language), language);
  return help ? help->markdownLongText() : QString();
}

Ref<HBClassProperty> HBPropertyDefinition::classProperty() {
  NSClass* cls = managedObjectClass();
  if (!cls) return nullptr;
  return meta<HBClassProperty>().classPropertyWithObjectClassName(cls, name());
}

Ref<HBPersistentRelationshipDefinition> HBPropertyDefinition::crossStoreRelationshipProperty() const {
  return crossStoreRelationshipProperty_.load();
}

void HBPropertyDefinition::setCrossStoreRelationshipProperty(
    const Ref<HBPersistentRelationshipDefinition>& relationship) {
  crossStoreRelationshipProperty_.store(relationship);
}

QString HBPropertyDefinition::description() const {
  return NS::stringWithFormat(u"<%@: %p> for %@"_qs, className(), static_cast<const void*>(this), name());
}
