// NSError(HBExtensions), NSError(HBErrorDomain): the constructors, origins, combined errors,
// removal and enumeration of underlying errors, the failure tests and recovery.
#include "HBFoundation/Platform/Foundation/NSError.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Errors/HBErrorRecoveryAttempter.h"
#include "HBFoundation/ValueTypes/HBStringLocalizing.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace {

class TestErrorLocalizer : public NSObject, virtual public HBStringLocalizing {
  HB_OBJECT(TestErrorLocalizer, NSObject)
public:
  QString localizedStringForKeyValue(const QString& key, const QString& value) override {
    const auto it = table.find(key);
    return it != table.end() ? it->second : value;
  }
  std::map<QString, QString> table{
      {u"error.multipleErrors.description"_qs, u"Several things went wrong."_qs},
      {u"error.multipleErrors.recovery"_qs, u"See the details."_qs},
      {u"error.open.%@"_qs, u"Could not open %@."_qs},
      {u"Retry"_qs, u"Nochmal"_qs},
  };

protected:
  TestErrorLocalizer() = default;
};
HB_IMPLEMENT_CLASS(TestErrorLocalizer, NSObject) {}

Ref<NSError> makeError(const QString& domain, int64_t code, const Ref<NSDictionary>& userInfo = nullptr) {
  return NSError::errorWithDomainCodeUserInfo(domain, code, userInfo);
}

Ref<NSError> withUnderlying(const QString& domain, int64_t code, const Ref<NSError>& underlying) {
  return makeError(domain, code, NSDictionary::of({{NSUnderlyingErrorKey.string(), underlying}}));
}

QString origin(const Ref<NSError>& error) {
  return NS::unbox<QString>(error->userInfo()->objectForKey(HBErrorOriginErrorKey.string()));
}

// MARK: Constructors

TEST(NSErrorHBExtensions, FormatConstructorsTranslateOnlyWithAContext) {
  Ref<TestErrorLocalizer> localizer = TestErrorLocalizer::alloc();
  Ref<NSError> plain = NSError::errorWithDomainCodeFormat(HBErrorDomain, 40, u"error.open.%@"_qs, u"a.txt"_qs);
  EXPECT_EQ(plain->localizedDescription(), u"error.open.a.txt"_qs);
  EXPECT_EQ(plain->domain(), HBErrorDomain.string());
  EXPECT_EQ(plain->code(), 40);

  Ref<NSError> translated = NSError::errorWithDomainCodeLocalizationContextFormat(HBErrorDomain, 40, localizer,
                                                                                  u"error.open.%@"_qs, u"a.txt"_qs);
  EXPECT_EQ(translated->localizedDescription(), u"Could not open a.txt."_qs);

  Ref<NSError> underlying = makeError(NSPOSIXErrorDomain, ENOENT);
  Ref<NSError> wrapped = NSError::errorWithDomainCodeUnderlyingErrorLocalizationContextFormat(
      HBErrorDomain, 40, underlying, localizer, u"error.open.%@"_qs, u"b"_qs);
  EXPECT_EQ(wrapped->hb_underlyingError(), underlying);
  EXPECT_EQ(wrapped->localizedDescription(), u"Could not open b."_qs);

  const Id affected = NS::box(7);
  Ref<NSError> concerning = NSError::errorWithDomainCodeAffectedObjectLocalizationContextFormat(
      HBErrorDomain, 40, affected, nullptr, u"%@ is broken"_qs, affected);
  EXPECT_EQ(concerning->affectedObject(), affected);
  EXPECT_EQ(concerning->localizedDescription(), u"7 is broken"_qs);
  EXPECT_FALSE(concerning->recoveryAttempter());
}

TEST(NSErrorHBExtensions, TextConstructorsSetWhatTheyName) {
  Ref<TestErrorLocalizer> localizer = TestErrorLocalizer::alloc();
  Ref<NSError> texts = NSError::errorWithDomainCodeLocalizationContextDescriptionFailureReasonRecoverySuggestion(
      HBErrorDomain, 1, localizer, u"Failed"_qs, QString(), u"Retry"_qs);
  EXPECT_EQ(texts->localizedDescription(), u"Failed"_qs);
  EXPECT_TRUE(texts->localizedFailureReason().isNull());
  EXPECT_EQ(texts->localizedRecoverySuggestion(), u"Nochmal"_qs);

  int calls = 0;
  Ref<NSError> withBlock = NSError::errorWithDomainCodeLocalizationContextMessageRecoverySuggestionOptionsBlock(
      HBErrorDomain, 2, localizer, u"Message"_qs, u"Suggestion"_qs, NSArray::of({u"Retry"_qs, u"Cancel"_qs}),
      [&calls](const Ref<NSError>&, uint64_t, Ref<NSError>*) { return ++calls > 0; });
  EXPECT_EQ(withBlock->localizedDescription(), u"Message"_qs);
  EXPECT_EQ(withBlock->localizedRecoverySuggestion(), u"Suggestion"_qs);
  EXPECT_TRUE(withBlock->recoveryOptions()->isEqualToArray(NSArray::of({u"Nochmal"_qs, u"Cancel"_qs})));
  EXPECT_EQ(withBlock->recoveryAttempter().get(), HBErrorRecoveryAttempter::classObject());
  EXPECT_TRUE(withBlock->attemptRecoveryWithOptionIndexNextError(0, nullptr));
  EXPECT_EQ(calls, 1);

  Ref<NSError> withoutBlock = NSError::errorWithDomainCodeLocalizationContextMessageRecoverySuggestionOptionsBlock(
      HBErrorDomain, 2, nullptr, u"Message"_qs, QString(), nullptr, nullptr);
  EXPECT_FALSE(withoutBlock->recoveryAttempter());
  EXPECT_FALSE(withoutBlock->hasRecovery());
  EXPECT_FALSE(withoutBlock->recoveryOptions());

  const Id affected = NS::box(3);
  Ref<NSError> underlying = makeError(NSPOSIXErrorDomain, EIO);
  Ref<NSError> full =
      NSError::errorWithDomainCodeAffectedObjectLocalizationContextMessageRecoverySuggestionOptionsUnderlyingErrorBlock(
          HBErrorDomain, 3, affected, nullptr, u"M"_qs, u"S"_qs, NSArray::of({u"OK"_qs}), underlying, nullptr);
  EXPECT_EQ(full->affectedObject(), affected);
  EXPECT_EQ(full->hb_underlyingError(), underlying);
  EXPECT_FALSE(full->recoveryAttempter());
}

