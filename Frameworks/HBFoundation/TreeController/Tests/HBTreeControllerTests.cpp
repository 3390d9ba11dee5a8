// HBTreeController without a managed object context: building, sorting, one node per object,
// orphans, notifications and their coalescing, suspended re-sorting, navigation and filtering.
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/TreeController/HBSortDescriptor.h"
#include "HBFoundation/TreeController/HBTreeControllerDelegate.h"
#include "HBFoundation/TreeController/HBTreeNode.h"
#include "HBFoundation/TreeController/HBTreeNodeRepresentedObjectObservers.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

// A key-value coding object with children; its setters notify.
class TcItem : public NSObject {
  HB_OBJECT(TcItem, NSObject)
 public:
  HB_PROPERTY(QString, "name", name, setName)
  HB_PROPERTY(int64_t, "rank", rank, setRank)
  HB_PROPERTY(Ref<NSArray>, "children", children, setChildren)
  Ref<TcItem> parent() const { return parent_.lock(); }
  void setParent(const Ref<TcItem>& parent) { parent_ = parent; }

 protected:
  TcItem() = default;

 private:
  WeakRef<TcItem> parent_;
};
HB_IMPLEMENT_CLASS(TcItem, NSObject) {
  b.property("name", &TcItem::name, &TcItem::setName);
  b.property("rank", &TcItem::rank, &TcItem::setRank);
  b.property("children", &TcItem::children, &TcItem::setChildren);
  b.property("parent", &TcItem::parent);
}

// The class a sort descriptor is limited to.
class TcMilestone : public TcItem {
  HB_OBJECT(TcMilestone, TcItem)
 protected:
  TcMilestone() = default;
};
HB_IMPLEMENT_CLASS(TcMilestone, TcItem) {}

// Records the change notifications.
class TcDelegate : public NSObject, virtual public HBTreeControllerDelegate {
  HB_OBJECT(TcDelegate, NSObject)
 public:
  struct Change {
    bool did;
    Ref<NSSet> nodes;
    bool forReordering;
  };
  void treeControllerWillChangeChildNodesOfNodesForReordering(const Ref<HBTreeController>&,
                                                              const Ref<NSSet>& nodes,
                                                              bool forReordering) override {
    changes.push_back({false, nodes, forReordering});
  }
  void treeControllerDidChangeChildNodesOfNodesForReordering(const Ref<HBTreeController>&,
                                                             const Ref<NSSet>& nodes,
                                                             bool forReordering) override {
    changes.push_back({true, nodes, forReordering});
  }
  void treeControllerCoalescedDidChangeChildNodesOfNodesForReordering(const Ref<HBTreeController>&,
                                                                      const Ref<NSSet>& nodes,
                                                                      bool forReordering) override {
    coalesced.push_back({true, nodes, forReordering});
  }
  std::vector<Change> changes;
  std::vector<Change> coalesced;

 protected:
  TcDelegate() = default;
};
HB_IMPLEMENT_CLASS(TcDelegate, NSObject) {
  b.adopts(HBTreeControllerDelegate::protocolObject());
  HB_METHOD(b, "treeController:willChangeChildNodesOfNodes:forReordering:", TcDelegate,
            treeControllerWillChangeChildNodesOfNodesForReordering);
  HB_METHOD(b, "treeController:didChangeChildNodesOfNodes:forReordering:", TcDelegate,
            treeControllerDidChangeChildNodesOfNodesForReordering);
  HB_METHOD(b, "treeController:coalescedDidChangeChildNodesOfNodes:forReordering:", TcDelegate,
            treeControllerCoalescedDidChangeChildNodesOfNodesForReordering);
}

