// NSXMLNode(HBExtensions): the first element an XPath selects.
#include "HBFoundation/Platform/Foundation/NSXMLNode.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"

Ref<NSXMLElement> NSXMLNode::firstElementForXPath(const QString& xpath) const {
  const Ref<NSArray> nodes = nodesForXPathError(xpath, nullptr);
  if (!nodes || nodes->count() == 0) return nullptr;
  return nodes->firstObject().as<NSXMLElement>();
}
