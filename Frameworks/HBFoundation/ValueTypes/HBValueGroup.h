// HBValueGroup: the ordered preset values of a value type, with named nested groups.
#pragma once

#include "HBFoundation/Extensions/HBMutability.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <vector>

class NSArray;

// Values (an absent value allowed) and nested groups (submenus), each item with a category
// 0 to 31. Walks take a category mask (bit n selects category n); the value types walk with
// kHBValueGroupPresetCategories, categories 0 and 1.
// Filled by its producer, then frozen (makeImmutable) and shared; a frozen group may be walked
// from any thread, a mutable one belongs to the thread that fills it. Nested groups are shared,
// never copied. An in-memory object only: it has no stored form.
class HBValueGroup : public NSObject, virtual public HBMutability {
  HB_OBJECT(HBValueGroup, NSObject)
public:
  using ItemBlock = HB::FunctionRef<void(const Id& value, const Ref<HBValueGroup>& group, uint32_t category, bool& stop)>;
  using ValueBlock = HB::FunctionRef<void(const Id& value, uint32_t category, bool& stop)>;

  // A frozen group of the values in order, category 0; NSNull becomes an absent value.
  static Ref<HBValueGroup> groupWithValues(const Ref<NSArray>& values);
  Ref<HBValueGroup> init();  // empty, mutable, type 0, no name

  // MARK: Filling (each raises NSInternalInconsistencyException on a frozen group)
  void addValueWithCategory(const Id& value, uint32_t category);
  void addValue(const Id& value) { addValueWithCategory(value, 0); }
  void addValues(const Ref<NSArray>& values);  // each with category 0, NSNull kept as it is
  // A root group (type 0) must be mutable; it becomes a nested group (type 1).
  void addGroupWithCategory(const Ref<HBValueGroup>& group, uint32_t category);
  void addGroup(const Ref<HBValueGroup>& group) { addGroupWithCategory(group, 0); }
  void setName(const QString& name);
  void setType(uint32_t type);

  QString name() const { return name_; }
  uint32_t type() const { return type_; }  // 0 root, 1 nested
  uint64_t count() const { return items_.size(); }  // top level, a nested group counting once

  // MARK: Walks
  // The top-level items of the selected categories, in order.
  void enumerateWithCategoriesUsingBlock(uint32_t categories, ItemBlock block);
  // The same, descending into each selected nested group right after reporting it. A stop
  // ends the walk of the level on which it was set.
  void deepEnumerateWithCategoriesUsingBlock(uint32_t categories, ItemBlock block);
  // Values only, depth first, selected nested groups entered in place; a stop ends the whole
  // walk. True when the walk ran to the end.
  bool deepEnumerateValuesWithCategoriesUsingBlock(uint32_t categories, ValueBlock block);
  // Every value of the deep walk (categories 0 and 1), an absent value as NSNull.
  Ref<NSArray> deepValues();
  // Whether the deep walk finds a value equal to `value` (an absent stored value never
  // matches); `category`, when given, receives the found value's category.
  bool deepContainsValueCategory(const Id& value, uint32_t* category);
  bool deepContainsValue(const Id& value) { return deepContainsValueCategory(value, nullptr); }
  bool deepContainsValueInCategory(uint32_t category);  // only 0 and 1 can be found

  // MARK: HBMutability
  // On the first call also freezes the nested groups of categories 0 and 1.
  void makeImmutable() override;
  bool isImmutable() override { return isImmutable_; }
  Id copyWithZone(void* zone) const override;         // frozen: itself; else a frozen copy
  Id mutableCopyWithZone(void* zone) const override;  // same class, type, name; items shared

  QString description() const override;

protected:
  HBValueGroup() = default;

private:
  struct Item {
    Id object;  // a value (nil for the absent value) or the nested group
    uint32_t category = 0;
    uint32_t isGroup = 0;
  };
  void assertMutable() const;
  bool deepValuesWalk(uint32_t categories, ValueBlock block);

  std::vector<Item> items_;
  bool isImmutable_ = false;
  uint32_t type_ = 0;
  QString name_;
};

// Categories 0 and 1: the mask every walk of the value types uses.
inline constexpr uint32_t kHBValueGroupPresetCategories = 3;
