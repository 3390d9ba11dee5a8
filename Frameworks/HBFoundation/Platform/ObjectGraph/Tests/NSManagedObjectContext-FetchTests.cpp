// NSManagedObjectContext (fetching): the pending merge over stores that apply the predicate,
// order and range themselves and over stores that apply nothing, and fetches over several
// stores, all giving the same answers.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/ObjectGraph/InMemoryStore-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A store that does all a fetch asks (over attribute-only predicates and sorts), as a SQL store
// does when everything translates: leaves excluded keys out, filters, sorts, applies the range
// (only offset+limit when the context merges), or answers a count alone.
class OGApplyingStore : public objectgraph::InMemoryStore {
  HB_OBJECT(OGApplyingStore, objectgraph::InMemoryStore)
public:
  QString type() const override { return u"TestApplying"_qs; }

  bool fetchRows(const objectgraph::FetchRowsQuery& query, objectgraph::FetchRowsAnswer& answer,
                 Ref<NSError>* error) override {
    objectgraph::FetchRowsAnswer all;
    if (!InMemoryStore::fetchRows(query, all, error)) return false;
    const std::unordered_set<int64_t> excluded(query.excludedKeys.begin(), query.excludedKeys.end());
    const Ref<NSPredicate> predicate = query.request->predicate();
    std::vector<std::pair<Ref<NSDictionary>, objectgraph::RowRef>> rows;
    for (const objectgraph::RowRef& row : all.rows) {
      if (excluded.count(row->key)) continue;
      Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
      const auto& slotProperties = row->entity->slotProperties();
      for (size_t i = 0; i < slotProperties.size(); ++i) {
        if (dynamic_cast<NSAttributeDescription*>(slotProperties[i]) && row->values[i])
          values->setObjectForKey(row->values[i], Id(slotProperties[i]->name()));
      }
      if (predicate && !predicate->evaluateWithObject(Id(values))) continue;
      rows.emplace_back(values, row);
    }
    std::vector<Ref<NSSortDescriptor>> sorts;
    for (const Id& x : NS::enumerable(query.request->sortDescriptors())) sorts.push_back(x.as<NSSortDescriptor>());
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
      for (const Ref<NSSortDescriptor>& d : sorts) {
        const NSComparisonResult r = d->compareObjectToObject(Id(a.first), Id(b.first));
        if (r != NSOrderedSame) return r == NSOrderedAscending;
      }
      return false;
    });
    const uint64_t offset = query.request->fetchOffset(), limit = query.request->fetchLimit();
    size_t begin = query.mergesRows ? 0 : std::min<size_t>(offset, rows.size());
    size_t end = rows.size();
    if (limit > 0) end = std::min<size_t>(end, query.mergesRows ? offset + limit : begin + limit);
    ++fetches;
    if (query.countOnly) {
      answer.counted = true;
      answer.count = end - begin;
      return true;
    }
    for (size_t i = begin; i < end; ++i) answer.rows.push_back(rows[i].second);
    answer.excludedKeysApplied = answer.predicateApplied = answer.sorted = answer.limitApplied = true;
    answer.offsetApplied = !query.mergesRows;
    return true;
  }

  int fetches = 0;

protected:
  OGApplyingStore() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(OGApplyingStore, objectgraph::InMemoryStore) {}

namespace {

using ObjectGraphTesting::ObjectGraphTest;

class ContextFetchTest : public ObjectGraphTest {
protected:
  void SetUp() override {
    ObjectGraphTest::SetUp();
    NSPersistentStoreCoordinator::registerStoreClassForStoreType(OGApplyingStore::classObject(), u"TestApplying"_qs);
  }
  void TearDown() override {
    NSPersistentStoreCoordinator::registerStoreClassForStoreType(nullptr, u"TestApplying"_qs);
    ObjectGraphTest::TearDown();
  }

  // People a…h aged 10…80 in the given stores, round robin; saved, then the context reset.
  void populate(const std::vector<Ref<NSPersistentStore>>& stores) {
    int i = 0;
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}) {
      Ref<NSManagedObject> p = insert(i % 3 == 2 ? u"Employee"_qs : u"Person"_qs);
      p->setValueForKey(Id(QString::fromUtf16(name)), u"name"_qs);
      p->setValueForKey(NS::box(int64_t(10 * (8 - i))), u"age"_qs);  // h youngest
      context->assignObjectToPersistentStore(p, stores[size_t(i) % stores.size()]);
      ++i;
    }
    ASSERT_TRUE(save());
    context->reset();
  }

  Ref<NSManagedObject> named(const QString& name) {
    Ref<NSFetchRequest> r = NSFetchRequest::fetchRequestWithEntityName(u"Person"_qs);
    r->setPredicate(NSPredicate::predicateWithFormat(u"name == %@"_qs, name));
    return context->executeFetchRequestError(r, nullptr)->objectAtIndex(0).as<NSManagedObject>();
  }

  // An update into the range, one out of it, a deletion and an insertion.
  void changeSome() {
    named(u"a"_qs)->setValueForKey(NS::box(int64_t(15)), u"age"_qs);
    named(u"f"_qs)->setValueForKey(NS::box(int64_t(99)), u"age"_qs);
    context->deleteObject(named(u"c"_qs));
    Ref<NSManagedObject> z = insert(u"Person"_qs);
    z->setValueForKey(Id(u"z"_qs), u"name"_qs);
    z->setValueForKey(NS::box(int64_t(35)), u"age"_qs);
  }

  struct Answer {
    QStringList names;
    int64_t count = -1;
  };
  Answer answer(const QString& predicate, bool ascending, uint64_t offset, uint64_t limit) {
    Ref<NSFetchRequest> r = NSFetchRequest::fetchRequestWithEntityName(u"Person"_qs);
    if (!predicate.isNull()) r->setPredicate(NSPredicate::predicateWithFormat(predicate));
    r->setSortDescriptors(NSArray::of({Id(NSSortDescriptor::sortDescriptorWithKeyAscending(u"age"_qs, ascending))}));
    r->setFetchOffset(offset);
    r->setFetchLimit(limit);
    Answer out;
    Ref<NSError> error;
    for (const Id& x : NS::enumerable(context->executeFetchRequestError(r, &error)))
      out.names << Boxing<QString>::unbox(x->valueForKey(u"name"_qs));
    r->setResultType(NSCountResultType);
    Ref<NSArray> count = context->executeFetchRequestError(r, &error);
    EXPECT_TRUE(count) << NS::description(error).toStdString();
    if (count) out.count = Boxing<int64_t>::unbox(count->objectAtIndex(0));
    return out;
  }

  Ref<NSPersistentStore> addStore(const QString& type) {
    Ref<NSError> error;
    Ref<NSPersistentStore> s =
        coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(type, QString(), nullptr, nullptr, &error);
    EXPECT_TRUE(s) << NS::description(error).toStdString();
    return s;
  }
};

