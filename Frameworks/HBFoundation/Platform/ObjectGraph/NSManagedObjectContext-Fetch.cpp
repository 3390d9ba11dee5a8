// NSManagedObjectContext (fetching): what each store answers (filtered, ordered and ranged as
// far as it could), merged with the pending changes, the rest done in memory, in the requested
// result form.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSComparisonPredicate.h"
#include "HBFoundation/Platform/Foundation/NSCompoundPredicate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExpression.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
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
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

// Object IDs in a predicate's constants replaced by this context's objects, so the in-memory
// evaluation compares them as the store's SQL does (by key): an ID equals no object in memory.
// Unregistered temporary IDs stay (no object can equal them). The predicate itself when it
// holds no ID.
class IDsToObjects {
public:
  explicit IDsToObjects(NSManagedObjectContext* context) : context_(context) {}

  Ref<NSPredicate> predicate(const Ref<NSPredicate>& p) {
    // Only the plain classes are rebuilt: a subclass keeps its own evaluation.
    if (p->class_() == NSCompoundPredicate::classObject()) {
      auto* compound = static_cast<NSCompoundPredicate*>(p.get());
      std::vector<Ref<NSPredicate>> subpredicates;
      bool changed = false;
      for (const Ref<NSPredicate>& sub : compound->subpredicates()) {
        subpredicates.push_back(predicate(sub));
        changed = changed || subpredicates.back() != sub;
      }
      if (!changed) return p;
      return NSCompoundPredicate::alloc()->initWithTypeSubpredicates(compound->compoundPredicateType(),
                                                                     std::move(subpredicates));
    }
    if (p->class_() != NSComparisonPredicate::classObject()) return p;
    auto* comparison = static_cast<NSComparisonPredicate*>(p.get());
    if (comparison->predicateOperatorType() == NSCustomSelectorPredicateOperatorType) return p;
    const Ref<NSExpression> left = expression(comparison->leftExpression());
    const Ref<NSExpression> right = expression(comparison->rightExpression());
    if (left == comparison->leftExpression() && right == comparison->rightExpression()) return p;
    return NSComparisonPredicate::predicateWithLeftExpressionRightExpressionModifierTypeOptions(
        left, right, comparison->comparisonPredicateModifier(), comparison->predicateOperatorType(),
        comparison->options());
  }

private:
  Ref<NSExpression> expression(const Ref<NSExpression>& e) {
    if (e->expressionType() == NSConstantValueExpressionType) {
      const Id value = this->value(e->constantValue());
      return value == e->constantValue() ? e : NSExpression::expressionForConstantValue(value);
    }
    if (e->expressionType() == NSAggregateExpressionType) {
      std::vector<Ref<NSExpression>> elements;
      bool changed = false;
      for (const Ref<NSExpression>& element : e->collection()) {
        elements.push_back(expression(element));
        changed = changed || elements.back() != element;
      }
      return changed ? NSExpression::expressionForAggregate(std::move(elements)) : e;
    }
    return e;
  }

  Id value(const Id& v) {
    if (Ref<NSManagedObjectID> id = v.as<NSManagedObjectID>()) {
      if (Ref<NSManagedObject> registered = context_->registeredObjectForID(id)) return Id(registered);
      return id->isTemporaryID() ? v : Id(context_->objectWithID(id));
    }
    const bool isArray = bool(v.as<NSArray>()), isSet = bool(v.as<NSSet>());
    if (!isArray && !isSet) return v;
    std::vector<Id> elements;
    bool changed = false;
    for (const Id& element : NS::enumerable(v)) {
      elements.push_back(value(element));
      changed = changed || elements.back() != element;
    }
    if (!changed) return v;
    return isSet ? Id(NSSet::setWithVector(elements)) : Id(NSArray::arrayWithVector(std::move(elements)));
  }

