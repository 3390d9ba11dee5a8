// HBTreeController with and without a managed object context: recorded dependencies flush
// child lists and re-sort, deleted objects lose their nodes at once, and the key-value
// observers give way to the context and come back without it.
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/TreeController/HBSortDescriptor.h"
#include "HBFoundation/TreeController/HBTreeControllerDelegate.h"
#include "HBFoundation/TreeController/HBTreeNode.h"
#include "HBFoundation/TreeController/HBTreeNodeRepresentedObjectObservers.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TcManagedItem : public HBManagedObject {
  HB_OBJECT(TcManagedItem, HBManagedObject)
 protected:
  TcManagedItem() = default;
};

// Counts the notifications it hears.
class TcCountingDelegate : public NSObject, virtual public HBTreeControllerDelegate {
  HB_OBJECT(TcCountingDelegate, NSObject)
 public:
  void treeControllerDidChangeChildNodesOfNodesForReordering(const Ref<HBTreeController>&,
                                                             const Ref<NSSet>& nodes,
                                                             bool forReordering) override {
    changed.push_back({nodes, forReordering});
  }
  void treeControllerCoalescedDidChangeChildNodesOfNodesForReordering(const Ref<HBTreeController>&,
                                                                      const Ref<NSSet>&, bool) override {
    ++coalesced;
  }
  std::vector<std::pair<Ref<NSSet>, bool>> changed;
  int coalesced = 0;

 protected:
  TcCountingDelegate() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(TcManagedItem, HBManagedObject) {}
HB_IMPLEMENT_CLASS(TcCountingDelegate, NSObject) {
  b.adopts(HBTreeControllerDelegate::protocolObject());
  HB_METHOD(b, "treeController:didChangeChildNodesOfNodes:forReordering:", TcCountingDelegate,
            treeControllerDidChangeChildNodesOfNodesForReordering);
  HB_METHOD(b, "treeController:coalescedDidChangeChildNodesOfNodes:forReordering:", TcCountingDelegate,
            treeControllerCoalescedDidChangeChildNodesOfNodesForReordering);
}

namespace {

using HBManagedObjectTesting::Stack;
using HBManagedObjectTesting::StackView;

objectgraph::ModelBuilder& describeModel(objectgraph::ModelBuilder& b) {
  b.entity(u"TreeItem"_qs).className(u"TcManagedItem"_qs);
  b.attribute(u"name"_qs, NSStringAttributeType);
  b.attribute(u"rank"_qs, NSDoubleAttributeType);
  b.toMany(u"children"_qs, u"TreeItem"_qs).inverse(u"parent"_qs).deleteRule(NSCascadeDeleteRule);
  b.toOne(u"parent"_qs, u"TreeItem"_qs).inverse(u"children"_qs);
  return b;
}

QString nameOf(const Id& object) { return Boxing<QString>::unbox(object->valueForKey(u"name"_qs)); }

QString names(const Ref<HBTreeNode>& node) {
  QStringList list;
  for (const Id& child : node->childNodes()->enumerable())
    list.append(nameOf(child.as<HBTreeNode>()->representedObject()));
  return list.join(u' ');
}

class TreeControllerObservationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = HBTreeController::alloc()->init();
    controller->setManagedObjectContext(stack.context);
    controller->setChildrenKeyPath(u"children"_qs);
    controller->setParentKeyPath(u"parent"_qs);
    controller->setDelegate(delegate);
    controller->setSortDescriptors(
        NSArray::of({HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"rank"_qs, true)}));
    root = insert("root", 0);
    a = insert("a", 2, root);
    b = insert("b", 1, root);
    stack.context->processPendingChanges();
    controller->setRootObjects(NSArray::of({root}));
  }
  void TearDown() override {
    controller->dispose();
    stack.context->dispose();
  }

  Ref<HBManagedObject> insert(const char* name, double rank, const Ref<HBManagedObject>& parent = nullptr) {
    const Ref<HBManagedObject> made = stack.insert(u"TreeItem"_qs);
    made->setValueForKey(Id(QString::fromUtf8(name)), u"name"_qs);
    made->setValueForKey(NSNumber::numberWithDouble(rank), u"rank"_qs);
    if (parent) made->setValueForKey(parent, u"parent"_qs);
    return made;
  }

  Stack& shared = HBManagedObjectTesting::sharedStack<describeModel>();
  StackView stack{shared, shared.newContext()};
  Ref<TcCountingDelegate> delegate = TcCountingDelegate::alloc();
  Ref<HBTreeController> controller;
  Ref<HBManagedObject> root, a, b;
};

