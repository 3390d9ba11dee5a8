// HBValueGroup: filling, freezing, copying and the walks of a preset-value group.
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBValueGroup, NSObject) {
  HB_INITIALIZER(b, "init", HBValueGroup, init);
  b.adopts(HBMutability::protocolObject());
}

namespace {
bool selects(uint32_t categories, uint32_t category) { return category < 32 && (categories >> category) & 1u; }
}  // namespace

Ref<HBValueGroup> HBValueGroup::groupWithValues(const Ref<NSArray>& values) {
  const Ref<HBValueGroup> group = HBValueGroup::alloc()->init();
  if (values) {
    for (const Id& value : *values) group->addValue(NS::isNull(value) ? Id() : value);
  }
  group->makeImmutable();
  return group;
}

Ref<HBValueGroup> HBValueGroup::init() {
  if (!super::init()) return nullptr;
  return this;
}

// MARK: Filling

void HBValueGroup::assertMutable() const {
  if (isImmutable_) {
    NSException::raiseFormat(NSInternalInconsistencyException, u"%@ is immutable"_qs, description());
  }
}

void HBValueGroup::addValueWithCategory(const Id& value, uint32_t category) {
  assertMutable();
  items_.push_back(Item{value, category, 0});
}

void HBValueGroup::addValues(const Ref<NSArray>& values) {
  assertMutable();
  if (!values) return;
  for (const Id& value : *values) items_.push_back(Item{value, 0, 0});
}

void HBValueGroup::addGroupWithCategory(const Ref<HBValueGroup>& group, uint32_t category) {
  assertMutable();
  HBAssert(group, "A value group cannot add a nil sub-group");
  if (group->type_ == 0) {
    HBAssert(!group->isImmutable_, "You cannot add a value group of type root as a sub-group");
    group->type_ = 1;
  }
  items_.push_back(Item{group, category, 1});
}

void HBValueGroup::setName(const QString& name) {
  assertMutable();
  name_ = name;
}

void HBValueGroup::setType(uint32_t type) {
  assertMutable();
  type_ = type;
}

// MARK: Walks

void HBValueGroup::enumerateWithCategoriesUsingBlock(uint32_t categories, ItemBlock block) {
  bool stop = false;
  for (const Item& item : items_) {
    if (!selects(categories, item.category)) continue;
    const Ref<HBValueGroup> group = item.isGroup ? item.object.as<HBValueGroup>() : nullptr;
    block(item.isGroup ? Id() : item.object, group, item.category, stop);
    if (stop) return;
  }
}

void HBValueGroup::deepEnumerateWithCategoriesUsingBlock(uint32_t categories, ItemBlock block) {
  bool stop = false;
  for (const Item& item : items_) {
    if (!selects(categories, item.category)) continue;
    const Ref<HBValueGroup> group = item.isGroup ? item.object.as<HBValueGroup>() : nullptr;
    block(item.isGroup ? Id() : item.object, group, item.category, stop);
    if (stop) return;
    if (group) group->deepEnumerateWithCategoriesUsingBlock(categories, block);
  }
}

bool HBValueGroup::deepValuesWalk(uint32_t categories, ValueBlock block) {
  bool stop = false;
  for (const Item& item : items_) {
    if (!selects(categories, item.category)) continue;
    if (item.isGroup) {
      if (!item.object.as<HBValueGroup>()->deepValuesWalk(categories, block)) return false;
      continue;
    }
    block(item.object, item.category, stop);
    if (stop) return false;
  }
  return true;
}

bool HBValueGroup::deepEnumerateValuesWithCategoriesUsingBlock(uint32_t categories, ValueBlock block) {
  return deepValuesWalk(categories, block);
}

Ref<NSArray> HBValueGroup::deepValues() {
  std::vector<Id> values;
  deepValuesWalk(kHBValueGroupPresetCategories, [&](const Id& value, uint32_t, bool&) {
    values.push_back(value ? value : Id(NSNull::null()));
  });
  return NSArray::arrayWithVector(std::move(values));
}

bool HBValueGroup::deepContainsValueCategory(const Id& value, uint32_t* category) {
  bool found = false;
  deepValuesWalk(kHBValueGroupPresetCategories, [&](const Id& stored, uint32_t storedCategory, bool& stop) {
    if (!stored || !NS::isEqual(stored, value)) return;
    found = true;
    if (category) *category = storedCategory;
    stop = true;
  });
  return found;
}

bool HBValueGroup::deepContainsValueInCategory(uint32_t category) {
  bool found = false;
  deepValuesWalk(kHBValueGroupPresetCategories, [&](const Id&, uint32_t storedCategory, bool& stop) {
    if (storedCategory != category) return;
    found = true;
    stop = true;
  });
  return found;
}

// MARK: HBMutability

void HBValueGroup::makeImmutable() {
  if (isImmutable_) return;
  isImmutable_ = true;
  for (const Item& item : items_) {
    if (item.isGroup && selects(kHBValueGroupPresetCategories, item.category)) {
      item.object.as<HBValueGroup>()->makeImmutable();
    }
  }
}

Id HBValueGroup::copyWithZone(void* zone) const {
  if (isImmutable_) return Id(const_cast<HBValueGroup*>(this));
  const Ref<HBValueGroup> copy = mutableCopyWithZone(zone).as<HBValueGroup>();
  copy->makeImmutable();
  return copy;
}

Id HBValueGroup::mutableCopyWithZone(void*) const {
  const Ref<HBValueGroup> copy = class_()->createInstance(HB_SEL("init"), {}).as<HBValueGroup>();
  HBAssert(copy, "%@ cannot make a mutable copy", className());
  copy->type_ = type_;
  copy->name_ = name_;
  copy->items_ = items_;
  return copy;
}

QString HBValueGroup::description() const {
  return QStringLiteral("<%1 %2 name: %3 type: %4 items: %5%6>")
      .arg(className(), QString::asprintf("%p", static_cast<const void*>(this)),
           name_.isNull() ? u"(null)"_qs : name_, QString::number(type_), QString::number(items_.size()),
           isImmutable_ ? u" immutable"_qs : u""_qs);
}
