// HBCrossStoreRelationshipRecord: making, comparing, archiving and XML coding of records.
#include "HBFoundation/CoreData/HBCrossStoreRelationshipRecord.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Files/HBURLBookmark.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBCrossStoreRelationshipRecord, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  b.adopts(HBXMLCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", HBCrossStoreRelationshipRecord, initWithCoder);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBCrossStoreRelationshipRecord>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBCrossStoreRelationshipRecord::classObject(),
                                                           QStringLiteral("crossStoreRelationship"));
}

namespace {

HB_STRING_CONSTANT(kTargetObjectURIElement, "targetObjectURI");
HB_STRING_CONSTANT(kTargetDocumentBookmarksElement, "targetDocumentBookmarks");
HB_STRING_CONSTANT(kTargetDocumentOriginKey, "targetDocumentOrigin");
HB_STRING_CONSTANT(kTargetDocumentNameKey, "targetDocumentName");

Ref<NSSet> classSet(std::initializer_list<NSClass*> classes) {
  std::vector<Id> boxed;
  for (NSClass* cls : classes) boxed.push_back(Id(cls));
  return NSSet::setWithVector(boxed);
}

// A coder that does not require secure coding hands out any class, so the kinds are checked
// here as well: a damaged archive fails instead of filling a field with a foreign object.
void failWrongClass(const Ref<NSCoder>& coder, const QString& key, const QString& expected) {
  if (coder->error()) return;
  coder->failWithError(NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, NSCoderReadCorruptError,
      NSDictionary::of({{NSLocalizedDescriptionKey.string(),
                         u"The data couldn’t be read because it isn’t in the correct format."_qs},
                        {NSDebugDescriptionErrorKey.string(),
                         NS::stringWithFormat(u"value for key '%@' of cross-store relationship record is no %@"_qs,
                                              key, expected)}})));
}

Ref<NSXMLElement> firstChildNamed(const Ref<NSXMLElement>& element, const QString& name) {
  const Ref<NSArray> children = element ? element->elementsForName(name) : nullptr;
  return children && children->count() > 0 ? children->firstObject().as<NSXMLElement>() : nullptr;
}

Ref<NSError> invalidElementError(const Ref<NSXMLElement>& element) {
  return NSError::errorWithDomainCodeFormat(HBErrorDomain, HBErrorCodeInvalidXMLElement,
                                            u"Invalid cross-store relationship XML element: %@"_qs, element);
}

}  // namespace

Ref<HBURLBookmark> HBCrossStoreRelationshipRecord::bookmarkForDocumentURL(const Ref<NSURL>& documentURL) {
  if (!documentURL || !documentURL->isFileURL()) return nullptr;
  return HBURLBookmark::bookmarkForURLHostIDRequireBookmarkDataError(documentURL, nullptr, false, nullptr);
}

Ref<HBCrossStoreRelationshipRecord> HBCrossStoreRelationshipRecord::initWithTargetObjectURITargetDocumentBookmarksOriginName(
    const Ref<NSURL>& targetObjectURI, const Ref<NSArray>& targetDocumentBookmarks, const Id& origin,
    const QString& name) {
  if (!super::init()) return nullptr;
  targetObjectURI_ = targetObjectURI;
  targetDocumentBookmarks_ = targetDocumentBookmarks ? targetDocumentBookmarks->copy().as<NSArray>() : nullptr;
  targetDocumentOrigin_ = origin;
  targetDocumentName_ = name;
  return this;
}

Ref<HBCrossStoreRelationshipRecord> HBCrossStoreRelationshipRecord::initWithTargetObjectURIDocumentURLOriginName(
    const Ref<NSURL>& targetObjectURI, const Ref<NSURL>& documentURL, const Id& origin, const QString& name) {
  const Ref<HBURLBookmark> bookmark = bookmarkForDocumentURL(documentURL);
  return initWithTargetObjectURITargetDocumentBookmarksOriginName(
      targetObjectURI, bookmark ? NSArray::of({Id(bookmark)}) : nullptr, origin, name);
}

Ref<HBCrossStoreRelationshipRecord> HBCrossStoreRelationshipRecord::initWithCoder(const Ref<NSCoder>& coder) {
  if (!coder) return nullptr;
  const Id uriValue = coder->decodeObjectOfClassForKey(NSURL::classObject(), kTargetObjectURIElement);
  const Ref<NSURL> uri = uriValue.as<NSURL>();
  if (uriValue && !uri) failWrongClass(coder, kTargetObjectURIElement, u"URL"_qs);

  // The elements are decoded with the same classes; an array nested in the array passes
  // that check, so each element is looked at.
  static const Ref<NSSet> bookmarkClasses = classSet({NSArray::classObject(), HBURLBookmark::classObject()});
  const Id bookmarksValue = coder->decodeObjectOfClassesForKey(bookmarkClasses, kTargetDocumentBookmarksElement);
  const Ref<NSArray> bookmarks = bookmarksValue.as<NSArray>();
  bool bookmarksValid = !bookmarksValue || bookmarks;
  for (const Id& entry : NS::enumerable(bookmarks)) bookmarksValid = bookmarksValid && entry.as<HBURLBookmark>();
  if (!bookmarksValid) failWrongClass(coder, kTargetDocumentBookmarksElement, u"array of URL bookmarks"_qs);

  // The origin is the caller's; a coder requiring secure coding must still be told the
  // classes, so it takes what a property list can hold.
  static const Ref<NSSet> originClasses =
      classSet({NSString::classObject(), NSNumber::classObject(), NSDate::classObject(), NSData::classObject(),
                NSArray::classObject(), NSDictionary::classObject()});
  const Id origin = coder->requiresSecureCoding()
                        ? coder->decodeObjectOfClassesForKey(originClasses, kTargetDocumentOriginKey)
                        : coder->decodeObjectForKey(kTargetDocumentOriginKey);

  const Id nameValue = coder->decodeObjectOfClassForKey(NSString::classObject(), kTargetDocumentNameKey);
  const Ref<NSString> name = nameValue.as<NSString>();
  if (nameValue && !name) failWrongClass(coder, kTargetDocumentNameKey, u"string"_qs);

  if (coder->error()) return nullptr;
  return initWithTargetObjectURITargetDocumentBookmarksOriginName(uri, bookmarks, origin,
                                                                  name ? name->string() : QString());
}

