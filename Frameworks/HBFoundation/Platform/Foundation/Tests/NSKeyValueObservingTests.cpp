// Key-value observing: options, nesting with old values, key-path re-attachment, dependent
// keys, removal errors, setters that notify (also while an exception unwinds), to-many
// changes and class objects.
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSIndexSet.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class KVOPerson : public NSObject {
  HB_OBJECT(KVOPerson, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    Ref<NSSet> keyPathsForValuesAffectingFullName() { return NSSet::of({u"firstName"_qs, u"lastName"_qs}); }
    Ref<NSSet> keyPathsForValuesAffectingTeamLabel() { return NSSet::of({u"team.name"_qs}); }
    bool automaticallyNotifiesObserversOfQuiet() { return false; }
    QString defaultGreeting() { return greeting; }
    void setDefaultGreeting(const QString& g) { greeting = g; }
    QString greeting = u"hello"_qs;
  };
  HB_PROPERTY(QString, "firstName", firstName, setFirstName)
  HB_PROPERTY(QString, "lastName", lastName, setLastName)
  HB_PROPERTY(QString, "name", name, setName)
  HB_PROPERTY(QString, "quiet", quiet, setQuiet)
  HB_PROPERTY(Ref<KVOPerson>, "team", team, setTeam)
  HB_PROPERTY(Ref<NSArray>, "items", items, setItems)
  QString fullName() { return firstName() + u' ' + lastName(); }
  QString teamLabel() { return team() ? u"Team "_qs + team()->name() : u"none"_qs; }
  // Stores, then fails: the value must not be announced.
  void setNameOrThrow(const QString& n) {
    HB_KVO_SCOPE("name");
    throw std::runtime_error("refused");
  }
  // Forgets to notify.
  void setSilentName(const QString& n) { name_ = n; }

protected:
  KVOPerson() = default;
};

HB_IMPLEMENT_CLASS(KVOPerson, NSObject) {
  b.property("firstName", &KVOPerson::firstName, &KVOPerson::setFirstName);
  b.property("lastName", &KVOPerson::lastName, &KVOPerson::setLastName);
  b.property("name", &KVOPerson::name, &KVOPerson::setName);
  b.property("quiet", &KVOPerson::quiet, &KVOPerson::setQuiet);
  b.property("team", &KVOPerson::team, &KVOPerson::setTeam);
  b.property("items", &KVOPerson::items, &KVOPerson::setItems);
  b.property("fullName", &KVOPerson::fullName);
  b.property("teamLabel", &KVOPerson::teamLabel);
  b.property("silentName", &KVOPerson::name, &KVOPerson::setSilentName);
  HB_CLASS_METHOD(b, "keyPathsForValuesAffectingFullName", KVOPerson, keyPathsForValuesAffectingFullName);
  HB_CLASS_METHOD(b, "keyPathsForValuesAffectingTeamLabel", KVOPerson, keyPathsForValuesAffectingTeamLabel);
  HB_CLASS_METHOD(b, "automaticallyNotifiesObserversOfQuiet", KVOPerson, automaticallyNotifiesObserversOfQuiet);
  HB_CLASS_METHOD(b, "defaultGreeting", KVOPerson, defaultGreeting);
  HB_CLASS_METHOD(b, "setDefaultGreeting:", KVOPerson, setDefaultGreeting);
}

struct Note {
  QString keyPath;
  Id object;
  Ref<NSDictionary> change;
  void* context;
  Id get(const QString& key) const { return change->objectForKey(key); }
  bool has(const QString& key) const { return bool(get(key)); }
};

class KVORecorder : public NSObject {
  HB_OBJECT(KVORecorder, NSObject)
public:
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object,
                                                   const Ref<NSDictionary>& change, void* context) override {
    notes.push_back({keyPath, object, change, context});
  }
  std::vector<Note> notes;

protected:
  KVORecorder() = default;
};
HB_IMPLEMENT_CLASS(KVORecorder, NSObject) {}

using HB::Testing::raisedName;

bool equal(const Id& a, const Id& b) { return NS::isEqual(a, b); }

class KeyValueObserving : public testing::Test {
protected:
  void SetUp() override {
    person = KVOPerson::alloc();
    person->setFirstName(u"Ada"_qs);
    person->setLastName(u"King"_qs);
    person->setName(u"a"_qs);
    recorder = KVORecorder::alloc();
  }
  Ref<KVOPerson> person;
  Ref<KVORecorder> recorder;
  int context = 0;
};

