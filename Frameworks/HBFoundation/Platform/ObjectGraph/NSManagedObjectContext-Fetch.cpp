// NSManagedObjectContext (fetching): store candidates merged with the pending changes, then
// predicate, sorts, offset and limit in memory, in the requested result form.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"

#include <algorithm>

Ref<NSArray> NSManagedObjectContext::executeFetchRequestError(const Ref<NSFetchRequest>& request, Ref<NSError>* error) {
  if (!request) NSException::raise(NSInvalidArgumentException, QStringLiteral("A fetch request is required."));
  Ref<NSArray> result;
  bool failed = false;
  performBlockAndWait([&] {
    const Ref<NSEntityDescription> entity =
        coordinator_ ? coordinator_->managedObjectModel()->entityNamed(request->entityName()) : nullptr;
    if (!entity) {
      NSException::raise(NSInvalidArgumentException,
                         QStringLiteral("No entity named \"%1\" in the model.").arg(request->entityName()));
    }
    const bool subentities = request->includesSubentities();
    const bool pending = request->includesPendingChanges() && request->resultType() != NSDictionaryResultType;
    std::vector<Ref<NSManagedObject>> candidates;
    std::unordered_set<NSManagedObject*> seen;
    for (const Ref<NSPersistentStore>& store : coordinator_->persistentStoreList()) {
      std::vector<objectgraph::RowRef> rows;
      if (!store->fetchRows(entity.get(), subentities, request, rows, error)) {
        failed = true;
        return;
      }
      for (const objectgraph::RowRef& row : rows) {
        Ref<NSManagedObject> o = objectForRow(row, store, request->shouldRefreshRefetchedObjects());
        if (pending && o->isDeleted()) continue;
        if (seen.insert(o.get()).second) candidates.push_back(o);
      }
    }
    if (pending) {
      // Objects inserted here match in memory; deleted ones were left out above.
      for (const auto* set : {&inserted_, &pendingInserted_}) {
        for (const Ref<NSManagedObject>& o : set->items()) {
          if (o->isDeleted() || !o->entity() || seen.count(o.get())) continue;
          const NSEntityDescription* e = o->entity().get();
          if (e != entity.get() && !(subentities && e->isKindOfEntity(entity))) continue;
          seen.insert(o.get());
          candidates.push_back(o);
        }
      }
    }
    std::vector<Ref<NSManagedObject>> matches;
    const Ref<NSPredicate> predicate = request->predicate();
    for (const Ref<NSManagedObject>& o : candidates) {
      if (!predicate || predicate->evaluateWithObject(Id(o))) matches.push_back(o);
    }
    const Ref<NSArray> sorts = request->sortDescriptors();
    if (NS::count(sorts) > 0) {
      std::vector<Ref<NSSortDescriptor>> descriptors;
      for (const Id& x : NS::enumerable(sorts)) {
        if (Ref<NSSortDescriptor> d = x.as<NSSortDescriptor>()) descriptors.push_back(d);
      }
      std::stable_sort(matches.begin(), matches.end(), [&](const Ref<NSManagedObject>& a, const Ref<NSManagedObject>& b) {
        for (const Ref<NSSortDescriptor>& d : descriptors) {
          const NSComparisonResult r = d->compareObjectToObject(Id(a), Id(b));
          if (r != NSOrderedSame) return r == NSOrderedAscending;
        }
        return false;
      });
    }
    const size_t offset = std::min<size_t>(request->fetchOffset(), matches.size());
    size_t end = matches.size();
    if (request->fetchLimit() > 0) end = std::min<size_t>(end, offset + request->fetchLimit());
    std::vector<Id> out;
    switch (request->resultType()) {
      case NSCountResultType:
        out.emplace_back(NSNumber::numberWithUnsignedLongLong(end - offset));
        break;
      case NSManagedObjectIDResultType:
        for (size_t i = offset; i < end; ++i) out.emplace_back(matches[i]->objectID());
        break;
      case NSDictionaryResultType: {
        std::vector<Ref<NSPropertyDescription>> properties;
        if (const Ref<NSArray> wanted = request->propertiesToFetch()) {
          for (const Id& x : NS::enumerable(wanted)) {
            if (Ref<NSPropertyDescription> p = x.as<NSPropertyDescription>()) {
              properties.push_back(p);
            } else if (Ref<NSPropertyDescription> named = entity->propertyNamed(Boxing<QString>::unbox(x))) {
              properties.push_back(named);
            }
          }
        }
        for (size_t i = offset; i < end; ++i) {
          Ref<NSManagedObject> o = matches[i];
          Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
          std::vector<Ref<NSPropertyDescription>> use = properties;
          if (use.empty()) {
            for (NSPropertyDescription* p : o->entity()->slotProperties()) {
              if (dynamic_cast<NSAttributeDescription*>(p)) use.emplace_back(p);
            }
          }
          for (const Ref<NSPropertyDescription>& p : use) {
            Id value = o->valueForKey(p->name());
            if (auto* r = dynamic_cast<NSRelationshipDescription*>(p.get())) {
              if (r->isToMany()) continue;
              if (Ref<NSManagedObject> d = value.as<NSManagedObject>()) value = Id(d->objectID());
            }
            if (value) values->setObjectForKey(value, Id(p->name()));
          }
          out.emplace_back(values->copy());
        }
        break;
      }
      default:
        for (size_t i = offset; i < end; ++i) out.emplace_back(matches[i]);
        break;
    }
    result = NSArray::arrayWithVector(std::move(out));
    if (request->resultType() == NSManagedObjectResultType) prefetchRelationshipKeyPaths(result, request->relationshipKeyPathsForPrefetching());
  });
  return failed ? nullptr : result;
}