TEST(NSErrorHBExtensions, FixedShapeConstructors) {
  Ref<NSError> posix = NSError::errorWithPOSIXerrno(EACCES);
  EXPECT_TRUE(posix->isInPOSIXDomain());
  EXPECT_EQ(posix->code(), EACCES);
  EXPECT_EQ(posix->localizedDescription(), QString::fromUtf8(std::strerror(EACCES)));

  Ref<NSError> cancelled = NSError::userCancelledErrorWithFormat(u"Cancelled %d"_qs, 2);
  EXPECT_TRUE(cancelled->isEqualToDomainCode(NSCocoaErrorDomain, 3072));
  EXPECT_EQ(cancelled->localizedDescription(), u"Cancelled 2"_qs);
  EXPECT_TRUE(cancelled->isUserCancelledError());

  Ref<NSError> unsupported = NSError::unsupportedErrorWithFormat(u"No %@"_qs, u"way"_qs);
  EXPECT_TRUE(unsupported->isEqualToDomainCode(NSCocoaErrorDomain, 3328));
  EXPECT_EQ(unsupported->localizedDescription(), u"No way"_qs);

  const Id object = Id(u"Timer"_qs);
  Ref<NSError> disposed = NSError::errorForDisposedObject(object);
  EXPECT_TRUE(disposed->isEqualToDomainCode(HBErrorDomain, 11));
  EXPECT_EQ(disposed->localizedDescription(), u"Timer is disposed"_qs);
  EXPECT_EQ(disposed->affectedObject(), object);
}

// MARK: Ensuring errors and origins

TEST(NSErrorHBExtensions, EnsureErrorFillsInTheGenericFailure) {
  Ref<NSError> given = makeError(u"d"_qs, 1);
  EXPECT_EQ(NSError::ensureError(given), given);
  Ref<NSError> made = NSError::ensureError(nullptr);
  EXPECT_TRUE(made->isEqualToDomainCode(HBErrorDomain, 60));
  EXPECT_EQ(made->localizedDescription(), u"The operation failed"_qs);

  Ref<NSError> located = NSError::ensureErrorOriginContext(nullptr, u"/src/Store/Save.cpp:40"_qs, NS::box(5));
  EXPECT_EQ(located->code(), 60);
  EXPECT_EQ(origin(located), u"Save.cpp:40"_qs);
  EXPECT_EQ(NS::unbox<QString>(located->userInfo()->objectForKey(HBErrorContextErrorKey.string())), u"5"_qs);
}

TEST(NSErrorHBExtensions, EnsureErrorOriginKeepsAnExistingOrigin) {
  EXPECT_FALSE(NSError::ensureErrorOriginOriginContext(nullptr, u"a.cpp"_qs, Id()));
  Ref<NSError> none;
  EXPECT_FALSE(NSError::ensureErrorOriginOriginContext(&none, u"a.cpp"_qs, Id()));
  EXPECT_FALSE(none);

  Ref<NSError> error = makeError(u"d"_qs, 1);
  const Ref<NSError> original = error;
  EXPECT_TRUE(NSError::ensureErrorOriginOriginContext(&error, u"/x/y/first.cpp:1"_qs, Id()));
  EXPECT_NE(error, original);  // a copy; the given error is immutable
  EXPECT_EQ(origin(error), u"first.cpp:1"_qs);
  EXPECT_FALSE(error->userInfo()->objectForKey(HBErrorContextErrorKey.string()));

  const Ref<NSError> located = error;
  EXPECT_TRUE(NSError::ensureErrorOriginOriginContext(&error, u"/x/second.cpp:2"_qs, NS::box(1)));
  EXPECT_EQ(error, located);
  EXPECT_EQ(origin(error), u"first.cpp:1"_qs);
}

