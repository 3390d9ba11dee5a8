// NSXMLDocument, NSXMLElement, NSXMLNode: building and writing trees, parsing (malformed data,
// entities that would reach outside), and XPath queries.
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Ref<NSXMLDocument> parse(const QByteArray& data, Ref<NSError>* error = nullptr,
                         NSXMLNodeOptions options = NSXMLNodeOptionsNone) {
  return NSXMLDocument::alloc()->initWithDataOptionsError(data, options, error);
}

TEST(NSXMLDocument, WritesEmptyElementsCompactAndEscapesText) {
  Ref<NSXMLElement> root = NSXMLNode::elementWithName(u"root"_qs);
  root->addAttribute(NSXMLNode::attributeWithNameStringValue(u"title"_qs, u"a \"b\" & <c>"_qs));
  root->addChild(NSXMLNode::elementWithName(u"empty"_qs));
  root->addChild(NSXMLNode::elementWithNameStringValue(u"text"_qs, u"x < y & é"_qs));
  EXPECT_EQ(root->XMLString(),
            u"<root title=\"a &quot;b&quot; &amp; &lt;c&gt;\"><empty/><text>x &lt; y &amp; é</text></root>"_qs);
  EXPECT_EQ(NSXMLNode::elementWithName(u"a"_qs)->XMLStringWithOptions(NSXMLNodeExpandEmptyElement), u"<a></a>"_qs);
  EXPECT_EQ(root->attributeForName(u"title"_qs)->XMLString(), u"title=\"a &quot;b&quot; &amp; &lt;c&gt;\""_qs);

  Ref<NSXMLDocument> document = NSXMLNode::documentWithRootElement(root);
  const QByteArray data = document->XMLData();
  EXPECT_TRUE(data.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  Ref<NSError> error;
  Ref<NSXMLDocument> reread = parse(data, &error);
  ASSERT_TRUE(reread) << NS::description(error).toStdString();
  EXPECT_EQ(reread->rootElement()->XMLString(), root->XMLString());
  EXPECT_EQ(reread->rootElement()->attributeForName(u"title"_qs)->stringValue(), u"a \"b\" & <c>"_qs);
}

TEST(NSXMLDocument, AttributesAreReplacedByNameAndChildrenKeepTheirOrder) {
  Ref<NSXMLElement> element = NSXMLNode::elementWithName(u"e"_qs);
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"a"_qs, u"1"_qs));
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"b"_qs, u"2"_qs));
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"a"_qs, u"3"_qs));
  EXPECT_EQ(element->XMLString(), u"<e a=\"3\" b=\"2\"/>"_qs);
  EXPECT_FALSE(element->attributeForName(u"missing"_qs));
  element->removeAttributeForName(u"a"_qs);
  EXPECT_EQ(element->attributes()->count(), 1u);

  Ref<NSXMLElement> first = NSXMLNode::elementWithName(u"first"_qs);
  element->addChild(first);
  element->insertChildAtIndex(NSXMLNode::elementWithName(u"zero"_qs), 0);
  // Two texts side by side stay two nodes (libxml2 would merge them on its own linking).
  element->addChild(NSXMLNode::textWithStringValue(u"x"_qs));
  element->addChild(NSXMLNode::textWithStringValue(u"y"_qs));
  EXPECT_EQ(element->XMLString(), u"<e b=\"2\"><zero/><first/>xy</e>"_qs);
  EXPECT_EQ(element->childCount(), 4u);
  EXPECT_EQ(first->parent(), element.get());
  EXPECT_EQ(first->index(), 1u);
  EXPECT_EQ(element->stringValue(), u"xy"_qs);

  // A node has one parent: adding it elsewhere first needs a detach.
  Ref<NSXMLElement> other = NSXMLNode::elementWithName(u"other"_qs);
  EXPECT_EQ(HB::Testing::raisedName([&] { other->addChild(first); }), NSInternalInconsistencyException);
  first->detach();
  EXPECT_EQ(first->parent(), nullptr);
  other->addChild(first);
  EXPECT_EQ(first->parent(), other.get());
}

TEST(NSXMLDocument, ChildrenOutliveTheirParentDetached) {
  Ref<NSXMLElement> child = NSXMLNode::elementWithName(u"child"_qs);
  {
    Ref<NSXMLElement> parent = NSXMLNode::elementWithName(u"parent"_qs);
    parent->addChild(child);
  }
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(child->index(), 0u);
}

TEST(NSXMLDocument, ParsesCommentsAndDropsWhitespaceOnlyTextUnlessKept) {
  const QByteArray data = "<r>\n  <!-- note -->\n  <a x='1'>t</a>\n</r>";
  Ref<NSXMLDocument> document = parse(data);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->rootElement()->XMLString(), u"<r><!-- note --><a x=\"1\">t</a></r>"_qs);
  Ref<NSXMLDocument> kept = parse(data, nullptr, NSXMLNodePreserveWhitespace);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->rootElement()->childCount(), 5u);
}

