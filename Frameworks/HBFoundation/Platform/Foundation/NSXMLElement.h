// NSXMLElement: an element of the XML document model: a name, attributes and ordered children.
#pragma once

#include "HBFoundation/Platform/Foundation/NSXMLNode.h"

// Attributes are kept in the order added; adding one whose name exists replaces it in place.
// Children are elements, texts and comments.
class NSXMLElement : public NSXMLNode {
  HB_OBJECT(NSXMLElement, NSXMLNode)
public:
  Ref<NSXMLElement> initWithName(const QString& name);
  Ref<NSXMLElement> initWithNameStringValue(const QString& name, const QString& string);

  Ref<NSArray> attributes() const;  // nil when there are none, as on the platform
  // The attribute must be an attribute node without an element (else
  // NSInternalInconsistencyException).
  void addAttribute(const Ref<NSXMLNode>& attribute);
  void removeAttributeForName(const QString& name);
  Ref<NSXMLNode> attributeForName(const QString& name) const;  // nil when absent

  // The child must be detached (else NSInternalInconsistencyException); elements, texts and
  // comments only.
  void addChild(const Ref<NSXMLNode>& child) { insertChildAtIndex(child, childCount()); }
  void insertChildAtIndex(const Ref<NSXMLNode>& child, uint64_t index);
  void removeChildAtIndex(uint64_t index) { removeChildNodeAtIndex(index); }
  // The child elements of that name, in order; an empty array when none.
  Ref<NSArray> elementsForName(const QString& name) const;

  Id copyWithZone(void*) const override;

protected:
  NSXMLElement() = default;
};
