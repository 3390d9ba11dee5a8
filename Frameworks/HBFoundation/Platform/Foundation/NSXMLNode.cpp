// NSXMLNode: tree operations, conversion to and from libxml2, writing and XPath.
#include "HBFoundation/Platform/Foundation/NSXMLNode.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Foundation/NSXMLNode-Internal.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>

HB_IMPLEMENT_CLASS(NSXMLNode, NSObject) {}

namespace {

const xmlChar* xmlText(const QByteArray& utf8) { return reinterpret_cast<const xmlChar*>(utf8.constData()); }

QString fromXmlText(const xmlChar* text) {
  return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

QString qualifiedName(const xmlChar* name, xmlNsPtr ns) {
  const QString local = fromXmlText(name);
  if (ns && ns->prefix) return fromXmlText(ns->prefix) + u':' + local;
  return local;
}

bool isWhitespaceOnly(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; });
}

// Links `child` as the last child of `parent` by hand: xmlAddChild merges adjacent texts.
void linkLast(xmlNodePtr parent, xmlNodePtr child) {
  child->parent = parent;
  child->doc = parent->doc;
  child->prev = parent->last;
  child->next = nullptr;
  if (parent->last) {
    parent->last->next = child;
  } else {
    parent->children = child;
  }
  parent->last = child;
}

void silentStructuredError(void*, xmlErrorPtr) {}

}  // namespace

// MARK: Conversion

NSXMLTreeBuilder::NSXMLTreeBuilder() : doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"))) {}

NSXMLTreeBuilder::~NSXMLTreeBuilder() { xmlFreeDoc(doc); }

xmlNodePtr NSXMLTreeBuilder::build(const NSXMLNode* node) {
  xmlNodePtr built = nullptr;
  switch (node->kind()) {
    case NSXMLElementKind: {
      built = xmlNewDocNode(doc, nullptr, xmlText(node->name_.toUtf8()), nullptr);
      for (const Ref<NSXMLNode>& attribute : node->attributes_) buildAttribute(attribute.get(), built);
      for (const Ref<NSXMLNode>& child : node->children_) {
        if (xmlNodePtr c = build(child.get())) linkLast(built, c);
      }
      break;
    }
    case NSXMLTextKind:
      built = xmlNewDocText(doc, xmlText(node->value_.toUtf8()));
      break;
    case NSXMLCommentKind:
      built = xmlNewDocComment(doc, xmlText(node->value_.toUtf8()));
      break;
    default:
      return nullptr;
  }
  ours_[built] = const_cast<NSXMLNode*>(node);
  theirs_[node] = built;
  return built;
}

xmlAttrPtr NSXMLTreeBuilder::buildAttribute(const NSXMLNode* attribute, xmlNodePtr element) {
  xmlAttrPtr built = xmlNewProp(element, xmlText(attribute->name_.toUtf8()), xmlText(attribute->value_.toUtf8()));
  ours_[built] = const_cast<NSXMLNode*>(attribute);
  theirs_[attribute] = built;
  return built;
}

void NSXMLTreeBuilder::buildDocumentFrom(const NSXMLNode* top) {
  xmlNodePtr documentNode = reinterpret_cast<xmlNodePtr>(doc);
  if (top->kind() == NSXMLDocumentKind) {
    ours_[doc] = const_cast<NSXMLNode*>(top);
    theirs_[top] = doc;
    for (const Ref<NSXMLNode>& child : top->children_) {
      if (xmlNodePtr c = build(child.get())) linkLast(documentNode, c);
    }
  } else if (top->kind() == NSXMLAttributeKind) {
    // A lone attribute gets a nameless holder element, so XPath has something to stand on.
    xmlNodePtr holder = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("_"), nullptr);
    linkLast(documentNode, holder);
    buildAttribute(top, holder);
  } else if (xmlNodePtr root = build(top)) {
    linkLast(documentNode, root);
  }
}

NSXMLNode* NSXMLTreeBuilder::nodeFor(const void* libxmlNode) const {
  auto it = ours_.find(libxmlNode);
  return it == ours_.end() ? nullptr : it->second;
}

