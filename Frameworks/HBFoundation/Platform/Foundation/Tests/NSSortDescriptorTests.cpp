// NSSortDescriptor: nil values, direction, stability, several keys, selectors through the
// method table and comparators.
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

class SortItem : public NSObject {
  HB_OBJECT(SortItem, NSObject)
public:
  HB_PROPERTY(QString, "title", title, setTitle)
  HB_PROPERTY(Ref<NSNumber>, "rank", rank, setRank)
  HB_PROPERTY(Ref<SortItem>, "parent", parent, setParent)
  int64_t id = 0;
  // Orders by title length only: reached by name through the method table.
  NSComparisonResult compareByLength(const Ref<SortItem>& other) {
    const auto a = title().size(), b = other->title().size();
    return NSComparisonResult((a > b) - (a < b));
  }
  static Ref<SortItem> make(int64_t id, const QString& title, const Ref<NSNumber>& rank, const Ref<SortItem>& parent = nullptr) {
    Ref<SortItem> item = alloc();
    item->id = id;
    item->setTitle(title);
    item->setRank(rank);
    item->setParent(parent);
    return item;
  }

protected:
  SortItem() = default;
};

HB_IMPLEMENT_CLASS(SortItem, NSObject) {
  b.property("title", &SortItem::title, &SortItem::setTitle);
  b.property("rank", &SortItem::rank, &SortItem::setRank);
  b.property("parent", &SortItem::parent, &SortItem::setParent);
  HB_METHOD(b, "compareByLength:", SortItem, compareByLength);
}

std::vector<int64_t> ids(const Ref<NSArray>& array) {
  std::vector<int64_t> out;
  for (const Id& o : *array) out.push_back(o.as<SortItem>()->id);
  return out;
}

Ref<NSArray> descriptors(std::initializer_list<Ref<NSSortDescriptor>> list) {
  std::vector<Id> v(list.begin(), list.end());
  return NSArray::arrayWithVector(std::move(v));
}

TEST(NSSortDescriptor, SortsFromATable) {
  const Ref<SortItem> p1 = SortItem::make(100, u"p"_qs, NSNumber::numberWithInt(2)), p2 = SortItem::make(101, u"q"_qs, NSNumber::numberWithInt(1));
  const Ref<NSArray> items = NSArray::of({
      SortItem::make(1, u"bb"_qs, NSNumber::numberWithInt(3), p1),
      SortItem::make(2, u"a"_qs, nullptr, p2),
      SortItem::make(3, u"ccc"_qs, NSNumber::numberWithInt(1), p1),
      SortItem::make(4, u"b"_qs, NSNumber::numberWithInt(3)),
      SortItem::make(5, u"a"_qs, nullptr, p2),
  });
  const auto byRank = NSSortDescriptor::sortDescriptorWithKeyAscending(u"rank"_qs, true);
  const auto byTitle = NSSortDescriptor::sortDescriptorWithKeyAscending(u"title"_qs, true);
  struct Row {
    const char* name;
    Ref<NSArray> descriptors;
    std::vector<int64_t> expected;
  };
  const Row rows[] = {
      {"NilFirstAscendingAndStable", descriptors({byRank}), {2, 5, 3, 1, 4}},
      {"NilLastDescendingAndStable", descriptors({byRank->reversedSortDescriptor()}), {1, 4, 3, 2, 5}},
      {"SecondKeyBreaksTies", descriptors({byRank, byTitle}), {2, 5, 3, 4, 1}},
      {"KeyPathWithNilInTheMiddle",
       descriptors({NSSortDescriptor::sortDescriptorWithKeyAscending(u"parent.rank"_qs, true), byTitle}), {4, 2, 5, 1, 3}},
      {"SelectorThroughTheMethodTable",
       descriptors({NSSortDescriptor::sortDescriptorWithKeyAscendingSelector(QString(), false, HB_SEL("compareByLength:"))}),
       {3, 1, 2, 4, 5}},
      {"Comparator",
       descriptors({NSSortDescriptor::sortDescriptorWithKeyAscendingComparator(
           u"title"_qs, true, [](const Id& a, const Id& b) { return NSComparisonResult(-a->compare(b)); })}),
       {3, 1, 4, 2, 5}},
      {"NoDescriptorsKeepTheOrder", NSArray::array(), {1, 2, 3, 4, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ids(items->sortedArrayUsingDescriptors(row.descriptors)), row.expected);
    const Ref<NSMutableArray> inPlace = NSMutableArray::arrayWithArray(items);
    inPlace->sortUsingDescriptors(row.descriptors);
    EXPECT_EQ(ids(inPlace), row.expected);
  }
}

TEST(NSSortDescriptor, ComparesObjectsAndDescribesItself) {
  const auto byRank = NSSortDescriptor::sortDescriptorWithKeyAscending(u"rank"_qs, true);
  const Ref<SortItem> none = SortItem::make(1, u"x"_qs, nullptr), one = SortItem::make(2, u"y"_qs, NSNumber::numberWithInt(1));
  EXPECT_EQ(byRank->compareObjectToObject(none, one), NSOrderedAscending);
  EXPECT_EQ(byRank->compareObjectToObject(none, none), NSOrderedSame);
  EXPECT_EQ(byRank->reversedSortDescriptor()->compareObjectToObject(none, one), NSOrderedDescending);
  EXPECT_EQ(byRank->description(), u"(rank, ascending, compare:)"_qs);
  EXPECT_TRUE(byRank->isEqual(NSSortDescriptor::sortDescriptorWithKeyAscending(u"rank"_qs, true).get()));
  EXPECT_FALSE(byRank->isEqual(byRank->reversedSortDescriptor().get()));
  EXPECT_TRUE(byRank->reversedSortDescriptor()->reversedSortDescriptor()->isEqual(byRank.get()));
}

TEST(NSSortDescriptor, IncomparableValuesRaise) {
  const auto bySelf = NSSortDescriptor::sortDescriptorWithKeyAscending(QString(), true);
  const Id a = NSObject::alloc(), b = NSObject::alloc();
  EXPECT_THROW(bySelf->compareObjectToObject(a, b), HB::ExceptionBox);
  const auto unknown = NSSortDescriptor::sortDescriptorWithKeyAscendingSelector(QString(), true, HB_SEL("noSuchCompare:"));
  EXPECT_THROW(unknown->compareObjectToObject(Id(u"a"_qs), Id(u"b"_qs)), HB::ExceptionBox);
}

}  // namespace
