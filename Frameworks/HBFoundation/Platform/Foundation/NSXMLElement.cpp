// NSXMLElement: attributes by name and ordered children.
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>

HB_IMPLEMENT_CLASS(NSXMLElement, NSXMLNode) {}

Ref<NSXMLElement> NSXMLElement::initWithName(const QString& name) {
  kind_ = NSXMLElementKind;
  name_ = name;
  return this;
}

Ref<NSXMLElement> NSXMLElement::initWithNameStringValue(const QString& name, const QString& string) {
  if (!initWithName(name)) return nullptr;
  setStringValue(string);
  return this;
}

Ref<NSArray> NSXMLElement::attributes() const {
  if (attributes_.empty()) return nullptr;
  return NSArray::arrayWithVector(std::vector<Id>(attributes_.begin(), attributes_.end()));
}

void NSXMLElement::addAttribute(const Ref<NSXMLNode>& attribute) {
  HBAssert(attribute && attribute->kind() == NSXMLAttributeKind, "addAttribute needs an attribute node");
  HBAssert(!attribute->parent_, "cannot add an attribute that has an element; detach or copy first");
  attribute->parent_ = this;
  auto it = std::find_if(attributes_.begin(), attributes_.end(),
                         [&](const Ref<NSXMLNode>& a) { return a->name_ == attribute->name_; });
  if (it != attributes_.end()) {
    (*it)->parent_ = nullptr;
    *it = attribute;
  } else {
    attributes_.push_back(attribute);
  }
}

void NSXMLElement::removeAttributeForName(const QString& name) {
  auto it = std::find_if(attributes_.begin(), attributes_.end(), [&](const Ref<NSXMLNode>& a) { return a->name_ == name; });
  if (it == attributes_.end()) return;
  (*it)->parent_ = nullptr;
  attributes_.erase(it);
}

Ref<NSXMLNode> NSXMLElement::attributeForName(const QString& name) const {
  for (const Ref<NSXMLNode>& attribute : attributes_) {
    if (attribute->name_ == name) return attribute;
  }
  return nullptr;
}

void NSXMLElement::insertChildAtIndex(const Ref<NSXMLNode>& child, uint64_t index) { insertChildNode(child, index); }

Ref<NSArray> NSXMLElement::elementsForName(const QString& name) const {
  std::vector<Id> found;
  for (const Ref<NSXMLNode>& child : children_) {
    if (child->kind_ == NSXMLElementKind && child->name_ == name) found.emplace_back(child);
  }
  return NSArray::arrayWithVector(std::move(found));
}

Id NSXMLElement::copyWithZone(void*) const {
  Ref<NSXMLElement> copy = NSXMLElement::alloc();
  copyContentsInto(copy.get());
  return copy;
}