TEST_F(KeyValueObserving, EachOptionShapesTheNotifications) {
  struct Row {
    const char* name;
    NSKeyValueObservingOptions options;
    // per notification: "P" prior, "I" initial, "D" did; which keys carry values
    std::vector<std::string> shape;
  };
  const Row rows[] = {
      {"None", NSKeyValueObservingOptions(0), {"D"}},
      {"New", NSKeyValueObservingOptionNew, {"D new"}},
      {"Old", NSKeyValueObservingOptionOld, {"D old"}},
      {"NewOld", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld, {"D new old"}},
      {"InitialNew", NSKeyValueObservingOptionInitial | NSKeyValueObservingOptionNew, {"I new", "D new"}},
      {"PriorOld", NSKeyValueObservingOptionPrior | NSKeyValueObservingOptionOld, {"P old", "D old"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<KVORecorder> r = KVORecorder::alloc();
    person->setName(u"a"_qs);
    person->addObserverForKeyPathOptionsContext(r.get(), u"name"_qs, row.options, &context);
    person->setName(u"b"_qs);
    person->removeObserverForKeyPathContext(r.get(), u"name"_qs, &context);
    person->setName(u"c"_qs);  // after removal: nothing
    ASSERT_EQ(r->notes.size(), row.shape.size());
    for (size_t i = 0; i < row.shape.size(); ++i) {
      const Note& n = r->notes[i];
      const std::string& shape = row.shape[i];
      EXPECT_EQ(n.keyPath, u"name"_qs);
      EXPECT_EQ(n.object, person);
      EXPECT_EQ(n.context, &context);
      EXPECT_TRUE(equal(n.get(NSKeyValueChangeKindKey), NS::box(NSKeyValueChangeSetting)));
      EXPECT_EQ(n.has(NSKeyValueChangeNotificationIsPriorKey), shape[0] == 'P');
      EXPECT_EQ(n.has(NSKeyValueChangeNewKey), shape.find("new") != std::string::npos);
      EXPECT_EQ(n.has(NSKeyValueChangeOldKey), shape.find("old") != std::string::npos);
      if (n.has(NSKeyValueChangeNewKey)) {
        EXPECT_TRUE(equal(n.get(NSKeyValueChangeNewKey), Id(shape[0] == 'I' ? u"a"_qs : u"b"_qs)));
      }
      if (n.has(NSKeyValueChangeOldKey)) {
        EXPECT_TRUE(equal(n.get(NSKeyValueChangeOldKey), Id(u"a"_qs)));
      }
    }
  }
}

TEST_F(KeyValueObserving, NestedWillDidKeepTheirOwnOldValues) {
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"name"_qs,
                                              NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew, nullptr);
  person->willChangeValueForKey(u"name"_qs);  // old "a"
  person->setName(u"b"_qs);                   // inner pair: a -> b
  person->setName(u"c"_qs);                   // inner pair: b -> c
  person->didChangeValueForKey(u"name"_qs);   // outer pair: a -> c
  const std::pair<const char16_t*, const char16_t*> expected[] = {{u"a", u"b"}, {u"b", u"c"}, {u"a", u"c"}};
  ASSERT_EQ(recorder->notes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(equal(recorder->notes[i].get(NSKeyValueChangeOldKey), Id(expected[i].first)));
    EXPECT_TRUE(equal(recorder->notes[i].get(NSKeyValueChangeNewKey), Id(expected[i].second)));
  }
  person->removeObserverForKeyPath(recorder.get(), u"name"_qs);
}

TEST_F(KeyValueObserving, KeyPathReattachesWhenTheMiddleObjectChanges) {
  const Ref<KVOPerson> first = KVOPerson::alloc(), second = KVOPerson::alloc();
  first->setName(u"red"_qs);
  second->setName(u"blue"_qs);
  person->setTeam(first);
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"team.name"_qs,
                                              NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew, nullptr);
  first->setName(u"crimson"_qs);
  ASSERT_EQ(recorder->notes.size(), 1u);
  EXPECT_EQ(recorder->notes[0].keyPath, u"team.name"_qs);
  EXPECT_EQ(recorder->notes[0].object, person);
  EXPECT_TRUE(equal(recorder->notes[0].get(NSKeyValueChangeOldKey), Id(u"red"_qs)));

  person->setTeam(second);
  ASSERT_EQ(recorder->notes.size(), 2u);
  EXPECT_TRUE(equal(recorder->notes[1].get(NSKeyValueChangeOldKey), Id(u"crimson"_qs)));
  EXPECT_TRUE(equal(recorder->notes[1].get(NSKeyValueChangeNewKey), Id(u"blue"_qs)));

  first->setName(u"ignored"_qs);  // detached
  second->setName(u"navy"_qs);    // attached
  ASSERT_EQ(recorder->notes.size(), 3u);
  EXPECT_TRUE(equal(recorder->notes[2].get(NSKeyValueChangeNewKey), Id(u"navy"_qs)));

  person->setTeam(nullptr);
  ASSERT_EQ(recorder->notes.size(), 4u);
  EXPECT_EQ(recorder->notes[3].get(NSKeyValueChangeNewKey), NSNull::null());  // nil arrives as NSNull
  person->removeObserverForKeyPath(recorder.get(), u"team.name"_qs);
  second->setName(u"after"_qs);
  EXPECT_EQ(recorder->notes.size(), 4u);
}

