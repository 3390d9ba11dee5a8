// NSObject(HBExtensions) runtime utilities: comparison, per-key selectors, declaring classes
// and protocols, method exchange and copying, tree walks, unique candidates, crash note.
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"

#include "HBFoundation/Extensions/HBPropertyDefinitionCache.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>

using HB::Testing::raisedName;

namespace {

// Declares "name"; its parent declares "name" and "status".
class RtTitled {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~RtTitled() = default;
};
class RtStatus {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~RtStatus() = default;
};
HB_PROTOCOL(RtStatus, "RtStatus");
HB_PROTOCOL(RtTitled, "RtTitled", RtStatus::protocolObject());
HB_PROTOCOL_PROPERTIES(RtTitled, "caption");
HB_PROTOCOL_PROPERTIES(RtStatus, "status");

class RtBase : public NSObject {
  HB_OBJECT(RtBase, NSObject)
public:
  HB_PROPERTY(QString, "name", name, setName)
  HB_PROPERTY(QString, "status", status, setStatus)
  QString greeting() { return u"base"_qs; }
  QString hbSuper_greeting() { return u"inherited"_qs; }

protected:
  RtBase() = default;
};
HB_IMPLEMENT_CLASS(RtBase, NSObject) {
  b.property("name", &RtBase::name, &RtBase::setName);
  b.property("status", &RtBase::status, &RtBase::setStatus);
  HB_METHOD(b, "greeting", RtBase, greeting);
}

class RtDerived : public RtBase, virtual public RtTitled {
  HB_OBJECT(RtDerived, RtBase)
public:
  HB_PROPERTY(QString, "caption", caption, setCaption)
  HB_PROPERTY(QString, "extra", extra, setExtra)
  QString loudGreeting() { return u"LOUD"_qs; }
  QString hbSuper_greeting() { return u"inherited"_qs; }

protected:
  RtDerived() = default;
};
HB_IMPLEMENT_CLASS(RtDerived, RtBase) {
  b.property("name", &RtDerived::name, &RtDerived::setName);  // declared again below the base
  b.property("caption", &RtDerived::caption, &RtDerived::setCaption);
  b.property("extra", &RtDerived::extra, &RtDerived::setExtra);
  b.adopts(RtTitled::protocolObject());
  HB_METHOD(b, "loudGreeting", RtDerived, loudGreeting);
  HB_METHOD(b, "hbSuper_greeting", RtDerived, hbSuper_greeting);
}

class RtLeaf : public RtDerived {
  HB_OBJECT(RtLeaf, RtDerived)
protected:
  RtLeaf() = default;
};
HB_IMPLEMENT_CLASS(RtLeaf, RtDerived) {}

TEST(NSObjectHBExtensionsRuntime, CompareObjectsOrdersNilFirst) {
  struct Row {
    const char* name;
    Id a, b;
    NSComparisonResult expected;
  };
  const Id one = NSNumber::numberWithInteger(1), two = NSNumber::numberWithInteger(2);
  const Row rows[] = {
      {"NilAndNumber", nullptr, one, NSOrderedAscending},
      {"NumberAndNil", one, nullptr, NSOrderedDescending},
      {"NilAndNil", nullptr, nullptr, NSOrderedSame},
      {"SameObject", one, one, NSOrderedSame},
      {"ByCompare", two, one, NSOrderedDescending},
      {"EqualNumbers", one, NSNumber::numberWithDouble(1.0), NSOrderedSame},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HBCompareObjects(row.a, row.b), row.expected);
  }
}