void* NSXMLTreeBuilder::libxmlNodeFor(const NSXMLNode* node) const {
  auto it = theirs_.find(node);
  return it == theirs_.end() ? nullptr : it->second;
}

void NSXMLTreeBuilder::appendLibxmlChildren(NSXMLNode* parent, xmlNodePtr first, bool keepWhitespace) {
  auto* element = dynamic_cast<NSXMLElement*>(parent);
  for (xmlNodePtr n = first; n; n = n->next) {
    Ref<NSXMLNode> child;
    switch (n->type) {
      case XML_ELEMENT_NODE: {
        Ref<NSXMLElement> e = NSXMLNode::elementWithName(qualifiedName(n->name, n->ns));
        // Namespace declarations come back as the attributes they were written as.
        for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
          const QString name = ns->prefix ? QStringLiteral("xmlns:") + fromXmlText(ns->prefix) : QStringLiteral("xmlns");
          e->addAttribute(NSXMLNode::attributeWithNameStringValue(name, fromXmlText(ns->href)));
        }
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
          xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
          HB::ScopeExit freeValue([&] { xmlFree(value); });
          e->addAttribute(NSXMLNode::attributeWithNameStringValue(qualifiedName(a->name, a->ns),
                                                                 value ? fromXmlText(value) : QStringLiteral("")));
        }
        appendLibxmlChildren(e.get(), n->children, keepWhitespace);
        child = e;
        break;
      }
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE: {
        const QString text = fromXmlText(n->content);
        if (!keepWhitespace && isWhitespaceOnly(text)) continue;
        // Documents hold no text outside the root.
        if (parent->kind() == NSXMLDocumentKind) continue;
        child = NSXMLNode::textWithStringValue(text);
        break;
      }
      case XML_COMMENT_NODE:
        child = NSXMLNode::commentWithStringValue(fromXmlText(n->content));
        break;
      default:
        // Entity references, processing instructions and document types are left out.
        continue;
    }
    if (element) {
      element->addChild(child);
    } else {
      parent->insertChildNode(child, parent->childCount());
    }
  }
}