TEST(NSErrorHBExtensions, OriginsKeepTheLastPathComponent) {
  struct Row {
    const char* path;
    const char* origin;
  };
  const Row rows[] = {
      {"/home/dev/src/HBFoundation/Errors/A.cpp:17", "A.cpp:17"},
      {"B.cpp", "B.cpp"},
      {"folder/", "folder"},  // trailing slashes do not count
      {"/", "/"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    Ref<NSError> error = makeError(u"d"_qs, 1)->errorByAppendingErrorOrigin(QString::fromUtf8(row.path));
    EXPECT_EQ(origin(error), QString::fromUtf8(row.origin));
  }
  Ref<NSError> first = makeError(u"d"_qs, 1)->errorByAppendingErrorOrigin(u"/a/one.cpp"_qs);
  EXPECT_EQ(origin(first->errorByAppendingErrorOrigin(u"/b/two.cpp"_qs)), u"two.cpp"_qs);
  EXPECT_EQ(first->errorByEnsuringErrorOrigin(u"/b/two.cpp"_qs), first);
  EXPECT_EQ(origin(makeError(u"d"_qs, 1)->errorByEnsuringErrorOrigin(u"/b/two.cpp"_qs)), u"two.cpp"_qs);
}

TEST(NSErrorHBExtensions, EnsureErrorWithErrors) {
  Ref<NSError> empty = NSError::ensureErrorWithErrorsOrigin(NSArray::array(), u"/src/Sync.cpp:9"_qs);
  EXPECT_TRUE(empty->isEqualToDomainCode(HBErrorDomain, 60));
  EXPECT_EQ(empty->localizedDescription(), u"The operation failed"_qs);
  EXPECT_EQ(origin(empty), u"Sync.cpp:9"_qs);
  EXPECT_TRUE(NSError::ensureErrorWithErrorsOrigin(nullptr, u"x"_qs)->isEqualToDomainCode(HBErrorDomain, 60));

  // One error comes back itself, given an origin only when it had none.
  Ref<NSError> bare = makeError(u"d"_qs, 1);
  Ref<NSError> fromBare = NSError::ensureErrorWithErrorsOrigin(NSArray::of({bare}), u"/src/Sync.cpp:9"_qs);
  EXPECT_TRUE(fromBare->isEqualToDomainCode(u"d"_qs, 1));
  EXPECT_EQ(origin(fromBare), u"Sync.cpp:9"_qs);
  Ref<NSError> located = bare->errorByAppendingErrorOrigin(u"Earlier.cpp:3"_qs);
  EXPECT_EQ(NSError::ensureErrorWithErrorsOrigin(NSArray::of({located}), u"/src/Sync.cpp:9"_qs), located);

  Ref<NSError> two = NSError::ensureErrorWithErrorsOrigin(NSArray::of({bare, located}), u"/src/Sync.cpp:9"_qs);
  EXPECT_TRUE(two->isEqualToDomainCode(HBErrorDomain, 61));
  EXPECT_EQ(two->localizedDescription(), u"The operation failed with multiple errors"_qs);
  EXPECT_EQ(origin(two), u"Sync.cpp:9"_qs);
  EXPECT_EQ(two->hb_underlyingErrors()->count(), 2u);
}

// MARK: Combined errors

TEST(NSErrorHBExtensions, SingleErrorWithErrorsLocalizer) {
  Ref<NSError> a = makeError(u"d"_qs, 1), b = makeError(u"d"_qs, 2);
  EXPECT_FALSE(NSError::singleErrorWithErrorsLocalizer(nullptr, nullptr));
  EXPECT_FALSE(NSError::singleErrorWithErrorsLocalizer(NSArray::array(), nullptr));
  EXPECT_EQ(NSError::singleErrorWithErrorsLocalizer(NSArray::of({a}), nullptr), a);

  Ref<NSError> keys = NSError::singleErrorWithErrorsLocalizer(NSArray::of({a, b}), nullptr);
  EXPECT_TRUE(keys->isEqualToDomainCode(HBErrorDomain, 61));
  EXPECT_EQ(keys->localizedDescription(), u"error.multipleErrors.description"_qs);
  EXPECT_EQ(keys->localizedRecoverySuggestion(), u"error.multipleErrors.recovery"_qs);
  EXPECT_TRUE(keys->hb_underlyingErrors()->isEqualToArray(NSArray::of({a, b})));

  Ref<NSError> texts = NSError::singleErrorWithErrorsLocalizer(NSArray::of({a, b}), TestErrorLocalizer::alloc());
  EXPECT_EQ(texts->localizedDescription(), u"Several things went wrong."_qs);
  EXPECT_EQ(texts->localizedRecoverySuggestion(), u"See the details."_qs);
}

TEST(NSErrorHBExtensions, SingleErrorWithErrorsFormat) {
  Ref<NSError> a = makeError(u"d"_qs, 1), b = makeError(u"d"_qs, 2);
  EXPECT_FALSE(NSError::singleErrorWithErrorsLocalizationContextFormat(nullptr, nullptr, u"x"_qs));
  EXPECT_EQ(NSError::singleErrorWithErrorsLocalizationContextFormat(NSArray::of({a}), nullptr, u"x"_qs), a);
  Ref<NSError> both = NSError::singleErrorWithErrorsLocalizationContextFormat(
      NSArray::of({a, b}), TestErrorLocalizer::alloc(), u"error.open.%@"_qs, u"c"_qs);
  EXPECT_TRUE(both->isEqualToDomainCode(HBErrorDomain, 61));
  EXPECT_EQ(both->localizedDescription(), u"Could not open c."_qs);
  EXPECT_EQ(both->hb_underlyingErrors()->count(), 2u);
}

TEST(NSErrorHBExtensions, UnderlyingErrorsPutTheSingleOneFirst) {
  Ref<NSError> single = makeError(u"d"_qs, 1), x = makeError(u"d"_qs, 2), y = makeError(u"d"_qs, 3);
  EXPECT_EQ(makeError(u"d"_qs, 0)->hb_underlyingErrors()->count(), 0u);
  EXPECT_TRUE(withUnderlying(u"d"_qs, 0, single)->hb_underlyingErrors()->isEqualToArray(NSArray::of({single})));
  Ref<NSError> listOnly = makeError(u"d"_qs, 0, NSDictionary::of({{HBUnderlyingErrorsKey.string(), NSArray::of({x, y})}}));
  EXPECT_TRUE(listOnly->hb_underlyingErrors()->isEqualToArray(NSArray::of({x, y})));
  Ref<NSError> both = makeError(
      u"d"_qs, 0,
      NSDictionary::of({{NSUnderlyingErrorKey.string(), single}, {HBUnderlyingErrorsKey.string(), NSArray::of({x, y})}}));
  EXPECT_TRUE(both->hb_underlyingErrors()->isEqualToArray(NSArray::of({single, x, y})));

  Ref<NSError> replaced = withUnderlying(u"d"_qs, 0, single)->errorByAppendingUnderlyingError(x);
  EXPECT_EQ(replaced->hb_underlyingError(), x);
  EXPECT_EQ(replaced->hb_underlyingErrors()->count(), 1u);
}

// A code-61 error over a, b and c, where a has an underlying error of its own.
struct RemovalRow {
  const char* name;
  std::vector<int64_t> removedCodes;  // the predicate removes errors with these codes
  int64_t receiverCode;               // 61, or another code for a receiver that is not combined
  const char* expected;               // "nil", "same", "one", "copy"
  std::vector<int64_t> remaining;     // underlying codes of the copy, or the code of the one left
};

void PrintTo(const RemovalRow& row, std::ostream* os) { *os << row.name; }

class NSErrorRemoval : public testing::TestWithParam<RemovalRow> {};

TEST_P(NSErrorRemoval, FollowsTheTable) {
  const RemovalRow& row = GetParam();
  Ref<NSError> nested = makeError(u"d"_qs, 9);
  Ref<NSError> a = withUnderlying(u"d"_qs, 1, nested), b = makeError(u"d"_qs, 2), c = makeError(u"d"_qs, 3);
  Ref<NSError> receiver =
      makeError(HBErrorDomain, row.receiverCode, NSDictionary::of({{HBUnderlyingErrorsKey.string(), NSArray::of({a, b, c})}}));
  std::vector<int64_t> tested;
  Ref<NSError> result = receiver->errorByRemovingErrorsUsingPredicate([&](const Ref<NSError>& error) {
    tested.push_back(error->code());
    for (int64_t code : row.removedCodes) {
      if (error->code() == code) return true;
    }
    return false;
  });
  EXPECT_EQ(std::count(tested.begin(), tested.end(), 9), 0);  // direct underlying errors only
  const std::string expected = row.expected;
  if (expected == "nil") {
    EXPECT_FALSE(result);
  } else if (expected == "same") {
    EXPECT_EQ(result, receiver);
  } else if (expected == "one") {
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code(), row.remaining.front());
    EXPECT_NE(result, receiver);
  } else {
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isEqualToDomainCode(HBErrorDomain, 61));
    std::vector<int64_t> codes;
    const Ref<NSArray> underlying = result->hb_underlyingErrors();
    for (const Id& e : *underlying) codes.push_back(e.as<NSError>()->code());
    EXPECT_EQ(codes, row.remaining);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NSErrorRemoval,
    testing::Values(RemovalRow{"ReceiverRemoved", {61}, 61, "nil", {}},
                    RemovalRow{"NotCombinedStays", {1, 2, 3}, 60, "same", {}},  // its list is not looked at
                    RemovalRow{"NothingRemoved", {7}, 61, "same", {}},
                    RemovalRow{"NestedNotRemoved", {9}, 61, "same", {}},
                    RemovalRow{"AllRemoved", {1, 2, 3}, 61, "nil", {}},
                    RemovalRow{"OneLeftIsThatError", {1, 3}, 61, "one", {2}},
                    RemovalRow{"TwoLeftAreACopy", {2}, 61, "copy", {1, 3}}),
    [](const testing::TestParamInfo<RemovalRow>& info) { return std::string(info.param.name); });

