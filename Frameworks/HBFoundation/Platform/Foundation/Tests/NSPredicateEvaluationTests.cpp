// NSPredicate evaluation over small objects: operators, key paths and collections, ANY/ALL,
// string options in en_US with non-ASCII text, the nil rules, substitution variables,
// filtering collections and block predicates.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSComparisonPredicate.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExpression.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class PredicatePerson : public NSObject {
  HB_OBJECT(PredicatePerson, NSObject)
public:
  HB_PROPERTY(QString, "name", name, setName)
  HB_PROPERTY(QString, "city", city, setCity)
  HB_PROPERTY(Ref<NSNumber>, "age", age, setAge)
  HB_PROPERTY(double, "score", score, setScore)
  HB_PROPERTY(bool, "done", isDone, setDone)
  HB_PROPERTY(Ref<NSDate>, "date", date, setDate)
  HB_PROPERTY(Ref<NSArray>, "labels", labels, setLabels)
  HB_PROPERTY(Ref<NSSet>, "children", children, setChildren)
  HB_PROPERTY(Ref<PredicatePerson>, "parent", parent, setParent)
  // Reached by FUNCTION(SELF, 'greeting:', …) and custom selectors through the method table.
  QString greeting(const QString& salutation) { return salutation + u' ' + name(); }
  bool isNamed(const QString& other) { return name() == other; }

  static Ref<PredicatePerson> make(const QString& name, int age) {
    Ref<PredicatePerson> p = alloc();
    p->setName(name);
    p->setAge(NSNumber::numberWithInt(age));
    return p;
  }

protected:
  PredicatePerson() = default;
};

HB_IMPLEMENT_CLASS(PredicatePerson, NSObject) {
  b.property("name", &PredicatePerson::name, &PredicatePerson::setName);
  b.property("city", &PredicatePerson::city, &PredicatePerson::setCity);
  b.property("age", &PredicatePerson::age, &PredicatePerson::setAge);
  b.property("score", &PredicatePerson::score, &PredicatePerson::setScore);
  b.property("done", &PredicatePerson::isDone, &PredicatePerson::setDone);
  b.property("date", &PredicatePerson::date, &PredicatePerson::setDate);
  b.property("labels", &PredicatePerson::labels, &PredicatePerson::setLabels);
  b.property("children", &PredicatePerson::children, &PredicatePerson::setChildren);
  b.property("parent", &PredicatePerson::parent, &PredicatePerson::setParent);
  HB_METHOD(b, "greeting:", PredicatePerson, greeting);
  HB_METHOD(b, "isNamed:", PredicatePerson, isNamed);
}

// Alice (30, Zürich) has a parent Root and two children, Bob (5) and Bea (10).
class NSPredicateEvaluation : public testing::Test {
protected:
  void SetUp() override {
    root_ = PredicatePerson::make(u"Root"_qs, 60);
    alice_ = PredicatePerson::make(u"Alice"_qs, 30);
    alice_->setCity(u"Zürich"_qs);
    alice_->setScore(2.5);
    alice_->setDone(true);
    alice_->setDate(NSDate::dateWithTimeIntervalSinceReferenceDate(100));
    alice_->setLabels(NSArray::of({Id(u"red"_qs), Id(u"Grün"_qs)}));
    alice_->setParent(root_);
    bob_ = PredicatePerson::make(u"Bob"_qs, 5);
    bea_ = PredicatePerson::make(u"Bea"_qs, 10);
    alice_->setChildren(NSSet::of({bob_, bea_}));
  }

  bool holds(const QString& format, const Id& object) {
    return NSPredicate::predicateWithFormat(format)->evaluateWithObject(object);
  }

  Ref<PredicatePerson> root_, alice_, bob_, bea_;
};

struct EvaluationRow {
  const char* format;
  bool expected;
};

void checkRows(NSPredicateEvaluation& test, const Id& object, std::initializer_list<EvaluationRow> rows,
               const std::function<bool(const QString&, const Id&)>& holds) {
  for (const EvaluationRow& row : rows) {
    SCOPED_TRACE(row.format);
    try {
      EXPECT_EQ(holds(QString::fromUtf8(row.format), object), row.expected);
    } catch (const HB::ExceptionBox& e) {
      ADD_FAILURE() << "raised " << e.what();
    }
  }
}

