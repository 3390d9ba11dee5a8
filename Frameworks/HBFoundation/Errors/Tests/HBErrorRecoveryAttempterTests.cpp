// HBErrorRecoveryAttempter: the class object as attempter, reached by selector as the error
// presentation reaches it, with the delegate callback of the platform's shape.
#include "HBFoundation/Errors/HBErrorRecoveryAttempter.h"

#include "HBFoundation/Errors/HBErrorComponents.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Receives the platform-shaped callback (success, context) by selector.
class TestRecoveryDelegate : public NSObject {
  HB_OBJECT(TestRecoveryDelegate, NSObject)
public:
  void didRecoverContext(bool success, const Id& context) { calls.push_back({success, context}); }
  struct Call {
    bool success;
    Id context;
  };
  std::vector<Call> calls;

protected:
  TestRecoveryDelegate() = default;
};
HB_IMPLEMENT_CLASS(TestRecoveryDelegate, NSObject) {
  HB_METHOD(b, "didRecover:context:", TestRecoveryDelegate, didRecoverContext);
}

Ref<NSError> errorWithAsyncRecovery(bool answer, std::vector<uint64_t>* indexes) {
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(HBErrorDomain, 1);
  components->setAsyncRecoveryBlock([answer, indexes](const Ref<NSError>&, uint64_t index, const Id&, bool,
                                                      HBErrorRecoveryCompletionHandler done) {
    indexes->push_back(index);
    done(answer, nullptr);
  });
  return components->error();
}

TEST(HBErrorRecoveryAttempter, TheClassObjectAnswersBothForms) {
  NSClass* attempter = HBErrorRecoveryAttempter::classObject();
  EXPECT_TRUE(attempter->respondsToSelector(
      HB_SEL("attemptRecoveryFromError:optionIndex:delegate:didRecoverSelector:contextInfo:")));
  EXPECT_TRUE(attempter->respondsToSelector(HB_SEL("attemptRecoveryFromError:optionIndex:")));
  EXPECT_EQ(attempter->methodArity(HB_SEL("attemptRecoveryFromError:optionIndex:")), 2);
}

TEST(HBErrorRecoveryAttempter, SynchronousFormRunsTheErrorsRecovery) {
  std::vector<uint64_t> indexes;
  Ref<NSError> error = errorWithAsyncRecovery(true, &indexes);
  Id attempter = error->recoveryAttempter();
  ASSERT_TRUE(attempter);
  EXPECT_TRUE(attempter->perform<bool>(HB_SEL("attemptRecoveryFromError:optionIndex:"), error, uint64_t(4)));
  EXPECT_EQ(indexes, std::vector<uint64_t>{4});
  EXPECT_EQ(error->lastChosenRecoveryOptionIndex(), 4u);
  EXPECT_FALSE(attempter->perform<bool>(HB_SEL("attemptRecoveryFromError:optionIndex:"), Ref<NSError>(), uint64_t(0)));
}

TEST(HBErrorRecoveryAttempter, DelegateFormCallsBackWithSuccessAndContext) {
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "recovered" : "failed");
    std::vector<uint64_t> indexes;
    Ref<NSError> error = errorWithAsyncRecovery(answer, &indexes);
    Ref<TestRecoveryDelegate> delegate = TestRecoveryDelegate::alloc();
    const Id context = NS::box(99);
    HBErrorRecoveryAttempter::classObject()->perform<void>(
        HB_SEL("attemptRecoveryFromError:optionIndex:delegate:didRecoverSelector:contextInfo:"), error, uint64_t(1),
        delegate, u"didRecover:context:"_qs, context);
    EXPECT_EQ(indexes, std::vector<uint64_t>{1});
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls[0].success, answer);
    EXPECT_EQ(delegate->calls[0].context, context);
  }
}

TEST(HBErrorRecoveryAttempter, DelegateFormWithoutDelegateOrSelectorStillRecovers) {
  std::vector<uint64_t> indexes;
  Ref<NSError> error = errorWithAsyncRecovery(true, &indexes);
  Ref<TestRecoveryDelegate> delegate = TestRecoveryDelegate::alloc();
  meta<HBErrorRecoveryAttempter>().attemptRecoveryFromErrorOptionIndexDelegateDidRecoverSelectorContextInfo(
      error, 2, delegate, QString(), Id());
  meta<HBErrorRecoveryAttempter>().attemptRecoveryFromErrorOptionIndexDelegateDidRecoverSelectorContextInfo(
      error, 3, nullptr, u"didRecover:context:"_qs, Id());
  EXPECT_EQ(indexes, (std::vector<uint64_t>{2, 3}));
  EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