// Also gives children itself, calls objects named "leaf…" leaves and reuses orphans.
class TcChildrenDelegate : public TcDelegate {
  HB_OBJECT(TcChildrenDelegate, TcDelegate)
 public:
  Id treeControllerChildrenOfRepresentedObject(const Ref<HBTreeController>&, const Id& object) override {
    return object.as<TcItem>()->children();
  }
  bool treeControllerRepresentedObjectIsLeaf(const Ref<HBTreeController>&, const Id& object) override {
    leafQuestions.push_back(object);
    return object && object.as<TcItem>()->name().startsWith(u"leaf"_qs);
  }
  Ref<HBTreeNode> treeControllerNodeToBeReusedForRepresentedObjectInOrphanedNodes(
      const Ref<HBTreeController>&, const Id&, const Ref<NSSet>& orphans) override {
    if (reuseName.isNull()) return nullptr;
    return orphans
        ->match([&](const Id& orphan) {
          return orphan.as<HBTreeNode>()->representedObject().as<TcItem>()->name() == reuseName;
        })
        .as<HBTreeNode>();
  }
  std::vector<Id> leafQuestions;
  QString reuseName;  // the orphan of the object with this name is handed on

 protected:
  TcChildrenDelegate() = default;
};
HB_IMPLEMENT_CLASS(TcChildrenDelegate, TcDelegate) {
  HB_METHOD(b, "treeController:childrenOfRepresentedObject:", TcChildrenDelegate,
            treeControllerChildrenOfRepresentedObject);
  HB_METHOD(b, "treeController:representedObjectIsLeaf:", TcChildrenDelegate,
            treeControllerRepresentedObjectIsLeaf);
  HB_METHOD(b, "treeController:nodeToBeReusedForRepresentedObject:inOrphanedNodes:", TcChildrenDelegate,
            treeControllerNodeToBeReusedForRepresentedObjectInOrphanedNodes);
}

// Lets objects named "keep…" pass every filter and ties nodes of objects named "tied…" to a
// passing parent.
class TcFilterDelegate : public TcDelegate {
  HB_OBJECT(TcFilterDelegate, TcDelegate)
 public:
  bool treeControllerIsObjectUnfilterable(const Ref<HBTreeController>&, const Id& object) override {
    return object.as<TcItem>()->name().startsWith(u"keep"_qs);
  }
  bool treeControllerDoesNodeRequireUnfilteredParent(const Ref<HBTreeController>&,
                                                     const Ref<HBTreeNode>& node) override {
    return node->representedObject().as<TcItem>()->name().startsWith(u"tied"_qs);
  }

 protected:
  TcFilterDelegate() = default;
};
HB_IMPLEMENT_CLASS(TcFilterDelegate, TcDelegate) {
  HB_METHOD(b, "treeController:isObjectUnfilterable:", TcFilterDelegate, treeControllerIsObjectUnfilterable);
  HB_METHOD(b, "treeController:doesNodeRequireUnfilteredParent:", TcFilterDelegate,
            treeControllerDoesNodeRequireUnfilteredParent);
}

namespace {

template <class T = TcItem>
Ref<T> item(const char* name, int64_t rank = 0, std::initializer_list<Ref<TcItem>> children = {}) {
  const Ref<T> made = T::alloc();
  made->setName(QString::fromUtf8(name));
  made->setRank(rank);
  std::vector<Id> list;
  for (const Ref<TcItem>& child : children) {
    child->setParent(made);
    list.push_back(child);
  }
  made->setChildren(NSArray::arrayWithVector(list));
  return made;
}

// The names of the shown children of a node, joined by spaces.
QString names(const Ref<HBTreeNode>& node) {
  QStringList list;
  for (const Id& child : node->childNodes()->enumerable()) {
    list.append(child.as<HBTreeNode>()->representedObject().as<TcItem>()->name());
  }
  return list.join(u' ');
}

void removeChild(const Ref<TcItem>& parent, const Ref<TcItem>& child) {
  parent->setChildren(parent->children()->arrayByRemovingObject(child));
}

class TreeControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = HBTreeController::alloc()->init();
    controller->setChildrenKeyPath(u"children"_qs);
    controller->setParentKeyPath(u"parent"_qs);
    controller->setDelegate(delegate);
  }
  void TearDown() override { controller->dispose(); }

  // a (b, c (d)), e: ranks descending in creation order.
  void makeTree() {
    d = item("d", 1);
    b = item("b", 3);
    c = item("c", 2, {d});
    a = item("a", 5, {b, c});
    e = item("e", 4);
    controller->setRootObjects(NSArray::of({a, e}));
  }

  // Builds every raw list.
  void buildAll() {
    controller->rootNode()->enumerateRawNodesUsingBlock([](const Ref<HBTreeNode>&, bool&) {});
  }

  Ref<TcDelegate> delegate = TcDelegate::alloc();
  Ref<HBTreeController> controller;
  Ref<TcItem> a, b, c, d, e;
};

