// TreeControllerBench: a tree controller over 100,000 managed objects, sorted by rank and name
// and grouped in two tiers (by category, then by rank in intervals of 100). One object's rank
// changes: the time to settle the change (the groups are flushed and the delegate told), regroup
// and re-sort until the changed row's groups show it again, against sorting the same 100,000
// objects once with std::sort and the same comparator (the controller's sort descriptors).
// Prints the ratio ours/baseline; the goal is at most 0.1: a change must not cost a full sort.
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBManagedObjectModel.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/RunLoop/HBFoundationInitialize.h"
#include "HBFoundation/TreeController/HBGroup.h"
#include "HBFoundation/TreeController/HBGrouping.h"
#include "HBFoundation/TreeController/HBGroupingTier.h"
#include "HBFoundation/TreeController/HBSortDescriptor.h"
#include "HBFoundation/TreeController/HBTreeController.h"
#include "HBFoundation/TreeController/HBTreeControllerDelegate.h"
#include "HBFoundation/TreeController/HBTreeNode.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"

#include "BenchRatioReporter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kObjects = 100'000;
constexpr int kCategories = 10;
constexpr int kRanks = 10'000;        // ranks 0 … 9,999
constexpr double kRankInterval = 100;  // 100 rank groups per category, about 100 objects each

class BenchGroupedItem : public HBManagedObject {
  HB_OBJECT(BenchGroupedItem, HBManagedObject)
protected:
  BenchGroupedItem() = default;
};

// Counts the change notifications, so that the change really reaches a delegate.
class BenchTreeDelegate : public NSObject, virtual public HBTreeControllerDelegate {
  HB_OBJECT(BenchTreeDelegate, NSObject)
public:
  void treeControllerDidChangeChildNodesOfNodesForReordering(const Ref<HBTreeController>&, const Ref<NSSet>&,
                                                             bool) override {
    ++notifications;
  }
  uint64_t notifications = 0;

protected:
  BenchTreeDelegate() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(BenchGroupedItem, HBManagedObject) {}
HB_IMPLEMENT_CLASS(BenchTreeDelegate, NSObject) {
  b.adopts(HBTreeControllerDelegate::protocolObject());
  HB_METHOD(b, "treeController:didChangeChildNodesOfNodes:forReordering:", BenchTreeDelegate,
            treeControllerDidChangeChildNodesOfNodesForReordering);
}

namespace {

Id number(double value) { return NSNumber::numberWithDouble(value); }

struct Setup {
  Ref<HBManagedObjectContext> context;
  std::vector<Id> objects;  // in insertion (random) order
  Ref<NSArray> sortDescriptors;
  Ref<HBTreeController> controller;
  Ref<BenchTreeDelegate> delegate;
};

Ref<HBManagedObjectModel> makeModel() {
  objectgraph::ModelBuilder b;
  b.entity(u"GroupedItem"_qs).className(u"BenchGroupedItem"_qs);
  b.attribute(u"name"_qs, NSStringAttributeType);
  b.attribute(u"category"_qs, NSStringAttributeType);
  b.attribute(u"rank"_qs, NSDoubleAttributeType);
  QString problem;
  const Ref<NSManagedObjectModel> source = b.build(&problem);
  if (!source) {
    std::fprintf(stderr, "TreeControllerBench: the model was refused: %s\n", qPrintable(problem));
    std::abort();
  }
  const Ref<HBManagedObjectModel> model = HBManagedObjectModel::alloc()->initWithModel(source);
  model->prepareEntities();
  return model;
}

Ref<HBGrouping> makeGrouping() {
  const Ref<HBGroupingTier> byCategory = HBGroupingTier::alloc()
      ->initWithKeyPathTitleOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
          u"category"_qs, u"Category"_qs, 0, HBGroupingTierModeEachValue, nullptr, nullptr,
          meta<HBStringValueType>().valueType(), nullptr, nullptr, nullptr);
  const Ref<HBValueType> numbers = meta<HBDoubleValueType>().valueType();
  const Ref<HBGroupingTier> byRank = HBGroupingTier::alloc()
      ->initWithKeyPathTitleOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
          u"rank"_qs, u"Rank"_qs, 0, HBGroupingTierModeInterval, number(0), number(kRankInterval), numbers, numbers,
          nullptr, nullptr);
  return HBGrouping::alloc()->initWithTiersFilterPredicateMaintainsHierarchyObjectClass(
      NSArray::of({byCategory, byRank}), nullptr, false, BenchGroupedItem::classObject());
}

// The group node among the node's children whose group holds the value.
Ref<HBTreeNode> childGroupNodeContainingValue(const Ref<HBTreeNode>& node, const Id& value) {
  for (const Id& child : node->childNodes()->enumerable()) {
    const Ref<HBTreeNode> childNode = child.as<HBTreeNode>();
    if (childNode->representedObject().as<HBGroup>()->containsValue(value)) return childNode;
  }
  return nullptr;
}

