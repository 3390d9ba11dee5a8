// HBTreeController selection: change levels told to the delegate and key-value observers, tree
// order, lazy validation after filtering and rebuilds, refused empty selections, disposal.
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/TreeController/HBTreeControllerDelegate.h"
#include "HBFoundation/TreeController/HBTreeNode.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A key-value coding object with children.
class TselItem : public NSObject {
  HB_OBJECT(TselItem, NSObject)
 public:
  HB_PROPERTY(QString, "name", name, setName)
  HB_PROPERTY(Ref<NSArray>, "children", children, setChildren)
  Ref<TselItem> parent() const { return parent_.lock(); }
  void setParent(const Ref<TselItem>& parent) { parent_ = parent; }

 protected:
  TselItem() = default;

 private:
  WeakRef<TselItem> parent_;
};
HB_IMPLEMENT_CLASS(TselItem, NSObject) {
  b.property("name", &TselItem::name, &TselItem::setName);
  b.property("children", &TselItem::children, &TselItem::setChildren);
  b.property("parent", &TselItem::parent);
}

namespace {

// "root" for the root node, else the object's name.
QString nameOf(const Id& node) {
  const Id object = node.as<HBTreeNode>()->representedObject();
  return object ? object.as<TselItem>()->name() : u"root"_qs;
}

QString names(const Id& nodes) {
  QStringList list;
  for (const Id& node : NS::enumerable(nodes)) list.append(nameOf(node));
  return list.join(u' ');
}

}  // namespace

// Records the selection notifications as "will1", "will2", "did2", …; with readsSelection also
// what selectedNodes answers inside each will-change.
class TselDelegate : public NSObject, virtual public HBTreeControllerDelegate {
  HB_OBJECT(TselDelegate, NSObject)
 public:
  void treeControllerSelectionWillChange(const Ref<HBTreeController>& controller,
                                         HBSelectionChangeLevel level) override {
    events.append(u"will"_qs + QString::number(level));
    if (readsSelection) events.append(u"["_qs + names(controller->selectedNodes()) + u"]"_qs);
  }
  void treeControllerSelectionDidChange(const Ref<HBTreeController>&, HBSelectionChangeLevel level) override {
    events.append(u"did"_qs + QString::number(level));
  }
  QString take() {
    const QString joined = events.join(u' ');
    events.clear();
    return joined;
  }
  QStringList events;
  bool readsSelection = false;

 protected:
  TselDelegate() = default;
};
HB_IMPLEMENT_CLASS(TselDelegate, NSObject) {
  b.adopts(HBTreeControllerDelegate::protocolObject());
  HB_METHOD(b, "treeController:selectionWillChange:", TselDelegate, treeControllerSelectionWillChange);
  HB_METHOD(b, "treeController:selectionDidChange:", TselDelegate, treeControllerSelectionDidChange);
}

// Answers only the will-change: neither is sent.
class TselHalfDelegate : public NSObject, virtual public HBTreeControllerDelegate {
  HB_OBJECT(TselHalfDelegate, NSObject)
 public:
  void treeControllerSelectionWillChange(const Ref<HBTreeController>&, HBSelectionChangeLevel) override {
    ++willChanges;
  }
  int willChanges = 0;

 protected:
  TselHalfDelegate() = default;
};
HB_IMPLEMENT_CLASS(TselHalfDelegate, NSObject) {
  b.adopts(HBTreeControllerDelegate::protocolObject());
  HB_METHOD(b, "treeController:selectionWillChange:", TselHalfDelegate, treeControllerSelectionWillChange);
}

// Records key-value notifications as "prior:<key>" and "<key>".
class TselObserver : public NSObject {
  HB_OBJECT(TselObserver, NSObject)
 public:
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id&,
                                                   const Ref<NSDictionary>& change, void*) override {
    const bool prior = bool(change->objectForKey(Id(NSKeyValueChangeNotificationIsPriorKey.string())));
    notes.append((prior ? u"prior:"_qs : QString()) + keyPath);
  }
  QStringList notes;

 protected:
  TselObserver() = default;
};
HB_IMPLEMENT_CLASS(TselObserver, NSObject) {}

// Rows of an outline: the root node is never selectable.
class TselRowNode : public HBTreeNode {
  HB_OBJECT(TselRowNode, HBTreeNode)
 public:
  bool isSelectable() override { return !isRootNode() && HBTreeNode::isSelectable(); }

 protected:
  TselRowNode() = default;
};
HB_IMPLEMENT_CLASS(TselRowNode, HBTreeNode) {}

class TselRowController : public HBTreeController {
  HB_OBJECT(TselRowController, HBTreeController)
 public:
  NSClass* nodeClassForObject(const Id&) override { return TselRowNode::classObject(); }

