// HBEntityNameForChangeGroupKeyProvider: the providers of change-group keys: entities and
// classes.
#include "HBFoundation/CoreData/HBEntityNameForChangeGroupKeyProvider.h"

#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_PROTOCOL(HBEntityNameForChangeGroupKeyProvider, "HBEntityNameForChangeGroupKeyProvider");

namespace {
// The change-group name segment for changes of several entities, which the root class stands
// for: the text of the context's HBChangeGroupNameSegmentMultipleEntities. Spelt here because
// the providers sit below the context (entity descriptions use them); a test pins the two.
constexpr char16_t kMultipleEntities[] = u"<multiple entities>";
}  // namespace

namespace HB {

Id entityNameForChangeGroupKeyProvider(const Id& object) {
  if (!object) return nullptr;
  if (const Ref<NSManagedObject> managedObject = object.as<NSManagedObject>()) return managedObject->entity();
  return Id(object->class_());
}

QString entityNameForChangeGroupKey(const Id& provider) {
  if (!provider) return QString();
  if (auto* adopter = dynamic_cast<HBEntityNameForChangeGroupKeyProvider*>(provider.get())) {
    return adopter->entityNameForChangeGroupKey();
  }
  if (const Ref<NSEntityDescription> entity = provider.as<NSEntityDescription>()) return entity->name();
  if (auto* cls = dynamic_cast<NSClass*>(provider.get())) {
    return cls == NSObject::classObject() ? QString::fromUtf16(kMultipleEntities) : cls->name();
  }
  return QString();
}

Id superProvider(const Id& provider) {
  if (!provider) return nullptr;
  if (auto* adopter = dynamic_cast<HBEntityNameForChangeGroupKeyProvider*>(provider.get())) {
    return adopter->superProvider();
  }
  if (const Ref<NSEntityDescription> entity = provider.as<NSEntityDescription>()) return entity->superentity();
  if (auto* cls = dynamic_cast<NSClass*>(provider.get())) return Id(cls->superclass());
  return nullptr;
}

}  // namespace HB