TEST(NSErrorHBExtensions, RemovingFromTwoLeavesTheOtherErrorItself) {
  Ref<NSError> keep = makeError(u"d"_qs, 1), drop = makeError(u"d"_qs, 2);
  Ref<NSError> combined = NSError::singleErrorWithErrorsLocalizer(NSArray::of({keep, drop}), nullptr);
  EXPECT_EQ(combined->errorByRemovingErrorsUsingPredicate([&](const Ref<NSError>& e) { return e == drop; }), keep);
}

TEST(NSErrorHBExtensions, RecursiveEnumerationIsDepthFirstAndStops) {
  //        root
  //      /   |   \        (the single underlying error first, then the list)
  //     a    b    c
  //     |         |
  //     a1        c1
  Ref<NSError> a1 = makeError(u"a1"_qs, 0), c1 = makeError(u"c1"_qs, 0);
  Ref<NSError> a = withUnderlying(u"a"_qs, 0, a1), b = makeError(u"b"_qs, 0), c = withUnderlying(u"c"_qs, 0, c1);
  Ref<NSError> root = makeError(
      u"root"_qs, 0,
      NSDictionary::of({{NSUnderlyingErrorKey.string(), a}, {HBUnderlyingErrorsKey.string(), NSArray::of({b, c})}}));

  QStringList seen;
  EXPECT_TRUE(root->recursivelyEnumerateErrorsIncludingReceiverUsingBlock(
      true, [&](const Ref<NSError>& e, bool&) { seen << e->domain(); }));
  EXPECT_EQ(seen, QStringList({u"root"_qs, u"a"_qs, u"a1"_qs, u"b"_qs, u"c"_qs, u"c1"_qs}));

  seen.clear();
  EXPECT_TRUE(root->recursivelyEnumerateUnderlyingErrorsUsingBlock([&](const Ref<NSError>& e, bool&) { seen << e->domain(); }));
  EXPECT_EQ(seen, QStringList({u"a"_qs, u"a1"_qs, u"b"_qs, u"c"_qs, u"c1"_qs}));

  for (const char* stopAt : {"root", "a1", "c1"}) {
    SCOPED_TRACE(stopAt);
    seen.clear();
    EXPECT_FALSE(root->recursivelyEnumerateErrorsIncludingReceiverUsingBlock(true, [&](const Ref<NSError>& e, bool& stop) {
      seen << e->domain();
      stop = e->domain() == QString::fromUtf8(stopAt);
    }));
    EXPECT_EQ(seen.last(), QString::fromUtf8(stopAt));  // nothing after the stop
  }
}

