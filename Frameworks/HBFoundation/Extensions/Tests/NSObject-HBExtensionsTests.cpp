// NSObject(HBExtensions): associations and their policies, tolerant key-value access,
// HBEnumerable over single objects, collections and NSNull, and the key questions.
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

using HB::Testing::raisedName;

namespace {

// A task with a title that may change only while unlocked, and a parent.
class ExtTask : public NSObject {
  HB_OBJECT(ExtTask, NSObject)
public:
  HB_PROPERTY(QString, "title", title, setTitle)
  HB_PROPERTY(Ref<ExtTask>, "parent", parent, setParent)
  HB_PROPERTY(bool, "locked", isLocked, setLocked)
  bool mayChangeTitleError(Ref<NSError>* error) {
    if (!isLocked()) return true;
    if (error) *error = NSError::errorWithDomainCodeUserInfo(u"test"_qs, 7, nullptr);
    return false;
  }
  uint64_t presentationModeForTitleDescription(Id* description) {
    if (description) *description = Id(u"read the title"_qs);
    return 3;
  }
  QString debugTitle() { return u"task:"_qs + title(); }

protected:
  ExtTask() = default;
};

HB_IMPLEMENT_CLASS(ExtTask, NSObject) {
  b.property("title", &ExtTask::title, &ExtTask::setTitle);
  b.property("parent", &ExtTask::parent, &ExtTask::setParent);
  b.property("locked", &ExtTask::isLocked, &ExtTask::setLocked);
  HB_OUT_METHOD(b, "mayChangeTitleError:", ExtTask, mayChangeTitleError);
  HB_OUT_METHOD(b, "presentationModeForTitleDescription:", ExtTask, presentationModeForTitleDescription);
  HB_METHOD(b, "debugTitle", ExtTask, debugTitle);
}

Ref<ExtTask> task(const QString& title) {
  Ref<ExtTask> t = ExtTask::alloc()->init().as<ExtTask>();
  t->setTitle(title);
  return t;
}

const HBAssociationKey kKey{"test.HBExtensions.key"};
const HBAssociationKey kOtherKey{"test.HBExtensions.otherKey"};

TEST(NSObjectHBExtensions, AssociationPoliciesOwnCopyOrWatch) {
  struct Row {
    const char* name;
    int32_t policy;
    bool keepsAlive;  // the value survives its last outside reference
    bool copies;      // a mutable string is stored as a copy
  };
  const Row rows[] = {
      {"Assign", 0, false, false},      {"RetainNonatomic", 1, true, false}, {"Retain", 2, true, false},
      {"CopyNonatomic", 3, true, true}, {"Copy", 4, true, true},           {"Weak", 5, false, false},
      {"UnknownIsAssign", 42, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<ExtTask> owner = task(u"owner"_qs);
    {
      const Ref<NSMutableString> value = NSMutableString::stringWithString(u"abc"_qs);
      owner->hb_setAssociatedObjectForKeyAssociationPolicy(value, &kKey, row.policy);
      const Id stored = owner->hb_associatedObjectForKey(&kKey);
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored.get() != value.get(), row.copies);
      EXPECT_EQ(NS::description(stored), u"abc"_qs);
    }
    EXPECT_EQ(bool(owner->hb_associatedObjectForKey(&kKey)), row.keepsAlive);
  }
}

TEST(NSObjectHBExtensions, AWeakAssociationWhoseObjectWentIsRemovedOnRead) {
  const Ref<ExtTask> owner = task(u"owner"_qs);
  owner->hb_setAssociatedObjectForKeyAssociationPolicy(task(u"gone"_qs), &kKey, HBAssociationPolicyWeak);
  EXPECT_FALSE(NS::associatedObject(owner.get(), &kKey));
  EXPECT_FALSE(owner->hb_associatedObjectForKey(&kKey));
  // The read removed the lapsed entry: nothing is left to remove.
  EXPECT_FALSE(NS::removeAssociatedObjectIfGone(owner.get(), &kKey));

  const Ref<ExtTask> alive = task(u"alive"_qs);
  owner->hb_setAssociatedObjectForKeyAssociationPolicy(alive, &kKey, HBAssociationPolicyWeak);
  EXPECT_EQ(owner->hb_associatedObjectForKey(&kKey), Id(alive));
}

TEST(NSObjectHBExtensions, RemovesOneOrAllAssociations) {
  const Ref<ExtTask> owner = task(u"owner"_qs);
  owner->hb_setAssociatedObjectForKeyCopy(Id(u"a"_qs), &kKey, true);
  owner->hb_setAssociatedObjectForKeyCopy(Id(u"b"_qs), &kOtherKey, false);
  owner->hb_removeAssociatedObjectForKey(&kKey);
  EXPECT_FALSE(owner->hb_associatedObjectForKey(&kKey));
  EXPECT_TRUE(owner->hb_associatedObjectForKey(&kOtherKey));
  owner->hb_removeAssociatedObjects();
  EXPECT_FALSE(owner->hb_associatedObjectForKey(&kOtherKey));
}

TEST(NSObjectHBExtensions, TolerantReadsAnswerTheDefaultOnlyForUndefinedKeys) {
  const Ref<ExtTask> child = task(u"child"_qs);
  const Id fallback = Id(u"fallback"_qs);
  EXPECT_EQ(child->valueForKeyDefaultIfUnsupported(u"noSuchKey"_qs, fallback), fallback);
  EXPECT_FALSE(child->valueForKeyDefaultIfUnsupported(u"parent"_qs, fallback));  // defined, nil: not the default
  EXPECT_EQ(NS::description(child->valueForKeyDefaultIfUnsupported(u"title"_qs, fallback)), u"child"_qs);

  child->setParent(task(u"parent"_qs));
  EXPECT_EQ(NS::description(child->valueForKeyPathDefaultIfUnsupported(u"parent.title"_qs, fallback)), u"parent"_qs);
  EXPECT_EQ(child->valueForKeyPathDefaultIfUnsupported(u"parent.noSuchKey"_qs, fallback), fallback);
  EXPECT_EQ(child->valueForKeyPathDefaultIfUnsupported(u"noSuchKey.title"_qs, fallback), fallback);

  EXPECT_TRUE(child->supportsValueForKeyPath(u"parent.title"_qs));
  EXPECT_TRUE(child->supportsValueForKeyPath(u"parent.parent.title"_qs));  // nil on the way counts
  EXPECT_FALSE(child->supportsValueForKeyPath(u"parent.noSuchKey"_qs));

  // The flag holds only during the read, and plain reads still raise.
  EXPECT_FALSE(NSObject::swallowsUndefinedKeyExceptions());
  EXPECT_EQ(raisedName([&] { child->valueForKey(u"noSuchKey"_qs); }), NSUnknownKeyException);
}

// A nested tolerant read (inside a getter) must not clear the outer read's flag.
class NestingReader : public NSObject {
  HB_OBJECT(NestingReader, NSObject)
public:
  Id nested() {
    sawFlagInside = swallowsUndefinedKeyExceptions();
    return valueForKeyDefaultIfUnsupported(u"alsoMissing"_qs, Id(u"inner"_qs));
  }
  bool sawFlagInside = false;

protected:
  NestingReader() = default;
};
HB_IMPLEMENT_CLASS(NestingReader, NSObject) { HB_METHOD(b, "nested", NestingReader, nested); }

TEST(NSObjectHBExtensions, NestedTolerantReadsKeepTheOuterFlag) {
  const Ref<NestingReader> reader = NestingReader::alloc();
  const Id fallback = Id(u"outer"_qs);
  EXPECT_EQ(NS::description(reader->valueForKeyPathDefaultIfUnsupported(u"nested"_qs, fallback)), u"inner"_qs);
  EXPECT_TRUE(reader->sawFlagInside);
  EXPECT_EQ(reader->valueForKeyPathDefaultIfUnsupported(u"nested.missing"_qs, fallback), fallback);
}

TEST(NSObjectHBExtensions, IsKindOfClassKeysAnswerClassTests) {
  struct Row {
    const char* name;
    Id object;
    const char16_t* key;
    bool expected;
  };
  const Row rows[] = {
      {"StringIsString", Id(u"text"_qs), u"isKindOfClassNSString", true},
      {"StringIsObject", Id(u"text"_qs), u"isKindOfClassNSObject", true},
      {"NumberIsNoString", NSNumber::numberWithInteger(3), u"isKindOfClassNSString", false},
      {"MissingClass", Id(u"text"_qs), u"isKindOfClassNoSuchClassAnywhere", false},
      {"SubclassOfTask", task(u"t"_qs), u"isKindOfClassExtTask", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Id answer = row.object->valueForKey(QString::fromUtf16(row.key));
    ASSERT_TRUE(HB::detail::isNumber(answer));
    EXPECT_EQ(NS::unbox<bool>(answer), row.expected);
  }
}

TEST(NSObjectHBExtensions, EnumerableViewsOfObjectsCollectionsAndNull) {
  struct Row {
    const char* name;
    Id object;
    uint64_t count;
    Id member;  // enumerable_containsObject answers true
    Id stranger;
  };
  const Id one = NSNumber::numberWithInteger(1), two = NSNumber::numberWithInteger(2);
  const Id many = NSArray::arrayWithVector([] {
    std::vector<Id> v;
    for (int i = 0; i < 40; ++i) v.push_back(NSNumber::numberWithInteger(i));  // more than one batch
    return v;
  }());
  const Row rows[] = {
      {"SingleObject", Id(u"solo"_qs), 1, Id(u"solo"_qs), one},
      {"Array", NSArray::of({one, two}), 2, two, Id(u"x"_qs)},
      {"LongArray", many, 40, NSNumber::numberWithInteger(39), NSNumber::numberWithInteger(40)},
      {"Set", NSSet::of({one, two}), 2, one, Id(u"x"_qs)},
      {"DictionaryYieldsKeys", NSDictionary::of({{Id(u"k"_qs), one}}), 1, Id(u"k"_qs), one},
      {"Null", NSNull::null(), 0, nullptr, NSNull::null()},
      {"EmptyArray", NSArray::array(), 0, nullptr, one},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    uint64_t walked = 0;
    for (const Id& element : row.object->enumerable()) {
      EXPECT_TRUE(element);
      ++walked;
    }
    EXPECT_EQ(walked, row.count);
    EXPECT_EQ(row.object->elementCount(), row.count);
    EXPECT_EQ(row.object->asSet()->count(), row.count);
    if (row.member) {
      EXPECT_TRUE(row.object->enumerable_containsObject(row.member));
    }
    EXPECT_FALSE(row.object->enumerable_containsObject(row.stranger));
  }
  uint64_t nilCount = 0;
  for ([[maybe_unused]] const Id& element : NS::enumerable(nullptr)) ++nilCount;
  EXPECT_EQ(nilCount, 0u);
  const Ref<NSSet> set = NSSet::of({one});
  EXPECT_EQ(set->asSet(), set);  // a set is its own
}

// Plain arrays hand out their own storage, other collections fill batches: both keep the
// order, also through an iterator moved in the middle of the walk.
TEST(NSObjectHBExtensions, ArraysYieldTheirElementsInOrder) {
  std::vector<Id> numbers;
  for (int i = 0; i < 40; ++i) numbers.push_back(NSNumber::numberWithInteger(i));
  const Ref<NSMutableArray> mutableArray = NSMutableArray::array();
  for (const Id& number : numbers) mutableArray->addObject(number);
  for (const Id& array : {Id(NSArray::arrayWithVector(numbers)), Id(mutableArray)}) {
    SCOPED_TRACE(array->className().toStdString());
    const HBEnumerableRange range = array->enumerable();
    auto it = range.begin();
    for (int i = 0; i < 20; ++i, ++it) EXPECT_EQ(*it, numbers[size_t(i)]);
    auto moved = std::move(it);
    for (int i = 20; i < 40; ++i, ++moved) EXPECT_EQ(*moved, numbers[size_t(i)]);
    EXPECT_TRUE(moved == std::default_sentinel);
  }
}

TEST(NSObjectHBExtensions, KeyQuestionsFollowThePerKeyOperations) {
  const Ref<ExtTask> child = task(u"child"_qs);
  EXPECT_TRUE(child->mayChangeValueForKeyError(u"title"_qs, nullptr));
  EXPECT_TRUE(child->mayChangeValueForKeyError(u"parent"_qs, nullptr));  // no per-key operation
  Id description;
  EXPECT_EQ(child->presentationModeForKeyDescription(u"title"_qs, &description), 3u);
  EXPECT_EQ(NS::description(description), u"read the title"_qs);
  EXPECT_EQ(child->presentationModeForKeyDescription(u"parent"_qs, nullptr), 1u);

  child->setLocked(true);
  Ref<NSError> error;
  EXPECT_FALSE(child->mayChangeValueForKeyError(u"title"_qs, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 7);
  description = nullptr;
  EXPECT_EQ(child->presentationModeForKeyDescription(u"title"_qs, &description), 0u);
  EXPECT_TRUE(description.as<NSError>());  // the refusal's error, through the description

  // Along a path: the last object answers; a nil on the way answers false and 0.
  EXPECT_FALSE(child->mayChangeValueForKeyPathError(u"parent.title"_qs, nullptr));
  EXPECT_EQ(child->presentationModeForKeyPathDescription(u"parent.title"_qs, nullptr), 0u);
  child->setParent(task(u"parent"_qs));
  EXPECT_TRUE(child->mayChangeValueForKeyPathError(u"parent.title"_qs, nullptr));
  EXPECT_EQ(child->presentationModeForKeyPathDescription(u"parent.title"_qs, nullptr), 3u);
}

TEST(NSObjectHBExtensions, DefaultsThatSubclassesOverride) {
  const Ref<ExtTask> t = task(u"x"_qs);
  EXPECT_EQ(t->shortDescription(), u"task:x"_qs);  // the registered debugTitle
  const Id number = NSNumber::numberWithInteger(1);
  EXPECT_EQ(number->shortDescription(), number->description());
  EXPECT_TRUE(number->isEqualFuzzy(NSNumber::numberWithDouble(1.0)));
  EXPECT_EQ(t->weakReferencableObject(), Id(t));
  EXPECT_FALSE(t->isBeingDeleted());
  EXPECT_FALSE(t->hb_isDisposed());
}

}  // namespace