struct Case {
  const char* name;
  const char* predicate;
  bool ascending;
  uint64_t offset, limit;
  QStringList saved;    // before the changes
  QStringList changed;  // with changeSome()
};

const Case cases[] = {
    {"all", nullptr, true, 0, 0, {u"h"_qs, u"g"_qs, u"f"_qs, u"e"_qs, u"d"_qs, u"c"_qs, u"b"_qs, u"a"_qs},
     {u"h"_qs, u"a"_qs, u"g"_qs, u"z"_qs, u"e"_qs, u"d"_qs, u"b"_qs, u"f"_qs}},
    {"range", "age < 60", true, 0, 0, {u"h"_qs, u"g"_qs, u"f"_qs, u"e"_qs, u"d"_qs},
     {u"h"_qs, u"a"_qs, u"g"_qs, u"z"_qs, u"e"_qs, u"d"_qs}},
    {"limit", "age < 60", true, 0, 2, {u"h"_qs, u"g"_qs}, {u"h"_qs, u"a"_qs}},
    {"offset and limit", "age < 60", true, 1, 3, {u"g"_qs, u"f"_qs, u"e"_qs}, {u"a"_qs, u"g"_qs, u"z"_qs}},
    {"descending, offset", nullptr, false, 2, 0, {u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs, u"g"_qs, u"h"_qs},
     {u"d"_qs, u"e"_qs, u"z"_qs, u"g"_qs, u"a"_qs, u"h"_qs}},
    {"offset past the end", "age > 45", true, 9, 2, {}, {}},
};

TEST_F(ContextFetchTest, StoresApplyingEverythingAnswerAsStoresApplyingNothing) {
  coordinator->removePersistentStoreError(store, nullptr);
  for (const QString& type : {u"InMemory"_qs, u"TestApplying"_qs}) {
    SCOPED_TRACE(type.toStdString());
    Ref<NSPersistentStore> s = addStore(type);
    populate({s});
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const QString predicate = c.predicate ? QString::fromUtf8(c.predicate) : QString();
      Answer saved = answer(predicate, c.ascending, c.offset, c.limit);
      EXPECT_EQ(saved.names, c.saved);
      EXPECT_EQ(saved.count, c.saved.size());
      changeSome();
      Answer changed = answer(predicate, c.ascending, c.offset, c.limit);
      EXPECT_EQ(changed.names, c.changed);
      EXPECT_EQ(changed.count, c.changed.size());
      context->rollback();
    }
    coordinator->removePersistentStoreError(s, nullptr);
    context = newContext();
  }
}

TEST_F(ContextFetchTest, SeveralStoresAreConcatenatedAndRangedAgain) {
  coordinator->removePersistentStoreError(store, nullptr);
  Ref<NSPersistentStore> first = addStore(u"TestApplying"_qs), second = addStore(u"InMemory"_qs);
  Ref<NSPersistentStore> third = addStore(u"TestApplying"_qs);
  populate({first, second, third});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString predicate = c.predicate ? QString::fromUtf8(c.predicate) : QString();
    Answer saved = answer(predicate, c.ascending, c.offset, c.limit);
    EXPECT_EQ(saved.names, c.saved);
    EXPECT_EQ(saved.count, c.saved.size());
    changeSome();
    EXPECT_EQ(answer(predicate, c.ascending, c.offset, c.limit).names, c.changed);
    context->rollback();
  }
}

TEST_F(ContextFetchTest, CountsComeFromTheStoreWhenNothingIsPending) {
  coordinator->removePersistentStoreError(store, nullptr);
  Ref<NSPersistentStore> s = addStore(u"TestApplying"_qs);
  populate({s});
  Ref<NSFetchRequest> r = NSFetchRequest::fetchRequestWithEntityName(u"Employee"_qs);
  r->setResultType(NSCountResultType);
  EXPECT_TRUE(NS::isEqual(context->executeFetchRequestError(r, nullptr)->objectAtIndex(0), NS::box(int64_t(2))));
  // The inserted employee is counted by the context, not by the store.
  insert(u"Employee"_qs)->setValueForKey(Id(u"new"_qs), u"name"_qs);
  EXPECT_TRUE(NS::isEqual(context->executeFetchRequestError(r, nullptr)->objectAtIndex(0), NS::box(int64_t(3))));
}

}  // namespace