TEST_F(TreeControllerObservationTest, RecordedReadsFlushAndResortTheirNodes) {
  const Ref<HBTreeNode> rootItemNode = controller->nodeForObjectCreateIfNone(root, true);
  EXPECT_EQ(names(controller->rootNode()), u"root"_qs);
  EXPECT_EQ(names(rootItemNode), u"b a"_qs);
  EXPECT_FALSE(controller->observersForNode(rootItemNode)) << "no key-value observers with a context";

  // A sorted property read while sorting re-sorts the list.
  a->setValueForKey(NSNumber::numberWithDouble(0), u"rank"_qs);
  stack.context->processPendingChanges();
  ASSERT_FALSE(delegate->changed.empty());
  EXPECT_TRUE(delegate->changed.back().second) << "a reordering";
  EXPECT_EQ(names(rootItemNode), u"a b"_qs);

  // The children relationship read while building the raw list flushes it.
  delegate->changed.clear();
  const Ref<HBManagedObject> c = insert("c", 5, root);
  stack.context->processPendingChanges();
  ASSERT_FALSE(delegate->changed.empty());
  EXPECT_FALSE(delegate->changed.back().second);
  EXPECT_EQ(names(rootItemNode), u"a b c"_qs);

  // The coalesced notification comes at the context's next pending-action moment.
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return delegate->coalesced > 0; }));
}

TEST_F(TreeControllerObservationTest, DeletedObjectsLoseTheirNodesAtOnce) {
  EXPECT_EQ(names(controller->rootNode()), u"root"_qs);
  const Ref<HBTreeNode> rootItemNode = controller->nodeForObject(root);
  EXPECT_EQ(names(rootItemNode), u"b a"_qs);
  const Ref<HBTreeNode> aNode = controller->nodeForObject(a);
  ASSERT_TRUE(aNode);
  stack.context->deleteObject(a);
  stack.context->processPendingChanges();
  EXPECT_FALSE(aNode->isInRawTree());
  EXPECT_EQ(names(rootItemNode), u"b"_qs);

  // Deleting a root object takes it out of the root list, keeping the others in order.
  const Ref<HBManagedObject> other = insert("other", 0);
  controller->setRootObjects(NSArray::of({root, other, b}));
  stack.context->deleteObject(root);
  stack.context->processPendingChanges();
  EXPECT_TRUE(NS::isEqual(controller->rootObjects(), NSArray::of({other})));
}

TEST_F(TreeControllerObservationTest, DeletingTheSingleRootObjectClearsIt) {
  controller->setRootObject(root);
  names(controller->rootNode());
  stack.context->deleteObject(root);
  stack.context->processPendingChanges();
  EXPECT_FALSE(controller->rootObject());
  EXPECT_EQ(controller->rootNode()->childNodes()->count(), 0u);
}

TEST_F(TreeControllerObservationTest, KeyValueObserversGiveWayToAContextAndComeBackWithoutOne) {
  controller->setManagedObjectContext(nullptr);
  EXPECT_EQ(names(controller->rootNode()), u"root"_qs);
  const Ref<HBTreeNode> rootItemNode = controller->nodeForObject(root);
  EXPECT_EQ(names(rootItemNode), u"b a"_qs);
  const Ref<HBTreeNode> aNode = controller->nodeForObject(a);
  ASSERT_TRUE(aNode);
  ASSERT_TRUE(controller->observersForNode(aNode));
  const Ref<HBDispatchObserver> sortObserver = controller->observersForNode(aNode)->sortKeyPathsObserver();
  ASSERT_TRUE(sortObserver);

  // Observed without a context: a sorted property change re-sorts at once.
  delegate->changed.clear();
  a->setValueForKey(NSNumber::numberWithDouble(0), u"rank"_qs);
  ASSERT_FALSE(delegate->changed.empty());
  EXPECT_EQ(names(rootItemNode), u"a b"_qs);

  controller->setManagedObjectContext(stack.context);
  EXPECT_FALSE(controller->observersForNode(aNode));
  EXPECT_TRUE(sortObserver->isDisposed());

  controller->setManagedObjectContext(nullptr);
  ASSERT_TRUE(controller->observersForNode(aNode)) << "installed again for the nodes in the tree";
  EXPECT_TRUE(controller->observersForNode(aNode)->sortKeyPathsObserver());
}

TEST_F(TreeControllerObservationTest, NodesHiddenByTheFilterAreObservedAgainWithoutAContext) {
  controller->setManagedObjectContext(nullptr);
  controller->setFilterPredicate(NSPredicate::predicateWithFormat(u"rank != 1"_qs));
  EXPECT_EQ(names(controller->rootNode()), u"root"_qs);
  const Ref<HBTreeNode> rootItemNode = controller->nodeForObject(root);
  EXPECT_EQ(names(rootItemNode), u"a"_qs);
  const Ref<HBTreeNode> bNode = controller->nodeForObjectCreateIfNone(b, false);
  ASSERT_TRUE(bNode);
  ASSERT_TRUE(bNode->isInRawTree());

  // Round trip through a context: the holders come back for the hidden node too.
  controller->setManagedObjectContext(stack.context);
  controller->setManagedObjectContext(nullptr);
  ASSERT_TRUE(controller->observersForNode(bNode));

  b->setValueForKey(NSNumber::numberWithDouble(3), u"rank"_qs);
  EXPECT_EQ(names(rootItemNode), u"a b"_qs) << "the changed filtered property shows the node again";
}

}  // namespace