namespace HB::detail {

QByteArray serializeXML(const NSXMLNode* node, NSXMLNodeOptions options, bool asDocument) {
  NSXMLTreeBuilder builder;
  builder.buildDocumentFrom(node);
  int saveOptions = 0;
  if (options & NSXMLNodeExpandEmptyElement) saveOptions |= XML_SAVE_NO_EMPTY;
  if (options & NSXMLNodePrettyPrint) saveOptions |= XML_SAVE_FORMAT;
  if (!asDocument) saveOptions |= XML_SAVE_NO_DECL;
  xmlBufferPtr buffer = xmlBufferCreate();
  HB::ScopeExit freeBuffer([&] { xmlBufferFree(buffer); });
  // With an encoding named, libxml2 writes UTF-8 as it is instead of character references.
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", saveOptions);
  if (!save) return QByteArray();
  if (asDocument) {
    xmlSaveDoc(save, builder.doc);
  } else if (void* built = builder.libxmlNodeFor(node)) {
    xmlSaveTree(save, static_cast<xmlNodePtr>(built));
  }
  xmlSaveClose(save);
  QByteArray out(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  // libxml2 writes an attribute with the blank that separates it inside a tag.
  if (node->kind() == NSXMLAttributeKind && out.startsWith(' ')) out.remove(0, 1);
  return out;
}

}  // namespace HB::detail

// MARK: Making nodes

Ref<NSXMLElement> NSXMLNode::elementWithName(const QString& name) { return NSXMLElement::alloc()->initWithName(name); }

Ref<NSXMLElement> NSXMLNode::elementWithNameStringValue(const QString& name, const QString& string) {
  return NSXMLElement::alloc()->initWithNameStringValue(name, string);
}

Ref<NSXMLNode> NSXMLNode::attributeWithNameStringValue(const QString& name, const QString& stringValue) {
  Ref<NSXMLNode> node = NSXMLNode::alloc()->initWithKind(NSXMLAttributeKind);
  node->name_ = name;
  node->value_ = stringValue.isNull() ? QStringLiteral("") : stringValue;
  return node;
}

Ref<NSXMLNode> NSXMLNode::textWithStringValue(const QString& stringValue) {
  Ref<NSXMLNode> node = NSXMLNode::alloc()->initWithKind(NSXMLTextKind);
  node->value_ = stringValue.isNull() ? QStringLiteral("") : stringValue;
  return node;
}

Ref<NSXMLNode> NSXMLNode::commentWithStringValue(const QString& stringValue) {
  Ref<NSXMLNode> node = NSXMLNode::alloc()->initWithKind(NSXMLCommentKind);
  node->value_ = stringValue.isNull() ? QStringLiteral("") : stringValue;
  return node;
}

Ref<NSXMLDocument> NSXMLNode::documentWithRootElement(const Ref<NSXMLElement>& element) {
  return NSXMLDocument::alloc()->initWithRootElement(element);
}

Ref<NSXMLNode> NSXMLNode::initWithKind(NSXMLNodeKind kind) {
  kind_ = kind;
  return this;
}

// MARK: Values

QString NSXMLNode::stringValue() const {
  if (kind_ != NSXMLElementKind && kind_ != NSXMLDocumentKind) return value_;
  QString text(QLatin1String(""));
  for (const Ref<NSXMLNode>& child : children_) {
    if (child->kind_ != NSXMLCommentKind) text += child->stringValue();
  }
  return text;
}

void NSXMLNode::setStringValue(const QString& string) {
  if (kind_ != NSXMLElementKind && kind_ != NSXMLDocumentKind) {
    value_ = string.isNull() ? QStringLiteral("") : string;
    return;
  }
  while (!children_.empty()) removeChildNodeAtIndex(children_.size() - 1);
  if (kind_ == NSXMLElementKind && !string.isEmpty()) insertChildNode(textWithStringValue(string), 0);
}

// MARK: Tree

Ref<NSArray> NSXMLNode::children() const {
  if (children_.empty()) return nullptr;
  return NSArray::arrayWithVector(std::vector<Id>(children_.begin(), children_.end()));
}

Ref<NSXMLNode> NSXMLNode::childAtIndex(uint64_t index) const {
  if (index >= children_.size()) {
    NSException::raise(NSRangeException, QStringLiteral("childAtIndex: index %1 beyond %2 children").arg(index).arg(children_.size()));
  }
  return children_[index];
}

uint64_t NSXMLNode::index() const {
  if (!parent_) return 0;
  const auto& siblings = kind_ == NSXMLAttributeKind ? parent_->attributes_ : parent_->children_;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return i;
  }
  return 0;
}

void NSXMLNode::detach() {
  if (!parent_) return;
  NSXMLNode* parent = parent_;
  auto& siblings = kind_ == NSXMLAttributeKind ? parent->attributes_ : parent->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const Ref<NSXMLNode>& n) { return n.get() == this; });
  Ref<NSXMLNode> keep(this);  // the parent's reference may be the last
  parent_ = nullptr;
  if (it != siblings.end()) siblings.erase(it);
}

void NSXMLNode::insertChildNode(const Ref<NSXMLNode>& child, uint64_t index) {
  HBAssert(child, "cannot add a nil child");
  HBAssert(!child->parent_, "cannot add a child that has a parent; detach or copy first");
  HBAssert(child->kind_ == NSXMLElementKind || child->kind_ == NSXMLTextKind || child->kind_ == NSXMLCommentKind,
           "only elements, texts and comments can be children");
  HBAssert(index <= children_.size(), "child index %llu beyond %llu children", (unsigned long long)index,
           (unsigned long long)children_.size());
  HBAssert(child.get() != this, "a node cannot be its own child");
  child->parent_ = this;
  children_.insert(children_.begin() + ptrdiff_t(index), child);
}

