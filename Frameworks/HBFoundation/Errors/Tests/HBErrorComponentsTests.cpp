// HBErrorComponents: translation of texts through the localizer, the user-info views and the
// completion of errors (recovery attempter, call stack behind the debug switch).
#include "HBFoundation/Errors/HBErrorComponents.h"

#include "HBFoundation/Errors/HBErrorRecoveryAttempter.h"
#include "HBFoundation/ValueTypes/HBStringLocalizing.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

namespace {

// Answers from its table, else the default (as a real localizer does for unknown keys).
class TestComponentsLocalizer : public NSObject, virtual public HBStringLocalizing {
  HB_OBJECT(TestComponentsLocalizer, NSObject)
public:
  QString localizedStringForKeyValue(const QString& key, const QString& value) override {
    ++lookups;
    const auto it = table.find(key);
    return it != table.end() ? it->second : value;
  }
  std::map<QString, QString> table;
  int lookups = 0;

protected:
  TestComponentsLocalizer() = default;
};
HB_IMPLEMENT_CLASS(TestComponentsLocalizer, NSObject) {}

Ref<TestComponentsLocalizer> makeLocalizer() {
  Ref<TestComponentsLocalizer> localizer = TestComponentsLocalizer::alloc();
  localizer->table = {{u"error.save"_qs, u"Could not save."_qs},
                      {u"error.count.%ld"_qs, u"%ld items failed."_qs},
                      {u"option.retry"_qs, u"Retry"_qs}};
  return localizer;
}

TEST(HBErrorComponents, InitialisersSetDomainCodeAndOrigin) {
  Ref<HBErrorComponents> plain = HBErrorComponents::alloc()->init();
  EXPECT_EQ(plain->domain(), u""_qs);
  EXPECT_FALSE(plain->domain().isNull());
  EXPECT_EQ(plain->code(), 0);
  EXPECT_EQ(plain->userInfo()->count(), 0u);

  // The origin is kept as given here; only the NSError operations shorten paths.
  Ref<HBErrorComponents> withOrigin =
      HBErrorComponents::alloc()->initWithDomainCodeOrigin(HBErrorDomain, 7, u"/src/Document.cpp:12"_qs);
  EXPECT_EQ(withOrigin->errorOrigin(), u"/src/Document.cpp:12"_qs);
  EXPECT_EQ(HBErrorComponents::componentsWithDomainCode(u"d"_qs, 3)->userInfo()->count(), 0u);

  Ref<NSError> source = NSError::errorWithDomainCodeUserInfo(
      u"d"_qs, 5, NSDictionary::of({{NSLocalizedDescriptionKey.string(), u"Text"_qs}}));
  Ref<HBErrorComponents> fromError = HBErrorComponents::alloc()->initWithError(source);
  fromError->setLocalizedFailureReason(u"More"_qs);
  EXPECT_EQ(fromError->domain(), u"d"_qs);
  EXPECT_EQ(fromError->code(), 5);
  EXPECT_EQ(fromError->localizedDescription(), u"Text"_qs);
  EXPECT_FALSE(fromError->localizer());
  EXPECT_EQ(source->userInfo()->count(), 1u);  // a copy: the error stays as it was
}

TEST(HBErrorComponents, TextsAreTranslatedOnlyWithALocalizer) {
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(HBErrorDomain, 1);
  components->setLocalizedDescription(u"error.save"_qs);
  EXPECT_EQ(components->localizedDescription(), u"error.save"_qs);

  components->setLocalizer(makeLocalizer());
  components->setLocalizedDescription(u"error.save"_qs);
  components->setLocalizedFailureReason(u"not.in.table"_qs);
  EXPECT_EQ(components->localizedDescription(), u"Could not save."_qs);
  EXPECT_EQ(components->localizedFailureReason(), u"not.in.table"_qs);  // the key itself

  components->setLocalizedDescription(QString());
  EXPECT_FALSE(components->userInfo()->objectForKey(NSLocalizedDescriptionKey.string()));
}

TEST(HBErrorComponents, FormatsAreTranslatedBeforeTheyAreFilled) {
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(HBErrorDomain, 1);
  components->setLocalizer(makeLocalizer());
  components->setLocalizedDescriptionWithFormat(u"error.count.%ld"_qs, int64_t(3));
  EXPECT_EQ(components->localizedDescription(), u"3 items failed."_qs);
  components->setLocalizedRecoverySuggestionWithFormat(u"Try %@ again"_qs, u"saving"_qs);
  EXPECT_EQ(components->localizedRecoverySuggestion(), u"Try saving again"_qs);
  components->setTextForKeyWithFormat(u"custom"_qs, u"%d-%d"_qs, 1, 2);
  EXPECT_EQ(NS::unbox<QString>(components->valueForKey(u"custom"_qs)), u"1-2"_qs);
  components->setTextForKeyWithFormat(u"custom"_qs, QString());
  EXPECT_FALSE(components->valueForKey(u"custom"_qs));
}

TEST(HBErrorComponents, RecoveryOptionsAreTranslatedInOrder) {
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(HBErrorDomain, 1);
  Ref<TestComponentsLocalizer> localizer = makeLocalizer();
  components->setLocalizer(localizer);
  components->setRecoveryOptions(NSArray::of({u"option.retry"_qs, u"Cancel"_qs}));
  Ref<NSArray> options = components->recoveryOptions();
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->isEqualToArray(NSArray::of({u"Retry"_qs, u"Cancel"_qs})));
  EXPECT_EQ(localizer->lookups, 2);
  components->setRecoveryOptions(nullptr);
  EXPECT_FALSE(components->recoveryOptions());
}