TEST_F(TreeControllerTest, BuildsFromTheChildrenKeyPathWithOneNodePerObject) {
  makeTree();
  EXPECT_EQ(names(controller->rootNode()), u"a e"_qs);  // no descriptors: the given order
  const Ref<HBTreeNode> aNode = controller->nodeForObject(a);
  ASSERT_TRUE(aNode);
  EXPECT_EQ(names(aNode), u"b c"_qs);
  EXPECT_EQ(controller->nodeForObject(b)->parentNode(), aNode);
  EXPECT_EQ(aNode->level(), 0);
  EXPECT_EQ(controller->nodeForObject(b)->level(), 1);
  EXPECT_EQ(controller->rootNode()->level(), -1);
  EXPECT_FALSE(controller->nodeForObject(d)) << "not built yet";
  EXPECT_EQ(names(controller->nodeForObject(c)), u"d"_qs);

  // A rebuild finds the same nodes in the registry.
  const Ref<HBTreeNode> bNode = controller->nodeForObject(b);
  controller->flush();
  EXPECT_EQ(names(controller->rootNode()), u"a e"_qs);
  EXPECT_EQ(names(controller->nodeForObject(a)), u"b c"_qs);
  EXPECT_EQ(controller->nodeForObject(b), bNode);
  EXPECT_EQ(controller->nodeForObjectCreateIfNone(b, true), bNode);
  EXPECT_EQ(controller->nodeAtIndexPath({0, 1, 0}), controller->nodeForObject(d));
  EXPECT_FALSE(controller->nodeAtIndexPath({0, 2}));
}

TEST_F(TreeControllerTest, SortsByTwoDescriptorsTheFirstLimitedToAClass) {
  // Milestones first by rank, then everybody by name: objects outside the class have no rank
  // value and come after those with one.
  const Ref<TcItem> m1 = item<TcMilestone>("m1", 2), m2 = item<TcMilestone>("m2", 1);
  const Ref<TcItem> x = item("x", 0), y = item("y", 9);
  controller->setRootObjects(NSArray::of({y, m1, x, m2}));
  controller->setSortDescriptors(
      NSArray::of({HBSortDescriptor::sortDescriptorWithKeyPathAscendingObjectClasses(
                       u"rank"_qs, true, NSSet::of({Id(TcMilestone::classObject())})),
                   HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"name"_qs, true)}));
  EXPECT_EQ(names(controller->rootNode()), u"m2 m1 x y"_qs);
  EXPECT_TRUE(NS::isEqual(controller->classesBySortKeyPath()->objectForKey(u"rank"_qs),
                          NSSet::of({Id(TcMilestone::classObject())})));
  EXPECT_TRUE(NS::isEqual(controller->classesBySortKeyPath()->objectForKey(u"name"_qs), NSSet::set()));

  // Re-sorting follows a sorted property of a milestone, not of an object outside the class.
  delegate->changes.clear();
  y->setRank(-5);
  EXPECT_TRUE(delegate->changes.empty()) << "rank is not observed on other classes";
  m1->setRank(0);
  ASSERT_EQ(delegate->changes.size(), 2u);
  EXPECT_TRUE(delegate->changes[1].forReordering);
  EXPECT_EQ(names(controller->rootNode()), u"m1 m2 x y"_qs);
  x->setName(u"z"_qs);  // a descriptor without classes observes every object
  EXPECT_EQ(names(controller->rootNode()), u"m1 m2 y z"_qs);
}

