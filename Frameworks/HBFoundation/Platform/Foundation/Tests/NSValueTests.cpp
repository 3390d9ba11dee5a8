// NSValue: texts and encodings per kind, equality and hash across ways of boxing, and structs
// crossing perform and property rows as values.
#include "HBFoundation/Platform/Foundation/NSValue.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A view with a frame, as the toolkit's will have: a struct property and a struct method.
class TestFramedItem : public NSObject {
  HB_OBJECT(TestFramedItem, NSObject)
public:
  NSRect frame() const { return frame_; }
  void setFrame(NSRect frame) { frame_ = frame; }
  NSRange clampRangeToLength(NSRange range, uint64_t length) {
    return NSIntersectionRange(range, NSMakeRange(0, length));
  }

protected:
  TestFramedItem() = default;

private:
  NSRect frame_;
};

}  // namespace

HB_IMPLEMENT_CLASS(TestFramedItem, NSObject) {
  b.property("frame", &TestFramedItem::frame, &TestFramedItem::setFrame);
  HB_METHOD(b, "clampRange:toLength:", TestFramedItem, clampRangeToLength);
}

namespace {

using HB::Testing::raisedName;

TEST(NSValue, DescriptionAndEncodingPerKind) {
  const NSObject* object = reinterpret_cast<const NSObject*>(uintptr_t(0x1234));
  struct Row {
    const char* name;
    Ref<NSValue> value;
    const char* description;
    const char* objCType;
  };
  const Row rows[] = {
      {"range", NSValue::valueWithRange({1, 2}), "NSRange: {1, 2}", "{_NSRange=QQ}"},
      {"point", NSValue::valueWithPoint({1.5, -2}), "NSPoint: {1.5, -2}", "{CGPoint=dd}"},
      {"size", NSValue::valueWithSize({10, 20}), "NSSize: {10, 20}", "{CGSize=dd}"},
      {"rect", NSValue::valueWithRect(NSMakeRect(0, 0, 10, 20)), "NSRect: {{0, 0}, {10, 20}}",
       "{CGRect={CGPoint=dd}{CGSize=dd}}"},
      {"edge insets", NSValue::valueWithEdgeInsets({1, 2, 3, 4.5}), "NSEdgeInsets: {1, 2, 3, 4.5}",
       "{NSEdgeInsets=dddd}"},
      // Pointers print as their bytes in memory order (little-endian here).
      {"pointer", NSValue::valueWithPointer(reinterpret_cast<const void*>(uintptr_t(0x1234))),
       "<34120000 00000000>", "^v"},
      {"object", NSValue::valueWithNonretainedObject(object), "<34120000 00000000>", "@"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.value->description().toStdString(), row.description);
    EXPECT_STREQ(row.value->objCType(), row.objCType);
    EXPECT_EQ(row.value->copy(), Id(row.value));  // immutable
  }
}

TEST(NSValue, EqualityAndHashFollowKindAndFields) {
  const Ref<NSString> text = NSString::stringWithString(u"same"_qs);
  const Ref<NSString> equalText = NSString::stringWithString(u"same"_qs);
  struct Row {
    const char* name;
    Id a, b;
    bool equal;
  };
  const Row rows[] = {
      {"factory and Boxing make equal values", NSValue::valueWithRange({3, 4}), NS::box(NSMakeRange(3, 4)), true},
      {"rects field by field", NS::box(NSMakeRect(1, 2, 3, 4)), NSValue::valueWithRect(NSMakeRect(1, 2, 3, 4)),
       true},
      {"one field differs", NS::box(NSMakeRect(1, 2, 3, 4)), NS::box(NSMakeRect(1, 2, 3, 5)), false},
      // Same bytes, other content: the kind is part of the value.
      {"zero range is not a zero point", NS::box(NSRange()), NS::box(NSPoint()), false},
      {"point is not a size", NS::box(NSMakePoint(1, 2)), NS::box(NSMakeSize(1, 2)), false},
      {"-0 equals 0, as NSEqualPoints says", NS::box(NSMakePoint(-0.0, 0)), NS::box(NSMakePoint(0, 0)), true},
      {"NaN fields are unequal", NS::box(NSMakePoint(NAN, 0)), NS::box(NSMakePoint(NAN, 0)), false},
      {"same pointer", NSValue::valueWithPointer(&rows), NSValue::valueWithPointer(&rows), true},
      {"unretained objects by identity", NSValue::valueWithNonretainedObject(text.get()),
       NSValue::valueWithNonretainedObject(equalText.get()), false},
      {"pointer is not an object", NSValue::valueWithPointer(text.get()),
       NSValue::valueWithNonretainedObject(text.get()), false},
      {"a value is not a string", NS::box(NSRange()), Id(text), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.a->isEqual(row.b.get()), row.equal);
    EXPECT_EQ(row.b->isEqual(row.a.get()), row.equal);
    if (row.equal) {
      EXPECT_EQ(row.a->hash(), row.b->hash());
    }
  }
  const Id nan = NS::box(NSMakePoint(NAN, 0));
  EXPECT_TRUE(nan->isEqual(nan.get()));  // identity still holds
}

TEST(NSValue, AskingForOtherContentAnswersZero) {
  const Ref<NSValue> point = NSValue::valueWithPoint({1, 2});
  EXPECT_EQ(point->rangeValue(), NSRange());
  EXPECT_EQ(point->rectValue(), NSZeroRect);
  EXPECT_EQ(point->pointerValue(), nullptr);
  EXPECT_EQ(point->nonretainedObjectValue(), nullptr);
  int target = 0;
  EXPECT_EQ(NSValue::valueWithPointer(&target)->pointerValue(), &target);
  EXPECT_EQ(NSValue::valueWithNonretainedObject(point.get())->nonretainedObjectValue(), point.get());
  // Holding an object does not retain it.
  const uint32_t before = point->retainCount();
  const Ref<NSValue> holder = NSValue::valueWithNonretainedObject(point.get());
  EXPECT_EQ(point->retainCount(), before);
}

TEST(NSValue, StructsCrossPerformAndPropertyRowsAsValues) {
  const Ref<TestFramedItem> item = TestFramedItem::alloc();
  EXPECT_EQ(item->perform<NSRange>(HB_SEL("clampRange:toLength:"), NSMakeRange(5, 10), uint64_t(8)),
            NSMakeRange(5, 3));

  const NSPropertyDescriptor* frame = TestFramedItem::classObject()->propertyWithName(u"frame"_qs);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->valueClassFn(), NSValue::classObject());
  EXPECT_EQ(frame->scalarType, '{');  // nil is not a zero struct for key-value coding
  frame->set(item.get(), NS::box(NSMakeRect(1, 2, 3, 4)));
  EXPECT_EQ(item->frame(), NSMakeRect(1, 2, 3, 4));
  EXPECT_TRUE(frame->get(item.get())->isEqual(NS::box(NSMakeRect(1, 2, 3, 4)).get()));
}

TEST(NSValue, UnboxingNilGivesZeroAndAnotherStructIsWrongClass) {
  EXPECT_EQ(NS::unbox<NSRect>(Id()), NSZeroRect);
  EXPECT_EQ(NS::unbox<NSEdgeInsets>(NS::box(NSEdgeInsetsMake(1, 2, 3, 4))), NSEdgeInsetsMake(1, 2, 3, 4));
#ifdef HB_DEBUG_CHECKS
  EXPECT_EQ(raisedName([] { NS::unbox<NSRange>(NS::box(NSMakePoint(1, 2))); }),
            NSInternalInconsistencyException);
  EXPECT_EQ(raisedName([] { NS::unbox<NSSize>(Id(u"text"_qs)); }), NSInternalInconsistencyException);
#else
  EXPECT_EQ(NS::unbox<NSRange>(NS::box(NSMakePoint(1, 2))), NSRange());
  EXPECT_EQ(NS::unbox<NSSize>(Id(u"text"_qs)), NSZeroSize);
#endif
}

}  // namespace