void NSXMLNode::removeChildNodeAtIndex(uint64_t index) {
  if (index >= children_.size()) {
    NSException::raise(NSRangeException, QStringLiteral("removeChildAtIndex: index %1 beyond %2 children").arg(index).arg(children_.size()));
  }
  children_[index]->parent_ = nullptr;
  children_.erase(children_.begin() + ptrdiff_t(index));
}

void NSXMLNode::dealloc() {
  for (const Ref<NSXMLNode>& child : children_) child->parent_ = nullptr;
  for (const Ref<NSXMLNode>& attribute : attributes_) attribute->parent_ = nullptr;
  super::dealloc();
}

void NSXMLNode::copyContentsInto(NSXMLNode* copy) const {
  copy->kind_ = kind_;
  copy->name_ = name_;
  copy->value_ = value_;
  for (const Ref<NSXMLNode>& attribute : attributes_) {
    Ref<NSXMLNode> a = attribute->copy().as<NSXMLNode>();
    a->parent_ = copy;
    copy->attributes_.push_back(a);
  }
  for (const Ref<NSXMLNode>& child : children_) {
    Ref<NSXMLNode> c = child->copy().as<NSXMLNode>();
    c->parent_ = copy;
    copy->children_.push_back(c);
  }
}

Id NSXMLNode::copyWithZone(void*) const {
  Ref<NSXMLNode> copy = NSXMLNode::alloc();
  copyContentsInto(copy.get());
  return copy;
}

// MARK: Writing and XPath

QString NSXMLNode::XMLStringWithOptions(NSXMLNodeOptions options) const {
  return QString::fromUtf8(HB::detail::serializeXML(this, options, kind_ == NSXMLDocumentKind));
}

Ref<NSArray> NSXMLNode::nodesForXPathError(const QString& xpath, Ref<NSError>* error) const {
  const auto fail = [&](int64_t code, const QString& message) -> Ref<NSArray> {
    if (error) {
      *error = NSError::errorWithDomainCodeUserInfo(NSXMLParserErrorDomain, code,
                                                    NSDictionary::of({{Id(QString(NSLocalizedDescriptionKey)), Id(message)}}));
    }
    return nullptr;
  };
  if (xpath.isEmpty()) return fail(XPATH_EXPR_ERROR, QStringLiteral("Empty XPath expression"));

  const NSXMLNode* top = this;
  while (top->parent_) top = top->parent_;
  NSXMLTreeBuilder builder;
  builder.buildDocumentFrom(top);
  auto* contextNode = static_cast<xmlNodePtr>(builder.libxmlNodeFor(this));
  if (!contextNode) return fail(XPATH_INVALID_CTXT, QStringLiteral("The node cannot be an XPath context"));

  xmlXPathContextPtr context = xmlXPathNewContext(builder.doc);
  if (!context) return fail(XPATH_MEMORY_ERROR, QStringLiteral("Out of memory"));
  HB::ScopeExit freeContext([&] { xmlXPathFreeContext(context); });
  context->node = contextNode;
  // Errors come back through the result; libxml2 must not print them.
  context->error = silentStructuredError;

  const QByteArray expression = xpath.toUtf8();
  xmlXPathObjectPtr result = xmlXPathEvalExpression(xmlText(expression), context);
  HB::ScopeExit freeResult([&] { xmlXPathFreeObject(result); });
  if (!result) {
    const xmlError* last = xmlGetLastError();
    const QString message = last && last->message ? fromXmlText(reinterpret_cast<const xmlChar*>(last->message)).trimmed()
                                                   : QStringLiteral("Invalid XPath expression");
    return fail(last ? last->code : XPATH_EXPR_ERROR, message);
  }
  if (result->type != XPATH_NODESET) return fail(XPATH_INVALID_TYPE, QStringLiteral("The XPath expression selects no nodes"));

  std::vector<Id> nodes;
  if (xmlNodeSetPtr set = result->nodesetval) {
    for (int i = 0; i < set->nodeNr; ++i) {
      if (NSXMLNode* ours = builder.nodeFor(set->nodeTab[i])) nodes.emplace_back(ours);
    }
  }
  return NSArray::arrayWithVector(std::move(nodes));
}