TEST_F(TreeControllerTest, DelegateGivesChildrenAndLeavesButIsNeverAskedAboutTheRoot) {
  const Ref<TcChildrenDelegate> childrenDelegate = TcChildrenDelegate::alloc();
  controller->setDelegate(childrenDelegate);
  controller->setChildrenKeyPath(QString());  // the delegate alone gives children
  const Ref<TcItem> leaf = item("leafy", 0, {item("hidden")});
  const Ref<TcItem> root = item("root", 0, {item("inner", 0, {item("deep")}), leaf});
  controller->setRootObject(root);
  EXPECT_EQ(names(controller->rootNode()), u"root"_qs);
  const Ref<HBTreeNode> rootItemNode = controller->nodeForObject(root);
  EXPECT_EQ(names(rootItemNode), u"inner leafy"_qs);
  EXPECT_EQ(controller->nodeForObject(leaf)->childNodes()->count(), 0u);
  EXPECT_FALSE(controller->nodeForObject(leaf)->descendantNodes()) << "a leaf has none, not an empty set";
  for (const Id& asked : childrenDelegate->leafQuestions)
    EXPECT_TRUE(asked) << "the root node's nil was asked";
}

TEST_F(TreeControllerTest, OrphansAreReusedWithinTheirLifeTimeAndDisposedAfter) {
  HB::Testing::ManualClock clock;
  const Ref<TcItem> x = item("x"), y = item("y"), z = item("z");
  const Ref<TcItem> p = item("p", 0, {x, y, z});
  controller->setRootObject(p);
  buildAll();
  const Ref<HBTreeNode> pNode = controller->nodeForObject(p), xNode = controller->nodeForObject(x);
  const Ref<HBTreeNode> yNode = controller->nodeForObject(y);
  removeChild(p, x);  // t = 0: x becomes an orphan
  EXPECT_FALSE(xNode->isInRawTree());
  EXPECT_EQ(names(pNode), u"y z"_qs);
  EXPECT_TRUE(NS::isEqual(controller->orphanedNodes(), NSSet::of({xNode})));

  // Back within the life time: the same node, no longer an orphan.
  clock.advanceSeconds(4);
  p->setChildren(NSArray::of({x, y, z}));
  EXPECT_EQ(names(pNode), u"x y z"_qs);
  EXPECT_EQ(controller->nodeForObject(x), xNode);
  EXPECT_EQ(controller->orphanedNodes()->count(), 0u);

  // Each new orphan postpones the disposal of all by a whole life time.
  removeChild(p, x);  // t = 4
  names(pNode);
  clock.advanceSeconds(3);
  removeChild(p, y);  // t = 7
  names(pNode);
  clock.advanceSeconds(3);  // t = 10: x has waited 6 s, but only 3 since the last orphan
  HB::Testing::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(xNode->representedObject());
  clock.advanceSeconds(2);  // t = 12
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return controller->orphanedNodes()->count() == 0; }));
  EXPECT_FALSE(xNode->representedObject()) << "disposed";
  EXPECT_FALSE(yNode->representedObject());
  EXPECT_FALSE(controller->nodeForObject(x));
  p->setChildren(NSArray::of({x, z}));
  EXPECT_EQ(names(pNode), u"x z"_qs);
  EXPECT_NE(controller->nodeForObject(x), xNode) << "a new node after disposal";
}

