// NSXMLDocument: an XML document with its root element; parsing from data and writing to data.
#pragma once

#include "HBFoundation/Platform/Foundation/NSXMLNode.h"

#include <QByteArray>

// Parsing never fetches anything: external entities and DTDs are neither loaded nor
// substituted, and network access is off. References to entities a document declares itself
// are left out of the tree (the system's documents declare none). Comments are kept;
// processing instructions and the document type are dropped.
class NSXMLDocument : public NSXMLNode {
  HB_OBJECT(NSXMLDocument, NSXMLNode)
public:
  Ref<NSXMLDocument> initWithRootElement(const Ref<NSXMLElement>& element);  // nil: no root yet
  // nil with an error of NSXMLParserErrorDomain (libxml2's code, "line N: message") for data
  // that is not well-formed XML or has no root element.
  Ref<NSXMLDocument> initWithDataOptionsError(const QByteArray& data, NSXMLNodeOptions options,
                                              Ref<NSError>* error);
  Ref<NSXMLDocument> initWithXMLStringOptionsError(const QString& string, NSXMLNodeOptions options,
                                                   Ref<NSError>* error);

  Ref<NSXMLElement> rootElement() const;
  void setRootElement(const Ref<NSXMLElement>& element);  // replaces the old root

  // UTF-8 with the declaration <?xml version="1.0" encoding="UTF-8"?>.
  QByteArray XMLData() const { return XMLDataWithOptions(NSXMLNodeOptionsNone); }
  QByteArray XMLDataWithOptions(NSXMLNodeOptions options) const;

  Id copyWithZone(void*) const override;

protected:
  NSXMLDocument() = default;
};
