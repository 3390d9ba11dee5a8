// HBManagedObject(Validation): the validation hooks around the platform's validation.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBPersistentPropertyDefinition.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"

bool HBManagedObject::validate(Ref<NSError>*) {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  // Every saved object carries the derived values of the moment it was saved.
  if (context && context->isValidatingForSave() && _entity && _entity->savedDerivedPropertiesProperty()) {
    setSavedDerivedValues(derivedValuesForSaving());
  }
  return true;
}

bool HBManagedObject::validateForInsert(Ref<NSError>* error) {
  if (!hbManagedObjectContext()) return true;
  return super::validateForInsert(error) && validate(error);
}

bool HBManagedObject::validateForUpdate(Ref<NSError>* error) {
  return super::validateForUpdate(error) && validate(error);
}

bool HBManagedObject::validateForDelete(Ref<NSError>* error) {
  if (!hbManagedObjectContext()) return true;
  return super::validateForDelete(error);
}