TEST_F(TreeControllerTest, InactiveControllerKeepsOrphansUntilActivatedForAWholeLifeTime) {
  HB::Testing::ManualClock clock;
  makeTree();
  buildAll();
  controller->willDeactivate();
  const Ref<HBTreeNode> bNode = controller->nodeForObject(b);
  removeChild(a, b);
  clock.advanceSeconds(60);
  HB::Testing::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(controller->orphanedNodes()->containsObject(bNode));
  controller->didActivate();
  clock.advanceSeconds(5);
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return controller->orphanedNodes()->count() == 0; }));
  EXPECT_FALSE(bNode->representedObject());
}

TEST_F(TreeControllerTest, DelegateMayHandAnOrphanToAnotherObject) {
  const Ref<TcChildrenDelegate> childrenDelegate = TcChildrenDelegate::alloc();
  childrenDelegate->reuseName = u"b"_qs;
  controller->setDelegate(childrenDelegate);
  makeTree();
  buildAll();
  const Ref<HBTreeNode> bNode = controller->nodeForObject(b);
  const Ref<TcItem> fresh = item("fresh");
  a->setChildren(NSArray::of({fresh, c}));  // observed through the children key path
  EXPECT_EQ(names(controller->nodeForObject(a)), u"fresh c"_qs);
  EXPECT_EQ(controller->nodeForObject(fresh), bNode);
  EXPECT_EQ(bNode->representedObject(), Id(fresh));
  EXPECT_FALSE(controller->nodeForObject(b)) << "the registry entry moved with the node";
}

TEST_F(TreeControllerTest, SuspendedResortingCollectsAndNotifiesOnceAtTheLastEnable) {
  makeTree();
  controller->setSortDescriptors(
      NSArray::of({HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"rank"_qs, true)}));
  buildAll();
  EXPECT_EQ(names(controller->nodeForObject(a)), u"c b"_qs);
  EXPECT_EQ(names(controller->rootNode()), u"e a"_qs);
  delegate->changes.clear();
  delegate->coalesced.clear();

  controller->disableResorting();
  controller->disableResorting();
  b->setRank(0);
  e->setRank(9);
  controller->enableResorting();
  EXPECT_TRUE(delegate->changes.empty());
  EXPECT_EQ(names(controller->nodeForObject(a)), u"c b"_qs) << "the edited row does not jump";
  controller->enableResorting();
  ASSERT_EQ(delegate->changes.size(), 2u);
  EXPECT_FALSE(delegate->changes[0].did);
  EXPECT_TRUE(delegate->changes[1].did);
  EXPECT_TRUE(delegate->changes[1].forReordering);
  EXPECT_TRUE(NS::isEqual(delegate->changes[1].nodes,
                          NSSet::of({controller->nodeForObject(a), controller->rootNode()})));
  EXPECT_EQ(names(controller->nodeForObject(a)), u"b c"_qs);
  EXPECT_EQ(names(controller->rootNode()), u"a e"_qs);
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return !delegate->coalesced.empty(); }));
  EXPECT_EQ(delegate->coalesced.size(), 1u);
}

TEST_F(TreeControllerTest, CoalescesDidChangesUntilTheNextTurn) {
  makeTree();
  buildAll();
  names(controller->nodeForObject(a));  // shown lists, whose changes are told
  names(controller->nodeForObject(c));
  ASSERT_TRUE(
      HB::Testing::runMainLoopUntil([&] { return !delegate->coalesced.empty(); }));  // of setting the roots
  delegate->coalesced.clear();
  const Ref<HBTreeNode> aNode = controller->nodeForObject(a), cNode = controller->nodeForObject(c);
  controller->flushChildNodesOfNodesNotifyDelegate(cNode, true);
  controller->markNodesNeedingResortNotifyDelegate(aNode, true);
  EXPECT_TRUE(delegate->coalesced.empty()) << "not before the next turn";
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return !delegate->coalesced.empty(); }));
  ASSERT_EQ(delegate->coalesced.size(), 1u);
  EXPECT_TRUE(NS::isEqual(delegate->coalesced[0].nodes, NSSet::of({aNode, cNode})));
  EXPECT_TRUE(delegate->coalesced[0].forReordering) << "one of them was a reordering";

  // A change of the whole tree makes the coalesced one the whole tree.
  controller->flushChildNodesOfNodesNotifyDelegate(controller->nodeForObject(a), true);
  controller->flush();
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return delegate->coalesced.size() == 2; }));
  EXPECT_FALSE(delegate->coalesced[1].nodes);
  EXPECT_FALSE(delegate->coalesced[1].forReordering);
}