 protected:
  TselRowController() = default;
};
HB_IMPLEMENT_CLASS(TselRowController, HBTreeController) {}

namespace {

Ref<TselItem> item(const char* name, std::initializer_list<Ref<TselItem>> children = {}) {
  const Ref<TselItem> made = TselItem::alloc();
  made->setName(QString::fromUtf8(name));
  std::vector<Id> list;
  for (const Ref<TselItem>& child : children) {
    child->setParent(made);
    list.push_back(child);
  }
  made->setChildren(NSArray::arrayWithVector(list));
  return made;
}

class TreeSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override { setUpController(HBTreeController::alloc()->init()); }
  void TearDown() override { controller->dispose(); }

  // a (b, c (d)), e, every raw list built.
  void setUpController(const Ref<HBTreeController>& made) {
    if (controller) controller->dispose();
    controller = made;
    controller->setChildrenKeyPath(u"children"_qs);
    controller->setParentKeyPath(u"parent"_qs);
    controller->setDelegate(delegate);
    d = item("d");
    b = item("b");
    c = item("c", {d});
    a = item("a", {b, c});
    e = item("e");
    controller->setRootObjects(NSArray::of({a, e}));
    controller->rootNode()->enumerateRawNodesUsingBlock([](const Ref<HBTreeNode>&, bool&) {});
  }
  Ref<HBTreeNode> node(const Ref<TselItem>& object) { return controller->nodeForObject(object); }
  Ref<NSArray> nodes(std::initializer_list<Ref<TselItem>> objects) {
    const Ref<NSMutableArray> list = NSMutableArray::array();
    for (const Ref<TselItem>& object : objects) list->addObject(node(object));
    return list;
  }
  void hide(const char* name) {
    controller->setFilterPredicate(
        NSPredicate::predicateWithFormat(u"name != \""_qs + QString::fromUtf8(name) + u"\""_qs));
  }

  Ref<TselDelegate> delegate = TselDelegate::alloc();
  Ref<HBTreeController> controller;
  Ref<TselItem> a, b, c, d, e;
};

TEST_F(TreeSelectionTest, ChangesAreToldWithTheirLevelAndOnlyWhenSomethingChanged) {
  const Ref<TselObserver> observer = TselObserver::alloc();
  controller->addObserverForKeyPathOptionsContext(observer.get(), u"selectedObjects"_qs,
                                                  NSKeyValueObservingOptionPrior, nullptr);
  delegate->readsSelection = true;

  controller->setSelectionToNodes(nodes({b}));
  EXPECT_EQ(delegate->take(), u"will2 [] did2"_qs) << "a new node only: one will-change with 2";
  EXPECT_EQ(observer->notes.join(u' '), u"prior:selectedObjects selectedObjects"_qs)
      << "observers of the objects hear of the nodes, once";
  EXPECT_EQ(names(controller->selectedNodes()), u"b"_qs);
  EXPECT_TRUE(node(b)->isSelected());

  observer->notes.clear();
  controller->setSelectionToNodes(NSSet::setWithObject(node(b)));
  EXPECT_EQ(delegate->take(), QString()) << "the same nodes again";
  EXPECT_TRUE(observer->notes.isEmpty());

  controller->setSelectionToNodes(nodes({e, d}));
  EXPECT_EQ(delegate->take(), u"will1 [b] will2 [b] did2"_qs)
      << "reads during the change answer the old list";
  EXPECT_FALSE(node(b)->isSelected());
  EXPECT_EQ(names(controller->selectedNodes()), u"d e"_qs) << "tree order, not the given order";

  // d is filtered out but stays selected until validated; deselecting only it hides nothing.
  hide("d");
  delegate->readsSelection = false;
  controller->setSelectionToNodes(nodes({e}));
  EXPECT_EQ(delegate->take(), u"will1 did1"_qs);
  EXPECT_FALSE(node(d)->isSelected());

  controller->removeObserverForKeyPath(observer.get(), u"selectedObjects"_qs);
}

TEST_F(TreeSelectionTest, NodesThatCannotBeSelectedAreLeftOut) {
  const Ref<TselItem> stranger = item("stranger");  // no parent, not a root object
  controller->setSelectionToObjects(NSArray::of({e, stranger}));
  EXPECT_EQ(controller->selectedObjects()->count(), 1u);
  EXPECT_EQ(controller->selectedObjects()->firstObject(), Id(e));

  hide("d");
  controller->setSelectionToNodes(nodes({d}));
  EXPECT_EQ(names(controller->selectedNodes()), QString()) << "a filtered-out node is not selectable";

  // The root node is selectable in the base node class, but has no object.
  controller->setSelectionToNodes(NSArray::of({node(b), controller->rootNode()}));
  EXPECT_EQ(names(controller->selectedNodes()), u"root b"_qs);
  EXPECT_EQ(controller->selectedObjects()->count(), 1u);
  EXPECT_EQ(controller->selectedObjects()->firstObject(), Id(b));
}

