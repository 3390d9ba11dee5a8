// NSXMLDocument: parsing through libxml2 with every outside fetch refused, and writing.
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Foundation/NSXMLNode-Internal.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <mutex>

HB_IMPLEMENT_CLASS(NSXMLDocument, NSXMLNode) {}

namespace {

// libxml2's entity loader is process-wide. Ours refuses every load while this thread parses
// a document of ours, and hands other callers to the loader that was installed before.
thread_local bool tParsing = false;
xmlExternalEntityLoader gPreviousLoader = nullptr;

xmlParserInputPtr refusingEntityLoader(const char* url, const char* id, xmlParserCtxtPtr context) {
  if (tParsing) return nullptr;
  return gPreviousLoader ? gPreviousLoader(url, id, context) : nullptr;
}

void installRefusingEntityLoader() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    gPreviousLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(refusingEntityLoader);
  });
}

}  // namespace

Ref<NSXMLDocument> NSXMLDocument::initWithRootElement(const Ref<NSXMLElement>& element) {
  kind_ = NSXMLDocumentKind;
  if (element) setRootElement(element);
  return this;
}

Ref<NSXMLDocument> NSXMLDocument::initWithDataOptionsError(const QByteArray& data, NSXMLNodeOptions options,
                                                           Ref<NSError>* error) {
  kind_ = NSXMLDocumentKind;
  const auto fail = [&](int64_t code, const QString& message) -> Ref<NSXMLDocument> {
    if (error) {
      *error = NSError::errorWithDomainCodeUserInfo(NSXMLParserErrorDomain, code,
                                                    NSDictionary::of({{Id(QString(NSLocalizedDescriptionKey)), Id(message)}}));
    }
    return nullptr;
  };
  if (data.isEmpty()) return fail(XML_ERR_DOCUMENT_EMPTY, QStringLiteral("line 1: Document is empty"));
  if (data.size() > INT_MAX) return fail(XML_ERR_NO_MEMORY, QStringLiteral("Document too large"));

  installRefusingEntityLoader();
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (!context) return fail(XML_ERR_NO_MEMORY, QStringLiteral("Out of memory"));
  HB::ScopeExit freeContext([&] { xmlFreeParserCtxt(context); });
  // No XML_PARSE_NOENT (substitution), XML_PARSE_DTDLOAD or XML_PARSE_DTDVALID: nothing
  // outside the data is read; XML_PARSE_NONET also forbids the network to any loader.
  const int parseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  tParsing = true;
  HB::ScopeExit endParsing([] { tParsing = false; });
  xmlDocPtr parsed = xmlCtxtReadMemory(context, data.constData(), int(data.size()), nullptr, nullptr, parseOptions);
  HB::ScopeExit freeParsed([&] { xmlFreeDoc(parsed); });
  if (!parsed || !context->wellFormed) {
    const xmlError* last = xmlCtxtGetLastError(context);
    const QString message = last && last->message ? QString::fromUtf8(last->message).trimmed()
                                                  : QStringLiteral("The document is not well-formed");
    return fail(last && last->code ? last->code : XML_ERR_DOCUMENT_END,
                QStringLiteral("line %1: %2").arg(last ? last->line : 0).arg(message));
  }
  NSXMLTreeBuilder::appendLibxmlChildren(this, parsed->children, options & NSXMLNodePreserveWhitespace);
  if (!rootElement()) return fail(XML_ERR_DOCUMENT_EMPTY, QStringLiteral("The document has no root element"));
  return this;
}

Ref<NSXMLDocument> NSXMLDocument::initWithXMLStringOptionsError(const QString& string, NSXMLNodeOptions options,
                                                                Ref<NSError>* error) {
  return initWithDataOptionsError(string.toUtf8(), options, error);
}

Ref<NSXMLElement> NSXMLDocument::rootElement() const {
  for (const Ref<NSXMLNode>& child : children_) {
    if (child->kind_ == NSXMLElementKind) return child.as<NSXMLElement>();
  }
  return nullptr;
}

void NSXMLDocument::setRootElement(const Ref<NSXMLElement>& element) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i]->kind_ == NSXMLElementKind) {
      removeChildNodeAtIndex(i);
      if (element) insertChildNode(element, i);
      return;
    }
  }
  if (element) insertChildNode(element, children_.size());
}

QByteArray NSXMLDocument::XMLDataWithOptions(NSXMLNodeOptions options) const {
  return HB::detail::serializeXML(this, options, true);
}

Id NSXMLDocument::copyWithZone(void*) const {
  Ref<NSXMLDocument> copy = NSXMLDocument::alloc();
  copyContentsInto(copy.get());
  return copy;
}