TEST_F(TreeControllerTest, EqualSettingsAndEmptyTreesNotifyNobody) {
  controller->flush();
  EXPECT_TRUE(delegate->changes.empty()) << "nothing shown";
  makeTree();
  buildAll();
  const Ref<NSArray> descriptors =
      NSArray::of({HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"rank"_qs, true)});
  controller->setSortDescriptors(descriptors);
  delegate->changes.clear();
  controller->setRootObjects(NSArray::of({a, e}));
  controller->setChildrenKeyPath(u"children"_qs);
  controller->setSortDescriptors(
      NSArray::of({HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"rank"_qs, true)}));
  EXPECT_TRUE(delegate->changes.empty());
}

TEST_F(TreeControllerTest, DisposedControllerIsSilentAndDisposesItsNodes) {
  makeTree();
  buildAll();
  const Ref<HBTreeNode> bNode = controller->nodeForObject(b);
  delegate->changes.clear();
  controller->dispose();
  controller->dispose();
  EXPECT_TRUE(controller->isDisposed());
  EXPECT_FALSE(bNode->representedObject());
  EXPECT_FALSE(controller->directRootNode());
  a->setChildren(NSArray::array());
  controller->flush();
  controller->markNodesNeedingResortNotifyDelegate(bNode, true);
  EXPECT_TRUE(delegate->changes.empty());
  HB::Testing::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(delegate->coalesced.empty());
}

TEST_F(TreeControllerTest, ObserversFollowTheNodesInTheRawTree) {
  makeTree();
  buildAll();
  const Ref<HBTreeNode> bNode = controller->nodeForObject(b);
  EXPECT_TRUE(controller->observersForNode(bNode));
  EXPECT_TRUE(controller->observersForNode(bNode)->treeStructureObserver());
  EXPECT_FALSE(controller->observersForNode(bNode)->sortKeyPathsObserver()) << "no sort descriptors";
  removeChild(a, b);
  EXPECT_FALSE(controller->observersForNode(bNode));
  delegate->changes.clear();
  b->setChildren(NSArray::of({item("late")}));
  EXPECT_TRUE(delegate->changes.empty()) << "an orphan is not observed";
}

TEST_F(TreeControllerTest, TreeOrderAndEnumeration) {
  makeTree();
  const Ref<HBTreeNode> root = controller->rootNode();
  std::vector<QString> visited;
  controller->enumerateSubTreeUsingBlock(root, [&](const Ref<HBTreeNode>& node, bool&, bool&) {
    if (node->representedObject()) visited.push_back(node->representedObject().as<TcItem>()->name());
  });
  EXPECT_EQ(visited, (std::vector<QString>{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs}));
  const Ref<HBTreeNode> aNode = controller->nodeForObject(a), bNode = controller->nodeForObject(b),
                        cNode = controller->nodeForObject(c), dNode = controller->nodeForObject(d),
                        eNode = controller->nodeForObject(e);
  const struct {
    const char* name;
    Ref<HBTreeNode> first, second;
    NSComparisonResult expected;
  } rows[] = {
      {"AncestorBeforeDescendant", aNode, dNode, NSOrderedAscending},
      {"DescendantAfterAncestor", dNode, aNode, NSOrderedDescending},
      {"Siblings", cNode, bNode, NSOrderedDescending},
      {"Cousins", dNode, eNode, NSOrderedAscending},
      {"Same", bNode, bNode, NSOrderedSame},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.first->compareTreeLocation(row.second), row.expected);
  }
  EXPECT_TRUE(aNode->isAncestorOfNode(aNode));
  EXPECT_TRUE(aNode->isAncestorOfNode(dNode));
  EXPECT_FALSE(dNode->isAncestorOfNode(aNode));
  EXPECT_EQ(bNode->succeedingSibling(), cNode);
  EXPECT_FALSE(cNode->succeedingSibling());

  // Outline order from d: its subtree, then e after its ancestors' siblings; a stop ends it.
  visited.clear();
  controller->enumerateNodesStartingAtNodeUsingBlock(
      dNode, [&](const Ref<HBTreeNode>& node, bool&, bool& stop) {
        visited.push_back(node->representedObject().as<TcItem>()->name());
        stop = visited.size() == 2;
      });
  EXPECT_EQ(visited, (std::vector<QString>{u"d"_qs, u"e"_qs}));
  visited.clear();
  controller->enumerateNodesStartingAtNodeUsingBlock(
      bNode, [&](const Ref<HBTreeNode>& node, bool&, bool& stop) {
        visited.push_back(node->representedObject().as<TcItem>()->name());
        stop = node->representedObject() == Id(c);
      });
  EXPECT_EQ(visited, (std::vector<QString>{u"b"_qs, u"c"_qs}));
}

