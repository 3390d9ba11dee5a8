// Key-value coding: key resolution, key paths and collection operators, undefined keys, nil
// for scalars, collections and dictionaries, validation, tables that change at run time, the
// platform classes' own methods by key and the bounded caches of key paths.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExpression.h"
#include "HBFoundation/Platform/Foundation/NSKeyPath.h"
#include "HBFoundation/Platform/Foundation/NSKeyValueCoding.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace {

class KVCTask : public NSObject {
  HB_OBJECT(KVCTask, NSObject)
public:
  HB_PROPERTY(QString, "title", title, setTitle)
  HB_PROPERTY(double, "duration", duration, setDuration)
  HB_PROPERTY(Ref<KVCTask>, "parent", parent, setParent)
  HB_PROPERTY(Ref<NSArray>, "children", children, setChildren)
  QString code() { return u"T-"_qs + title(); }  // a method entry, no row
  bool isDone() { return done_; }                 // key "done" through isDone
  void setDone(bool done) { done_ = done; }        // key "done" through setDone:
  bool validateDurationError(Id& value, Ref<NSError>* error) {
    const double d = HB::detail::unboxDouble(value);
    if (d < 0) {
      if (error) *error = NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, NSKeyValueValidationError, nullptr);
      return false;
    }
    if (d > 100) value = NS::box(100.0);  // validators may replace the value
    return true;
  }

  static Ref<KVCTask> make(const QString& title, double duration, const Ref<KVCTask>& parent = nullptr) {
    Ref<KVCTask> t = alloc();
    t->setTitle(title);
    t->setDuration(duration);
    t->setParent(parent);
    return t;
  }

protected:
  KVCTask() = default;

private:
  bool done_ = false;
};

HB_IMPLEMENT_CLASS(KVCTask, NSObject) {
  b.property("title", &KVCTask::title, &KVCTask::setTitle);
  b.property("duration", &KVCTask::duration, &KVCTask::setDuration);
  b.property("parent", &KVCTask::parent, &KVCTask::setParent);
  b.property("children", &KVCTask::children, &KVCTask::setChildren);
  HB_METHOD(b, "code", KVCTask, code);
  HB_METHOD(b, "isDone", KVCTask, isDone);
  HB_METHOD(b, "setDone:", KVCTask, setDone);
  HB_VALIDATOR(b, "validateDuration:error:", KVCTask, validateDurationError);
}

// A class whose table gains an entry after key-value coding has missed it.
class KVCLateBloomer : public NSObject {
  HB_OBJECT(KVCLateBloomer, NSObject)
protected:
  KVCLateBloomer() = default;
};
HB_IMPLEMENT_CLASS(KVCLateBloomer, NSObject) {}

// Another class with a "title", to alternate with KVCTask under one key path.
class KVCNote : public NSObject {
  HB_OBJECT(KVCNote, NSObject)
public:
  HB_PROPERTY(QString, "title", title, setTitle)
protected:
  KVCNote() = default;
};
HB_IMPLEMENT_CLASS(KVCNote, NSObject) { b.property("title", &KVCNote::title, &KVCNote::setTitle); }

using HB::Testing::raisedName;

class KeyValueCoding : public testing::Test {
protected:
  void SetUp() override {
    root = KVCTask::make(u"root"_qs, 10);
    a = KVCTask::make(u"a"_qs, 1, root);
    b = KVCTask::make(u"b"_qs, 2, root);
    c = KVCTask::make(u"b"_qs, 3, root);  // same title as b
    root->setChildren(NSArray::of({a, b, c}));
  }
  // Children hold their parent strongly: break the cycle so that nothing leaks.
  void TearDown() override { root->setChildren(nullptr); }
  Ref<KVCTask> root, a, b, c;
};