TEST_F(KeyValueObserving, DependentKeysNotifyForTheKeyTheyAffect) {
  const Ref<KVOPerson> team = KVOPerson::alloc();
  team->setName(u"red"_qs);
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"fullName"_qs,
                                              NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew, nullptr);
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"teamLabel"_qs, NSKeyValueObservingOptionNew, nullptr);
  person->setLastName(u"Byron"_qs);
  ASSERT_EQ(recorder->notes.size(), 1u);
  EXPECT_EQ(recorder->notes[0].keyPath, u"fullName"_qs);
  EXPECT_TRUE(equal(recorder->notes[0].get(NSKeyValueChangeOldKey), Id(u"Ada King"_qs)));
  EXPECT_TRUE(equal(recorder->notes[0].get(NSKeyValueChangeNewKey), Id(u"Ada Byron"_qs)));

  person->setTeam(team);  // "team.name" affects teamLabel: the first key counts too
  team->setName(u"blue"_qs);
  ASSERT_EQ(recorder->notes.size(), 3u);
  EXPECT_TRUE(equal(recorder->notes[1].get(NSKeyValueChangeNewKey), Id(u"Team red"_qs)));
  EXPECT_TRUE(equal(recorder->notes[2].get(NSKeyValueChangeNewKey), Id(u"Team blue"_qs)));
  person->removeObserverForKeyPath(recorder.get(), u"fullName"_qs);
  person->removeObserverForKeyPath(recorder.get(), u"teamLabel"_qs);
  team->setName(u"green"_qs);
  EXPECT_EQ(recorder->notes.size(), 3u);
}

TEST_F(KeyValueObserving, RemovingAnUnknownRegistrationRaises) {
  int other = 0;
  EXPECT_EQ(raisedName([&] { person->removeObserverForKeyPath(recorder.get(), u"name"_qs); }), NSRangeException);
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"name"_qs, NSKeyValueObservingOptions(0), &context);
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"name"_qs, NSKeyValueObservingOptions(0), &other);
  EXPECT_EQ(raisedName([&] { person->removeObserverForKeyPath(recorder.get(), u"firstName"_qs); }), NSRangeException);
  EXPECT_EQ(raisedName([&] { person->removeObserverForKeyPathContext(recorder.get(), u"name"_qs, nullptr); }),
            NSRangeException);
  person->removeObserverForKeyPathContext(recorder.get(), u"name"_qs, &context);
  person->setName(u"b"_qs);
  ASSERT_EQ(recorder->notes.size(), 1u);
  EXPECT_EQ(recorder->notes[0].context, &other);
  person->removeObserverForKeyPath(recorder.get(), u"name"_qs);  // the remaining one
  EXPECT_EQ(raisedName([&] { person->removeObserverForKeyPath(recorder.get(), u"name"_qs); }), NSRangeException);
}

