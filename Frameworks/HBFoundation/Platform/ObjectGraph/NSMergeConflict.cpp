// NSMergeConflict: the conflict record and the object snapshot taken when it is made.
#include "HBFoundation/Platform/ObjectGraph/NSMergeConflict.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSMergeConflict, NSObject) {}

NSMergeConflict::~NSMergeConflict() = default;

namespace {

// The object's current stored attributes and to-ones (see the class comment).
Ref<NSDictionary> snapshotOfObject(NSManagedObject* object) {
  Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
  for (NSPropertyDescription* p : object->entity()->slotProperties()) {
    const auto* r = dynamic_cast<const NSRelationshipDescription*>(p);
    if (p->isTransient() || (r && r->isToMany())) continue;
    const Id value = object->primitiveValueForProperty(p);
    values->setObjectForKey(value ? value : Id(NSNull::null()), Id(p->name()));
  }
  return values->copy().as<NSDictionary>();
}

}  // namespace

Ref<NSMergeConflict> NSMergeConflict::initWithSourceNewVersionOldVersionCachedSnapshotPersistedSnapshot(
    const Ref<NSManagedObject>& source, uint64_t newVersion, uint64_t oldVersion,
    const Ref<NSDictionary>& cachedSnapshot, const Ref<NSDictionary>& persistedSnapshot) {
  if (!super::init()) return nullptr;
  sourceObject_ = source;
  if (source && !source->isDeleted() && source->entity()) objectSnapshot_ = snapshotOfObject(source.get());
  cachedSnapshot_ = cachedSnapshot;
  persistedSnapshot_ = persistedSnapshot;
  newVersionNumber_ = newVersion;
  oldVersionNumber_ = oldVersion;
  return this;
}

Ref<NSManagedObject> NSMergeConflict::sourceObject() const { return sourceObject_; }

QString NSMergeConflict::description() const {
  return QStringLiteral("<%1: 0x%2> (source: %3; versions: %4 → %5; %6)")
      .arg(className())
      .arg(quintptr(this), 0, 16)
      .arg(sourceObject_ ? NS::description(sourceObject_->objectID()) : QStringLiteral("(null)"))
      .arg(oldVersionNumber_)
      .arg(newVersionNumber_)
      .arg(persistedSnapshot_ ? QStringLiteral("changed") : QStringLiteral("deleted"));
}