#define CHECK_ROWS(object, ...) \
  checkRows(*this, object, {__VA_ARGS__}, [this](const QString& f, const Id& o) { return holds(f, o); })

TEST_F(NSPredicateEvaluation, ComparisonsOfNumbersDatesAndStrings) {
  CHECK_ROWS(alice_,
             {"age == 30", true},
             {"age == 30.0", true},            // numbers compare numerically across kinds
             {"age = 31", false},
             {"age != 31", true},
             {"age < 31 AND age <= 30 AND age > 29 AND age >= 30", true},
             {"score > 2 AND score < 3", true},
             {"done == YES AND done == 1 AND done != NO", true},
             {"date == CAST(100, 'NSDate')", true},  // dates by interval
             {"date < CAST(100.5, 'NSDate')", true},
             {"name == 'Alice'", true},
             {"name == 'alice'", false},
             {"name < 'Bob'", true},
             {"name < 'b'", true},             // UTF-16 order without options: 'A' before 'b'
             {"name > 'B'", false},
             {"name == 30", false},            // a string never equals a number
             {"name < 30", false},             // nor orders against one
             {"age BETWEEN {30, 40}", true},   // inclusive at both ends
             {"age BETWEEN {20, 30}", true},
             {"age BETWEEN {31, 40}", false},
             {"age IN {29, 30}", true},
             {"age IN {29, 31}", false},
             {"name IN {'Bob', 'Alice'}", true},
             {"'lic' IN name", true},          // IN over a string is a substring test
             {"name CONTAINS 'lic'", true},
             {"labels CONTAINS 'red'", true},  // CONTAINS over a collection is membership
             {"labels CONTAINS 'blue'", false},
             {"name BEGINSWITH 'Al' AND name ENDSWITH 'ce'", true},
             {"name BEGINSWITH 'al'", false},
             {"name LIKE 'A*e'", true},
             {"name LIKE 'A?ice'", true},
             {"name LIKE 'A?e'", false},
             {"name LIKE '*'", true},
             {"name MATCHES 'A.*e'", true},
             {"name MATCHES 'lic'", false},    // MATCHES is a whole-string match
             {"name MATCHES '[A-Z][a-z]{4}'", true},
             {"TRUEPREDICATE", true},
             {"FALSEPREDICATE", false},
             {"NOT age == 30", false},
             {"age == 1 OR (age == 30 AND name == 'Alice')", true});
}

TEST_F(NSPredicateEvaluation, KeyPathsCollectionOperatorsAndFunctions) {
  CHECK_ROWS(alice_,
             {"parent.name == 'Root'", true},
             {"parent.parent.name == nil", true},  // nil along the way answers nil
             {"children.@count == 2", true},
             {"labels.@count > 1", true},
             {"children.@sum.age == 15", true},
             {"children.@max.age == 10 AND children.@min.age == 5", true},
             {"children.@avg.age == 7.5", true},
             {"sum:(children.age) == 15", true},
             {"count:(labels) == 2 AND max({1, 7, 3}) == 7 AND min({4, 2}) == 2", true},
             {"average({1, 2}) == 1.5", true},
             {"lowercase(name) == 'alice' AND uppercase(name) == 'ALICE'", true},
             {"abs(-3) == 3 AND sqrt(16) == 4", true},
             {"age + 1 == 31 AND age - 1 == 29 AND age * 2 == 60 AND age / 4 == 7.5", true},
             {"2 ** 3 == 8 AND modulus:by:(age, 7) == 2", true},
             {"-age == -30", true},
             {"now() > date", true},
             {"date + 50 == CAST(150, 'NSDate')", true},
             {"CAST('42', 'NSNumber') == 42", true},
             {"TERNARY(age > 18, 'adult', 'minor') == 'adult'", true},
             {"SUBQUERY(children, $c, $c.age > 6).@count == 1", true},
             {"SUBQUERY(children, $c, $c.name BEGINSWITH 'B').@count == 2", true},
             {"FUNCTION(SELF, 'greeting:', 'Hi') == 'Hi Alice'", true},
             {"FUNCTION(parent.parent, 'greeting:', 'Hi') == nil", true},  // nil receiver answers nil
             {"{1, 2} CONTAINS 2", true});
}