TEST_F(TreeControllerTest, NodeOutsideTheTreeIsAbsentAndCanBeValidatedBackThroughItsParents) {
  makeTree();
  const Ref<HBTreeNode> dNode = controller->nodeForObjectCreateIfNone(d, true);
  EXPECT_FALSE(dNode->isInRawTree());
  EXPECT_EQ(dNode->childNodes()->count(), 0u);
  EXPECT_FALSE(dNode->parentNode());
  EXPECT_EQ(dNode->level(), -1);
  EXPECT_TRUE(dNode->ensureSelectable()) << "builds the raw lists from the root down";
  EXPECT_EQ(dNode->parentNode(), controller->nodeForObject(c));
  EXPECT_EQ(dNode->level(), 2);
}

}  // namespace

// MARK: Filtering

namespace {

class TreeFilteringTest : public TreeControllerTest {
 protected:
  // a (b (d), c), e; only d named as the filter asks.
  void SetUp() override {
    TreeControllerTest::SetUp();
    makeTree();
    buildAll();
  }
  Ref<HBTreeNode> node(const Ref<TcItem>& object) { return controller->nodeForObject(object); }
};

TEST_F(TreeFilteringTest, ModesArrangePassingNodes) {
  controller->setFilterPredicate(NSPredicate::predicateWithFormat(u"name == \"d\""_qs));
  const struct {
    const char* name;
    HBTreeFilterMode mode;
    const char* rootShows;
    const char* aShows;  // nullptr: a is not shown
    int64_t dLevel;
  } rows[] = {
      {"ShowNonMatchingHierarchy", HBTreeFilterModeShowNonMatchingHierarchy, "a", "c", 2},
      {"HideNonMatchingHierarchy", HBTreeFilterModeHideNonMatchingHierarchy, "d", nullptr, 0},
      {"Flat", HBTreeFilterModeFlat, "d", nullptr, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    controller->setFilterMode(row.mode);
    EXPECT_EQ(names(controller->rootNode()), QString::fromUtf8(row.rootShows));
    if (row.aShows) {
      EXPECT_EQ(names(node(a)), QString::fromUtf8(row.aShows));
      EXPECT_EQ(node(a)->presence(), HBTreeNodePresencePresentForDescendants);
    } else {
      EXPECT_FALSE(node(a)->isPresent());
      EXPECT_EQ(node(a)->childNodes()->count(), 0u);
    }
    EXPECT_EQ(node(d)->level(), row.dLevel);
    EXPECT_EQ(node(d)->presence(), HBTreeNodePresencePresent);
    EXPECT_FALSE(node(e)->isPresent());
  }
}

TEST_F(TreeFilteringTest, AChangedFilteredPropertyHidesTheHierarchyWithNotification) {
  controller->setFilterPredicate(NSPredicate::predicateWithFormat(u"name == \"d\""_qs));
  EXPECT_EQ(names(controller->rootNode()), u"a"_qs);
  EXPECT_EQ(names(node(a)), u"c"_qs);
  EXPECT_EQ(names(node(c)), u"d"_qs);
  delegate->changes.clear();
  d->setName(u"x"_qs);
  ASSERT_EQ(delegate->changes.size(), 2u);
  EXPECT_TRUE(delegate->changes[1].forReordering) << "filter changes are told as reorderings";
  EXPECT_TRUE(delegate->changes[1].nodes->containsObject(controller->rootNode()));
  EXPECT_EQ(names(controller->rootNode()), u""_qs);

  // Setting an equal predicate and the same mode again changes nothing.
  delegate->changes.clear();
  controller->setFilterPredicate(NSPredicate::predicateWithFormat(u"name == \"d\""_qs));
  controller->setFilterMode(HBTreeFilterModeShowNonMatchingHierarchy);
  EXPECT_TRUE(delegate->changes.empty());
}

TEST_F(TreeFilteringTest, SuspendedFilteringKeepsTheEditedRowUntilTheLastEnable) {
  controller->setFilterPredicate(NSPredicate::predicateWithFormat(u"rank > 1"_qs));
  EXPECT_EQ(names(node(a)), u"b c"_qs);
  delegate->changes.clear();
  controller->disableFiltering();
  b->setRank(0);
  EXPECT_TRUE(delegate->changes.empty());
  EXPECT_EQ(names(node(a)), u"b c"_qs) << "the edited row stays";
  controller->enableFiltering();
  ASSERT_EQ(delegate->changes.size(), 2u);
  EXPECT_TRUE(delegate->changes[1].forReordering);
  EXPECT_EQ(names(node(a)), u"c"_qs);
}

}  // namespace

namespace {

TEST_F(TreeControllerTest, UnfilterableObjectsPassAndTiedNodesNeedAPassingParent) {
  const Ref<TcFilterDelegate> filterDelegate = TcFilterDelegate::alloc();  // held weakly by the controller
  controller->setDelegate(filterDelegate);
  // px passes; under it tiedx passes with its passing parent. qy fails; under it tiedux fails
  // with its failing parent, and keepy passes although the predicate fails.
  const Ref<TcItem> tiedx = item("tiedx"), tiedux = item("tiedux"), keepy = item("keepy");
  const Ref<TcItem> px = item("px", 0, {tiedx}), qy = item("qy", 0, {tiedux, keepy});
  controller->setRootObjects(NSArray::of({px, qy}));
  controller->setFilterPredicate(NSPredicate::predicateWithFormat(u"name ENDSWITH \"x\""_qs));
  const struct {
    const char* name;
    HBTreeFilterMode mode;
    const char* rootShows;
    const char* pxShows;
  } rows[] = {
      {"ShowNonMatchingHierarchy", HBTreeFilterModeShowNonMatchingHierarchy, "px qy", "tiedx"},
      {"HideNonMatchingHierarchy", HBTreeFilterModeHideNonMatchingHierarchy, "px keepy", "tiedx"},
      // Tied nodes pass only at the top level in flat mode.
      {"Flat", HBTreeFilterModeFlat, "px keepy", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    controller->setFilterMode(row.mode);
    buildAll();
    EXPECT_EQ(names(controller->rootNode()), QString::fromUtf8(row.rootShows));
    EXPECT_EQ(names(controller->nodeForObject(px)), QString::fromUtf8(row.pxShows));
    EXPECT_FALSE(controller->nodeForObject(tiedux)->isPresent());
  }
  controller->setFilterMode(HBTreeFilterModeShowNonMatchingHierarchy);
  EXPECT_EQ(names(controller->nodeForObject(qy)), u"keepy"_qs);
}

}  // namespace