// MARK: Texts and copies

TEST(NSErrorHBExtensions, UserPresentableDescription) {
  struct Row {
    const char* name;
    const char* description;
    const char* reason;
    const char* suggestion;
    const char* expected;  // nullptr: nil
  };
  const Row rows[] = {
      {"AllThree", "Could not save.", "Disk full.", "Free space.", "Could not save. Disk full. Free space."},
      {"ReasonRepeatsDescription", "Could not save.", "Could not save.", nullptr, "Could not save."},
      {"SuggestionRepeatsReason", nullptr, "Disk full.", "Disk full.", "Disk full."},
      {"OnlySuggestion", nullptr, nullptr, "Free space.", "Free space."},
      {"None", nullptr, nullptr, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto text = [](const char* t) { return t ? QString::fromUtf8(t) : QString(); };
    Ref<NSError> error = NSError::errorWithDomainCodeLocalizationContextDescriptionFailureReasonRecoverySuggestion(
        u"d"_qs, 1, nullptr, text(row.description), text(row.reason), text(row.suggestion));
    const QString presented = error->userPresentableDescription();
    if (!row.expected) {
      EXPECT_TRUE(presented.isNull());
    } else {
      EXPECT_EQ(presented, QString::fromUtf8(row.expected));
    }
  }
}

TEST(NSErrorHBExtensions, EncodableErrorKeepsOnlyTheDescription) {
  Ref<NSError> rich = NSError::errorWithDomainCodeLocalizationContextMessageRecoverySuggestionOptionsBlock(
      u"d"_qs, 4, nullptr, u"Message"_qs, u"Suggestion"_qs, NSArray::of({u"OK"_qs}),
      [](const Ref<NSError>&, uint64_t, Ref<NSError>*) { return true; });
  Ref<NSError> encodable = rich->encodableError();
  EXPECT_TRUE(encodable->isSimilarToError(rich));
  EXPECT_EQ(encodable->userInfo()->count(), 1u);
  EXPECT_EQ(encodable->localizedDescription(), u"Message"_qs);
  EXPECT_FALSE(encodable->hasRecovery());
}

TEST(NSErrorHBExtensions, AppendingUserInfoLetsTheGivenEntriesWin) {
  Ref<NSError> error = makeError(u"d"_qs, 1, NSDictionary::of({{u"a"_qs, NS::box(1)}, {u"b"_qs, NS::box(2)}}));
  Ref<NSError> merged = error->errorByAppendingUserInfo(NSDictionary::of({{u"b"_qs, NS::box(20)}, {u"c"_qs, NS::box(3)}}));
  EXPECT_TRUE(merged->isEqualToDomainCode(u"d"_qs, 1));
  EXPECT_TRUE(NS::isEqual(merged->userInfo(),
                          NSDictionary::of({{u"a"_qs, NS::box(1)}, {u"b"_qs, NS::box(20)}, {u"c"_qs, NS::box(3)}})));
  EXPECT_EQ(error->userInfo()->count(), 2u);
  EXPECT_TRUE(NS::isEqual(error->errorByAppendingUserInfo(nullptr)->userInfo(), error->userInfo()));
}

// MARK: Failure tests

struct ClassificationRow {
  const char* name;
  Ref<NSError> error;
  bool noSuchFile, fileExists, notADirectory, resourceBusy, transient;
};

TEST(NSErrorHBExtensions, FailureTestsGoByDomainAndName) {
  const Ref<NSError> eagain = makeError(NSPOSIXErrorDomain, EAGAIN);
  const ClassificationRow rows[] = {
      {"CocoaNoSuchFile", makeError(NSCocoaErrorDomain, 4), true, false, false, false, false},
      {"CocoaReadNoSuchFile", makeError(NSCocoaErrorDomain, 260), true, false, false, false, false},
      {"POSIXNoEntry", makeError(NSPOSIXErrorDomain, ENOENT), true, false, false, false, false},
      {"OtherDomainCode2", makeError(u"d"_qs, 2), false, false, false, false, false},
      {"CocoaFileExists", makeError(NSCocoaErrorDomain, 516), false, true, false, false, false},
      {"POSIXExists", makeError(NSPOSIXErrorDomain, EEXIST), false, true, false, false, false},
      {"CocoaCode17", makeError(NSCocoaErrorDomain, 17), false, false, false, false, false},
      {"POSIXNotDir", makeError(NSPOSIXErrorDomain, ENOTDIR), false, false, true, false, false},
      {"WrappedNotDir", withUnderlying(NSCocoaErrorDomain, 512, makeError(NSPOSIXErrorDomain, ENOTDIR)), false,
       false, true, false, false},
      // In the POSIX domain another code is the answer; the underlying error is not asked.
      {"POSIXOtherOverNotDir", withUnderlying(NSPOSIXErrorDomain, EIO, makeError(NSPOSIXErrorDomain, ENOTDIR)), false,
       false, false, false, false},
      {"POSIXBusy", makeError(NSPOSIXErrorDomain, EBUSY), false, false, false, true, true},
      {"WrappedBusy", withUnderlying(u"d"_qs, 1, makeError(NSPOSIXErrorDomain, EBUSY)), false, false, false, true,
       true},
      {"POSIXDeadlock", makeError(NSPOSIXErrorDomain, EDEADLK), false, false, false, false, true},
      {"POSIXAgain", eagain, false, false, false, false, true},
      {"POSIXTimedOut", makeError(NSPOSIXErrorDomain, ETIMEDOUT), false, false, false, false, true},
      {"POSIXNoMemory", makeError(NSPOSIXErrorDomain, 12), false, false, false, false, false},
      // The platform's 60 (its ETIMEDOUT) is ENOSTR on Linux: not transient.
      {"Linux60", makeError(NSPOSIXErrorDomain, 60), false, false, false, false, false},
      {"CocoaOverPlatformEAGAIN", withUnderlying(NSCocoaErrorDomain, 256, eagain), false, false, false, false, true},
      {"DeeplyWrappedAgain", withUnderlying(u"d"_qs, 1, withUnderlying(u"d"_qs, 2, eagain)), false, false, false,
       false, true},
      {"TransientInListOnly",
       makeError(u"d"_qs, 1, NSDictionary::of({{HBUnderlyingErrorsKey.string(), NSArray::of({eagain})}})), false,
       false, false, false, false},
  };
  for (const ClassificationRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.error->isNoSuchFileError(), row.noSuchFile);
    EXPECT_EQ(row.error->isFileExistsError(), row.fileExists);
    EXPECT_EQ(row.error->isNotADirectoryError(), row.notADirectory);
    EXPECT_EQ(row.error->isPOSIXResourceBusyError(), row.resourceBusy);
    EXPECT_EQ(row.error->isFileSystemTransientError(), row.transient);
  }
}