TEST_F(NSPredicateEvaluation, AnyAllAndNoneOverCollections) {
  CHECK_ROWS(alice_,
             {"ANY children.name BEGINSWITH 'B'", true},
             {"ALL children.name BEGINSWITH 'B'", true},
             {"ALL children.age > 5", false},
             {"ANY children.age > 5", true},
             {"SOME labels == 'red'", true},
             {"NONE children.name == 'Zed'", true},
             {"NONE children.name == 'Bob'", false},
             {"ANY labels ==[cd] 'grun'", true},
             {"ANY children.age IN {10, 11}", true},
             {"ALL children.age BETWEEN {5, 10}", true});
  // ALL over nothing holds, ANY over nothing fails.
  const Ref<PredicatePerson> lonely = PredicatePerson::make(u"Lonely"_qs, 1);
  CHECK_ROWS(lonely, {"ALL children.age > 100", true}, {"ANY children.age > 0", false});
  EXPECT_EQ(HB::Testing::raisedName([&] { holds(u"ANY name == 'x'"_qs, alice_); }), NSInvalidArgumentException);
}

// A set's values leave nil out where an array's hold NSNull, so a path through a set goes on
// past members whose value is nil.
TEST_F(NSPredicateEvaluation, PathsThroughSetsLeaveNilValuesOut) {
  bea_->setParent(root_);  // Bob has no parent
  CHECK_ROWS(alice_,
             {"ANY children.parent.name == 'Root'", true},
             {"ALL children.parent.name == 'Root'", true},
             {"ANY children.parent == nil", false},
             {"children.parent.@count == 1", true},
             {"ANY children.parent.parent.name == 'Root'", false});
  CHECK_ROWS(NSArray::of({bob_, bea_}), {"ANY parent == nil", true}, {"ANY parent == nil AND ANY parent != nil", true});
  CHECK_ROWS(NSSet::of({bob_, bea_}), {"ANY parent == nil", false}, {"ALL parent.age == 60", true});
}

TEST_F(NSPredicateEvaluation, StringOptionsWithNonAsciiText) {
  const Ref<PredicatePerson> composed = PredicatePerson::make(u"\u00e9t\u00e9"_qs, 1);     // "été", precomposed
  const Ref<PredicatePerson> decomposed = PredicatePerson::make(u"e\u0301te\u0301"_qs, 1);  // "été", decomposed
  CHECK_ROWS(alice_,
             {"name ==[c] 'ALICE'", true},
             {"name ==[c] 'Alicé'", false},       // [c] alone keeps accents
             {"city ==[d] 'Zurich'", true},
             {"city ==[d] 'zurich'", false},      // [d] alone keeps case
             {"city ==[cd] 'ZURICH'", true},
             {"city !=[cd] 'zurich'", false},
             {"city == 'Zurich'", false},
             {"name <[c] 'bob'", true},           // collation: a before b whatever the case
             {"name < 'bob'", true},
             {"city BEGINSWITH[cd] 'zu'", true},
             {"city ENDSWITH[c] 'RICH'", true},
             {"city CONTAINS[d] 'uri'", true},
             {"city CONTAINS 'uri'", false},
             {"city LIKE[cd] 'z*h'", true},
             {"city MATCHES[cd] 'zu.*'", true},
             {"city MATCHES[c] 'ZÜ.*'", true},
             {"city MATCHES 'Zu.*'", false},
             {"name ==[n] 'Alice'", true},
             {"name ==[cn] 'alice'", false},      // [n] means already folded: [c] no longer applies
             {"name IN[c] {'ALICE', 'BOB'}", true},
             {"labels CONTAINS[cd] 'grun'", true});
  CHECK_ROWS(composed,
             {"name == 'e\u0301te\u0301'", false},  // plain == compares UTF-16 units
             {"name ==[c] 'e\u0301te\u0301'", true},  // any folding compares canonical forms
             {"name ==[cd] 'ETE'", true},
             {"name BEGINSWITH[d] 'et'", true},
             {"name LIKE[cd] 'E?E'", true});
  CHECK_ROWS(decomposed, {"name ==[d] 'ete'", true}, {"name LIKE[d] 'e?e'", true}, {"name ==[c] '\u00c9T\u00c9'", true});
  EXPECT_EQ(NSComparisonPredicate::foldString(u"Éte\u0301 Ǆ"_qs, NSCaseInsensitivePredicateOption | NSDiacriticInsensitivePredicateOption),
            u"ete ǆ"_qs);
  EXPECT_EQ(NSComparisonPredicate::compareStrings(u"a"_qs, u"B"_qs, NSCaseInsensitivePredicateOption), NSOrderedAscending);
  EXPECT_EQ(NSComparisonPredicate::compareStrings(u"a"_qs, u"B"_qs, NSComparisonPredicateOptions(0)), NSOrderedDescending);
}

