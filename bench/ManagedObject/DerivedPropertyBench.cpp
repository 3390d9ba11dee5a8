// DerivedPropertyBench: 100,000 objects with one derived property reading two persistent ones.
// Changing one persistent value of every object in one change group and settling (flushes,
// batched notifications at the group's close) is timed against the same number of plain setter
// calls on objects nobody reads or observes. Prints the ratio, the memory per object (dependency
// sets included) and whether repeated recalculations let the dependency sets grow.
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBManagedObjectModel.h"
#include "HBFoundation/CoreData/HBManagedObjectProperties.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/RunLoop/HBFoundationInitialize.h"

#include <QCoreApplication>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kObjects = 100'000;

// The measured object: sum reads a and b.
class BenchItem : public HBManagedObject {
  HB_OBJECT(BenchItem, HBManagedObject)
  HB_PERSISTENT_PROPERTY(double, u"a"_qs, a, A)
  HB_PERSISTENT_PROPERTY(double, u"b"_qs, b, B)
  HB_DERIVED_PROPERTY(double, u"sum"_qs, sum)
public:
  Id calculateDerivedSum() { return NSNumber::numberWithDouble(a() + b()); }

protected:
  BenchItem() = default;
};

// The baseline object: the same attributes, no derived property.
class BenchPlainItem : public HBManagedObject {
  HB_OBJECT(BenchPlainItem, HBManagedObject)
  HB_PERSISTENT_PROPERTY(double, u"a"_qs, a, A)
  HB_PERSISTENT_PROPERTY(double, u"b"_qs, b, B)
protected:
  BenchPlainItem() = default;
};

// Counts the batched notifications of sum, so the settling really delivers them.
class SumObserver : public NSObject {
  HB_OBJECT(SumObserver, NSObject)
public:
  uint64_t notifications = 0;
  void observeValueForKeyPathOfObjectChangeContext(const QString&, const Id&, const Ref<NSDictionary>&,
                                                   void*) override {
    ++notifications;
  }

protected:
  SumObserver() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(BenchItem, HBManagedObject) { HB_METHOD(b, "calculateDerivedSum", BenchItem, calculateDerivedSum); }
HB_IMPLEMENT_CLASS(BenchPlainItem, HBManagedObject) {}
HB_IMPLEMENT_CLASS(SumObserver, NSObject) {}

namespace {

Ref<HBManagedObjectModel> makeModel() {
  objectgraph::ModelBuilder b;
  b.entity(u"Item"_qs).className(u"BenchItem"_qs);
  b.attribute(u"a"_qs, NSDoubleAttributeType);
  b.attribute(u"b"_qs, NSDoubleAttributeType);
  b.entity(u"PlainItem"_qs).className(u"BenchPlainItem"_qs);
  b.attribute(u"a"_qs, NSDoubleAttributeType);
  b.attribute(u"b"_qs, NSDoubleAttributeType);
  QString problem;
  const Ref<NSManagedObjectModel> source = b.build(&problem);
  if (!source) {
    std::fprintf(stderr, "ManagedObjectBench: the model was refused: %s\n", qPrintable(problem));
    std::abort();
  }
  const Ref<HBManagedObjectModel> model = HBManagedObjectModel::alloc()->initWithModel(source);
  model->prepareEntities();
  return model;
}

size_t heapInUse() {
  malloc_trim(0);
  return mallinfo2().uordblks;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

template <typename T>
std::vector<Ref<T>> insert(const QString& entity, const Ref<HBManagedObjectContext>& context) {
  std::vector<Ref<T>> objects;
  objects.reserve(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    Ref<T> object = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, context).template as<T>();
    object->setA(i);
    object->setB(1);
    objects.push_back(std::move(object));
  }
  context->processPendingChanges();
  return objects;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  HBFoundationInitialize();

  const Ref<HBManagedObjectModel> model = makeModel();
  const Ref<NSPersistentStoreCoordinator> coordinator =
      NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
  coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(), nullptr, nullptr,
                                                                      nullptr);
  const Ref<HBManagedObjectContext> context =
      HBManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType).as<HBManagedObjectContext>();
  context->setPersistentStoreCoordinator(coordinator);
  context->setUndoManager(nullptr);  // the baseline registers no undo either

  // Memory: plain objects first, then measured objects with their derived values read and
  // observed (instances, dependency sets and observation counts included).
  const size_t heap0 = heapInUse();
  std::vector<Ref<BenchPlainItem>> plain = insert<BenchPlainItem>(u"PlainItem"_qs, context);
  const size_t heap1 = heapInUse();
  std::vector<Ref<BenchItem>> items = insert<BenchItem>(u"Item"_qs, context);
  const Ref<SumObserver> observer = SumObserver::alloc()->init().as<SumObserver>();
  double total = 0;
  for (const auto& item : items) {
    item->addObserverForKeyPathOptionsContext(observer, u"sum"_qs, 0, nullptr);
    total += item->sum();
  }
  context->performPendingActionsAtMoment(HBPerformMomentRootGroupClosing);
  const size_t heap2 = heapInUse();

  // Baseline: plain setter calls, nobody reads or observes.
  auto start = std::chrono::steady_clock::now();
  context->openChangeGroup();
  for (int i = 0; i < kObjects; ++i) plain[i]->setA(i + 1);
  context->closeChangeGroup();
  const double baseline = seconds(start);

  // Ours: the same setter calls flush sum on every object; closing the group settles them.
  std::vector<double> rounds;
  std::vector<size_t> heapAfterRound;
  for (int round = 0; round < 5; ++round) {
    start = std::chrono::steady_clock::now();
    context->openChangeGroup();
    for (int i = 0; i < kObjects; ++i) items[i]->setA(i + round + 1);
    context->closeChangeGroup();
    rounds.push_back(seconds(start));
    for (const auto& item : items) total += item->sum();  // recalculates and registers again
    heapAfterRound.push_back(heapInUse());
  }

  const double ours = rounds.front();
  std::printf("Settling %d changed objects (flush + batched notification): %.1f ms\n", kObjects, ours * 1e3);
  std::printf("Plain setter calls on %d unobserved objects:                %.1f ms\n", kObjects, baseline * 1e3);
  std::printf("Ratio settle / plain setters: %.2f\n", ours / baseline);
  std::printf("Later rounds:");
  for (size_t i = 1; i < rounds.size(); ++i) std::printf(" %.1f ms", rounds[i] * 1e3);
  std::printf("\n");
  std::printf("Memory per plain object:                %.0f B\n", double(heap1 - heap0) / kObjects);
  std::printf("Memory per object with derived value:   %.0f B (observed, dependency sets included)\n",
              double(heap2 - heap1) / kObjects);
  std::printf("Heap after each recalculation round:");
  for (size_t h : heapAfterRound) std::printf(" %.1f MB", double(h) / (1 << 20));
  std::printf("\nGrowth over %zu rounds: %.0f B per object\n", heapAfterRound.size(),
              (double(heapAfterRound.back()) - double(heapAfterRound.front())) / kObjects);
  std::printf("Notifications delivered: %llu (checksum %.0f)\n", (unsigned long long)observer->notifications, total);

  for (const auto& item : items) item->removeObserverForKeyPath(observer, u"sum"_qs);
  return 0;
}