TEST(NSObjectHBExtensionsRuntime, SelectorsByExtendingKeys) {
  struct Row {
    const char* key;
    const char* prefix;
    const char* suffix;
    const char* expected;
  };
  const Row rows[] = {
      {"name", "setPrimitive", ":", "setPrimitiveName:"},
      {"title", "set", ":", "setTitle:"},
      {"title", "", "ValueType", "titleValueType"},  // no prefix: the first letter stays
      {"duration", "calculateDerived", "", "calculateDerivedDuration"},
      {"duration", "", "UsesDelayedFlushing", "durationUsesDelayedFlushing"},
      {"title", "mayChange", "Error:", "mayChangeTitleError:"},
      {"URL", "set", ":", "setURL:"},
      {"x", "primitive", "", "primitiveX"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    const SEL selector = HBSelectorByExtendingKey(QString::fromUtf8(row.key), row.prefix, row.suffix);
    EXPECT_EQ(selector, NSSelectorFromString(QString::fromUtf8(row.expected)));  // interned: identity
  }
  EXPECT_EQ(HBSelectorByExtendingKey(u"name"_qs, "setXYZ", 3, ":!", 1), HB_SEL("setName:"));  // lengths count
}

TEST(NSObjectHBExtensionsRuntime, DeclaringClassOrProtocolOfEachProperty) {
  struct Row {
    const char* name;
    NSClass* cls;
    NSProtocol* protocol;
  };
  const Row rows[] = {
      {"name", RtBase::classObject(), nullptr},     // also in the subclass: the base counts
      {"status", RtBase::classObject(), nullptr},  // a parent protocol, then the base class: the base
      {"caption", nullptr, RtTitled::protocolObject()},  // class and adopted protocol: the protocol
      {"extra", RtDerived::classObject(), nullptr},
      {"missing", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NSClass* cls = RtBase::classObject();  // overwritten
    NSProtocol* protocol = RtStatus::protocolObject();
    meta<RtLeaf>().definitionClassOrProtocolForPropertyWithName(&cls, &protocol, QString::fromUtf8(row.name));
    EXPECT_EQ(cls, row.cls);
    EXPECT_EQ(protocol, row.protocol);
  }
  // An instance stands for its class; the cache gives the same dictionary as a fresh walk.
  NSClass* cls = nullptr;
  HBPropertyDefinitionCache::sharedCache()->definitionClassOrProtocolForPropertyWithNameInClass(
      &cls, nullptr, u"extra"_qs, RtLeaf::alloc());
  EXPECT_EQ(cls, RtDerived::classObject());
}

TEST(NSObjectHBExtensionsRuntime, EnumeratesClassesProtocolsAndOwnProperties) {
  QStringList seen;
  meta<RtDerived>().enumerateSubclassesAndProtocolsUsingBlock([&](NSClass* c, NSProtocol* p, bool&) {
    seen << (c ? c->name() : u"<"_qs + p->name() + u">"_qs);
  });
  EXPECT_EQ(seen, (QStringList{u"RtDerived"_qs, u"<RtTitled>"_qs, u"<RtStatus>"_qs, u"RtBase"_qs, u"NSObject"_qs}));

  QStringList own;
  meta<RtDerived>().enumeratePropertiesUsingBlock(
      [&](const NSPropertyDescriptor& row, bool&) { own << NSStringFromSelector(row.name); });
  EXPECT_EQ(own, (QStringList{u"name"_qs, u"caption"_qs, u"extra"_qs}));

  QStringList protocols;
  EXPECT_FALSE(meta<RtDerived>().enumerateProtocolsRecursivelyUsingBlock(
      false, [&](NSProtocol* p, bool&) { protocols << p->name(); }));
  EXPECT_EQ(protocols, QStringList{u"RtTitled"_qs});
  EXPECT_TRUE(meta<RtDerived>().enumerateProtocolsRecursivelyUsingBlock(
      true, [&](NSProtocol*, bool& stop) { stop = true; }));

  EXPECT_EQ(HBClassOrProtocolFromString(u"RtDerived"_qs), Id(RtDerived::classObject()));
  EXPECT_EQ(HBClassOrProtocolFromString(u"RtTitled"_qs), Id(RtTitled::protocolObject()));
  EXPECT_FALSE(HBClassOrProtocolFromString(u"RtNowhere"_qs));
  EXPECT_EQ(HBStringFromClass(RtLeaf::alloc()), u"RtLeaf"_qs);
  EXPECT_EQ(HBStringFromClassOrProtocol(Id(RtTitled::protocolObject())), u"RtTitled"_qs);
  EXPECT_EQ(HBStringFromClassOrProtocol(Id(RtBase::classObject())), u"RtBase"_qs);
}

TEST(NSObjectHBExtensionsRuntime, ImplementationsAndMethodExchange) {
  QStringList implementers;
  RtLeaf::alloc()->enumerateImplementationsOfSelectorStopClassUsingBlock(
      HB_SEL("hbSuper_greeting"), nullptr, [&](NSClass* c, bool&) { implementers << c->name(); });
  EXPECT_EQ(implementers, QStringList{u"RtDerived"_qs});
  EXPECT_FALSE(meta<RtDerived>().isInstanceMethodImplemented(HB_SEL("greeting")));  // inherited only
  EXPECT_TRUE(meta<RtBase>().isInstanceMethodImplemented(HB_SEL("greeting")));

  // RtDerived inherits greeting: the exchange first adds it from hbSuper_greeting.
  meta<RtDerived>().exchangeInstanceMethodWithMethod(HB_SEL("greeting"), HB_SEL("loudGreeting"));
  const Ref<RtDerived> derived = RtDerived::alloc();
  EXPECT_EQ(derived->perform<QString>(HB_SEL("greeting")), u"LOUD"_qs);
  EXPECT_EQ(derived->perform<QString>(HB_SEL("loudGreeting")), u"inherited"_qs);
  EXPECT_EQ(RtBase::alloc()->perform<QString>(HB_SEL("greeting")), u"base"_qs);  // the base is untouched

  // Neither implemented nor given through hbSuper_: a programming error.
  EXPECT_EQ(raisedName([] { meta<RtBase>().exchangeInstanceMethodWithMethod(HB_SEL("description"), HB_SEL("greeting")); }),
            NSInternalInconsistencyException);
}

TEST(NSObjectHBExtensionsRuntime, CopiesMethodsUnlessTheTargetHasTheSelector) {
  EXPECT_TRUE(HBCopyInstanceMethod(RtBase::classObject(), HB_SEL("greeting"), RtLeaf::classObject(), HB_SEL("hello")));
  EXPECT_EQ(RtLeaf::alloc()->perform<QString>(HB_SEL("hello")), u"base"_qs);
  EXPECT_FALSE(HBCopyInstanceMethod(RtBase::classObject(), HB_SEL("greeting"), RtLeaf::classObject(), HB_SEL("hello")));
  EXPECT_FALSE(HBCopyMethod(RtBase::classObject(), HB_SEL("noSuchMethod"), RtLeaf::classObject(), HB_SEL("x"), false));
  EXPECT_FALSE(HBCopyClassMethod(RtBase::classObject(), HB_SEL("noSuchClassMethod"), RtLeaf::classObject(), HB_SEL("y")));
}

// A tree of numbers: n has children 10n+1 and 10n+2 below 100.
Id childrenOf(const Id& node) {
  const int64_t n = NS::unbox<int64_t>(node);
  if (n * 10 + 1 >= 100) return nullptr;
  return NSArray::of({NSNumber::numberWithInteger(n * 10 + 1), NSNumber::numberWithInteger(n * 10 + 2)});
}

TEST(NSObjectHBExtensionsRuntime, TreeWalkSkipsAndStops) {
  struct Row {
    const char* name;
    int64_t skipAt, stopAt;  // 0: never
    const char* expected;    // "<n" before, ">n" after
  };
  const Row rows[] = {
      {"Whole", 0, 0, "<1 <11 >11 <12 >12 >1"},
      {"SkipChildren", 11, 0, "<1 <11 <12 >12 >1"},  // no after call for the skipped node
      {"StopInBefore", 0, 12, "<1 <11 >11 <12"},      // nothing after a stop
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QStringList events;
    const Id root = NSNumber::numberWithInteger(1);
    auto children = [](const Id& node) { return NS::unbox<int64_t>(node) >= 10 ? Id() : childrenOf(node); };
    root->enumerateTreeDepthFirstWithChildrenAccessorBeforeChildrenAfterChildren(
        children,
        [&](const Id& node, bool& skip, bool& stop) {
          const int64_t n = NS::unbox<int64_t>(node);
          events << u"<"_qs + QString::number(n);
          skip = n == row.skipAt;
          stop = n == row.stopAt;
        },
        [&](const Id& node, bool&) { events << u">"_qs + QString::number(NS::unbox<int64_t>(node)); });
    EXPECT_EQ(events.join(u' '), QString::fromUtf8(row.expected));
  }
}

TEST(NSObjectHBExtensionsRuntime, UniqueObjectTriesCandidatesInTurn) {
  int calls = 0;
  auto next = [&](const Id& previous) {
    ++calls;
    return Id(NS::description(previous) + u"+"_qs);
  };
  const Id taken = NSArray::of({Id(u"a"_qs), Id(u"a+"_qs)});
  EXPECT_EQ(NS::description(meta<NSObject>().uniqueObjectDifferentFromObjectsNextCandidateWithBlock(Id(u"b"_qs), taken, next)),
            u"b"_qs);
  EXPECT_EQ(calls, 0);  // a free candidate is returned without calling the block
  EXPECT_EQ(NS::description(meta<NSObject>().uniqueObjectDifferentFromObjectsNextCandidateWithBlock(Id(u"a"_qs), taken, next)),
            u"a++"_qs);
  EXPECT_EQ(calls, 2);
  // A single object counts as a collection of one.
  EXPECT_EQ(NS::description(meta<NSObject>().uniqueObjectDifferentFromObjectsNextCandidateWithBlock(Id(u"a"_qs), Id(u"a"_qs), next)),
            u"a+"_qs);
}

TEST(NSObjectHBExtensionsRuntime, CrashNoteHoldsOnlyDuringTheBlock) {
  const char* before = __crashreporter_info__;
  std::string inside, nested;
  HBNoteInCrashReportForPerformingBlock(u"saving “Plan”"_qs, [&] {
    inside = __crashreporter_info__;
    HBNoteInCrashReportForPerformingBlock(u"inner"_qs, [&] { nested = __crashreporter_info__; });
    EXPECT_EQ(std::string(__crashreporter_info__), inside);
  });
  EXPECT_EQ(inside, "saving \xE2\x80\x9CPlan\xE2\x80\x9D");
  EXPECT_EQ(nested, "inner");
  EXPECT_EQ(__crashreporter_info__, before);
}

}  // namespace