TEST_F(NSPredicateEvaluation, NilRules) {
  const Ref<PredicatePerson> nobody = PredicatePerson::alloc();  // every property nil or zero
  CHECK_ROWS(nobody,
             {"name == nil", true},
             {"nil == nil", true},
             {"name != nil", false},
             {"name == 'x'", false},
             {"name != 'x'", true},
             {"name < 'x' OR name > 'x' OR name <= 'x' OR name >= 'x'", false},
             {"age < 3 OR age >= 3", false},
             {"name BEGINSWITH 'a' OR name CONTAINS 'a' OR name LIKE '*' OR name MATCHES '.*'", false},
             {"name IN {'a'} OR age BETWEEN {0, 9}", false},
             {"NOT name == 'x'", true},
             {"parent.name == nil", true},
             {"labels.@count == nil", true},  // a nil collection has no count, as a message to nil
             {"ANY labels == 'x'", false},
             {"ALL labels == 'x'", true});
  // NSNull in a collection stands for nil.
  CHECK_ROWS(NSArray::of({NSNull::null(), Id(u"a"_qs)}), {"ANY SELF == nil", true}, {"SELF CONTAINS nil", true});
}

TEST_F(NSPredicateEvaluation, InvalidRegularExpressionRaises) {
  EXPECT_EQ(HB::Testing::raisedName([&] { holds(u"name MATCHES '('"_qs, alice_); }), NSInvalidArgumentException);
  // The compiled pattern is kept: one predicate evaluated many times stays correct.
  const Ref<NSPredicate> p = NSPredicate::predicateWithFormat(u"name MATCHES[c] $pattern"_qs);
  const auto bindings = [](const char* pattern) {
    return NSDictionary::of({{Id(u"pattern"_qs), Id(QString::fromUtf8(pattern))}});
  };
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(p->evaluateWithObjectSubstitutionVariables(alice_, bindings("a.*")));
    EXPECT_FALSE(p->evaluateWithObjectSubstitutionVariables(alice_, bindings("b.*")));
  }
}