void HBCrossStoreRelationshipRecord::encodeWithCoder(const Ref<NSCoder>& coder) {
  if (targetObjectURI_) coder->encodeObjectForKey(targetObjectURI_, kTargetObjectURIElement);
  if (targetDocumentBookmarks_) coder->encodeObjectForKey(targetDocumentBookmarks_, kTargetDocumentBookmarksElement);
  if (targetDocumentOrigin_) coder->encodeObjectForKey(targetDocumentOrigin_, kTargetDocumentOriginKey);
  if (!targetDocumentName_.isNull()) coder->encodeObjectForKey(targetDocumentName_, kTargetDocumentNameKey);
}

Ref<HBCrossStoreRelationshipRecord> HBCrossStoreRelationshipRecord::initWithXMLElementCoderError(
    const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder, Ref<NSError>* error) {
  Ref<NSURL> uri;
  if (const Ref<NSXMLElement> uriElement = firstChildNamed(element, kTargetObjectURIElement)) {
    const Ref<NSXMLNode> value = uriElement->attributeForName(u"value"_qs);
    uri = value ? NSURL::URLWithString(value->stringValue()) : nullptr;
    if (!uri) {
      if (error) *error = invalidElementError(uriElement);
      return nullptr;
    }
  }
  Ref<NSArray> bookmarks;
  if (const Ref<NSXMLElement> bookmarksElement = firstChildNamed(element, kTargetDocumentBookmarksElement)) {
    // Each child is decoded by its element name ("URLBookmark") through the coder's class map.
    const Ref<HBXMLCoder> decoder = coder ? coder : HBXMLCoder::alloc()->init();
    bookmarks = HB::objectOfClassWithXMLElement(NSArray::classObject(), bookmarksElement, decoder, error).as<NSArray>();
    if (!bookmarks) return nullptr;
  }
  return initWithTargetObjectURITargetDocumentBookmarksOriginName(uri, bookmarks, nullptr, QString());
}

Ref<NSURL> HBCrossStoreRelationshipRecord::targetDocumentURL() const {
  return HBURLBookmark::resolvedURLForHostIDInBookmarks(nullptr, targetDocumentBookmarks_);
}

Ref<NSXMLElement> HBCrossStoreRelationshipRecord::XMLElementWithNameCoder(const QString& name,
                                                                          const Ref<HBXMLCoder>& coder) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"crossStoreRelationship"_qs : name);
  if (targetObjectURI_) {
    const Ref<NSXMLElement> uriElement = NSXMLNode::elementWithName(kTargetObjectURIElement);
    uriElement->addAttribute(NSXMLNode::attributeWithNameStringValue(u"value"_qs, targetObjectURI_->absoluteString()));
    element->addChild(uriElement);
  }
  if (targetDocumentBookmarks_) {
    element->addChild(targetDocumentBookmarks_->XMLElementWithNameCoder(kTargetDocumentBookmarksElement, coder));
  }
  return element;
}

bool HBCrossStoreRelationshipRecord::isEqual(const NSObject* other) const {
  const auto* record = dynamic_cast<const HBCrossStoreRelationshipRecord*>(other);
  if (!record) return false;
  return NS::isEqual(targetObjectURI_, record->targetObjectURI_) &&
         NS::isEqual(targetDocumentBookmarks_, record->targetDocumentBookmarks_) &&
         NS::isEqual(targetDocumentOrigin_, record->targetDocumentOrigin_) &&
         targetDocumentName_.isNull() == record->targetDocumentName_.isNull() &&
         targetDocumentName_ == record->targetDocumentName_;
}

uint64_t HBCrossStoreRelationshipRecord::hash() const {
  // Equal records have equal URIs (or none), so the URI alone keeps hash and isEqual in step.
  return targetObjectURI_ ? targetObjectURI_->hash() : 0;
}

QString HBCrossStoreRelationshipRecord::description() const {
  return NS::stringWithFormat(u"%@ uri: %@ bookmarks: %@ name: %@"_qs, super::description(), targetObjectURI_,
                              targetDocumentBookmarks_, targetDocumentName_);
}