TEST(HBErrorComponents, RawEntriesAreSetAndRemoved) {
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(HBErrorDomain, 1);
  components->setObjectForKeyedSubscript(NS::box(404), HBErrorHTTPStatusCodeKey);
  components->setExtendedRecoveryOptionsCount(2);
  components->setIdentifier(u"save-failed"_qs);
  Ref<NSError> error = components->error();
  EXPECT_EQ(error->httpStatusCode(), 404);
  EXPECT_EQ(error->extendedRecoveryOptionsCount(), 2u);
  EXPECT_EQ(NS::unbox<QString>(error->userInfo()->objectForKey(HBErrorIdentifierErrorKey.string())), u"save-failed"_qs);

  components->setValueForKey(Id(), HBErrorHTTPStatusCodeKey);
  EXPECT_FALSE(components->objectForKeyedSubscript(HBErrorHTTPStatusCodeKey));
  EXPECT_EQ(components->error()->httpStatusCode(), 0);
}

TEST(HBErrorComponents, ALocalizerMustAdoptTheProtocol) {
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(HBErrorDomain, 1);
  EXPECT_THROW(components->setLocalizer(NS::box(1)), HB::ExceptionBox);
  components->setLocalizer(nullptr);
  EXPECT_FALSE(components->localizer());
}

TEST(HBErrorComponents, RecoveryAttempterIsAddedOnlyForRecoveryBlocks) {
  struct Row {
    const char* name;
    bool recoveryBlock, asyncBlock;
  };
  const Row rows[] = {{"none", false, false}, {"sync", true, false}, {"async", false, true}, {"both", true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(HBErrorDomain, 1);
    if (row.recoveryBlock) components->setRecoveryBlock([](const Ref<NSError>&, uint64_t, Ref<NSError>*) { return true; });
    if (row.asyncBlock) {
      components->setAsyncRecoveryBlock(
          [](const Ref<NSError>&, uint64_t, const Id&, bool, HBErrorRecoveryCompletionHandler done) { done(true, nullptr); });
    }
    Ref<NSError> error = components->error();
    const bool expected = row.recoveryBlock || row.asyncBlock;
    EXPECT_EQ(error->recoveryAttempter().get(), expected ? HBErrorRecoveryAttempter::classObject() : nullptr);
    EXPECT_EQ(error->hasRecovery(), expected);
    EXPECT_EQ(bool(error->recoveryBlock()), row.recoveryBlock);
    EXPECT_EQ(bool(error->asyncRecoveryBlock()), row.asyncBlock);
  }
}

TEST(HBErrorComponents, ClearingABlockRemovesItsEntry) {
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(HBErrorDomain, 1);
  components->setRecoveryBlock([](const Ref<NSError>&, uint64_t, Ref<NSError>*) { return true; });
  ASSERT_TRUE(components->recoveryBlock());
  components->setRecoveryBlock(nullptr);
  EXPECT_FALSE(components->valueForKey(HBErrorRecoveryBlockKey));
  EXPECT_FALSE(components->error()->recoveryAttempter());
}

class HBErrorComponentsStackTrace : public testing::Test {
protected:
  void TearDown() override { HBErrorLogStackTraceInUserInfo = false; }
};

TEST_F(HBErrorComponentsStackTrace, OnlyWithTheSwitchOn) {
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(HBErrorDomain, 1);
  EXPECT_FALSE(components->error()->userInfo()->objectForKey(HBErrorStackTraceErrorKey.string()));

  HBErrorLogStackTraceInUserInfo = true;
  Ref<NSError> error = components->error();
  Ref<NSArray> trace = error->userInfo()->objectForKey(HBErrorStackTraceErrorKey.string()).as<NSArray>();
  ASSERT_TRUE(trace);
  ASSERT_GT(trace->count(), 0u);
  for (const Id& line : *trace) {
    ASSERT_TRUE(HB::detail::isString(line));
    EXPECT_FALSE(NS::unbox<QString>(line).contains(u"checkAndCompleteError"_qs));
  }
  // The builder's own frames are dropped: the stack starts at whoever asked for the error,
  // this test, in the test executable rather than the library.
  const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  EXPECT_TRUE(NS::unbox<QString>(trace->firstObject()).contains(executable))
      << qPrintable(NS::unbox<QString>(trace->firstObject()));
}

TEST_F(HBErrorComponentsStackTrace, IsTakenOnlyOnce) {
  HBErrorLogStackTraceInUserInfo = true;
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(HBErrorDomain, 1);
  const Id first = components->error()->userInfo()->objectForKey(HBErrorStackTraceErrorKey.string());
  ASSERT_TRUE(first);
  const Id second = components->error()->userInfo()->objectForKey(HBErrorStackTraceErrorKey.string());
  EXPECT_EQ(first, second);  // the very same array: completing again kept it

  // A copy made from a completed error keeps the original stack too.
  Ref<NSError> copy = NSError::errorWithDomainCodeUserInfo(HBErrorDomain, 1, components->userInfo())
                          ->errorByAppendingUnderlyingError(nullptr);
  EXPECT_EQ(copy->userInfo()->objectForKey(HBErrorStackTraceErrorKey.string()), first);
}

}  // namespace