// One shared predicate evaluated on several threads at once: the pattern cache and the
// per-thread collators must not race (run under the tsan preset too).
TEST_F(NSPredicateEvaluation, SharedPredicateEvaluatesOnSeveralThreads) {
  const Ref<NSPredicate> p = NSPredicate::predicateWithFormat(u"name MATCHES[c] $pattern AND city ==[cd] 'zurich'"_qs);
  const Ref<NSDictionary> hit = NSDictionary::of({{Id(u"pattern"_qs), Id(u"a.*"_qs)}});
  const Ref<NSDictionary> miss = NSDictionary::of({{Id(u"pattern"_qs), Id(u"b.*"_qs)}});
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const bool even = (i + t) % 2 == 0;
        if (p->evaluateWithObjectSubstitutionVariables(alice_, even ? hit : miss) != even) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(NSPredicateEvaluation, SubstitutionVariables) {
  const Ref<NSPredicate> p = NSPredicate::predicateWithFormat(u"name == $who AND age > $min"_qs);
  const Ref<NSDictionary> values = NSDictionary::of({{Id(u"who"_qs), Id(u"Alice"_qs)}, {Id(u"min"_qs), NSNumber::numberWithInt(20)}});
  const Ref<NSPredicate> bound = p->predicateWithSubstitutionVariables(values);
  EXPECT_EQ(bound->predicateFormat(), u"name == \"Alice\" AND age > 20"_qs);
  EXPECT_TRUE(bound->evaluateWithObject(alice_));
  EXPECT_TRUE(p->evaluateWithObjectSubstitutionVariables(alice_, values));
  EXPECT_FALSE(p->evaluateWithObjectSubstitutionVariables(bob_, values));
  EXPECT_EQ(p->predicateFormat(), u"name == $who AND age > $min"_qs);  // the original is untouched

  const Ref<NSDictionary> partial = NSDictionary::of({{Id(u"who"_qs), Id(u"Alice"_qs)}});
  EXPECT_EQ(HB::Testing::raisedName([&] { p->predicateWithSubstitutionVariables(partial); }), NSInvalidArgumentException);
  EXPECT_EQ(HB::Testing::raisedName([&] { p->evaluateWithObject(alice_); }), NSInvalidArgumentException);
  EXPECT_EQ(p->predicateBySubstitutingVariablesIfPresent(partial)->predicateFormat(), u"name == \"Alice\" AND age > $min"_qs);

  // A subquery's own variable is not replaced, even when a value of that name is given.
  const Ref<NSPredicate> sub = NSPredicate::predicateWithFormat(u"SUBQUERY(children, $c, $c.age > $min).@count == 1"_qs);
  const Ref<NSPredicate> subBound = sub->predicateWithSubstitutionVariables(
      NSDictionary::of({{Id(u"min"_qs), NSNumber::numberWithInt(6)}, {Id(u"c"_qs), NSNumber::numberWithInt(99)}}));
  EXPECT_EQ(subBound->predicateFormat(), u"SUBQUERY(children, $c, $c.age > 6).@count == 1"_qs);
  EXPECT_TRUE(subBound->evaluateWithObject(alice_));

  // A predicate without variables substitutes to itself.
  const Ref<NSPredicate> plain = NSPredicate::predicateWithFormat(u"age > 3"_qs);
  EXPECT_EQ(plain->predicateWithSubstitutionVariables(values), plain);
}

TEST_F(NSPredicateEvaluation, CustomSelectorAndBlockPredicates) {
  const Ref<NSPredicate> custom = NSComparisonPredicate::predicateWithLeftExpressionRightExpressionCustomSelector(
      NSExpression::expressionForEvaluatedObject(), NSExpression::expressionForConstantValue(Id(u"Alice"_qs)),
      HB_SEL("isNamed:"));
  EXPECT_TRUE(custom->evaluateWithObject(alice_));
  EXPECT_FALSE(custom->evaluateWithObject(bob_));
  EXPECT_FALSE(custom->evaluateWithObject(nullptr));  // a message to nil answers NO

  int calls = 0;
  const Ref<NSPredicate> block = NSPredicate::predicateWithBlock([&](const Id& object, const Ref<NSDictionary>&) {
    ++calls;
    return NS::isEqual(object.as<PredicatePerson>()->age(), NSNumber::numberWithInt(5));
  });
  EXPECT_TRUE(block->evaluateWithObject(bob_));
  EXPECT_FALSE(block->evaluateWithObject(alice_));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(block->predicateFormat().startsWith(u"BLOCKPREDICATE("_qs));
  EXPECT_FALSE(NS::isEqual(block, NSPredicate::predicateWithBlock([](const Id&, const Ref<NSDictionary>&) { return true; })));
}

TEST_F(NSPredicateEvaluation, FilteringCollections) {
  const Ref<NSPredicate> young = NSPredicate::predicateWithFormat(u"age < %d"_qs, 20);
  const Ref<NSArray> people = NSArray::of({alice_, bob_, root_, bea_});
  const Ref<NSArray> filtered = people->filteredArrayUsingPredicate(young);
  ASSERT_EQ(filtered->count(), 2u);
  EXPECT_EQ(filtered->objectAtIndex(0), Id(bob_));  // order kept
  EXPECT_EQ(filtered->objectAtIndex(1), Id(bea_));

  const Ref<NSSet> set = NSSet::setWithArray(people)->filteredSetUsingPredicate(young);
  EXPECT_TRUE(set->isEqualToSet(NSSet::of({bob_, bea_})));

  const Ref<NSMutableArray> mutableArray = NSMutableArray::arrayWithArray(people);
  mutableArray->filterUsingPredicate(NSPredicate::predicateWithFormat(u"NOT SELF IN %@"_qs, NSArray::of({alice_, root_})));
  EXPECT_TRUE(mutableArray->isEqualToArray(NSArray::of({bob_, bea_})));

  // A predicate that raises part-way leaves the array as it was.
  const Ref<NSMutableArray> untouched = NSMutableArray::arrayWithArray(people);
  EXPECT_EQ(HB::Testing::raisedName([&] { untouched->filterUsingPredicate(NSPredicate::predicateWithFormat(u"age > $limit"_qs)); }),
            NSInvalidArgumentException);
  EXPECT_EQ(untouched->count(), 4u);
  EXPECT_EQ(HB::Testing::raisedName([&] { people->filteredArrayUsingPredicate(nullptr); }), NSInvalidArgumentException);
}

}  // namespace