TEST_F(KeyValueCoding, KeyPathsAndOperatorsFromATable) {
  struct Row {
    const char* name;
    Id object;
    QString keyPath;
    Id expected;  // nil: the value is nil
  };
  const Row rows[] = {
      {"Row", a, u"title"_qs, Id(u"a"_qs)},
      {"ScalarRowBoxes", a, u"duration"_qs, NS::box(1.0)},
      {"MethodEntry", a, u"code"_qs, Id(u"T-a"_qs)},
      {"IsPrefixedEntry", a, u"done"_qs, NS::box(false)},
      {"TwoKeys", a, u"parent.title"_qs, Id(u"root"_qs)},
      {"NilInTheMiddle", root, u"parent.title"_qs, nullptr},
      {"ArrayMapsElements", root, u"children.title"_qs, NSArray::of({u"a"_qs, u"b"_qs, u"b"_qs})},
      {"Count", root, u"children.@count"_qs, NS::box(3)},
      {"Sum", root, u"children.@sum.duration"_qs, NS::box(6.0)},
      {"Avg", root, u"children.@avg.duration"_qs, NS::box(2.0)},
      {"Min", root, u"children.@min.duration"_qs, NS::box(1.0)},
      {"Max", root, u"children.@max.title"_qs, Id(u"b"_qs)},
      {"UnionKeepsDuplicates", root, u"children.@unionOfObjects.title"_qs, NSArray::of({u"a"_qs, u"b"_qs, u"b"_qs})},
      {"DistinctUnion", root, u"children.@distinctUnionOfObjects.title"_qs, NSArray::of({u"a"_qs, u"b"_qs})},
      {"OperatorThenPath", root, u"children.@max.parent.title"_qs, Id(u"root"_qs)},
      {"CountOnArrayKey", NSArray::of({a, b}), u"@count"_qs, NS::box(2)},
      {"SumOfEmpty", NSArray::array(), u"@sum.duration"_qs, NS::box(0)},
      {"MaxOfEmptyIsNil", NSArray::array(), u"@max.duration"_qs, nullptr},
      {"UnionOfArrays", NSArray::of({NSArray::of({a, b}), NSArray::of({b})}), u"@unionOfArrays.title"_qs,
       NSArray::of({u"a"_qs, u"b"_qs, u"b"_qs})},
      {"DistinctUnionOfArrays", NSArray::of({NSArray::of({a, b}), NSArray::of({b})}), u"@distinctUnionOfArrays.title"_qs,
       NSArray::of({u"a"_qs, u"b"_qs})},
      {"SetGivesSet", NSSet::of({a, b, c}), u"title"_qs, NSSet::of({u"a"_qs, u"b"_qs})},
      {"SetDistinctUnionGivesSet", NSSet::of({a, b}), u"@distinctUnionOfObjects.title"_qs, NSSet::of({u"a"_qs, u"b"_qs})},
      {"DictionaryEntry", NSDictionary::of({{u"k"_qs, a}}), u"k.title"_qs, Id(u"a"_qs)},
      {"DictionaryAtKeyIsItsOwn", NSDictionary::of({{u"k"_qs, a}}), u"@count"_qs, NS::box(1)},
      {"DictionaryMissingKey", NSDictionary::of({{u"k"_qs, a}}), u"nope.title"_qs, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Id value = row.object->valueForKeyPath(row.keyPath);
    EXPECT_TRUE(NS::isEqual(value, row.expected)) << NS::description(value).toStdString();
  }
}

TEST_F(KeyValueCoding, ArrayMapsNilToNullAndSetsEveryElement) {
  const Ref<NSArray> tasks = NSArray::of({a, root});
  EXPECT_TRUE(NS::isEqual(tasks->valueForKey(u"parent"_qs), NSArray::of({root, NSNull::null()})));
  tasks->setValueForKey(NS::box(7.0), u"duration"_qs);
  EXPECT_EQ(a->duration(), 7);
  EXPECT_EQ(root->duration(), 7);
  NSSet::of({a, b})->setValueForKey(NS::box(9.0), u"duration"_qs);
  EXPECT_EQ(a->duration() + b->duration(), 18);
}

TEST_F(KeyValueCoding, SetLeavesMembersWithNilValuesOut) {
  EXPECT_TRUE(NS::isEqual(NSSet::of({a, root})->valueForKey(u"parent"_qs), NSSet::of({root})));
  EXPECT_TRUE(NS::isEqual(NSSet::of({a, b})->valueForKeyPath(u"parent.parent"_qs), NSSet::set()));
  EXPECT_TRUE(NS::isEqual(NSSet::of({a, root})->valueForKeyPath(u"parent.title"_qs), NSSet::of({u"root"_qs})));
}

TEST_F(KeyValueCoding, SettersThroughRowsEntriesAndPaths) {
  a->setValueForKey(u"renamed"_qs, u"title"_qs);
  EXPECT_EQ(a->title(), u"renamed"_qs);
  a->setValueForKey(NS::box(true), u"done"_qs);  // no row: the set<Key>: entry
  EXPECT_TRUE(a->isDone());
  a->setValueForKeyPath(u"top"_qs, u"parent.title"_qs);
  EXPECT_EQ(root->title(), u"top"_qs);
  root->setValueForKeyPath(u"x"_qs, u"parent.title"_qs);  // nil along the way: nothing
  a->setValueForKey(nullptr, u"title"_qs);                // nil for an object row is nil
  EXPECT_TRUE(a->title().isNull());
}

TEST_F(KeyValueCoding, UndefinedKeysAndNilScalarsRaise) {
  EXPECT_EQ(raisedName([&] { a->valueForKey(u"nope"_qs); }), NSUnknownKeyException);
  EXPECT_EQ(raisedName([&] { a->setValueForKey(NS::box(1), u"nope"_qs); }), NSUnknownKeyException);
  EXPECT_EQ(raisedName([&] { a->valueForKeyPath(u"parent.nope"_qs); }), NSUnknownKeyException);
  EXPECT_EQ(raisedName([&] { a->setValueForKey(nullptr, u"duration"_qs); }), NSInvalidArgumentException);
  EXPECT_EQ(raisedName([&] { a->setValueForKey(NS::box(1), u"code"_qs); }), NSUnknownKeyException);  // read-only
  EXPECT_EQ(raisedName([&] { root->valueForKeyPath(u"children.@median.duration"_qs); }), NSUnknownKeyException);
  EXPECT_EQ(a->duration(), 1);
  try {
    a->valueForKey(u"nope"_qs);
  } catch (const HB::ExceptionBox& e) {
    EXPECT_TRUE(e.reason().contains(u"not key value coding-compliant for the key nope"_qs)) << e.what();
  }
}

TEST_F(KeyValueCoding, EntriesAddedLaterAreFoundDespiteTheCachedMiss) {
  const Ref<KVCLateBloomer> object = KVCLateBloomer::alloc();
  const Ref<NSKeyPath> path = NSKeyPath::keyPathWithString(u"answer"_qs);
  EXPECT_EQ(raisedName([&] { object->valueForKey(u"answer"_qs); }), NSUnknownKeyException);
  EXPECT_EQ(raisedName([&] { path->valueForObject(object); }), NSUnknownKeyException);
  KVCLateBloomer::classObject()->addMethod(HB_SEL("answer"), {0, [](NSObject*, std::span<const Id>) { return NS::box(42); }});
  EXPECT_TRUE(NS::isEqual(object->valueForKey(u"answer"_qs), NS::box(42)));
  EXPECT_TRUE(NS::isEqual(path->valueForObject(object), NS::box(42)));
}

TEST_F(KeyValueCoding, PreResolvedPathFollowsTheClassOfEachObject) {
  // One path over objects of different classes: the per-component cache must not answer
  // a task's row for a dictionary.
  const Ref<NSKeyPath> path = NSKeyPath::keyPathWithString(u"parent.title"_qs);
  const Ref<NSDictionary> fake = NSDictionary::of({{u"parent"_qs, NSDictionary::of({{u"title"_qs, u"dict"_qs}})}});
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(NS::isEqual(path->valueForObject(a), Id(u"root"_qs)));
    EXPECT_TRUE(NS::isEqual(path->valueForObject(fake), Id(u"dict"_qs)));
  }
  EXPECT_EQ(NSKeyPath::keyPathWithString(u"parent.title"_qs), path);  // interned
  EXPECT_EQ(path->count(), 2u);
}