TEST_F(TreeSelectionTest, ObjectsNeverShownAreMadeReachableThroughTheirParents) {
  controller->flush();  // nothing built below the root
  EXPECT_FALSE(node(d)->isInRawTree());
  controller->setSelectionToObjects(NSArray::of({d}));
  EXPECT_EQ(names(controller->selectedNodes()), u"d"_qs);
  EXPECT_EQ(node(d)->parentNode(), node(c));
}

TEST_F(TreeSelectionTest, RebuiltListsTakeSelectedNodesBackAlongTheirPaths) {
  const struct {
    const char* name;
    std::function<void()> rebuild;
  } rows[] = {
      {"parent flushed", [this] { controller->flushChildNodesOfNodesNotifyDelegate(node(c), true); }},
      {"whole tree flushed", [this] { controller->flush(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    controller->setSelectionToNodes(nodes({d, b}));
    const Ref<HBTreeNode> dNode = node(d);
    EXPECT_EQ(names(controller->selectedNodes()), u"b d"_qs);
    delegate->take();

    row.rebuild();
    EXPECT_FALSE(controller->isSelectionValid());
    EXPECT_FALSE(dNode->isInRawTree());
    EXPECT_EQ(controller->directSelectionCount(), 2u) << "direct reads do not validate";
    EXPECT_EQ(names(controller->selectedNodes()), u"b d"_qs);
    EXPECT_TRUE(controller->isSelectionValid());
    EXPECT_TRUE(dNode->isInRawTree());
    EXPECT_EQ(node(d), dNode);
    EXPECT_EQ(delegate->take(), QString()) << "nothing changed";
  }
}

TEST_F(TreeSelectionTest, AHandedOutSelectionIsValidatedOnTheNextTurnWithoutBeingRead) {
  controller->setSelectionToNodes(nodes({d, e}));
  EXPECT_EQ(names(controller->selectedNodes()), u"d e"_qs);
  delegate->take();

  hide("d");
  EXPECT_EQ(controller->directSelectionCount(), 2u);
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return !delegate->events.isEmpty(); }));
  EXPECT_EQ(delegate->take(), u"will1 did1"_qs) << "d was no longer shown";
  EXPECT_EQ(controller->directSelectionCount(), 1u);
  EXPECT_FALSE(node(d)->isSelected());
}

TEST_F(TreeSelectionTest, AReadAfterAFilterHidesSelectedNodesDropsThem) {
  const struct {
    const char* name;
    bool allowsEmpty;
    bool rowController;  // the root node is not selectable
    const char* selectedAfter;
  } rows[] = {
      {"empty allowed", true, false, ""},
      {"empty refused: the first selectable node, the root in the base class", false, false, "root"},
      {"empty refused: the first selectable row", false, true, "a"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.rowController) setUpController(TselRowController::alloc()->init());
    controller->setSelectionToNodes(nodes({d}));
    controller->setAllowsEmptySelection(row.allowsEmpty);
    EXPECT_EQ(names(controller->selectedNodes()), u"d"_qs);
    delegate->take();

    hide("d");
    EXPECT_EQ(names(controller->selectedNodes()), QString::fromUtf8(row.selectedAfter));
    EXPECT_FALSE(delegate->take().isEmpty()) << "the drop is told";
    controller->setFilterPredicate(nullptr);
  }
}

TEST_F(TreeSelectionTest, ARefusedEmptySelectionKeepsThePreviousOneWhileAnythingIsSelectable) {
  setUpController(TselRowController::alloc()->init());
  controller->setAllowsEmptySelection(false);
  EXPECT_EQ(names(controller->selectedNodes()), u"a"_qs) << "never selected counts as empty";

  controller->setSelectionToNodes(nodes({e}));
  delegate->take();
  controller->setSelectionToNodes(NSArray::array());
  EXPECT_EQ(names(controller->selectedNodes()), u"e"_qs);
  EXPECT_EQ(delegate->take(), QString());

  // With nothing selectable left the selection may become empty.
  controller->setFilterPredicate(NSPredicate::predicateWithValue(false));
  controller->setSelectionToNodes(NSArray::array());
  EXPECT_EQ(controller->directSelectionCount(), 0u);
  EXPECT_EQ(delegate->take(), u"will1 did1"_qs);
  EXPECT_EQ(names(controller->selectedNodes()), QString());
}