  NSManagedObjectContext* context_;
};

}  // namespace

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
    const Ref<NSPredicate> predicate = request->predicate() ? IDsToObjects(this).predicate(request->predicate()) : nullptr;
    const Ref<NSArray> sorts = request->sortDescriptors();
    const auto isOfEntity = [&](const NSManagedObject* o) {
      const NSEntityDescription* e = o->entity().get();
      return e && (e == entity.get() || (subentities && e->isKindOfEntity(entity)));
    };

    std::vector<Ref<NSPersistentStore>> stores;
    if (const Ref<NSArray> affected = request->affectedStores()) {
      for (const Id& x : NS::enumerable(affected)) {
        if (Ref<NSPersistentStore> s = x.as<NSPersistentStore>()) stores.push_back(s);
      }
    } else {
      stores = coordinator_->persistentStoreList();
    }

    // The pending merge: the context's updated and deleted objects of the tree are evaluated
    // here, not by the stores (their rows are left out by key); inserted and updated ones that
    // match are merged, then sorts, offset and limit apply to the whole.
    std::unordered_set<NSManagedObject*> changed;
    std::vector<Ref<NSManagedObject>> mergeCandidates;
    std::unordered_map<const NSPersistentStore*, std::vector<int64_t>> excludedKeys;
    if (pending) {
      std::unordered_set<NSManagedObject*> candidateSet;
      for (const auto* set : {&updated_, &pendingUpdated_, &deleted_, &pendingDeleted_}) {
        for (const Ref<NSManagedObject>& o : set->items()) {
          const Ref<NSManagedObjectID> id = o->objectID();
          if (!id || id->isTemporaryID() || !o->entity() || o->entity()->rootEntity() != entity->rootEntity()) continue;
          if (!changed.insert(o.get()).second) continue;
          excludedKeys[id->persistentStore().get()].push_back(id->key());
        }
      }
      for (const auto* set : {&inserted_, &pendingInserted_, &updated_, &pendingUpdated_}) {
        for (const Ref<NSManagedObject>& o : set->items()) {
          if (o->isDeleted() || !isOfEntity(o.get())) continue;
          if (candidateSet.insert(o.get()).second) mergeCandidates.push_back(o);
        }
      }
    }

    const bool severalStores = stores.size() > 1;
    std::vector<Ref<NSManagedObject>> matches;
    std::unordered_set<NSManagedObject*> seen;
    bool sorted = true;  // every store's rows came in the descriptors' order
    bool rangeApplied = false;  // offset and limit applied by the one store asked, nothing merged
    std::optional<uint64_t> countAnswer;
    for (const Ref<NSPersistentStore>& store : stores) {
      objectgraph::FetchRowsQuery query;
      query.entity = entity.get();
      query.includesSubentities = subentities;
      query.request = request.get();
      if (auto keys = excludedKeys.find(store.get()); keys != excludedKeys.end()) query.excludedKeys = keys->second;
      query.mergesRows = severalStores || !query.excludedKeys.empty() || !mergeCandidates.empty();
      query.countOnly = request->resultType() == NSCountResultType && !query.mergesRows;
      objectgraph::FetchRowsAnswer answer;
      if (!store->fetchRows(query, answer, error)) {
        failed = true;
        return;
      }
      if (answer.counted) {
        countAnswer = answer.count;
        continue;
      }
      const QString storeIdentifier = store->identifier();  // once per store, not per row
      const bool refresh = request->shouldRefreshRefetchedObjects();
      for (const objectgraph::RowRef& row : answer.rows) {
        Ref<NSManagedObject> o = objectForRow(row, store, storeIdentifier, refresh);
        if (pending && (o->isDeleted() || changed.count(o.get()))) continue;  // evaluated below or gone
        if (!answer.predicateApplied && predicate && !predicate->evaluateWithObject(Id(o))) continue;
        if (seen.insert(o.get()).second) matches.push_back(o);
      }
      sorted = sorted && answer.sorted;
      rangeApplied = !query.mergesRows && answer.offsetApplied && answer.limitApplied;
    }
    bool merged = false;
    for (const Ref<NSManagedObject>& o : mergeCandidates) {
      if (seen.count(o.get())) continue;
      if (predicate && !predicate->evaluateWithObject(Id(o))) continue;
      seen.insert(o.get());
      matches.push_back(o);
      merged = true;
    }
    if (NS::count(sorts) > 0 && (merged || severalStores || !sorted)) {
      // One comparator: the sort descriptors, as the stores' collations follow them.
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
    const bool storeRange = rangeApplied && !merged && !severalStores;
    const size_t offset = storeRange ? 0 : std::min<size_t>(request->fetchOffset(), matches.size());
    size_t end = matches.size();
    if (request->fetchLimit() > 0 && !storeRange) end = std::min<size_t>(end, offset + request->fetchLimit());
    std::vector<Id> out;
    switch (request->resultType()) {
      case NSCountResultType:
        out.emplace_back(NSNumber::numberWithUnsignedLongLong(countAnswer ? *countAnswer : end - offset));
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
    if (request->resultType() == NSManagedObjectResultType) {
      prefetchRelationshipKeyPaths(result, request->relationshipKeyPathsForPrefetching());
    }
  });
  return failed ? nullptr : result;
}
