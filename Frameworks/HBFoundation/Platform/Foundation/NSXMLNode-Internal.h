// NSXMLNode-Internal: conversion between the XML document model and libxml2 trees, shared by
// the node, element and document files.
#pragma once

#include "HBFoundation/Platform/Foundation/NSXMLNode.h"

#include <libxml/tree.h>

#include <QByteArray>

#include <unordered_map>

// Builds a libxml2 copy of a tree for writing and XPath, remembering which libxml2 node came
// from which of ours. Adjacent texts stay separate nodes (libxml2's own linking would merge
// them and free one), so every mapped pointer stays valid for the builder's life.
struct NSXMLTreeBuilder {
  NSXMLTreeBuilder();
  ~NSXMLTreeBuilder();
  NSXMLTreeBuilder(const NSXMLTreeBuilder&) = delete;
  NSXMLTreeBuilder& operator=(const NSXMLTreeBuilder&) = delete;

  // A libxml2 node for an element, text or comment (with its subtree); attributes need
  // their element (buildAttribute).
  xmlNodePtr build(const NSXMLNode* node);
  // The whole tree of a document, or a lone node as the document's root.
  void buildDocumentFrom(const NSXMLNode* top);
  xmlAttrPtr buildAttribute(const NSXMLNode* attribute, xmlNodePtr element);

  // Our node for a libxml2 node or attribute of this copy; nullptr when none.
  NSXMLNode* nodeFor(const void* libxmlNode) const;
  // The libxml2 counterpart of one of our nodes; nullptr when not built.
  void* libxmlNodeFor(const NSXMLNode* node) const;

  // Our tree from a parsed libxml2 tree; whitespace-only texts are dropped unless kept.
  static void appendLibxmlChildren(NSXMLNode* parent, xmlNodePtr first, bool keepWhitespace);

  xmlDocPtr doc = nullptr;

private:
  std::unordered_map<const void*, NSXMLNode*> ours_;
  std::unordered_map<const NSXMLNode*, void*> theirs_;
};

namespace HB::detail {
// libxml2's output of one node or a whole document (with the declaration).
QByteArray serializeXML(const NSXMLNode* node, NSXMLNodeOptions options, bool asDocument);
}  // namespace HB::detail