TEST_F(KeyValueCoding, DictionariesAnswerEntriesAndMutableOnesRemoveForNil) {
  const Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
  d->setValueForKey(u"v"_qs, u"k"_qs);
  EXPECT_TRUE(NS::isEqual(d->valueForKey(u"k"_qs), Id(u"v"_qs)));
  EXPECT_TRUE(NS::isEqual(d->valueForKey(u"@count"_qs), NS::box(1)));
  EXPECT_FALSE(d->valueForKey(u"missing"_qs));
  d->setValueForKey(nullptr, u"k"_qs);
  EXPECT_EQ(d->count(), 0u);
  EXPECT_EQ(raisedName([&] { d->valueForKey(u"@nope"_qs); }), NSUnknownKeyException);
}

TEST_F(KeyValueCoding, DictionaryWithValuesForKeysUsesNullForNil) {
  const Ref<NSDictionary> values = root->dictionaryWithValuesForKeys(NSArray::of({u"title"_qs, u"parent"_qs}));
  EXPECT_TRUE(NS::isEqual(values->objectForKey(u"title"_qs), Id(u"root"_qs)));
  EXPECT_EQ(values->objectForKey(u"parent"_qs), NSNull::null());
}

TEST_F(KeyValueCoding, ValidationCallsTheRegisteredValidator) {
  Id value = NS::box(500.0);
  EXPECT_TRUE(a->validateValueForKeyError(value, u"duration"_qs, nullptr));
  EXPECT_TRUE(NS::isEqual(value, NS::box(100.0)));
  Ref<NSError> error;
  value = NS::box(-1.0);
  EXPECT_FALSE(a->validateValueForKeyError(value, u"duration"_qs, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSKeyValueValidationError);
  value = u"anything"_qs;
  EXPECT_TRUE(a->validateValueForKeyError(value, u"title"_qs, &error));  // no validator
}

TEST_F(KeyValueCoding, SelfIsTheObjectForEveryReader) {
  const Ref<NSArray> numbers = NSArray::of({NS::box(3), NS::box(1), NS::box(2)});
  EXPECT_EQ(a->valueForKey(u"self"_qs), a);
  EXPECT_EQ(Id(u"x"_qs)->valueForKey(u"self"_qs)->description(), u"x"_qs);
  EXPECT_EQ(a->valueForKeyPath(u"parent.self"_qs), root);
  EXPECT_EQ(NSString::classObject()->valueForKey(u"self"_qs), NSString::classObject());
  EXPECT_TRUE(NS::isEqual(numbers->valueForKeyPath(u"@sum.self"_qs), NS::box(6)));
  EXPECT_TRUE(NS::isEqual(numbers->valueForKeyPath(u"@max.self"_qs), NS::box(3)));
  EXPECT_TRUE(NS::isEqual(numbers->valueForKeyPath(u"@min.self"_qs), NS::box(1)));
  EXPECT_TRUE(NS::isEqual(numbers->valueForKey(u"self"_qs), numbers));
  EXPECT_TRUE(NS::isEqual(NSArray::of({NSArray::of({NS::box(1)}), NSArray::of({NS::box(2)})})
                              ->valueForKeyPath(u"@unionOfArrays.self"_qs),
                          NSArray::of({NS::box(1), NS::box(2)})));
  EXPECT_TRUE(NS::isEqual(numbers->sortedArrayUsingDescriptors(
                              NSArray::of({NSSortDescriptor::sortDescriptorWithKeyAscending(u"self"_qs, true)})),
                          NSArray::of({NS::box(1), NS::box(2), NS::box(3)})));
  const Ref<NSPredicate> isTwo = NSPredicate::predicateWithFormat(u"%K == %@"_qs, u"self"_qs, NS::box(2));
  EXPECT_TRUE(NS::isEqual(numbers->filteredArrayUsingPredicate(isTwo), NSArray::of({NS::box(2)})));
  EXPECT_EQ(NSExpression::expressionForKeyPath(u"self"_qs)->expressionValueWithObjectContext(a, nullptr), a);
}

TEST_F(KeyValueCoding, PlatformMethodsAnswerByKeyAndSelector) {
  struct Row {
    const char* name;
    Id object;
    QString keyPath;
    Id expected;
  };
  const Row rows[] = {
      {"StringLength", Id(u"Abc"_qs), u"length"_qs, NS::box(3)},
      {"StringDescription", Id(u"Abc"_qs), u"description"_qs, Id(u"Abc"_qs)},
      {"Uppercase", Id(u"Straße"_qs), u"uppercaseString"_qs, Id(u"STRASSE"_qs)},
      {"Lowercase", Id(u"AbC"_qs), u"lowercaseString"_qs, Id(u"abc"_qs)},
      {"CapitalizedByWhiteSpaceOnly", Id(u"hello wORLD-wide\tx"_qs), u"capitalizedString"_qs,
       Id(u"Hello World-wide\tX"_qs)},
      {"IntValueStopsAtText", Id(u" 42 apples"_qs), u"intValue"_qs, NS::box(42)},
      {"DoubleValue", Id(u"2.5"_qs), u"doubleValue"_qs, NS::box(2.5)},
      {"BoolValueYes", Id(u"YES"_qs), u"boolValue"_qs, NS::box(true)},
      {"BoolValueSignAndZeros", Id(u" -0009"_qs), u"boolValue"_qs, NS::box(true)},
      {"BoolValueZero", Id(u"000"_qs), u"boolValue"_qs, NS::box(false)},
      {"BoolValueNo", Id(u"no"_qs), u"boolValue"_qs, NS::box(false)},
      {"NumberIntValue", NS::box(2.75), u"intValue"_qs, NS::box(2)},
      {"NumberDoubleValue", NS::box(7), u"doubleValue"_qs, NS::box(7.0)},
      {"NumberBoolValue", NS::box(0), u"boolValue"_qs, NS::box(false)},
      {"NumberStringValue", NS::box(2.5), u"stringValue"_qs, Id(u"2.5"_qs)},
      {"NumberDescription", NS::box(-3), u"description"_qs, Id(u"-3"_qs)},
      {"ErrorCode", NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, 4, nullptr), u"code"_qs, NS::box(4)},
      {"PathThroughAString", a, u"title.length"_qs, NS::box(1)},
      {"PathThroughANumber", root, u"duration.intValue"_qs, NS::box(10)},
      {"ArrayMapsTheMethod", root, u"children.title.uppercaseString"_qs, NSArray::of({u"A"_qs, u"B"_qs, u"B"_qs})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Id value = row.object->valueForKeyPath(row.keyPath);
    EXPECT_TRUE(NS::isEqual(value, row.expected)) << NS::description(value).toStdString();
  }

  const Ref<NSPredicate> named = NSPredicate::predicateWithFormat(u"title.length > 0"_qs);
  EXPECT_TRUE(named->evaluateWithObject(a));
  a->setTitle(u""_qs);
  EXPECT_FALSE(named->evaluateWithObject(a));

  for (const Id& object : {Id(u"s"_qs), Id(NS::box(1)), Id(a)}) {
    SCOPED_TRACE(object->className().toStdString());
    EXPECT_TRUE(object->respondsToSelector(HB_SEL("self")));
    EXPECT_TRUE(object->respondsToSelector(HB_SEL("description")));
    EXPECT_TRUE(object->respondsToSelector(HB_SEL("isEqual:")));
  }
  EXPECT_TRUE(Id(u"s"_qs)->respondsToSelector(HB_SEL("length")));
  EXPECT_TRUE(Id(u"s"_qs)->respondsToSelector(HB_SEL("compare:")));
  EXPECT_TRUE(NS::box(1)->respondsToSelector(HB_SEL("compare:")));
  EXPECT_FALSE(Id(a)->respondsToSelector(HB_SEL("compare:")));  // only classes that order their instances
  EXPECT_FALSE(NS::box(1)->respondsToSelector(HB_SEL("length")));
  EXPECT_EQ(Id(u"b"_qs)->perform<NSComparisonResult>(HB_SEL("compare:"), Id(u"a"_qs)), NSOrderedDescending);
  EXPECT_TRUE(Id(u"abc"_qs)->perform<bool>(HB_SEL("hasPrefix:"), u"ab"_qs));
  EXPECT_FALSE(Id(u"abc"_qs)->perform<bool>(HB_SEL("hasPrefix:"), u""_qs));
}

TEST_F(KeyValueCoding, KeyPathCachesStayBoundedOverAlternatingClasses) {
  // Sorting or filtering a mixed collection by one key alternates the class at each step;
  // a path must not keep something for every switch.
  Ref<KVCNote> note = KVCNote::alloc();
  note->setTitle(u"note"_qs);
  const Ref<NSKeyPath> path = NSKeyPath::alloc()->initWithString(u"title"_qs);
  const auto alternate = [&](int times) {
    for (int i = 0; i < times; ++i) {
      path->valueForObject(a);
      path->valueForObject(note);
    }
  };
  alternate(100);  // resolutions made once per class and key
  const size_t before = mallinfo2().uordblks;
  alternate(100'000);
  const size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + 256 * 1024) << "grew by " << (after - before) << " bytes";
  EXPECT_LE(path->cachedResolutionCount(), path->count());
  EXPECT_TRUE(NS::isEqual(path->valueForObject(note), Id(u"note"_qs)));
}

}  // namespace
