// HBIntervalTree: overlap queries against a brute-force scan, red-black and maxHigh invariants
// through random additions and removals, mutation during enumeration, and the edge cases.
#include "HBFoundation/TimeScale/HBIntervalTree.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/TimeScale/HBIntervalTreeNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Interval = std::pair<double, double>;

Ref<HBIntervalTree> makeTree() { return HBIntervalTree::alloc()->init(); }

Id number(int64_t value) { return NSNumber::numberWithLongLong(value); }

std::string text(const Interval& interval) {
  return "[" + std::to_string(interval.first) + ", " + std::to_string(interval.second) + "]";
}

// The intervals an enumeration reports, sorted, so they compare with a scan.
std::vector<Interval> overlapping(const Ref<HBIntervalTree>& tree, double low, double high) {
  std::vector<Interval> found;
  tree->enumerateNodesInIntervalWithLowValueHighValueUsingBlock(
      low, high, [&](const Ref<HBIntervalTreeNode>& node, bool&) { found.emplace_back(node->lowValue(), node->highValue()); });
  std::sort(found.begin(), found.end());
  return found;
}

// Checks invariants (1) to (3) of the tree from outside, and returns the nodes in key order.
struct TreeWalk {
  const HBIntervalTreeNode* nil;
  std::vector<const HBIntervalTreeNode*> inOrder;
  std::vector<std::string> faults;

  int blackHeight(const HBIntervalTreeNode* node) {
    if (node == nil) return 1;
    double largest = node->highValue();
    for (const HBIntervalTreeNode* child : {node->leftNode().get(), node->rightNode().get()}) {
      if (child != nil && child->parentNode().get() != node) faults.push_back("parent link of " + std::to_string(child->key()));
      if (node->isRed() && child->isRed()) faults.push_back("red under red at " + std::to_string(node->key()));
      largest = std::max(largest, child->maxHigh());
    }
    if (node->maxHigh() != largest) faults.push_back("maxHigh of " + std::to_string(node->key()));
    const int left = blackHeight(node->leftNode().get());
    inOrder.push_back(node);
    const int right = blackHeight(node->rightNode().get());
    if (left != right) faults.push_back("black heights differ below " + std::to_string(node->key()));
    return left + (node->isRed() ? 0 : 1);
  }
};

// Empty when the tree keeps its invariants; the objects must be NSNumbers counting additions,
// so that nodes with equal keys can be checked to keep the order they were added in.
std::vector<std::string> invariantFaults(const Ref<HBIntervalTree>& tree) {
  TreeWalk walk{tree->nilNode().get(), {}, {}};
  const HBIntervalTreeNode* top = tree->rootNode()->leftNode().get();
  if (top->isRed()) walk.faults.push_back("red top node");
  if (top != walk.nil && top->parentNode() != tree->rootNode()) walk.faults.push_back("top's parent");
  walk.blackHeight(top);
  for (size_t i = 1; i < walk.inOrder.size(); ++i) {
    const HBIntervalTreeNode* a = walk.inOrder[i - 1];
    const HBIntervalTreeNode* b = walk.inOrder[i];
    if (a->key() > b->key()) walk.faults.push_back("key order at " + std::to_string(b->key()));
    if (a->key() == b->key() && a->object().as<NSNumber>()->longLongValue() > b->object().as<NSNumber>()->longLongValue()) {
      walk.faults.push_back("order of addition at equal key " + std::to_string(b->key()));
    }
  }
  tree->checkAssertions();  // raises on a fault where debug checks are built in
  return walk.faults;
}

TEST(HBIntervalTree, EmptyTreeFindsNothing) {
  const Ref<HBIntervalTree> tree = makeTree();
  int calls = 0;
  tree->enumerateNodesInIntervalWithLowValueHighValueUsingBlock(
      -INFINITY, INFINITY, [&](const Ref<HBIntervalTreeNode>&, bool&) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tree->allObjects()->count(), 0u);
  EXPECT_FALSE(tree->containsObjectsInIntervalWithLowValueHighValue(-1e300, 1e300));
  EXPECT_FALSE(tree->removeObjectForIntervalWithLowValueHighValue(0, 0));
  EXPECT_FALSE(tree->nodeForIntervalWithLowValueHighValue(0, 0));
  EXPECT_TRUE(tree->dotRepresentation().isNull());
  EXPECT_TRUE(invariantFaults(tree).empty());
}

