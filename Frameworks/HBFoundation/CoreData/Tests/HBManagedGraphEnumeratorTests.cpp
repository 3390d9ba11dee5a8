// HBManagedGraphEnumerator: pre-order over cascade-owned objects, name order of attributes and
// relationships, skipping, stopping at any depth, cycles, filters and the visited set.
#include "HBFoundation/CoreData/HBManagedGraphEnumerator.h"

#include "HBFoundation/CoreData/HBPersistentAttributeDefinition.h"
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class MOGraphNode : public HBManagedObject {
  HB_OBJECT(MOGraphNode, HBManagedObject)
protected:
  MOGraphNode() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(MOGraphNode, HBManagedObject) {}

namespace {

using HBManagedObjectTesting::Stack;
using HBManagedObjectTesting::StackView;

// children, extras and pet own (cascade); links only refer.
objectgraph::ModelBuilder& describeModel(objectgraph::ModelBuilder& b) {
  b.entity(u"GraphNode"_qs).className(u"MOGraphNode"_qs);
  b.attribute(u"name"_qs, NSStringAttributeType);
  b.attribute(u"beta"_qs, NSStringAttributeType);
  b.attribute(u"alpha"_qs, NSStringAttributeType);
  b.toMany(u"children"_qs, u"GraphNode"_qs).inverse(u"parent"_qs).deleteRule(NSCascadeDeleteRule);
  b.toOne(u"parent"_qs, u"GraphNode"_qs).inverse(u"children"_qs);
  b.toMany(u"extras"_qs, u"GraphNode"_qs).inverse(u"extraOwner"_qs).deleteRule(NSCascadeDeleteRule);
  b.toOne(u"extraOwner"_qs, u"GraphNode"_qs).inverse(u"extras"_qs);
  b.toOne(u"pet"_qs, u"GraphNode"_qs).inverse(u"petOwner"_qs).deleteRule(NSCascadeDeleteRule);
  b.toOne(u"petOwner"_qs, u"GraphNode"_qs).inverse(u"pet"_qs);
  b.toMany(u"links"_qs, u"GraphNode"_qs).inverse(u"linkedFrom"_qs);
  b.toMany(u"linkedFrom"_qs, u"GraphNode"_qs).inverse(u"links"_qs);
  return b;
}

QString label(const Ref<HBManagedObject>& object) { return Boxing<QString>::unbox(object->valueForKey(u"name"_qs)); }

class HBManagedGraphEnumeratorTest : public ::testing::Test {
protected:
  Ref<HBManagedObject> node(const char* name) {
    const Ref<HBManagedObject> made = stack.insert(u"GraphNode"_qs);
    made->setValueForKey(Id(QString::fromUtf8(name)), u"name"_qs);
    nodes[name] = made;
    return made;
  }
  static void own(const Ref<HBManagedObject>& owner, const char* relationship, std::initializer_list<Id> objects) {
    owner->setValueForKey(Id(NSSet::of(objects)), QString::fromUtf8(relationship));
  }
  Ref<HBManagedGraphEnumerator> enumeratorFrom(const char* name) {
    const Ref<HBManagedGraphEnumerator> enumerator = HBManagedGraphEnumerator::alloc()->initWithStartObject(nodes[name]);
    enumerator->setObjectHandler([this](const Ref<HBManagedObject>& object) {
      trace.push_back(u"obj:"_qs + label(object));
      return objectAnswers.count(label(object)) ? objectAnswers[label(object)] : 0u;
    });
    return enumerator;
  }
  std::vector<QString> visits() const {
    std::vector<QString> objects;
    for (const QString& entry : trace) {
      if (entry.startsWith(u"obj:"_qs)) objects.push_back(entry.mid(4));
    }
    return objects;
  }

  Stack& shared = HBManagedObjectTesting::sharedStack<describeModel>();
  StackView stack{shared, shared.newContext()};
  std::map<std::string, Ref<HBManagedObject>> nodes;
  std::map<QString, uint32_t> objectAnswers;
  std::vector<QString> trace;
};

TEST_F(HBManagedGraphEnumeratorTest, WalksOwnedObjectsInPreOrderUnderTheFirstOwningRelationshipByName) {
  const Ref<HBManagedObject> root = node("R");
  const Ref<HBManagedObject> a = node("A");
  own(root, "children", {Id(a)});
  own(root, "extras", {Id(a)});  // a second owning path: "children" comes first
  root->setValueForKey(Id(node("B")), u"pet"_qs);
  a->setValueForKey(Id(node("C")), u"pet"_qs);
  own(root, "links", {Id(node("X"))});  // not owned: never walked

  const Ref<HBManagedGraphEnumerator> enumerator = enumeratorFrom("R");
  enumerator->setOwnedObjectsFilter([this](const Ref<HBManagedObject>& owner,
                                           const Ref<HBPersistentRelationshipDefinition>& relationship, const Id& value) {
    trace.push_back(u"own:"_qs + label(owner) + u'.' + relationship->name());
    return value;
  });
  enumerator->enumerateGraph();
  const std::vector<QString> expected = {
      u"obj:R"_qs,   u"own:R.children"_qs, u"obj:A"_qs,      u"own:A.children"_qs, u"own:A.extras"_qs,
      u"own:A.pet"_qs, u"obj:C"_qs,        u"own:C.children"_qs, u"own:C.extras"_qs, u"own:C.pet"_qs,
      u"own:R.extras"_qs, u"own:R.pet"_qs, u"obj:B"_qs,      u"own:B.children"_qs, u"own:B.extras"_qs,
      u"own:B.pet"_qs};
  EXPECT_EQ(trace, expected);
  EXPECT_TRUE(enumerator->hasVisitedObject(Id(nodes["C"])));
  EXPECT_FALSE(enumerator->hasVisitedObject(Id(nodes["X"])));
}

TEST_F(HBManagedGraphEnumeratorTest, HandsAttributesThenEveryRelationshipInNameOrder) {
  node("R");
  const Ref<HBManagedGraphEnumerator> enumerator = enumeratorFrom("R");
  std::vector<QString> properties, attributes, relationships;
  enumerator->setPersistentPropertyHandler(
      [&](const Ref<HBManagedObject>&, const Ref<HBPersistentPropertyDefinition>& property) {
        properties.push_back(property->name());
        return 0u;
      });
  enumerator->setPersistentAttributeHandler(
      [&](const Ref<HBManagedObject>&, const Ref<HBPersistentAttributeDefinition>& attribute) {
        attributes.push_back(attribute->name());
        return 0u;
      });
  enumerator->setPersistentRelationshipHandler(
      [&](const Ref<HBManagedObject>&, const Ref<HBPersistentRelationshipDefinition>& relationship) {
        relationships.push_back(relationship->name());
        return 0u;
      });
  enumerator->enumerateGraph();
  const std::vector<QString> expectedAttributes = {u"alpha"_qs, u"beta"_qs, u"name"_qs};
  const std::vector<QString> expectedRelationships = {u"children"_qs, u"extraOwner"_qs, u"extras"_qs, u"linkedFrom"_qs,
                                                      u"links"_qs,    u"parent"_qs,     u"pet"_qs,    u"petOwner"_qs};
  EXPECT_EQ(attributes, expectedAttributes);
  EXPECT_EQ(relationships, expectedRelationships);
  std::vector<QString> expectedProperties = expectedAttributes;
  expectedProperties.insert(expectedProperties.end(), expectedRelationships.begin(), expectedRelationships.end());
  EXPECT_EQ(properties, expectedProperties);
}

TEST_F(HBManagedGraphEnumeratorTest, SkippingARelationshipLeavesItsObjectsUnlessAnotherPathOwnsThem) {
  const Ref<HBManagedObject> root = node("R");
  own(root, "children", {Id(node("A"))});
  root->setValueForKey(Id(node("B")), u"pet"_qs);
  const Ref<HBManagedGraphEnumerator> enumerator = enumeratorFrom("R");
  enumerator->setPersistentRelationshipHandler(
      [](const Ref<HBManagedObject>&, const Ref<HBPersistentRelationshipDefinition>& relationship) {
        return relationship->name() == u"children"_qs ? uint32_t(HBManagedGraphEnumerationSkipRelationship) : 0u;
      });
  enumerator->enumerateGraph();
  EXPECT_EQ(visits(), (std::vector<QString>{u"R"_qs, u"B"_qs}));

  own(root, "extras", {Id(nodes["A"])});
  trace.clear();
  enumerator->enumerateGraph();
  EXPECT_EQ(visits(), (std::vector<QString>{u"R"_qs, u"A"_qs, u"B"_qs}));
}

TEST_F(HBManagedGraphEnumeratorTest, ACycleOfOwnershipVisitsEachObjectOnce) {
  const Ref<HBManagedObject> a = node("A");
  const Ref<HBManagedObject> b = node("B");
  own(a, "children", {Id(b)});
  own(b, "extras", {Id(a)});
  enumeratorFrom("A")->enumerateGraph();
  EXPECT_EQ(visits(), (std::vector<QString>{u"A"_qs, u"B"_qs}));
}

TEST_F(HBManagedGraphEnumeratorTest, AStopThreeLevelsDownEndsTheWholeWalk) {
  const Ref<HBManagedObject> root = node("R");
  const Ref<HBManagedObject> a = node("A");
  const Ref<HBManagedObject> b = node("B");
  own(root, "children", {Id(a)});
  own(a, "children", {Id(b)});
  own(b, "children", {Id(node("C"))});
  b->setValueForKey(Id(node("D")), u"pet"_qs);     // after C in B
  a->setValueForKey(Id(node("E")), u"pet"_qs);     // after B's subtree in A
  root->setValueForKey(Id(node("F")), u"pet"_qs);  // after A's subtree in R
  objectAnswers[u"C"_qs] = HBManagedGraphEnumerationStop;
  const Ref<HBManagedGraphEnumerator> enumerator = enumeratorFrom("R");
  int relationshipCalls = 0;
  enumerator->setPersistentRelationshipHandler(
      [&](const Ref<HBManagedObject>&, const Ref<HBPersistentRelationshipDefinition>&) {
        ++relationshipCalls;
        return 0u;
      });
  enumerator->enumerateGraph();
  EXPECT_EQ(visits(), (std::vector<QString>{u"R"_qs, u"A"_qs, u"B"_qs, u"C"_qs}));
  EXPECT_TRUE(enumerator->hasVisitedObject(Id(nodes["C"]))) << "the stopping object counts as visited";
  EXPECT_EQ(relationshipCalls, 3) << "R, A and B each reached their first relationship, children";

  objectAnswers.clear();
  objectAnswers[u"R"_qs] = HBManagedGraphEnumerationStop;
  enumerator->enumerateGraph();
  EXPECT_TRUE(enumerator->hasVisitedObject(Id(root)));
  EXPECT_FALSE(enumerator->hasVisitedObject(Id(a))) << "each run starts with an empty visited set";
}

TEST_F(HBManagedGraphEnumeratorTest, AStopOnTheFirstAttributeHandlesNoRelationshipAndNoOtherObject) {
  const Ref<HBManagedObject> root = node("R");
  own(root, "children", {Id(node("A"))});
  const Ref<HBManagedGraphEnumerator> enumerator = enumeratorFrom("R");
  std::vector<QString> attributes;
  int relationshipCalls = 0;
  enumerator->setPersistentAttributeHandler(
      [&](const Ref<HBManagedObject>&, const Ref<HBPersistentAttributeDefinition>& attribute) {
        attributes.push_back(attribute->name());
        return uint32_t(HBManagedGraphEnumerationStop);
      });
  enumerator->setPersistentRelationshipHandler(
      [&](const Ref<HBManagedObject>&, const Ref<HBPersistentRelationshipDefinition>&) {
        ++relationshipCalls;
        return 0u;
      });
  enumerator->enumerateGraph();
  EXPECT_EQ(attributes, std::vector<QString>{u"alpha"_qs});
  EXPECT_EQ(relationshipCalls, 0);
  EXPECT_EQ(visits(), std::vector<QString>{u"R"_qs});
}

TEST_F(HBManagedGraphEnumeratorTest, TheAttributesFilterRunsOnlyWhenAttributesAreHandled) {
  const Ref<HBManagedObject> root = node("R");
  own(root, "children", {Id(node("A"))});
  const Ref<HBManagedGraphEnumerator> enumerator = enumeratorFrom("R");
  int filterCalls = 0;
  enumerator->setPersistentAttributesFilter([&](const Ref<HBManagedObject>&, const Ref<NSArray>& definitions) {
    ++filterCalls;
    // Keep only "name".
    std::vector<Id> kept;
    for (const Id& definition : definitions->enumerable()) {
      if (definition.as<HBPersistentPropertyDefinition>()->name() == u"name"_qs) kept.push_back(definition);
    }
    return NSArray::arrayWithVector(kept);
  });
  enumerator->enumerateGraph();
  EXPECT_EQ(filterCalls, 0);
  EXPECT_EQ(visits(), (std::vector<QString>{u"R"_qs, u"A"_qs}));

  std::vector<QString> handled;
  enumerator->setPersistentAttributeHandler(
      [&](const Ref<HBManagedObject>& object, const Ref<HBPersistentAttributeDefinition>& attribute) {
        handled.push_back(label(object) + u'.' + attribute->name());
        return 0u;
      });
  enumerator->enumerateGraph();
  EXPECT_EQ(filterCalls, 2);
  EXPECT_EQ(handled, (std::vector<QString>{u"R.name"_qs, u"A.name"_qs}));
}

TEST_F(HBManagedGraphEnumeratorTest, FiltersChooseTheRelationshipsAndTheOwnedObjectsToWalk) {
  const Ref<HBManagedObject> root = node("R");
  own(root, "children", {Id(node("A")), Id(node("B"))});
  root->setValueForKey(Id(node("P")), u"pet"_qs);
  const Ref<HBManagedGraphEnumerator> enumerator = enumeratorFrom("R");
  enumerator->setPersistentRelationshipsFilter([](const Ref<HBManagedObject>&, const Ref<NSArray>& definitions) {
    // Reversed: pet before children.
    std::vector<Id> reversed;
    for (const Id& definition : definitions->enumerable()) reversed.insert(reversed.begin(), definition);
    return NSArray::arrayWithVector(reversed);
  });
  enumerator->setOwnedObjectsFilter([this](const Ref<HBManagedObject>&,
                                           const Ref<HBPersistentRelationshipDefinition>& relationship,
                                           const Id& value) -> Id {
    // From the children only B; a single object stands for a collection of itself.
    return relationship->name() == u"children"_qs ? Id(nodes["B"]) : value;
  });
  enumerator->enumerateGraph();
  EXPECT_EQ(visits(), (std::vector<QString>{u"R"_qs, u"P"_qs, u"B"_qs}));
}

}  // namespace
