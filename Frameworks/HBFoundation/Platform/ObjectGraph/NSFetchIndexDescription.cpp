// NSFetchIndexDescription: a named list of index elements.
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexDescription.h"

#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexElementDescription.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSFetchIndexDescription, NSObject) {}

NSFetchIndexDescription::NSFetchIndexDescription() = default;
NSFetchIndexDescription::~NSFetchIndexDescription() {
  for (const Ref<NSFetchIndexElementDescription>& element : elements_) element->index_ = nullptr;
}

Ref<NSFetchIndexDescription> NSFetchIndexDescription::initWithNameElements(const QString& name,
                                                                          const Ref<NSArray>& elements) {
  if (!super::init()) return nullptr;
  name_ = name;
  setElements(elements);
  return this;
}

void NSFetchIndexDescription::checkEditable() const {
  if (entity_) entity_->checkEditable();
}

void NSFetchIndexDescription::setName(const QString& name) {
  checkEditable();
  name_ = name;
}

Ref<NSArray> NSFetchIndexDescription::elements() const {
  return NSArray::arrayWithVector(std::vector<Id>(elements_.begin(), elements_.end()));
}

void NSFetchIndexDescription::setElements(const Ref<NSArray>& elements) {
  checkEditable();
  std::vector<Ref<NSFetchIndexElementDescription>> next;
  for (const Id& value : NS::enumerable(elements)) {
    Ref<NSFetchIndexElementDescription> element = value.as<NSFetchIndexElementDescription>();
    if (!element) {
      NSException::raiseFormat(NSInvalidArgumentException, u"elements of index %@ must be index elements"_qs,
                               name_);
    }
    if (element->index_ && element->index_ != this) {
      NSException::raiseFormat(NSInvalidArgumentException, u"an element of index %@ belongs to another index"_qs,
                               name_);
    }
    next.push_back(std::move(element));
  }
  for (const Ref<NSFetchIndexElementDescription>& old : elements_) old->index_ = nullptr;
  elements_ = std::move(next);
  for (const Ref<NSFetchIndexElementDescription>& element : elements_) element->index_ = this;
}

void NSFetchIndexDescription::setPartialIndexPredicate(const Ref<NSPredicate>& predicate) {
  checkEditable();
  partialIndexPredicate_ = predicate;
}

Ref<NSEntityDescription> NSFetchIndexDescription::entity() const { return entity_; }

Id NSFetchIndexDescription::copyWithZone(void*) const {
  Ref<NSMutableArray> elements = NSMutableArray::array();
  for (const Ref<NSFetchIndexElementDescription>& element : elements_) elements->addObject(element->copy());
  Ref<NSFetchIndexDescription> copy = NSFetchIndexDescription::alloc()->initWithNameElements(name_, elements);
  copy->partialIndexPredicate_ = partialIndexPredicate_;
  return copy;
}

Ref<NSPredicate> NSFetchIndexDescription::partialIndexPredicate() const { return partialIndexPredicate_; }