// What an outline showing the object's row reads again after a change: the top-level groups,
// the subgroups of the object's category and the sorted members of its rank group.
Ref<HBTreeNode> showRowOfObject(Setup& setup, const Id& object) {
  const Ref<HBTreeNode> categoryNode =
      childGroupNodeContainingValue(setup.controller->rootNode(), object->valueForKey(u"category"_qs));
  const Ref<HBTreeNode> rankNode =
      categoryNode ? childGroupNodeContainingValue(categoryNode, object->valueForKey(u"rank"_qs)) : nullptr;
  if (!rankNode) {
    std::fprintf(stderr, "TreeControllerBench: the changed object has no group\n");
    std::abort();
  }
  benchmark::DoNotOptimize(rankNode->childNodes().get());
  return rankNode;
}

Setup& setup() {
  static Setup* made = [] {
    auto* s = new Setup;
    const Ref<HBManagedObjectModel> model = makeModel();
    const Ref<NSPersistentStoreCoordinator> coordinator =
        NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(), nullptr,
                                                                        nullptr, nullptr);
    s->context = HBManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType)
                     .as<HBManagedObjectContext>();
    s->context->setPersistentStoreCoordinator(coordinator);
    s->context->setUndoManager(nullptr);
    std::mt19937 random(42);
    s->objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
      const Id object =
          NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"GroupedItem"_qs, s->context);
      object->setValueForKey(Id(u"item %1"_qs.arg(random() % kObjects, 6, 10, QLatin1Char('0'))), u"name"_qs);
      object->setValueForKey(Id(u"category %1"_qs.arg(random() % kCategories)), u"category"_qs);
      object->setValueForKey(number(double(random() % kRanks)), u"rank"_qs);
      s->objects.push_back(object);
    }
    s->context->processPendingChanges();
    s->sortDescriptors = NSArray::of({HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"rank"_qs, true),
                                      HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"name"_qs, true)});
    s->controller = HBTreeController::alloc()->init();
    s->controller->setManagedObjectContext(s->context);
    s->delegate = BenchTreeDelegate::alloc()->init().as<BenchTreeDelegate>();
    s->controller->setDelegate(s->delegate);
    s->controller->setSortDescriptors(s->sortDescriptors);
    s->controller->setGrouping(makeGrouping());
    s->controller->setRootObjects(NSArray::arrayWithVector(s->objects));
    showRowOfObject(*s, s->objects.front());
    return s;
  }();
  return *made;
}

// Ours: one object's rank moves by up to ±150 (into a neighbouring rank group or within its own),
// the change is settled (the recorded reads flush the groups and tell the delegate), and the
// object's row is shown again (regrouping, and re-sorting its rank group's members).
void BM_OursChangeOneSortKey(benchmark::State& state) {
  Setup& s = setup();
  std::mt19937 random(7);
  const uint64_t notificationsBefore = s.delegate->notifications;
  for (auto _ : state) {
    const Id& object = s.objects[random() % kObjects];
    const double rank = Boxing<double>::unbox(object->valueForKey(u"rank"_qs));
    const double moved = std::clamp(rank + double(int(random() % 301) - 150), 0.0, double(kRanks - 1));
    object->setValueForKey(number(moved), u"rank"_qs);
    s.context->processPendingChanges();
    const Ref<HBTreeNode> rankNode = showRowOfObject(s, object);
    if (s.controller->nodeForObject(object)->parentNode() != rankNode) {
      std::fprintf(stderr, "TreeControllerBench: the changed row is not below its new group\n");
      std::abort();
    }
  }
  state.counters["notifications/change"] =
      double(s.delegate->notifications - notificationsBefore) / double(state.iterations());
}

// Baseline: the same objects sorted once with std::sort and the controller's comparator.
void BM_BaselineStdSort(benchmark::State& state) {
  Setup& s = setup();
  const Ref<NSLocale> locale = s.controller->locale();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Id> objects = s.objects;
    state.ResumeTiming();
    std::sort(objects.begin(), objects.end(), [&](const Id& a, const Id& b) {
      return NSArray::compareObjectWithObjectUsingDescriptorsLocaleMapping(a, b, s.sortDescriptors, locale) ==
             NSOrderedAscending;
    });
    benchmark::DoNotOptimize(objects.data());
  }
}

BENCHMARK(BM_OursChangeOneSortKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineStdSort)->Unit(benchmark::kMillisecond);

// Both sides run on the main thread, so CPU time is compared: it stays meaningful on a machine
// shared with other builds.
void printRatios(const HB::Bench::Times& times) {
  const double ours = times["BM_OursChangeOneSortKey"];
  const double baseline = times["BM_BaselineStdSort"];
  if (ours > 0 && baseline > 0) {
    std::printf("One changed sort key in a grouped tree of %d objects (CPU time): ours %.2f ms, "
                "std::sort of the objects %.2f ms\n",
                kObjects, ours, baseline);
    std::printf("Ratio ours/baseline: %.4f (goal at most 0.1)\n", ours / baseline);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  HBFoundationInitialize();
  // The machine's speed changes from one second to the next: both sides run in repetitions
  // shuffled among each other's, and the median of each stands for it.
  return HB::Bench::runBenchmarks(argc, argv, HB::Bench::Clock::CPU, printRatios,
                                  {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                                   "--benchmark_report_aggregates_only=true"});
}
