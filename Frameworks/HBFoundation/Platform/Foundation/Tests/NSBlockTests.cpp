// NSBlock: blocks boxed as objects unbox only to their own signature, keep their captures
// alive while boxed, and cross perform as arguments.
#include "HBFoundation/Platform/Foundation/NSBlock.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A receiver that takes a block by selector, as target/action or undo registration would.
class TestTransformer : public NSObject {
  HB_OBJECT(TestTransformer, NSObject)
public:
  int64_t applyTwiceTo(std::function<int64_t(int64_t)> block, int64_t value) { return block(block(value)); }

protected:
  TestTransformer() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(TestTransformer, NSObject) {
  HB_METHOD(b, "applyTwice:to:", TestTransformer, applyTwiceTo);
}

namespace {

using HB::Testing::raisedName;

TEST(NSBlock, UnboxesOnlyToItsOwnSignature) {
  const Id box = NS::boxBlock([](int64_t x) -> int64_t { return x * 3; });
  ASSERT_TRUE(box);

  const std::function<int64_t(int64_t)> same = NS::unboxBlock<int64_t(int64_t)>(box);
  ASSERT_TRUE(same);
  EXPECT_EQ(same(4), 12);
  // Signatures are compared exactly: a convertible one is still another block type.
  EXPECT_FALSE(NS::unboxBlock<int32_t(int32_t)>(box));
  EXPECT_FALSE(NS::unboxBlock<void()>(box));
  EXPECT_FALSE(NS::unboxBlock<int64_t(int64_t)>(Id()));
  EXPECT_FALSE(NS::unboxBlock<int64_t(int64_t)>(Id(u"not a block"_qs)));
}

TEST(NSBlock, IsOneRegisteredClassWhateverTheSignature) {
  const Id a = NS::boxBlock([] {});
  const Id b = NS::boxBlock(std::function<bool(const Id&)>([](const Id& x) { return bool(x); }));
  EXPECT_EQ(a->class_(), NSBlock::classObject());
  EXPECT_EQ(b->class_(), NSBlock::classObject());
  EXPECT_EQ(NSClassFromString(u"NSBlock"_qs), NSBlock::classObject());
  EXPECT_EQ(a->className(), u"NSBlock"_qs);
  EXPECT_FALSE(NS::unboxBlock<void()>(NSBlock::alloc()));  // a box of no function
  EXPECT_EQ(a->copy(), a);
  EXPECT_FALSE(a->isEqual(NS::boxBlock([] {}).get()));  // identity, like any block
}

TEST(NSBlock, EmptyFunctionIsNil) {
  EXPECT_FALSE(NS::boxBlock(std::function<void()>()));
  EXPECT_FALSE(NS::box(std::function<void(int)>()));
}

TEST(NSBlock, CapturesLiveAsLongAsTheBox) {
  auto token = std::make_shared<int>(0);
  std::function<void()> unboxed;
  {
    const Id box = NS::boxBlock([token] { ++*token; });
    EXPECT_EQ(token.use_count(), 2);
    unboxed = NS::unboxBlock<void()>(box);
  }
  unboxed();  // the unboxed function holds its own copy of the captures
  EXPECT_EQ(*token, 1);
  unboxed = nullptr;
  EXPECT_EQ(token.use_count(), 1);
}

TEST(NSBlock, CrossesPerformAsAnArgument) {
  const Ref<TestTransformer> transformer = TestTransformer::alloc();
  const std::function<int64_t(int64_t)> addTen = [](int64_t x) { return x + 10; };
  EXPECT_EQ(transformer->perform<int64_t>(HB_SEL("applyTwice:to:"), addTen, int64_t(1)), 21);
#ifdef HB_DEBUG_CHECKS
  // A block of another signature is a wrong-class argument.
  const std::function<int32_t(int32_t)> narrow = [](int32_t x) { return x; };
  EXPECT_EQ(raisedName([&] { transformer->perform<int64_t>(HB_SEL("applyTwice:to:"), narrow, int64_t(1)); }),
            NSInternalInconsistencyException);
#endif
}

}  // namespace