TEST(HBIntervalTree, ClosedIntervalsOverlapAtTouchingEnds) {
  const Ref<HBIntervalTree> tree = makeTree();
  int64_t count = 0;
  for (const Interval& stored : {Interval{1, 2}, Interval{4, 6}, Interval{5, 5}, Interval{0, 10}, Interval{7, 9}}) {
    tree->addObjectForIntervalWithLowValueHighValue(number(count++), stored.first, stored.second);
  }
  struct Row {
    const char* name;
    Interval query;
    std::vector<Interval> expected;
  };
  const Row rows[] = {
      {"touches the high end", {2, 3}, {{0, 10}, {1, 2}}},
      {"just past the high end", {2.5, 3}, {{0, 10}}},
      {"touches the low end", {-1, 1}, {{0, 10}, {1, 2}}},
      {"a point finds the intervals holding it", {5, 5}, {{0, 10}, {4, 6}, {5, 5}}},
      {"a point between intervals", {6.5, 6.5}, {{0, 10}}},
      {"left of everything", {-5, -0.5}, {}},
      {"right of everything", {10.5, 20}, {}},
      {"covers everything", {-INFINITY, INFINITY}, {{0, 10}, {1, 2}, {4, 6}, {5, 5}, {7, 9}}},
      // The leaf sentinel's maxHigh is the lowest double: it must not pass for an interval.
      {"from minus infinity", {-INFINITY, 4.5}, {{0, 10}, {1, 2}, {4, 6}}},
      {"from the lowest double", {-std::numeric_limits<double>::max(), 4.5}, {{0, 10}, {1, 2}, {4, 6}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(overlapping(tree, row.query.first, row.query.second), row.expected);
    EXPECT_EQ(tree->containsObjectsInIntervalWithLowValueHighValue(row.query.first, row.query.second),
              !row.expected.empty());
  }
}

TEST(HBIntervalTree, MutatingDuringEnumerationRaisesAndChangesNothing) {
  const Ref<HBIntervalTree> tree = makeTree();
  tree->addObjectForIntervalWithLowValueHighValue(number(0), 1, 2);
  tree->addObjectForIntervalWithLowValueHighValue(number(1), 3, 4);

  const auto reasonInsideEnumeration = [&](auto mutate) {
    QString reason;
    tree->enumerateNodesInIntervalWithLowValueHighValueUsingBlock(0, 10, [&](const Ref<HBIntervalTreeNode>&, bool& stop) {
      try {
        mutate();
      } catch (const HB::ExceptionBox& e) {
        EXPECT_EQ(e.name(), NSInternalInconsistencyException);
        reason = e.reason();
      }
      stop = true;
    });
    return reason;
  };
  EXPECT_EQ(reasonInsideEnumeration([&] { tree->addObjectForIntervalWithLowValueHighValue(number(2), 5, 6); }),
            u"Trying to mutate interval tree by adding object during enumeration."_qs);
  EXPECT_EQ(reasonInsideEnumeration([&] { tree->removeObjectForIntervalWithLowValueHighValue(1, 2); }),
            u"Trying to mutate interval tree by removing object during enumeration."_qs);
  EXPECT_EQ(overlapping(tree, -INFINITY, INFINITY), (std::vector<Interval>{{1, 2}, {3, 4}}));

  // A block that throws ends the enumeration too.
  EXPECT_THROW(tree->enumerateNodesInIntervalWithLowValueHighValueUsingBlock(
                   0, 10, [](const Ref<HBIntervalTreeNode>&, bool&) { throw std::runtime_error("block failed"); }),
               std::runtime_error);

  // Once no enumeration runs, both work again.
  tree->addObjectForIntervalWithLowValueHighValue(number(2), 5, 6);
  EXPECT_TRUE(NS::isEqual(tree->removeObjectForIntervalWithLowValueHighValue(1, 2), number(0)));
  EXPECT_EQ(overlapping(tree, -INFINITY, INFINITY), (std::vector<Interval>{{3, 4}, {5, 6}}));
}

TEST(HBIntervalTree, RefusesNilObjectsAndIntervalsWithoutOrderedEnds) {
  const Ref<HBIntervalTree> tree = makeTree();
  EXPECT_THROW(tree->addObjectForIntervalWithLowValueHighValue(nullptr, 1, 2), HB::ExceptionBox);
  EXPECT_THROW(tree->addObjectForIntervalWithLowValueHighValue(number(0), 2, 1), HB::ExceptionBox);
  EXPECT_THROW(tree->addObjectForIntervalWithLowValueHighValue(number(0), NAN, 1), HB::ExceptionBox);
  EXPECT_THROW(tree->addObjectForIntervalWithLowValueHighValue(number(0), 1, NAN), HB::ExceptionBox);
  EXPECT_EQ(tree->rootNode()->leftNode(), tree->nilNode());
  // A point is a closed interval of its own.
  tree->addObjectForIntervalWithLowValueHighValue(number(0), 3, 3);
  EXPECT_TRUE(tree->containsObjectsInIntervalWithLowValueHighValue(3, 3));
}

TEST(HBIntervalTree, StopFlagEndsTheEnumerationAtOnce) {
  const Ref<HBIntervalTree> tree = makeTree();
  for (int64_t i = 0; i < 50; ++i) tree->addObjectForIntervalWithLowValueHighValue(number(i), double(i), i + 100.0);
  int calls = 0;
  tree->enumerateNodesInIntervalWithLowValueHighValueUsingBlock(10, 20, [&](const Ref<HBIntervalTreeNode>&, bool& stop) {
    ++calls;
    stop = true;
  });
  EXPECT_EQ(calls, 1);
  // The count went back to zero: mutation is allowed again.
  EXPECT_NO_THROW(tree->addObjectForIntervalWithLowValueHighValue(number(50), 0, 1));
}

TEST(HBIntervalTree, AnObjectUnderTwoOverlappingIntervalsIsListedOnce) {
  const Ref<HBIntervalTree> tree = makeTree();
  const Id object = NSObject::alloc();
  tree->addObjectForIntervalWithLowValueHighValue(object, 0, 10);
  tree->addObjectForIntervalWithLowValueHighValue(object, 5, 15);
  EXPECT_EQ(tree->objectsInIntervalWithLowValueHighValue(6, 7)->count(), 1u);
  EXPECT_TRUE(tree->objectsInIntervalWithLowValueHighValue(6, 7)->containsObject(object));
  EXPECT_EQ(tree->nodesInIntervalWithLowValueHighValue(6, 7)->count(), 2u);
  EXPECT_EQ(tree->nodesInIntervalWithLowValueHighValue(11, 12)->count(), 1u);
}

TEST(HBIntervalTree, AllObjectsInKeyOrderWithEqualLowsInOrderOfAdding) {
  const Ref<HBIntervalTree> tree = makeTree();
  const Id a = u"[3, 4]"_qs, b = u"[1, 9]"_qs, c = u"[3, 5]"_qs, d = u"[2, 2]"_qs;
  tree->addObjectForIntervalWithLowValueHighValue(a, 3, 4);
  tree->addObjectForIntervalWithLowValueHighValue(b, 1, 9);
  tree->addObjectForIntervalWithLowValueHighValue(c, 3, 5);
  tree->addObjectForIntervalWithLowValueHighValue(d, 2, 2);
  EXPECT_EQ(tree->allObjects()->vector(), (std::vector<Id>{b, d, a, c}));
}

TEST(HBIntervalTree, RemovingANodeWhoseSuccessorIsItsRightChild) {
  const Ref<HBIntervalTree> tree = makeTree();
  int64_t count = 0;
  for (const Interval& stored : {Interval{16, 44}, Interval{7, 12}, Interval{22, 36}, Interval{8, 38}, Interval{5, 27}}) {
    tree->addObjectForIntervalWithLowValueHighValue(number(count++), stored.first, stored.second);
  }
  EXPECT_TRUE(NS::isEqual(tree->removeObjectForIntervalWithLowValueHighValue(7, 12), number(1)));
  EXPECT_EQ(overlapping(tree, 5, 5), (std::vector<Interval>{{5, 27}}));
  EXPECT_EQ(overlapping(tree, 10, 10), (std::vector<Interval>{{5, 27}, {8, 38}}));
  EXPECT_TRUE(invariantFaults(tree).empty());
  // Not stored (any more): nil, and nothing changes.
  EXPECT_FALSE(tree->removeObjectForIntervalWithLowValueHighValue(7, 12));
  EXPECT_FALSE(tree->removeObjectForIntervalWithLowValueHighValue(16, 45));
  EXPECT_EQ(tree->allObjects()->count(), 4u);
}

TEST(HBIntervalTree, NeighboursInKeyOrder) {
  const Ref<HBIntervalTree> tree = makeTree();
  std::vector<Ref<HBIntervalTreeNode>> nodes;
  for (int64_t i = 0; i < 20; ++i) {
    nodes.push_back(tree->addObjectForIntervalWithLowValueHighValue(number(i), double((i * 7) % 20), 30));
  }
  std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a->key() < b->key(); });
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tree->nodeSucceedingNode(nodes[i]), i + 1 < nodes.size() ? nodes[i + 1] : tree->nilNode());
    EXPECT_EQ(tree->nodePrecedingNode(nodes[i]), i > 0 ? nodes[i - 1] : tree->nilNode());
  }
}