TEST(NSXMLDocument, MalformedDataGivesNilAndAnError) {
  const struct {
    const char* name;
    QByteArray data;
  } rows[] = {
      {"empty", QByteArray()},
      {"unclosed", "<a><b></a>"},
      {"text only", "just text"},
      {"truncated", "<a attr=\"1"},
      {"two roots", "<a/><b/>"},
      {"bad entity", "<a>&nope;</a>"},
      {"nul byte", QByteArray("<a>\0</a>", 8)},
      {"declaration only", "<?xml version=\"1.0\"?>"},
      {"invalid UTF-8", "<a>\xff\xfe</a>"},
      {"recursive entities", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    EXPECT_FALSE(parse(row.data, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSXMLParserErrorDomain);
    EXPECT_FALSE(error->localizedDescription().isEmpty());
    EXPECT_FALSE(parse(row.data));  // no error wanted: still nil, nothing written
  }
}

// An external entity must not be read: neither the file's text nor a fetch may appear.
TEST(NSXMLDocument, NeverLoadsExternalEntitiesOrDTDs) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString secretPath = folder.filePath(u"secret.txt"_qs);
  QFile secret(secretPath);
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("TOP-SECRET");
  secret.close();
  const QString dtdPath = folder.filePath(u"evil.dtd"_qs);
  QFile dtd(dtdPath);
  ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
  dtd.write("<!ENTITY leak SYSTEM \"file://" + secretPath.toUtf8() + "\">");
  dtd.close();

  const QByteArray url = "file://" + secretPath.toUtf8();
  const QByteArray documents[] = {
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + "\">]><r>&x;</r>",
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><r>&x;</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + dtdPath.toUtf8() + "\"> %p;]><r>&leak;</r>",
      "<!DOCTYPE r SYSTEM \"file://" + dtdPath.toUtf8() + "\"><r>&leak;</r>",
  };
  for (const QByteArray& data : documents) {
    SCOPED_TRACE(data.toStdString());
    Ref<NSError> error;
    Ref<NSXMLDocument> document = parse(data, &error);
    if (document) {
      EXPECT_FALSE(document->XMLString().contains(u"TOP-SECRET"_qs));
      EXPECT_FALSE(document->rootElement()->stringValue().contains(u"TOP-SECRET"_qs));
    } else {
      EXPECT_TRUE(error);
    }
  }
}

class NSXMLDocumentXPath : public testing::Test {
protected:
  void SetUp() override {
    document_ = parse("<lib><book id='1'><title>A</title></book><book id='2'><title>B</title></book>text</lib>");
    ASSERT_TRUE(document_);
  }
  Ref<NSXMLDocument> document_;
};

TEST_F(NSXMLDocumentXPath, SelectsOurOwnNodesInDocumentOrder) {
  Ref<NSError> error;
  Ref<NSArray> titles = document_->nodesForXPathError(u"//book/title"_qs, &error);
  ASSERT_TRUE(titles);
  ASSERT_EQ(titles->count(), 2u);
  Ref<NSXMLElement> second = titles->objectAtIndex(1).as<NSXMLElement>();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->stringValue(), u"B"_qs);
  // The very node of the tree, not a copy.
  EXPECT_EQ(second->parent(), document_->rootElement()->childAtIndex(1).get());

  Ref<NSArray> ids = document_->nodesForXPathError(u"//book/@id"_qs, &error);
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->count(), 2u);
  EXPECT_EQ(ids->objectAtIndex(0).as<NSXMLNode>()->kind(), NSXMLAttributeKind);

  // Relative to a context node.
  Ref<NSXMLNode> book = document_->rootElement()->childAtIndex(0);
  Ref<NSArray> own = book->nodesForXPathError(u"title"_qs, &error);
  ASSERT_TRUE(own);
  ASSERT_EQ(own->count(), 1u);
  EXPECT_EQ(own->objectAtIndex(0).as<NSXMLNode>()->stringValue(), u"A"_qs);
  EXPECT_EQ(document_->nodesForXPathError(u"//missing"_qs, &error)->count(), 0u);
}

TEST_F(NSXMLDocumentXPath, FirstElementIsNilForErrorsAndNonElements) {
  Ref<NSXMLElement> found = document_->firstElementForXPath(u"/lib/book[@id='2']"_qs);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->attributeForName(u"id"_qs)->stringValue(), u"2"_qs);
  EXPECT_FALSE(document_->firstElementForXPath(u"//book/@id"_qs));  // an attribute
  EXPECT_FALSE(document_->firstElementForXPath(u"/lib/text()"_qs));  // a text
  EXPECT_FALSE(document_->firstElementForXPath(u"//nothing"_qs));
  EXPECT_FALSE(document_->firstElementForXPath(u"//book[@id="_qs));
  EXPECT_FALSE(document_->firstElementForXPath(QString()));

  for (const QString& bad : {u"//book[@id="_qs, u"count(//book)"_qs, u"]["_qs, u"undefined:name"_qs}) {
    SCOPED_TRACE(bad.toStdString());
    Ref<NSError> error;
    EXPECT_FALSE(document_->nodesForXPathError(bad, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSXMLParserErrorDomain);
  }
}

TEST(NSXMLDocument, CopiesAreDeepAndDetached) {
  Ref<NSXMLDocument> document = parse("<r a='1'><c>t</c></r>");
  ASSERT_TRUE(document);
  Ref<NSXMLElement> copy = document->rootElement()->copy().as<NSXMLElement>();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->XMLString(), document->rootElement()->XMLString());
  copy->childAtIndex(0)->setStringValue(u"changed"_qs);
  EXPECT_EQ(document->rootElement()->stringValue(), u"t"_qs);
  EXPECT_EQ(copy->childAtIndex(0)->parent(), copy.get());
}

}  // namespace