TEST_F(KeyValueObserving, ScopeEndingByExceptionAnnouncesNothing) {
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"name"_qs,
                                              NSKeyValueObservingOptionPrior | NSKeyValueObservingOptionOld, nullptr);
  EXPECT_THROW(person->setNameOrThrow(u"x"_qs), std::runtime_error);
  ASSERT_EQ(recorder->notes.size(), 1u);  // the prior notification only
  EXPECT_TRUE(recorder->notes[0].has(NSKeyValueChangeNotificationIsPriorKey));
  // The dropped will-change does not linger: the next pair is complete and its own.
  person->willChangeValueForKey(u"name"_qs);
  person->setName(u"b"_qs);
  person->didChangeValueForKey(u"name"_qs);
  ASSERT_EQ(recorder->notes.size(), 5u);
  EXPECT_FALSE(recorder->notes[4].has(NSKeyValueChangeNotificationIsPriorKey));
  EXPECT_TRUE(equal(recorder->notes[4].get(NSKeyValueChangeOldKey), Id(u"a"_qs)));
  person->removeObserverForKeyPath(recorder.get(), u"name"_qs);
}

TEST_F(KeyValueObserving, AutomaticNotificationCanBeTurnedOffPerKey) {
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"quiet"_qs, NSKeyValueObservingOptionNew, nullptr);
  person->setQuiet(u"shh"_qs);
  EXPECT_TRUE(recorder->notes.empty());
  person->setValueForKey(u"still"_qs, u"quiet"_qs);  // no debug check either: not automatic
  EXPECT_TRUE(recorder->notes.empty());
  person->willChangeValueForKey(u"quiet"_qs);
  person->setQuiet(u"loud"_qs);
  person->didChangeValueForKey(u"quiet"_qs);
  ASSERT_EQ(recorder->notes.size(), 1u);
  EXPECT_TRUE(equal(recorder->notes[0].get(NSKeyValueChangeNewKey), Id(u"loud"_qs)));
  person->removeObserverForKeyPath(recorder.get(), u"quiet"_qs);
}

TEST_F(KeyValueObserving, SetValueForKeyAddsNoNotificationOfItsOwn) {
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"name"_qs, NSKeyValueObservingOptionNew, nullptr);
  person->setValueForKey(u"b"_qs, u"name"_qs);
  EXPECT_EQ(recorder->notes.size(), 1u);  // the setter's, not a second one
#ifdef HB_DEBUG_CHECKS
  EXPECT_EQ(raisedName([&] { person->setValueForKey(u"c"_qs, u"silentName"_qs); }), u""_qs);  // "silentName" unobserved
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"silentName"_qs, NSKeyValueObservingOptionNew, nullptr);
  EXPECT_EQ(raisedName([&] { person->setValueForKey(u"d"_qs, u"silentName"_qs); }), NSInternalInconsistencyException);
  person->removeObserverForKeyPath(recorder.get(), u"silentName"_qs);
#endif
  person->removeObserverForKeyPath(recorder.get(), u"name"_qs);
}

TEST_F(KeyValueObserving, ToManyChangesCarryKindIndexesAndObjects) {
  const Ref<NSMutableArray> items = NSMutableArray::array();
  items->addObject(u"x"_qs);
  items->addObject(u"z"_qs);
  person->setItems(items);
  person->addObserverForKeyPathOptionsContext(recorder.get(), u"items"_qs,
                                              NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew, nullptr);
  const Ref<NSIndexSet> at1 = NSIndexSet::indexSetWithIndex(1);
  person->willChangeValuesAtIndexesForKey(NSKeyValueChangeInsertion, at1, u"items"_qs);
  items->insertObjectAtIndex(u"y"_qs, 1);
  person->didChangeValuesAtIndexesForKey(NSKeyValueChangeInsertion, at1, u"items"_qs);
  person->willChangeValuesAtIndexesForKey(NSKeyValueChangeRemoval, NSIndexSet::indexSetWithIndexesInRange(0, 2), u"items"_qs);
  items->removeObjectAtIndex(0);
  items->removeObjectAtIndex(0);
  person->didChangeValuesAtIndexesForKey(NSKeyValueChangeRemoval, NSIndexSet::indexSetWithIndexesInRange(0, 2), u"items"_qs);
  ASSERT_EQ(recorder->notes.size(), 2u);
  const Note& insertion = recorder->notes[0];
  EXPECT_TRUE(equal(insertion.get(NSKeyValueChangeKindKey), NS::box(NSKeyValueChangeInsertion)));
  EXPECT_TRUE(equal(insertion.get(NSKeyValueChangeIndexesKey), at1));
  EXPECT_TRUE(equal(insertion.get(NSKeyValueChangeNewKey), NSArray::of({u"y"_qs})));
  EXPECT_FALSE(insertion.has(NSKeyValueChangeOldKey));
  const Note& removal = recorder->notes[1];
  EXPECT_TRUE(equal(removal.get(NSKeyValueChangeKindKey), NS::box(NSKeyValueChangeRemoval)));
  EXPECT_TRUE(equal(removal.get(NSKeyValueChangeOldKey), NSArray::of({u"x"_qs, u"y"_qs})));
  EXPECT_FALSE(removal.has(NSKeyValueChangeNewKey));
  person->removeObserverForKeyPath(recorder.get(), u"items"_qs);
}