TEST(NSErrorHBExtensions, DomainTests) {
  Ref<NSError> own = makeError(HBErrorDomain, 1);
  Ref<NSError> sync = makeError(u"hollbeck.HBSync.ErrorDomain"_qs, 1);
  Ref<NSError> lookalike = makeError(u"hollbeckx.Domain"_qs, 1);
  EXPECT_TRUE(own->isInHBDomain());
  EXPECT_TRUE(own->isInAnyHBDomain());
  EXPECT_FALSE(sync->isInHBDomain());
  EXPECT_TRUE(sync->isInAnyHBDomain());
  EXPECT_FALSE(lookalike->isInAnyHBDomain());
  EXPECT_TRUE(makeError(NSCocoaErrorDomain, 1)->isInCocoaDomain());
  EXPECT_TRUE(makeError(NSURLErrorDomain, -1001)->isInURLErrorDomain());
  EXPECT_FALSE(makeError(NSURLErrorDomain, -1001)->isInPOSIXDomain());

  EXPECT_TRUE(own->isSimilarToError(makeError(HBErrorDomain, 1, NSDictionary::of({{u"k"_qs, NS::box(1)}}))));
  EXPECT_FALSE(own->isSimilarToError(makeError(HBErrorDomain, 2)));
  EXPECT_FALSE(own->isSimilarToError(nullptr));
  EXPECT_TRUE(own->isEqualToDomainCode(HBErrorDomain, 1));
  EXPECT_FALSE(own->isEqualToDomainCode(NSCocoaErrorDomain, 1));
}

TEST(NSErrorHBExtensions, UserCancelledByCodeOrFlag) {
  EXPECT_TRUE(makeError(NSCocoaErrorDomain, 3072)->isUserCancelledError());
  EXPECT_FALSE(makeError(HBErrorDomain, 3072)->isUserCancelledError());
  auto flagged = [](const Id& flag) {
    return makeError(u"d"_qs, 1, NSDictionary::of({{HBErrorUserDidCancelKey.string(), flag}}));
  };
  EXPECT_TRUE(flagged(NSNumber::yes())->isUserCancelledError());
  EXPECT_FALSE(flagged(NSNumber::no())->isUserCancelledError());
  EXPECT_FALSE(flagged(Id(u"YES"_qs))->isUserCancelledError());  // not a boolean number
}

// MARK: Recovery

// A foreign attempter with only the synchronous form, or with the delegate form as well.
class TestForeignAttempter : public NSObject {
  HB_OBJECT(TestForeignAttempter, NSObject)
public:
  bool attemptRecoveryFromErrorOptionIndex(const Ref<NSError>& error, uint64_t optionIndex) {
    syncCalls.push_back(optionIndex);
    return answer;
  }
  std::vector<uint64_t> syncCalls;
  bool answer = true;

protected:
  TestForeignAttempter() = default;
};
HB_IMPLEMENT_CLASS(TestForeignAttempter, NSObject) {
  HB_METHOD(b, "attemptRecoveryFromError:optionIndex:", TestForeignAttempter, attemptRecoveryFromErrorOptionIndex);
}

