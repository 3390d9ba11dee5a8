// NSManagedObjectModel(HBExtensions): entities of a model by class and by name.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

namespace {

NSClass* classOf(const Id& classOrObject) {
  if (!classOrObject) return nullptr;
  if (auto* cls = dynamic_cast<NSClass*>(classOrObject.get())) return cls;
  return classOrObject->class_();
}

// Exact class match by name: the model names classes, and an unknown name matches nothing.
bool entityHasClass(const Ref<NSEntityDescription>& entity, const NSClass* cls) {
  return cls && NSClassFromString(entity->managedObjectClassName()) == cls;
}

}  // namespace

Ref<HBEntityDescription> NSManagedObjectModel::entityForClass(const Id& classOrObject) const {
  const NSClass* cls = classOf(classOrObject);
  const Ref<NSArray> all = entities();
  for (const Id& element : *all) {
    const Ref<NSEntityDescription> entity = element.as<NSEntityDescription>();
    if (entityHasClass(entity, cls)) return entity.as<HBEntityDescription>();
  }
  return nullptr;
}

Ref<NSSet> NSManagedObjectModel::entitiesForClass(const Id& classOrObject) const {
  const NSClass* cls = classOf(classOrObject);
  const Ref<NSMutableSet> result = NSMutableSet::set();
  const Ref<NSArray> all = entities();
  for (const Id& element : *all) {
    if (entityHasClass(element.as<NSEntityDescription>(), cls)) result->addObject(element);
  }
  return result;
}

Ref<NSSet> NSManagedObjectModel::entitiesWithNamesIncludeSubentities(const Id& names, bool includeSubentities) const {
  const Ref<NSMutableSet> result = NSMutableSet::set();
  for (const Id& name : NS::enumerable(names)) {
    const Ref<NSEntityDescription> entity = entityNamed(Boxing<QString>::unbox(name));
    if (!entity) continue;
    result->addObject(entity);
    if (includeSubentities) addSubentitiesOfEntityToSet(entity, result);
  }
  return result;
}

void NSManagedObjectModel::addSubentitiesOfEntityToSet(const Ref<NSEntityDescription>& entity,
                                                       const Ref<NSMutableSet>& set) {
  const Ref<NSArray> subentities = entity->subentities();
  for (const Id& element : *subentities) {
    set->addObject(element);
    addSubentitiesOfEntityToSet(element.as<NSEntityDescription>(), set);
  }
}
