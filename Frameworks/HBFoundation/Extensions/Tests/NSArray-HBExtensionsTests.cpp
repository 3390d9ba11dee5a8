// NSArray(HBExtensions), NSArray(HBExtensionsStrings), NSMutableArray(HBExtensions),
// NSValue(HBExtensions): sorting by descriptors with missing values, comparisons, derived
// arrays, change splitting, pair and asynchronous enumeration, and the log description.
#include "HBFoundation/Platform/Foundation/NSArray.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Foundation/NSValue.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"
#include "HBFoundation/TreeController/HBSortDescriptor.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>
#include <utility>
#include <vector>

namespace {

Id number(int value) { return NS::box(value); }

// A row of a table: a name and, when given, a value and a group.
Ref<NSDictionary> row(const char* name, Id value = nullptr, Id group = nullptr) {
  Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
  d->setObjectForKey(QString::fromUtf8(name), u"name"_qs);
  if (value) d->setObjectForKey(value, u"value"_qs);
  if (group) d->setObjectForKey(group, u"group"_qs);
  return d;
}

QString names(const Ref<NSArray>& rows) {
  QStringList list;
  for (const Id& r : *rows) list << NS::description(r.as<NSDictionary>()->objectForKey(u"name"_qs));
  return list.join(u' ');
}

Ref<NSArray> descriptors(std::initializer_list<std::pair<const char*, bool>> keys) {
  Ref<NSMutableArray> list = NSMutableArray::array();
  for (const auto& [key, ascending] : keys) {
    list->addObject(HBSortDescriptor::sortDescriptorWithKeyPathAscending(QString::fromUtf8(key), ascending));
  }
  return list;
}

// MARK: Sorting by descriptors

TEST(NSArrayHBExtensions, SortingPutsMissingValuesLastInBothDirections) {
  Ref<NSArray> rows = NSArray::of({row("x", number(2)), row("y"), row("z", number(1))});
  const struct {
    const char* name;
    Ref<NSArray> descriptors;
    const char* expected;
  } cases[] = {
      {"Ascending", descriptors({{"value", true}}), "z x y"},
      {"Descending", descriptors({{"value", false}}), "x z y"},
      {"NoDescriptorsKeepsTheOrder", NSArray::array(), "x y z"},
      {"NilDescriptorsKeepsTheOrder", nullptr, "x y z"},
      {"PlatformDescriptorsToo", NSArray::of({NSSortDescriptor::sortDescriptorWithKeyAscending(u"value"_qs, true)}),
       "z x y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names(rows->sortedArrayUsingDescriptorsLocaleMapping(c.descriptors, nullptr)), QString::fromUtf8(c.expected));
    Ref<NSMutableArray> inPlace = NSMutableArray::arrayWithArray(rows);
    inPlace->sortUsingDescriptorsLocaleMapping(c.descriptors, nullptr);
    EXPECT_EQ(names(inPlace), QString::fromUtf8(c.expected));
  }
}

TEST(NSArrayHBExtensions, SortingIsStableAndLaterDescriptorsBreakTies) {
  Ref<NSArray> rows = NSArray::of({row("a", number(1), number(2)), row("b", number(0)), row("c", number(1), number(1)),
                                   row("d", number(1), number(2)), row("e")});
  EXPECT_EQ(names(rows->sortedArrayUsingDescriptorsLocaleMapping(descriptors({{"value", true}}), nullptr)),
            u"b a c d e"_qs);
  EXPECT_EQ(names(rows->sortedArrayUsingDescriptorsLocaleMapping(descriptors({{"value", true}, {"group", true}}), nullptr)),
            u"b c a d e"_qs);
  // Values that cannot be compared count as the same: the order stays.
  Ref<NSArray> opaque = NSArray::of({row("p", NSObject::alloc()), row("q", NSObject::alloc()), row("r", NSObject::alloc())});
  EXPECT_EQ(names(opaque->sortedArrayUsingDescriptorsLocaleMapping(descriptors({{"value", false}}), nullptr)), u"p q r"_qs);
}

TEST(NSArrayHBExtensions, ClassLimitedDescriptorsLeaveOtherObjectsToTheNextOne) {
  // Numbers by value first; strings get no value from it, so the second (all classes, the
  // object itself) orders them, after the numbers.
  Ref<NSArray> mixed = NSArray::of({u"b"_qs, number(2), u"a"_qs, number(1)});
  Ref<NSArray> list = NSArray::of({HBSortDescriptor::sortDescriptorWithKeyPathAscendingObjectClasses(
                                       QString(), true, NSSet::of({Id(NSNumber::classObject())})),
                                   HBSortDescriptor::sortDescriptorWithKeyPathAscending(QString(), true)});
  EXPECT_TRUE(mixed->sortedArrayUsingDescriptorsLocaleMapping(list, nullptr)
                  ->isEqualToArray(NSArray::of({number(1), number(2), u"a"_qs, u"b"_qs})));
}

TEST(NSArrayHBExtensions, TheMappingReplacesBothObjectsBeforeReading) {
  Ref<NSArray> wrapped = NSArray::of({NSArray::of({row("late", number(9))}), NSArray::of({row("early", number(3))})});
  const auto unwrap = [](const Id& x) { return x.as<NSArray>()->firstObject(); };
  Ref<NSArray> sorted = wrapped->sortedArrayUsingDescriptorsLocaleMapping(descriptors({{"value", true}}), nullptr, unwrap);
  EXPECT_EQ(names(sorted->map(unwrap)), u"early late"_qs);
  EXPECT_EQ(NSArray::compareObjectWithObjectUsingDescriptorsLocaleMapping(wrapped->objectAtIndex(0), wrapped->objectAtIndex(1),
                                                                          descriptors({{"value", true}}), nullptr, unwrap),
            NSOrderedDescending);
}

TEST(NSArrayHBExtensions, CompareObjectsByDescriptors) {
  const Id x = row("x", number(2)), y = row("y"), z = row("z", number(1));
  const struct {
    const char* name;
    Id a, b;
    bool ascending;
    NSComparisonResult expected;
  } cases[] = {
      {"SmallerFirstAscending", z, x, true, NSOrderedAscending},
      {"SmallerFirstDescending", z, x, false, NSOrderedDescending},
      {"MissingSecondAscending", x, y, true, NSOrderedAscending},
      {"MissingSecondDescending", x, y, false, NSOrderedAscending},
      {"MissingFirstDescending", y, x, false, NSOrderedDescending},
      {"BothMissing", y, y, true, NSOrderedSame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NSArray::compareObjectWithObjectUsingDescriptorsLocaleMapping(c.a, c.b, descriptors({{"value", c.ascending}}),
                                                                            nullptr),
              c.expected);
  }
}

// MARK: Comparisons and tests

TEST(NSArrayHBExtensions, LexicographicCompare) {
  const Ref<NSArray> oneTwo = NSArray::of({number(1), number(2)});
  const struct {
    const char* name;
    Id other;
    NSComparisonResult expected;
  } cases[] = {
      {"ShorterFirst", NSArray::of({number(1), number(2), number(3)}), NSOrderedAscending},
      {"ElementDecides", NSArray::of({number(1), number(3)}), NSOrderedAscending},
      {"ElementBeforeLength", NSArray::of({number(0), number(5), number(6)}), NSOrderedDescending},
      {"Equal", NSArray::of({number(1), number(2)}), NSOrderedSame},
      {"Longer", NSArray::of({number(1)}), NSOrderedDescending},
      {"AgainstNil", nullptr, NSOrderedDescending},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(oneTwo->compare(c.other), c.expected);
  }
}

TEST(NSArrayHBExtensions, ContainmentQuestions) {
  Ref<NSObject> plain = NSObject::alloc();
  Ref<NSArray> array = NSArray::of({number(1), u"two"_qs, plain});
  EXPECT_TRUE(array->containsObjects(NSArray::array()));
  EXPECT_TRUE(array->containsObjects(nullptr));
  EXPECT_TRUE(array->containsObjects(NSNull::null()));
  EXPECT_TRUE(array->containsObjects(NSSet::of({number(1), u"two"_qs})));
  EXPECT_TRUE(array->containsObjects(u"two"_qs));  // a single object is a collection of one
  EXPECT_FALSE(array->containsObjects(NSArray::of({number(1), number(3)})));

  EXPECT_FALSE(array->containsObjectsOfClass(nullptr));
  EXPECT_TRUE(array->containsObjectsOfClass(NSString::classObject()));
  EXPECT_FALSE(array->containsObjectsOfClass(NSArray::classObject()));
  EXPECT_TRUE(array->containsObjectsOfClassWithName(u"NSNumber"_qs));
  EXPECT_FALSE(array->containsObjectsOfClassWithName(u"NoSuchClass"_qs));
  EXPECT_EQ(array->arrayFilteredWithClassName(u"NSString"_qs)->count(), 1u);
  EXPECT_EQ(array->arrayFilteredWithClassName(u"NoSuchClass"_qs)->count(), 0u);

  EXPECT_TRUE(array->containsObjectIdenticalTo(plain));
  EXPECT_FALSE(array->containsObjectIdenticalTo(NSObject::alloc()));
}

TEST(NSArrayHBExtensions, MixedObjects) {
  const struct {
    const char* name;
    Ref<NSArray> array;
    bool mixed;
  } cases[] = {
      {"Empty", NSArray::array(), false},
      {"One", NSArray::of({number(1)}), false},
      {"EqualAcrossKinds", NSArray::of({number(1), NS::box(1.0), NS::box(true)}), false},
      {"Different", NSArray::of({number(1), number(1), number(2)}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.array->containsMixedObjects(), c.mixed);
  }
}

TEST(NSArrayHBExtensions, SimilarFuzzyAndIdenticalContent) {
  Ref<NSArray> a = NSArray::of({number(1), NSArray::of({number(2)})});
  Ref<NSArray> equal = NSArray::of({NS::box(1.0), NSArray::of({NS::box(2.0)})});
  EXPECT_TRUE(a->isEqualFuzzy(equal));
  EXPECT_FALSE(a->isEqualFuzzy(NSArray::of({number(1)})));
  EXPECT_FALSE(a->isEqualFuzzy(number(1)));
  EXPECT_FALSE(a->isContentIdenticalToContentOfArray(equal));
  EXPECT_TRUE(a->isContentIdenticalToContentOfArray(NSArray::arrayWithArray(a)));
  EXPECT_TRUE(NSArray::array()->isSimilarToArrayUsingPredicate(NSArray::array(), [](const Id&, const Id&) { return false; }));
  int calls = 0;
  EXPECT_FALSE(a->isSimilarToArrayUsingPredicate(equal, [&](const Id&, const Id&) { return ++calls, false; }));
  EXPECT_EQ(calls, 1);
}

TEST(NSArrayHBExtensions, ObjectBehindFirstOccurrence) {
  Ref<NSArray> array = NSArray::of({u"a"_qs, u"b"_qs, u"a"_qs, u"c"_qs});
  EXPECT_TRUE(NS::isEqual(array->objectBehindFirstOccurrenceOfObject(u"a"_qs), u"b"_qs));
  EXPECT_FALSE(array->objectBehindFirstOccurrenceOfObject(u"c"_qs));
  EXPECT_FALSE(array->objectBehindFirstOccurrenceOfObject(u"z"_qs));
}

// MARK: Derived arrays

TEST(NSArrayHBExtensions, IndexOperationsAndTheirRangeErrors) {
  Ref<NSArray> array = NSArray::of({number(1), number(2), number(3)});
  EXPECT_TRUE(array->subarrayFromIndex(1)->isEqualToArray(NSArray::of({number(2), number(3)})));
  EXPECT_EQ(array->subarrayFromIndex(3)->count(), 0u);
  EXPECT_TRUE(array->subarrayToIndex(1)->isEqualToArray(NSArray::of({number(1)})));
  EXPECT_TRUE(array->arrayByRemovingFirstObject()->isEqualToArray(NSArray::of({number(2), number(3)})));
  EXPECT_TRUE(array->arrayByRemovingLastObject()->isEqualToArray(NSArray::of({number(1), number(2)})));
  EXPECT_EQ(NSArray::of({number(1)})->arrayByRemovingLastObject()->count(), 0u);
  EXPECT_TRUE(array->indexIsInRange(2));
  EXPECT_FALSE(array->indexIsInRange(3));

  EXPECT_EQ(HB::Testing::raisedName([&] { array->subarrayFromIndex(4); }), NSRangeException);
  EXPECT_EQ(HB::Testing::raisedName([&] { array->subarrayToIndex(4); }), NSRangeException);
  EXPECT_EQ(HB::Testing::raisedName([] { NSArray::array()->arrayByRemovingFirstObject(); }), NSRangeException);
  EXPECT_EQ(HB::Testing::raisedName([] { NSArray::array()->arrayByRemovingLastObject(); }), NSRangeException);
}

TEST(NSArrayHBExtensions, RemovingElements) {
  Ref<NSArray> array = NSArray::of({number(1), NSNull::null(), NS::box(1.0), number(2)});
  EXPECT_TRUE(array->arrayByRemovingObject(NS::box(true))->isEqualToArray(NSArray::of({NSNull::null(), number(2)})));
  EXPECT_EQ(array->arrayByRemovingObject(number(7)), array);  // nothing equal: the receiver's copy
  EXPECT_TRUE(array->arrayByRemovingObjectsInArray(NSArray::of({number(2), NSNull::null()}))
                  ->isEqualToArray(NSArray::of({number(1), number(1)})));
  EXPECT_EQ(array->arrayByRemovingNull()->count(), 3u);
  EXPECT_TRUE(array->reversedArray()->isEqualToArray(NSArray::of({number(2), number(1), NSNull::null(), number(1)})));
  EXPECT_EQ(array->allObjects(), array);
  EXPECT_EQ(array->nilIfEmpty(), array);
  EXPECT_FALSE(NSArray::array()->nilIfEmpty());
  EXPECT_EQ(array->elementCount(), 4u);
  EXPECT_EQ(array->asSet()->count(), 3u);
}

TEST(NSArrayHBExtensions, GeneratedArraysDropTheStoppingResult) {
  Ref<NSMutableArray> generated = NSArray::arrayWithCountGenerator(5, [](uint64_t i, bool& stop) {
    stop = i == 2;
    return i == 1 ? Id() : Id(NS::box(int64_t(i)));
  });
  EXPECT_TRUE(generated->isEqualToArray(NSArray::of({number(0), NSNull::null()})));
  EXPECT_EQ(NSArray::arrayWithCountGenerator(0, [](uint64_t, bool&) { return Id(); })->count(), 0u);
}

TEST(NSArrayHBExtensions, ArrayWithEnumerable) {
  Ref<NSArray> source = NSArray::of({number(1), number(2)});
  Ref<NSArray> immutable = meta<NSArray>().arrayWithEnumerable(source);
  EXPECT_FALSE(immutable.as<NSMutableArray>());
  EXPECT_TRUE(immutable->isEqualToArray(source));
  Ref<NSArray> mutableArray = meta<NSMutableArray>().arrayWithEnumerable(source);
  EXPECT_TRUE(mutableArray.as<NSMutableArray>());
  EXPECT_TRUE(mutableArray->isEqualToArray(source));

  EXPECT_EQ(meta<NSArray>().arrayWithEnumerable(NSSet::of({number(1), number(2)}))->count(), 2u);
  EXPECT_TRUE(meta<NSArray>().arrayWithEnumerable(u"one"_qs)->isEqualToArray(NSArray::of({u"one"_qs})));
  EXPECT_EQ(meta<NSArray>().arrayWithEnumerable(NSNull::null())->count(), 0u);
  EXPECT_EQ(meta<NSArray>().arrayWithEnumerable(nullptr)->count(), 0u);
}

TEST(NSArrayHBExtensions, DeepMutableCopyCopiesNestedArrays) {
  Ref<NSObject> plain = NSObject::alloc();
  Ref<NSArray> inner = NSArray::of({number(1)});
  Ref<NSArray> array = NSArray::of({inner, u"text"_qs, plain, NSDictionary::of({{u"k"_qs, number(2)}})});
  Ref<NSMutableArray> copy = array->deepMutableCopy();
  ASSERT_TRUE(copy->isEqualToArray(array));
  EXPECT_TRUE(copy->objectAtIndex(0).as<NSMutableArray>());
  EXPECT_NE(copy->objectAtIndex(0), Id(inner));
  EXPECT_EQ(copy->objectAtIndex(2), Id(plain));  // neither copying protocol: itself
  EXPECT_TRUE(copy->objectAtIndex(3).as<NSMutableDictionary>());
}

// MARK: Change splitting and pairs

TEST(NSArrayHBExtensions, SplittingChanges) {
  const Id a = u"a"_qs, b = u"b"_qs, c = u"c"_qs;
  Ref<NSArray> old = NSArray::of({a, b});
  const Ref<NSMutableArray> untouched = NSMutableArray::array();
  Ref<NSMutableArray> added = untouched, removed = untouched;

  EXPECT_FALSE(old->splitWithChangeArrayAddedObjectsRemovedObjects(old, &added, &removed));
  EXPECT_FALSE(old->splitWithChangeArrayAddedObjectsRemovedObjects(NSArray::of({a, b}), &added, &removed));
  EXPECT_EQ(added, untouched);
  EXPECT_EQ(removed, untouched);

  EXPECT_TRUE(old->splitWithChangeArrayAddedObjectsRemovedObjects(NSArray::of({b, a}), &added, &removed));
  EXPECT_EQ(added->count(), 0u);
  EXPECT_EQ(removed->count(), 0u);

  EXPECT_TRUE(old->splitWithChangeArrayAddedObjectsRemovedObjects(NSArray::of({c, b, c}), &added, &removed));
  EXPECT_TRUE(added->isEqualToArray(NSArray::of({c, c})));
  EXPECT_TRUE(removed->isEqualToArray(NSArray::of({a})));

  EXPECT_TRUE(old->splitWithChangeArrayAddedObjectsRemovedObjects(nullptr, &added, &removed));
  EXPECT_FALSE(added);
  EXPECT_TRUE(removed->isEqualToArray(old));
  EXPECT_TRUE(old->splitWithChangeArrayAddedObjectsRemovedObjects(NSArray::of({c}), nullptr, nullptr));
}

TEST(NSArrayHBExtensions, CombinationPairsSkipEqualValues) {
  const auto pairs = [](const Ref<NSArray>& array) {
    QStringList visited;
    array->enumerateCombinationPairsUsingBlock(
        [&](const Id& a, const Id& b, bool&) { visited << NS::description(a) + NS::description(b); });
    return visited.join(u' ');
  };
  EXPECT_EQ(pairs(NSArray::of({u"a"_qs, u"b"_qs, u"a"_qs})), u"ab"_qs);
  EXPECT_EQ(pairs(NSArray::of({u"a"_qs, u"b"_qs, u"c"_qs})), u"ab ac bc"_qs);
  EXPECT_EQ(pairs(NSArray::of({u"a"_qs, u"a"_qs})), QString());
  int calls = 0;
  NSArray::of({u"a"_qs, u"b"_qs, u"c"_qs})->enumerateCombinationPairsUsingBlock([&](const Id&, const Id&, bool& stop) {
    ++calls, stop = true;
  });
  EXPECT_EQ(calls, 1);
}

// MARK: Asynchronous visiting

struct Completion {
  int calls = 0;
  bool finished = false;
  Ref<NSError> error;
  NSArray::AsyncCompletion handler() {
    return [this](bool f, const Ref<NSError>& e) { ++calls, finished = f, error = e; };
  }
};

Ref<NSError> error(int64_t code) { return NSError::errorWithDomainCodeUserInfo(u"test"_qs, code, nullptr); }

TEST(NSArrayHBExtensionsAsync, EmptyArrayCompletesAtOnce) {
  Completion done;
  NSArray::array()->asynchronouslyEnumerateObjectsUsingBlockCompletionHandler(
      [](const Id&, const NSArray::AsyncContinuation&) { ADD_FAILURE() << "visited"; }, done.handler());
  EXPECT_EQ(done.calls, 1);
  EXPECT_TRUE(done.finished);
  EXPECT_FALSE(done.error);
}

TEST(NSArrayHBExtensionsAsync, ErrorsAreCarriedAndStopEndsWithTheContinuationsError) {
  Ref<NSArray> array = NSArray::of({number(0), number(1), number(2)});
  Completion carried;
  array->asynchronouslyEnumerateObjectsUsingBlockCompletionHandler(
      [](const Id& x, const NSArray::AsyncContinuation& next) { next(false, NS::isEqual(x, NS::box(1)) ? error(1) : nullptr); },
      carried.handler());
  EXPECT_TRUE(carried.finished);
  ASSERT_TRUE(carried.error);
  EXPECT_EQ(carried.error->code(), 1);

  Completion stopped;
  std::vector<Id> visited;
  array->asynchronouslyVisitObjectAtIndexLastErrorUsingBlockCompletionHandler(
      0, error(9),
      [&](const Id& x, const NSArray::AsyncContinuation& next) {
        visited.push_back(x);
        next(NS::isEqual(x, NS::box(1)), nullptr);
      },
      stopped.handler());
  EXPECT_EQ(visited.size(), 2u);
  EXPECT_EQ(stopped.calls, 1);
  EXPECT_FALSE(stopped.finished);
  EXPECT_FALSE(stopped.error);  // the stopping continuation's error, not the last one
}

TEST(NSArrayHBExtensionsAsync, ContinuationsMayComeLaterAndFromOtherThreads) {
  Ref<NSArray> array = NSArray::of({number(0), number(1), number(2)});
  Completion done;
  std::vector<NSArray::AsyncContinuation> pending;
  array->asynchronouslyEnumerateObjectsUsingBlockCompletionHandler(
      [&](const Id&, const NSArray::AsyncContinuation& next) { pending.push_back(next); }, done.handler());
  ASSERT_EQ(pending.size(), 1u);  // the next element waits for the continuation
  pending[0](false, nullptr);
  ASSERT_EQ(pending.size(), 2u);
  std::thread([&] { pending[1](false, error(2)); }).join();
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(done.calls, 0);
  pending[2](false, nullptr);
  EXPECT_EQ(done.calls, 1);
  EXPECT_TRUE(done.finished);
  ASSERT_TRUE(done.error);
  EXPECT_EQ(done.error->code(), 2);
}

TEST(NSArrayHBExtensionsAsync, SynchronousContinuationsDoNotDeepenTheStack) {
  Ref<NSArray> array = NSArray::arrayWithCountGenerator(200000, [](uint64_t, bool&) { return Id(NS::box(0)); });
  uint64_t visits = 0;
  Completion done;
  array->asynchronouslyEnumerateObjectsUsingBlockCompletionHandler(
      [&](const Id&, const NSArray::AsyncContinuation& next) { ++visits, next(false, nullptr); }, done.handler());
  EXPECT_EQ(visits, 200000u);
  EXPECT_TRUE(done.finished);
}

// MARK: Strings, mutable arrays, descriptions, points

TEST(NSArrayHBExtensions, JoiningStrings) {
  const struct {
    const char* name;
    Ref<NSArray> array;
    QString joined, bySpace, asKeyPath;
  } cases[] = {
      {"None", NSArray::array(), QString(), u""_qs, u""_qs},
      {"One", NSArray::of({u"a"_qs}), u"a"_qs, u"a"_qs, u"a"_qs},
      {"Three", NSArray::of({u"a"_qs, u"b"_qs, u"c"_qs}), u"abc"_qs, u"a b c"_qs, u"a.b.c"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.array->componentsJoined(), c.joined);
    EXPECT_EQ(c.array->componentsJoined().isNull(), c.joined.isNull());
    EXPECT_EQ(c.array->componentsJoinedBySpace(), c.bySpace);
    EXPECT_EQ(c.array->componentsJoinedAsKeyPath(), c.asKeyPath);
  }
}

TEST(NSMutableArrayHBExtensions, StackOperationsAndInsertion) {
  Ref<NSMutableArray> array = NSMutableArray::array();
  EXPECT_FALSE(array->pop());
  EXPECT_FALSE(array->popFirst());
  array->push(number(1));
  array->push(number(2));
  array->addObjectIfNotNil(nullptr);
  array->addObjectIfNotNil(number(3));
  array->insertObjectBeforeObject(number(0), number(1));
  array->insertObjectBeforeObject(number(9), number(42));  // absent: appended
  array->insertObjectBeforeObject(number(8), nullptr);      // nil: appended
  EXPECT_TRUE(array->isEqualToArray(NSArray::of({number(0), number(1), number(2), number(3), number(9), number(8)})));
  EXPECT_TRUE(NS::isEqual(array->pop(), number(8)));
  EXPECT_TRUE(NS::isEqual(array->popFirst(), number(0)));
  EXPECT_EQ(array->count(), 4u);
}

TEST(NSMutableArrayHBExtensions, FilterRemovesAfterThePass) {
  Ref<NSMutableArray> array = NSMutableArray::arrayWithArray(NSArray::of({number(1), number(2), number(3), number(4)}));
  std::vector<uint64_t> seenCounts;
  array->filter([&](const Id& x, uint64_t index, bool&) {
    seenCounts.push_back(array->count());
    EXPECT_TRUE(NS::isEqual(array->objectAtIndex(index), x));
    return x.as<NSNumber>()->longLongValue() % 2 == 0;
  });
  EXPECT_EQ(seenCounts, (std::vector<uint64_t>{4, 4, 4, 4}));
  EXPECT_TRUE(array->isEqualToArray(NSArray::of({number(2), number(4)})));

  Ref<NSMutableArray> stopped = NSMutableArray::arrayWithArray(NSArray::of({number(1), number(2), number(3)}));
  stopped->filter([](const Id&, uint64_t, bool& stop) { return stop = true, false; });
  EXPECT_TRUE(stopped->isEqualToArray(NSArray::of({number(2), number(3)})));
}

TEST(NSArrayHBExtensions, DescriptionListsShortDescriptions) {
  Ref<NSArray> array = NSArray::of({number(1), u"two words"_qs});
  const QString head = NS::stringWithFormat(u"NSArray (%p) (\n"_qs, static_cast<const void*>(array.get()));
  EXPECT_EQ(array->description(), head + u"1,\ntwo words\n)"_qs);
  EXPECT_EQ(array->debugDescription(), array->description());
  Ref<NSArray> empty = NSMutableArray::array();
  EXPECT_EQ(empty->description(),
            NS::stringWithFormat(u"NSMutableArray (%p) (\n"_qs, static_cast<const void*>(empty.get())) + u"\n)"_qs);
}

TEST(NSValueHBExtensions, PointConversions) {
  Ref<NSValue> value = NSValue::valueWithCGPoint(NSPoint{1.5, -2});
  EXPECT_STREQ(value->objCType(), "{CGPoint=dd}");
  EXPECT_EQ(value->CGPointValue().x, 1.5);
  EXPECT_EQ(value->CGPointValue().y, -2);
  EXPECT_TRUE(NS::isEqual(value, NSValue::valueWithPoint(NSPoint{1.5, -2})));
}

}  // namespace