// Many equal lows: after rotations a node can sit left of another with the same low, and
// removal must still find it.
TEST(HBIntervalTree, EveryStoredIntervalCanBeRemovedAmongEqualLows) {
  const Ref<HBIntervalTree> tree = makeTree();
  std::vector<Interval> stored;
  int64_t count = 0;
  for (int high = 0; high < 40; ++high) {
    for (double low : {1.0, 2.0}) {
      stored.emplace_back(low, low + high);
      tree->addObjectForIntervalWithLowValueHighValue(number(count++), low, low + high);
    }
  }
  std::mt19937 random(7);
  std::shuffle(stored.begin(), stored.end(), random);
  for (const Interval& interval : stored) {
    SCOPED_TRACE(text(interval));
    ASSERT_TRUE(tree->removeObjectForIntervalWithLowValueHighValue(interval.first, interval.second));
    ASSERT_TRUE(invariantFaults(tree).empty());
  }
  EXPECT_EQ(tree->rootNode()->leftNode(), tree->nilNode());
}

// Random additions and removals with a scan of a plain list as the reference.
TEST(HBIntervalTree, RandomAdditionsRemovalsAndQueriesMatchAScan) {
  const Ref<HBIntervalTree> tree = makeTree();
  std::mt19937 random(20240611);
  // Integer ends in a small range give many equal lows, touching ends and points.
  std::uniform_int_distribution<int> end(0, 200), length(0, 30), choice(0, 9);
  std::vector<std::pair<Interval, int64_t>> stored;  // interval and its object's number
  int64_t count = 0;
  for (int step = 0; step < 3000; ++step) {
    if (choice(random) < 3 && !stored.empty()) {
      // Remove a stored interval; the tree gives the earliest added of equal intervals.
      const Interval interval = stored[std::uniform_int_distribution<size_t>(0, stored.size() - 1)(random)].first;
      const auto earliest = std::find_if(stored.begin(), stored.end(), [&](const auto& s) { return s.first == interval; });
      const Id removed = tree->removeObjectForIntervalWithLowValueHighValue(interval.first, interval.second);
      ASSERT_TRUE(NS::isEqual(removed, number(earliest->second))) << text(interval);
      stored.erase(earliest);
    } else {
      const double low = end(random);
      const Interval interval{low, low + length(random)};
      tree->addObjectForIntervalWithLowValueHighValue(number(count), interval.first, interval.second);
      stored.emplace_back(interval, count++);
    }
    if (step % 100 == 0) {
      const std::vector<std::string> faults = invariantFaults(tree);
      ASSERT_TRUE(faults.empty()) << "step " << step << ": " << faults.front();
    }
    const double low = end(random) - 10;
    const double high = low + length(random);
    std::vector<Interval> expected;
    for (const auto& s : stored) {
      if (s.first.first <= high && low <= s.first.second) expected.push_back(s.first);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(overlapping(tree, low, high), expected) << "step " << step << " query " << text({low, high});
  }
  EXPECT_EQ(tree->allObjects()->count(), stored.size());
  EXPECT_TRUE(invariantFaults(tree).empty());
}

// Descending lows make the leftmost path long (33 nodes for 200,000). A query reaching below
// every low pushes a stack entry at each node of that path that has a left child: with the
// placeholder entry, more than the 32 entries kept inline.
TEST(HBIntervalTree, DeepWalkGrowsItsStackAndFindsTheSameNodes) {
  const Ref<HBIntervalTree> tree = makeTree();
  constexpr int kCount = 200'000;
  for (int i = kCount; i > 0; --i) tree->addObjectForIntervalWithLowValueHighValue(number(i), i, i + 0.5);
  int leftmostPath = 0;
  for (const HBIntervalTreeNode* node = tree->rootNode()->leftNode().get(); node != tree->nilNode().get();
       node = node->leftNode().get()) {
    ++leftmostPath;
  }
  ASSERT_GT(leftmostPath, 32);
  std::vector<Interval> expected;
  for (int i = 1; i <= 3; ++i) expected.emplace_back(i, i + 0.5);
  EXPECT_EQ(overlapping(tree, -INFINITY, 3), expected);
  EXPECT_EQ(overlapping(tree, -INFINITY, INFINITY).size(), size_t(kCount));
  EXPECT_TRUE(invariantFaults(tree).empty());
}

TEST(HBIntervalTree, RemovedAndHeldNodesKeepNoLinks) {
  Ref<HBIntervalTreeNode> held;
  {
    const Ref<HBIntervalTree> tree = makeTree();
    for (int64_t i = 0; i < 10; ++i) tree->addObjectForIntervalWithLowValueHighValue(number(i), double(i), i + 1.0);
    const Ref<HBIntervalTreeNode> removed = tree->nodeForIntervalWithLowValueHighValue(3, 4);
    ASSERT_TRUE(removed);
    tree->removeObjectForIntervalWithLowValueHighValue(3, 4);
    EXPECT_FALSE(removed->parentNode());
    EXPECT_FALSE(removed->leftNode());
    held = tree->nodeForIntervalWithLowValueHighValue(5, 6);
  }
  // The tree is gone; the held node's link to its former parent was cleared with it.
  ASSERT_TRUE(held);
  EXPECT_FALSE(held->parentNode());
  EXPECT_TRUE(NS::isEqual(held->object(), number(5)));
}

TEST(HBIntervalTree, DotRepresentationOfASmallTree) {
  const Ref<HBIntervalTree> tree = makeTree();
  tree->addObjectForIntervalWithLowValueHighValue(number(0), 2, 3.7);
  tree->addObjectForIntervalWithLowValueHighValue(number(1), 1, 5);
  tree->addObjectForIntervalWithLowValueHighValue(number(2), 3.2, 4);
  EXPECT_EQ(tree->dotRepresentation(),
            u"2 [shape=box, label=\"2 - 3\", fontsize=12, color=\"0.000 0.000 0.000\"];\n"
            "1 [shape=box, label=\"1 - 5\", fontsize=12, color=\"0.000 1.000 1.000\"];\n"
            "2 -> 1;\n"
            "3 [shape=box, label=\"3 - 4\", fontsize=12, color=\"0.000 1.000 1.000\"];\n"
            "2 -> 3;\n"_qs);
}

TEST(HBIntervalTree, CheckMaxHighFindsAHighInTheSubtree) {
  const Ref<HBIntervalTree> tree = makeTree();
  for (int64_t i = 0; i < 10; ++i) tree->addObjectForIntervalWithLowValueHighValue(number(i), double(i), i * 2.0);
  const Ref<HBIntervalTreeNode>& top = tree->rootNode()->leftNode();
  EXPECT_TRUE(tree->checkMaxHighOfNodeCurrentHighMatch(top, top->maxHigh(), false));
  EXPECT_TRUE(tree->checkMaxHighOfNodeCurrentHighMatch(top, 8, false));
  EXPECT_FALSE(tree->checkMaxHighOfNodeCurrentHighMatch(top, 7, false));
  EXPECT_TRUE(tree->checkMaxHighOfNodeCurrentHighMatch(top, 7, true));
}

}  // namespace