class TestForeignDelegateAttempter : public TestForeignAttempter {
  HB_OBJECT(TestForeignDelegateAttempter, TestForeignAttempter)
public:
  // Answers later: keeps what it needs to call the delegate back.
  void attemptRecoveryFromErrorOptionIndexDelegateDidRecoverSelectorContextInfo(const Ref<NSError>& error,
                                                                               uint64_t optionIndex, const Id& delegate,
                                                                               const QString& selector,
                                                                               const Id& contextInfo) {
    pendingDelegate = delegate;
    pendingSelector = selector;
    pendingContext = contextInfo;
    delegateCalls.push_back(optionIndex);
  }
  void finish(bool success) {
    pendingDelegate->perform<void>(NSSelectorFromString(pendingSelector), success, pendingContext);
  }
  std::vector<uint64_t> delegateCalls;
  Id pendingDelegate;
  QString pendingSelector;
  Id pendingContext;

protected:
  TestForeignDelegateAttempter() = default;
};
HB_IMPLEMENT_CLASS(TestForeignDelegateAttempter, TestForeignAttempter) {
  HB_METHOD(b, "attemptRecoveryFromError:optionIndex:delegate:didRecoverSelector:contextInfo:",
            TestForeignDelegateAttempter, attemptRecoveryFromErrorOptionIndexDelegateDidRecoverSelectorContextInfo);
}

// Records which block ran, and lets each answer as told.
struct RecoveryLog {
  std::vector<QString> calls;
  bool syncAnswer = true;
  bool asyncAnswer = true;
  bool asyncCompletes = true;
  Ref<NSError> next = makeError(u"next"_qs, 1);
  HBErrorRecoveryCompletionHandler heldCompletion;
};

Ref<NSError> errorWithBlocks(RecoveryLog& log, bool withSync, bool withAsync) {
  Ref<HBErrorComponents> components = HBErrorComponents::componentsWithDomainCode(HBErrorDomain, 1);
  if (withSync) {
    components->setRecoveryBlock([&log](const Ref<NSError>&, uint64_t index, Ref<NSError>* next) {
      log.calls.push_back(u"sync %1"_qs.arg(index));
      if (next) *next = log.next;
      return log.syncAnswer;
    });
  }
  if (withAsync) {
    components->setAsyncRecoveryBlock([&log](const Ref<NSError>&, uint64_t index, const Id& sender, bool synchronous,
                                             HBErrorRecoveryCompletionHandler done) {
      log.calls.push_back(u"async %1 %2 %3"_qs.arg(index).arg(synchronous ? u"sync"_qs : u"later"_qs)
                              .arg(NS::description(sender)));
      if (!log.asyncCompletes) {
        log.heldCompletion = std::move(done);  // breaks its promise: completes only later
        return;
      }
      if (synchronous) {
        done(log.asyncAnswer, log.next);
      } else {
        log.heldCompletion = std::move(done);  // completes later
      }
    });
  }
  return components->error();
}

TEST(NSErrorRecovery, WithoutRecoveryFailsButRecordsTheIndex) {
  Ref<NSError> error = makeError(u"d"_qs, 1);
  EXPECT_EQ(error->lastChosenRecoveryOptionIndex(), 0u);
  Ref<NSError> next = makeError(u"untouched"_qs, 0);
  EXPECT_FALSE(error->attemptRecoveryWithOptionIndexNextError(3, &next));
  EXPECT_EQ(next->domain(), u"untouched"_qs);
  EXPECT_EQ(error->lastChosenRecoveryOptionIndex(), 3u);

  std::vector<std::pair<bool, Ref<NSError>>> outcomes;
  error->attemptRecoveryWithOptionIndexSenderCompletionHandler(
      5, nullptr, [&](bool success, const Ref<NSError>& n) { outcomes.push_back({success, n}); });
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].first);
  EXPECT_FALSE(outcomes[0].second);
  EXPECT_EQ(error->lastChosenRecoveryOptionIndex(), 5u);
  error->attemptRecoveryWithOptionIndexSenderCompletionHandler(6, nullptr, nullptr);  // nil handler is fine
  EXPECT_EQ(error->lastChosenRecoveryOptionIndex(), 6u);
}

TEST(NSErrorRecovery, TheLastChosenIndexIsAnAssociatedCopiedNumber) {
  Ref<NSError> error = makeError(u"d"_qs, 1);
  error->setLastChosenRecoveryOptionIndex(uint64_t(1) << 40);
  EXPECT_EQ(error->lastChosenRecoveryOptionIndex(), uint64_t(1) << 40);
  EXPECT_EQ(makeError(u"d"_qs, 1)->lastChosenRecoveryOptionIndex(), 0u);  // per error object
}

TEST(NSErrorRecovery, SynchronousPrefersTheRecoveryBlock) {
  RecoveryLog log;
  Ref<NSError> error = errorWithBlocks(log, true, true);
  Ref<NSError> next;
  EXPECT_TRUE(error->attemptRecoveryWithOptionIndexNextError(2, &next));
  EXPECT_EQ(log.calls, std::vector<QString>{u"sync 2"_qs});
  EXPECT_EQ(next, log.next);
}

TEST(NSErrorRecovery, AsynchronousPrefersTheAsynchronousBlock) {
  RecoveryLog log;
  Ref<NSError> error = errorWithBlocks(log, true, true);
  std::vector<std::pair<bool, Ref<NSError>>> outcomes;
  error->attemptRecoveryWithOptionIndexSenderCompletionHandler(
      1, Id(u"button"_qs), [&](bool success, const Ref<NSError>& n) { outcomes.push_back({success, n}); });
  EXPECT_EQ(log.calls, std::vector<QString>{u"async 1 later button"_qs});
  EXPECT_TRUE(outcomes.empty());  // the caller waits for the completion
  ASSERT_TRUE(log.heldCompletion);
  log.heldCompletion(false, log.next);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].first);
  EXPECT_EQ(outcomes[0].second, log.next);
}

