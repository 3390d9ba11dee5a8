// NSXMLNode: a node of the XML document model (element, attribute, text, comment, document),
// written, parsed and queried through libxml2.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <vector>

class NSArray;
class NSError;
class NSXMLDocument;
class NSXMLElement;

enum NSXMLNodeKind : uint64_t {
  NSXMLInvalidKind = 0,
  NSXMLDocumentKind = 1,
  NSXMLElementKind = 2,
  NSXMLAttributeKind = 3,
  NSXMLCommentKind = 6,
  NSXMLTextKind = 7,
};

// The platform's option bits that this model reads; others are ignored.
enum NSXMLNodeOptions : uint64_t {
  NSXMLNodeOptionsNone = 0,
  NSXMLNodeExpandEmptyElement = 1 << 1,   // write <a></a>
  NSXMLNodeCompactEmptyElement = 1 << 2,  // write <a/> (also the default)
  NSXMLNodePrettyPrint = 1 << 17,         // indented output
  NSXMLNodePreserveWhitespace = 1 << 25,  // parsing keeps text nodes of white space only
};
HB_OPTIONS_OPERATORS(NSXMLNodeOptions)

HB_STRING_CONSTANT(NSXMLParserErrorDomain, "NSXMLParserErrorDomain");

// A tree node. Elements and documents own their children; attributes belong to one element.
// A child knows its parent without owning it; a parent going away detaches its children.
// Not thread-safe: one thread at a time uses a tree. Texts keep nil apart from empty only
// where the platform does (a missing attribute is nil; the string value of an empty
// element is "").
class NSXMLNode : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSXMLNode, NSObject)
public:
  static Ref<NSXMLElement> elementWithName(const QString& name);
  static Ref<NSXMLElement> elementWithNameStringValue(const QString& name, const QString& string);
  static Ref<NSXMLNode> attributeWithNameStringValue(const QString& name, const QString& stringValue);
  static Ref<NSXMLNode> textWithStringValue(const QString& stringValue);
  static Ref<NSXMLNode> commentWithStringValue(const QString& stringValue);
  static Ref<NSXMLDocument> documentWithRootElement(const Ref<NSXMLElement>& element);

  // Attribute, text and comment nodes; elements and documents have their own classes.
  Ref<NSXMLNode> initWithKind(NSXMLNodeKind kind);

  NSXMLNodeKind kind() const { return kind_; }
  QString name() const { return name_; }  // nil for texts, comments and documents
  void setName(const QString& name) { name_ = name; }
  // Elements and documents: the text of all descendant text nodes in order; others: their
  // own text. Setting it on an element replaces the children with one text node.
  QString stringValue() const;
  void setStringValue(const QString& string);

  NSXMLNode* parent() const { return parent_; }  // held without ownership; nil when detached
  uint64_t childCount() const { return children_.size(); }
  Ref<NSArray> children() const;  // nil when the node has none, as on the platform
  Ref<NSXMLNode> childAtIndex(uint64_t index) const;  // NSRangeException beyond the end
  uint64_t index() const;  // position among the parent's children (or attributes); 0 detached
  void detach();           // removes the node from its parent

  // The node as XML text: empty elements written <a/> unless NSXMLNodeExpandEmptyElement.
  QString XMLString() const { return XMLStringWithOptions(NSXMLNodeOptionsNone); }
  QString XMLStringWithOptions(NSXMLNodeOptions options) const;

  // The nodes the XPath selects with this node as context, in document order; nil with an
  // error (NSXMLParserErrorDomain) for an invalid expression or one that selects no nodes
  // (a number, a string).
  Ref<NSArray> nodesForXPathError(const QString& xpath, Ref<NSError>* error) const;

  QString description() const override { return XMLString(); }
  Id copyWithZone(void*) const override;  // a deep, detached copy

  // MARK: NSXMLNode(HBExtensions)
  // Defined in HBFoundation/Extensions/NSXMLNode-HBExtensions.cpp.

  // The first node the XPath selects when it is an element; nil otherwise and for an
  // invalid XPath.
  Ref<NSXMLElement> firstElementForXPath(const QString& xpath) const;

protected:
  NSXMLNode() = default;
  void dealloc() override;

  // Inserts a detached node; a node that has a parent raises NSInternalInconsistencyException.
  void insertChildNode(const Ref<NSXMLNode>& child, uint64_t index);
  void removeChildNodeAtIndex(uint64_t index);
  void copyContentsInto(NSXMLNode* copy) const;

  NSXMLNodeKind kind_ = NSXMLInvalidKind;
  QString name_;
  QString value_;                         // attributes, texts and comments
  std::vector<Ref<NSXMLNode>> children_;  // elements and documents
  std::vector<Ref<NSXMLNode>> attributes_;  // elements; names are unique
  NSXMLNode* parent_ = nullptr;

  friend class NSXMLElement;
  friend class NSXMLDocument;
  friend struct NSXMLTreeBuilder;
};
