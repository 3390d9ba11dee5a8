// NSManagedObjectContext (prefetching): after a fetch of objects, the relationships named by
// the request's key paths are read in batches, so reading them later runs no store call.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"

#include <map>
#include <unordered_set>

// Level by level per key path ("employer.employees.projects"): at each level the sources'
// relationship is filled (to-ones from the rows they hold, to-manys from one
// relationshipIDsForRows call per store and relationship), then the destinations that are
// faults without a row get theirs from one loadRows call per store and root entity. The
// filled relationships hold their destinations, so the rows stay until the sources are
// refreshed. Faults are filled without firing: awakeFromFetch runs when they are first read.
// A store failure here leaves the rest as faults, read one by one later: the fetch itself
// succeeded, so it is not reported.
void NSManagedObjectContext::prefetchRelationshipKeyPaths(const Ref<NSArray>& objects,
                                                          const Ref<NSArray>& keyPaths) {
  if (NS::count(keyPaths) == 0 || NS::count(objects) == 0) return;
  std::vector<Ref<NSManagedObject>> fetched;
  for (const Id& x : NS::enumerable(objects)) {
    if (Ref<NSManagedObject> o = x.as<NSManagedObject>()) fetched.push_back(o);
  }
  const std::vector<Id> paths = [&] {
    std::vector<Id> out;
    for (const Id& x : NS::enumerable(keyPaths)) out.push_back(x);
    return out;
  }();
  for (const Id& path : paths) {
    std::vector<Ref<NSManagedObject>> level = fetched;
    for (const QString& key : Boxing<QString>::unbox(path).split(u'.')) {
      std::vector<Ref<NSManagedObject>> next;
      std::unordered_set<NSManagedObject*> seen;
      auto reach = [&](const Id& x) {
        Ref<NSManagedObject> d = x.as<NSManagedObject>();
        if (d && seen.insert(d.get()).second) next.push_back(d);
      };
      auto reachSlot = [&](NSManagedObject* o, const NSRelationshipDescription* r) {
        const Id& value = o->slots_[size_t(r->slotIndex())];
        if (!r->isToMany()) {
          reach(value);
          return;
        }
        for (const Id& x : NS::enumerable(value)) reach(x);
      };
      // 1. The relationship of each source.
      std::map<std::pair<NSPersistentStore*, const NSRelationshipDescription*>, std::vector<NSManagedObject*>>
          toMany;
      std::map<NSPersistentStore*, Ref<NSPersistentStore>> stores;
      for (const Ref<NSManagedObject>& o : level) {
        const auto* r = dynamic_cast<const NSRelationshipDescription*>(o->entity_->propertyNamed(key).get());
        if (!r || o->context_ != this) continue;
        const size_t i = size_t(r->slotIndex());
        if (!o->filled_[i]) {
          if (!o->row_) continue;  // an inserted object, or a fault of an unfetched row
          if (r->isToMany()) {
            const Ref<NSPersistentStore> store = o->objectID_->persistentStore();
            if (!store) continue;
            stores[store.get()] = store;
            toMany[{store.get(), r}].push_back(o.get());
            continue;
          }
          o->fillSlotFromRow(r);
        }
        reachSlot(o.get(), r);
      }
      for (const auto& [where, sources] : toMany) {
        std::vector<objectgraph::RowRef> rows;
        for (NSManagedObject* o : sources) rows.push_back(o->row_);
        std::vector<Ref<NSSet>> ids;
        if (!where.first->relationshipIDsForRows(rows, where.second, ids, nullptr) ||
            ids.size() != rows.size())
          continue;
        for (size_t k = 0; k < sources.size(); ++k) {
          sources[k]->fillSlotFromRow(where.second, ids[k] ? ids[k] : NSSet::set());
          reachSlot(sources[k], where.second);
        }
      }
      // 2. The destinations' rows.
      std::map<std::pair<NSPersistentStore*, NSEntityDescription*>, std::vector<int64_t>> keys;
      for (const Ref<NSManagedObject>& d : next) {
        if (!d->isFault_ || d->row_ || d->objectID_->kind() != NSManagedObjectID::KindPermanent) continue;
        const Ref<NSPersistentStore> store = d->objectID_->persistentStore();
        if (!store || !store->persistentStoreCoordinator()) continue;
        stores[store.get()] = store;
        keys[{store.get(), d->entity_->rootEntity()}].push_back(d->objectID_->key());
      }
      for (const auto& [where, wanted] : keys) {
        std::vector<objectgraph::RowRef> rows;
        if (!where.first->loadRows(where.second, wanted, rows, nullptr)) continue;
        const Ref<NSPersistentStore>& store = stores[where.first];
        for (const objectgraph::RowRef& row : rows) {
          const Ref<NSManagedObjectID> id = objectgraph::ObjectIDFactory::permanentID(
              Ref<NSEntityDescription>(row->entity), Id(store), store->identifier(), row->key);
          if (Ref<NSManagedObject> d = map_->lookup(Id(id))) takeFetchedRow(d.get(), row, false);
        }
      }
      level = std::move(next);
      if (level.empty()) break;
    }
  }
}