TEST_F(TreeSelectionTest, DirectAccessCountsAndStopsWithoutValidating) {
  std::vector<Id> many;
  for (int index = 0; index < 300; ++index) many.push_back(item("x"));
  controller->setRootObjects(NSArray::arrayWithVector(many));
  controller->setSelectionToObjects(NSArray::arrayWithVector(many));
  EXPECT_EQ(controller->directSelectionCount(), 300u);
  EXPECT_EQ(controller->selectedNodes()->count(), 300u);

  controller->flush();
  int visited = 0;
  controller->directEnumerateSelectedNodesUsingBlock(
      [&](const Ref<HBTreeNode>&, bool& stop) { stop = ++visited == 10; });
  EXPECT_EQ(visited, 10);
  EXPECT_FALSE(controller->isSelectionValid());
}

TEST_F(TreeSelectionTest, ADelegateAnsweringOnlyOneSideHearsNothing) {
  const Ref<TselHalfDelegate> half = TselHalfDelegate::alloc();
  controller->setDelegate(half);  // flushes the tree: the objects find their nodes again
  controller->setSelectionToObjects(NSArray::of({b}));
  EXPECT_EQ(half->willChanges, 0);
  EXPECT_EQ(names(controller->selectedNodes()), u"b"_qs);
}

TEST_F(TreeSelectionTest, DisposalDropsTheSelectionAndSilencesIt) {
  controller->setSelectionToNodes(nodes({b}));
  EXPECT_EQ(names(controller->selectedNodes()), u"b"_qs);
  delegate->take();
  controller->dispose();
  EXPECT_EQ(controller->directSelectionCount(), 0u);
  EXPECT_EQ(controller->selectedNodes()->count(), 0u);
  controller->setSelectionToNodes(NSArray::array());
  EXPECT_EQ(delegate->take(), QString());
}

}  // namespace

class TselManagedItem : public HBManagedObject {
  HB_OBJECT(TselManagedItem, HBManagedObject)
 protected:
  TselManagedItem() = default;
};
HB_IMPLEMENT_CLASS(TselManagedItem, HBManagedObject) {}

namespace {

objectgraph::ModelBuilder& describeSelectionModel(objectgraph::ModelBuilder& b) {
  b.entity(u"TselTreeItem"_qs).className(u"TselManagedItem"_qs);
  b.attribute(u"name"_qs, NSStringAttributeType);
  b.toMany(u"children"_qs, u"TselTreeItem"_qs).inverse(u"parent"_qs).deleteRule(NSCascadeDeleteRule);
  b.toOne(u"parent"_qs, u"TselTreeItem"_qs).inverse(u"children"_qs);
  return b;
}

TEST(TreeSelectionWithContextTest, DeletedObjectsLeaveTheSelectionAtTheNextRead) {
  HBManagedObjectTesting::Stack& shared = HBManagedObjectTesting::sharedStack<describeSelectionModel>();
  HBManagedObjectTesting::StackView stack{shared, shared.newContext()};
  const auto insert = [&](const char* name, const Ref<HBManagedObject>& parent) {
    const Ref<HBManagedObject> made = stack.insert(u"TselTreeItem"_qs);
    made->setValueForKey(Id(QString::fromUtf8(name)), u"name"_qs);
    if (parent) made->setValueForKey(parent, u"parent"_qs);
    return made;
  };
  const Ref<HBManagedObject> root = insert("root", nullptr);
  const Ref<HBManagedObject> a = insert("a", root), b = insert("b", root);
  stack.context->processPendingChanges();

  const Ref<HBTreeController> controller = HBTreeController::alloc()->init();
  const Ref<TselDelegate> delegate = TselDelegate::alloc();
  controller->setManagedObjectContext(stack.context);
  controller->setChildrenKeyPath(u"children"_qs);
  controller->setParentKeyPath(u"parent"_qs);
  controller->setDelegate(delegate);
  controller->setRootObjects(NSArray::of({root}));
  controller->setSelectionToObjects(NSArray::of({a, b}));
  EXPECT_EQ(controller->selectedObjects()->count(), 2u);
  delegate->take();

  stack.context->deleteObject(a);
  stack.context->processPendingChanges();
  EXPECT_FALSE(controller->isSelectionValid());
  EXPECT_TRUE(NS::isEqual(controller->selectedObjects(), NSArray::of({b})));
  EXPECT_EQ(delegate->take(), u"will1 did1"_qs) << "the deleted row is gone from the view already";

  controller->dispose();
  stack.context->dispose();
}

}  // namespace