TEST(NSErrorRecovery, SynchronousFallsBackToTheAsynchronousBlock) {
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    RecoveryLog log;
    log.asyncAnswer = answer;
    Ref<NSError> error = errorWithBlocks(log, false, true);
    Ref<NSError> next;
    EXPECT_EQ(error->attemptRecoveryWithOptionIndexNextError(4, &next), answer);
    EXPECT_EQ(log.calls, std::vector<QString>{u"async 4 sync (null)"_qs});
    EXPECT_EQ(next, log.next);
    EXPECT_EQ(error->attemptRecoveryWithOptionIndexNextError(4, nullptr), answer);  // no pointer: fine
  }

  // A block that breaks its promise counts as failed; its late completion writes nowhere.
  RecoveryLog late;
  late.asyncCompletes = false;
  Ref<NSError> next;
  EXPECT_FALSE(errorWithBlocks(late, false, true)->attemptRecoveryWithOptionIndexNextError(0, &next));
  EXPECT_FALSE(next);
  ASSERT_TRUE(late.heldCompletion);
  late.heldCompletion(true, late.next);
  EXPECT_FALSE(next);
}

TEST(NSErrorRecovery, AsynchronousFallsBackToTheRecoveryBlock) {
  RecoveryLog log;
  log.syncAnswer = false;
  Ref<NSError> error = errorWithBlocks(log, true, false);
  std::vector<std::pair<bool, Ref<NSError>>> outcomes;
  error->attemptRecoveryWithOptionIndexSenderCompletionHandler(
      7, nullptr, [&](bool success, const Ref<NSError>& n) { outcomes.push_back({success, n}); });
  EXPECT_EQ(log.calls, std::vector<QString>{u"sync 7"_qs});
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].first);
  EXPECT_EQ(outcomes[0].second, log.next);
}

TEST(NSErrorRecovery, AForeignAttempterWinsOverBlocks) {
  RecoveryLog log;
  Ref<TestForeignAttempter> attempter = TestForeignAttempter::alloc();
  attempter->answer = false;
  Ref<NSError> error = errorWithBlocks(log, true, true)->errorByAppendingUserInfo(
      NSDictionary::of({{NSRecoveryAttempterErrorKey.string(), attempter}}));
  ASSERT_EQ(error->recoveryAttempter(), attempter);
  EXPECT_TRUE(error->hasRecovery());

  EXPECT_FALSE(error->attemptRecoveryWithOptionIndexNextError(1, nullptr));
  // Without the delegate form the asynchronous path asks the synchronous one.
  std::vector<std::pair<bool, Ref<NSError>>> outcomes;
  error->attemptRecoveryWithOptionIndexSenderCompletionHandler(
      2, nullptr, [&](bool success, const Ref<NSError>& n) { outcomes.push_back({success, n}); });
  EXPECT_EQ(attempter->syncCalls, (std::vector<uint64_t>{1, 2}));
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].first);
  EXPECT_FALSE(outcomes[0].second);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(error->lastChosenRecoveryOptionIndex(), 2u);
}

TEST(NSErrorRecovery, AForeignAttempterAnswersTheDelegateForm) {
  Ref<TestForeignDelegateAttempter> attempter = TestForeignDelegateAttempter::alloc();
  Ref<NSError> error = makeError(u"d"_qs, 1, NSDictionary::of({{NSRecoveryAttempterErrorKey.string(), attempter}}));
  std::vector<std::pair<bool, Ref<NSError>>> outcomes;
  error->attemptRecoveryWithOptionIndexSenderCompletionHandler(
      3, nullptr, [&](bool success, const Ref<NSError>& n) { outcomes.push_back({success, n}); });
  EXPECT_EQ(attempter->delegateCalls, std::vector<uint64_t>{3});
  EXPECT_TRUE(attempter->syncCalls.empty());
  EXPECT_EQ(attempter->pendingDelegate, error);
  EXPECT_EQ(attempter->pendingSelector, u"didAttemptErrorRecovery:contextInfo:"_qs);
  EXPECT_TRUE(outcomes.empty());

  attempter->finish(true);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].first);
  EXPECT_FALSE(outcomes[0].second);
  attempter->finish(false);  // the handler was released after the first callback
  EXPECT_EQ(outcomes.size(), 1u);

  // Synchronous recovery still uses the synchronous form.
  EXPECT_TRUE(error->attemptRecoveryWithOptionIndexNextError(4, nullptr));
  EXPECT_EQ(attempter->syncCalls, std::vector<uint64_t>{4});
  attempter->pendingDelegate = nullptr;  // the error holds the attempter: do not keep it in return
}

TEST(NSErrorRecovery, TheDelegateCallbackIgnoresAForeignContext) {
  Ref<NSError> error = makeError(u"d"_qs, 1);
  EXPECT_TRUE(error->respondsToSelector(HB_SEL("didAttemptErrorRecovery:contextInfo:")));
  error->perform<void>(HB_SEL("didAttemptErrorRecovery:contextInfo:"), true, NS::box(1));
  error->didAttemptErrorRecoveryContextInfo(false, nullptr);
}

}  // namespace
