// HBManagedObject(Localization): localised texts, value types of keys and the tolerant
// undefined keys of managed objects.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBPropertyDefinition.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"
#include "HBFoundation/ValueTypes/HBValueForUndefinedKeyMarker.h"

namespace {

constexpr QStringView kIsKindOfEntityPrefix = u"isKindOfEntity";
HB_STRING_CONSTANT(kNonLocalizedLanguage, "English");

}  // namespace

QString HBManagedObject::localizedStringForKeyValue(const QString& key, const QString& value) {
  // With a context: the entity's texts in the context's language, then the context's own;
  // without one the texts of the class's bundle in the language they are written in.
  if (const Ref<HBManagedObjectContext> context = hbManagedObjectContext()) {
    const Ref<HBLocality> locality = context->locality();
    if (_entity && locality) {
      const QString text = _entity->localizedStringForKeyValueLocalization(key, QString(), locality->language());
      if (!text.isNull()) return text;
    }
    return context->localizedStringForKeyValue(key, value);
  }
  const Ref<NSBundle> bundle = NSBundle::bundleForClass(class_());
  const Ref<HBLocalizer> localizer = bundle ? bundle->localizerForLanguage(kNonLocalizedLanguage.string()) : nullptr;
  return localizer ? localizer->localizedStringForKeyValue(key, value) : value;
}

QString HBManagedObject::localizedEntityName() { return localizedString(entity()->name()); }

Ref<HBValueType> HBManagedObject::ClassMethods::localizedEntityNameValueType() {
  return meta<HBStringValueType>().valueType();
}

Ref<HBValueType> HBManagedObject::valueTypeForKey(const QString& key) {
  if (HBPropertyDefinition* property = propertyForKey(key)) {
    if (const SEL selector = property->instancesValueTypeSelector()) {
      return perform<Ref<HBValueType>>(selector);
    }
    return property->valueType();
  }
  return super::valueTypeForKey(key);
}

Ref<HBValueType> HBManagedObject::ClassMethods::valueTypeForKey(const QString& key) {
  if (const Ref<HBEntityDescription> entity = HBEntityDescription::entityForClass(self())) {
    if (const Ref<HBPropertyDefinition> property = entity->propertyForKey(key)) return property->valueType();
  }
  return NSManagedObject::ClassMethods::valueTypeForKey(key);
}

Id HBManagedObject::valueForUndefinedKey(const QString& key) {
  if (!swallowsUndefinedKeyExceptions() && key.startsWith(kIsKindOfEntityPrefix)) {
    const Ref<NSManagedObjectModel> model = entity()->managedObjectModel();
    const Ref<NSEntityDescription> other =
        model ? model->entityNamed(key.mid(kIsKindOfEntityPrefix.size())) : nullptr;
    return NS::box(other && entity()->isKindOfEntity(other));
  }
  return super::valueForUndefinedKey(key);
}

bool HBManagedObject::isKindOfEntities(const Id& entities) {
  for (const Id& item : NS::enumerable(entities)) {
    const Ref<NSEntityDescription> other = item.as<NSEntityDescription>();
    if (other && entity()->isKindOfEntity(other)) return true;
  }
  return false;
}
