// HBCrossStoreRelationshipRecord: where the target of a cross-store relationship lives: its
// unique URI, bookmarks of its document, the document's origin and name.
#pragma once

#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class HBURLBookmark;
class HBXMLCoder;
class NSArray;
class NSError;
class NSURL;
class NSXMLElement;

// Immutable; copy answers the receiver; any thread. Every field may be nil. The XML form
// ("crossStoreRelationship" unless named) holds the URI and the bookmarks only: origin and
// name read back as nil. The keyed archive holds all four: "targetObjectURI" (URL),
// "targetDocumentBookmarks" (array of HBURLBookmark), "targetDocumentOrigin" (any class the
// coder allows; property-list classes under secure coding), "targetDocumentName" (string).
class HBCrossStoreRelationshipRecord : public NSObject,
                                       virtual public NSSecureCoding,
                                       virtual public NSCopying,
                                       virtual public HBXMLCoding {
  HB_OBJECT(HBCrossStoreRelationshipRecord, NSObject)
public:
  // One bookmark of a file URL for this computer, without bookmark data; nil for other URLs.
  static Ref<HBURLBookmark> bookmarkForDocumentURL(const Ref<NSURL>& documentURL);

  // The bookmarks are copied; origin adopts HBXMLCoding (its archive form is not kept here).
  Ref<HBCrossStoreRelationshipRecord> initWithTargetObjectURITargetDocumentBookmarksOriginName(
      const Ref<NSURL>& targetObjectURI, const Ref<NSArray>& targetDocumentBookmarks, const Id& origin,
      const QString& name);
  Ref<HBCrossStoreRelationshipRecord> initWithTargetObjectURIDocumentURLOriginName(const Ref<NSURL>& targetObjectURI,
                                                                                  const Ref<NSURL>& documentURL,
                                                                                  const Id& origin, const QString& name);
  // Absent keys give nil fields. A value of another class than named above (bookmarks
  // included) fails the decoding with NSCoderReadCorruptError and gives nil.
  Ref<HBCrossStoreRelationshipRecord> initWithCoder(const Ref<NSCoder>& coder);
  // A child "targetObjectURI" whose "value" must be a URL; a child "targetDocumentBookmarks"
  // whose children are bookmarks. A bad child gives nil and its error.
  Ref<HBCrossStoreRelationshipRecord> initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                   const Ref<HBXMLCoder>& coder, Ref<NSError>* error);

  Ref<NSURL> targetObjectURI() const { return targetObjectURI_; }
  Ref<NSArray> targetDocumentBookmarks() const { return targetDocumentBookmarks_; }
  Id targetDocumentOrigin() const { return targetDocumentOrigin_; }
  QString targetDocumentName() const { return targetDocumentName_; }
  // The bookmarks resolved for this computer; nil when none belongs to it.
  Ref<NSURL> targetDocumentURL() const;

  // Under secure coding the origin must support it, or the archiver records the failure.
  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;

  // Another record whose four fields are equal (or both nil).
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBCrossStoreRelationshipRecord*>(this)); }

protected:
  HBCrossStoreRelationshipRecord() = default;

private:
  Ref<NSURL> targetObjectURI_;
  Ref<NSArray> targetDocumentBookmarks_;
  Id targetDocumentOrigin_;
  QString targetDocumentName_;
};