TEST_F(KeyValueObserving, SetMutationsReportWhatArrivesAndLeaves) {
  // The key's value is read as a set at will-change time.
  const Ref<NSMutableDictionary> holder = NSMutableDictionary::dictionary();
  holder->setObjectForKey(NSSet::of({u"a"_qs, u"b"_qs}), Id(u"tags"_qs));
  holder->addObserverForKeyPathOptionsContext(recorder.get(), u"tags"_qs,
                                              NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew, nullptr);
  const Ref<NSSet> objects = NSSet::of({u"b"_qs, u"c"_qs});
  holder->willChangeValueForKeyWithSetMutationUsingObjects(u"tags"_qs, NSKeyValueSetSetMutation, objects);
  holder->setObjectForKey(objects, Id(u"tags"_qs));
  holder->didChangeValueForKeyWithSetMutationUsingObjects(u"tags"_qs, NSKeyValueSetSetMutation, objects);
  ASSERT_EQ(recorder->notes.size(), 1u);
  EXPECT_TRUE(equal(recorder->notes[0].get(NSKeyValueChangeKindKey), NS::box(NSKeyValueChangeReplacement)));
  EXPECT_TRUE(equal(recorder->notes[0].get(NSKeyValueChangeOldKey), NSSet::of({u"a"_qs})));
  EXPECT_TRUE(equal(recorder->notes[0].get(NSKeyValueChangeNewKey), NSSet::of({u"c"_qs})));
  holder->removeObserverForKeyPath(recorder.get(), u"tags"_qs);
}

TEST_F(KeyValueObserving, ClassObjectsCanBeObserved) {
  NSClass* cls = KVOPerson::classObject();
  cls->addObserverForKeyPathOptionsContext(recorder.get(), u"defaultGreeting"_qs,
                                           NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew, nullptr);
  NSObjectWillChangeValueForKey(cls, u"defaultGreeting"_qs);
  meta<KVOPerson>().setDefaultGreeting(u"hi"_qs);
  NSObjectDidChangeValueForKey(cls, u"defaultGreeting"_qs);
  cls->removeObserverForKeyPath(recorder.get(), u"defaultGreeting"_qs);
  meta<KVOPerson>().setDefaultGreeting(u"hello"_qs);
  ASSERT_EQ(recorder->notes.size(), 1u);
  EXPECT_EQ(recorder->notes[0].object, Id(cls));
  EXPECT_TRUE(equal(recorder->notes[0].get(NSKeyValueChangeOldKey), Id(u"hello"_qs)));
  EXPECT_TRUE(equal(recorder->notes[0].get(NSKeyValueChangeNewKey), Id(u"hi"_qs)));
}

TEST_F(KeyValueObserving, UnhandledNotificationRaises) {
  const Id plain = NSObject::alloc();
  person->addObserverForKeyPathOptionsContext(plain.get(), u"name"_qs, NSKeyValueObservingOptions(0), nullptr);
  EXPECT_EQ(raisedName([&] { person->setName(u"b"_qs); }), NSInternalInconsistencyException);
  person->removeObserverForKeyPath(plain.get(), u"name"_qs);
  person->setName(u"c"_qs);  // the thread's pending stack is clean again
  EXPECT_EQ(person->name(), u"c"_qs);
}

TEST_F(KeyValueObserving, ObservedObjectMayGoAwayWithRegistrationsLeft) {
  Ref<KVOPerson> team = KVOPerson::alloc();
  WeakRef<KVOPerson> weakTeam(team);
  {
    Ref<KVOPerson> member = KVOPerson::alloc();
    member->setTeam(team);
    member->addObserverForKeyPathOptionsContext(recorder.get(), u"team.name"_qs, NSKeyValueObservingOptions(0), nullptr);
  }
  team->setName(u"after"_qs);  // the watcher on the team went with the member
  EXPECT_TRUE(recorder->notes.empty());
  team.reset();
  EXPECT_FALSE(weakTeam.lock());
}

}  // namespace
