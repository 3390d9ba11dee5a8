// HBURLBookmark: making, resolving, comparing, archiving and XML coding of bookmarks.
#include "HBFoundation/Files/HBURLBookmark.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

HB_IMPLEMENT_CLASS(HBURLBookmark, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  b.adopts(HBXMLCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", HBURLBookmark, initWithCoder);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBURLBookmark>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBURLBookmark::classObject(), QStringLiteral("URLBookmark"));
}

namespace {

constexpr int64_t kHostIDFormat = 2;  // URL-safe Base64 of the 16 bytes, 22 characters

// The keys of the archive form match the XML form's attribute names.
HB_STRING_CONSTANT(kHostIDKey, "hostID");
HB_STRING_CONSTANT(kPathKey, "path");
HB_STRING_CONSTANT(kBookmarkDataKey, "bookmarkData");

// A coder that does not require secure coding hands out any class: the kind is checked here
// too, so a damaged archive fails instead of filling a field with a foreign object.
template <class T>
Ref<T> decodeFieldOfClass(const Ref<NSCoder>& coder, const QString& key) {
  const Id value = coder->decodeObjectOfClassForKey(T::classObject(), key);
  const Ref<T> typed = value.as<T>();
  if (value && !typed && !coder->error()) {
    coder->failWithError(NSError::errorWithDomainCodeUserInfo(
        NSCocoaErrorDomain, NSCoderReadCorruptError,
        NSDictionary::of({{NSLocalizedDescriptionKey.string(),
                           u"The data couldn’t be read because it isn’t in the correct format."_qs},
                          {NSDebugDescriptionErrorKey.string(),
                           NS::stringWithFormat(u"value for key '%@' of URL bookmark is no %@"_qs, key,
                                                T::classObject()->name())}})));
  }
  return typed;
}

Ref<NSUUID> hostOrThisComputer(const Ref<NSUUID>& hostID) { return hostID ? hostID : NSUUID::hostIdentifier(); }

}  // namespace

Ref<HBURLBookmark> HBURLBookmark::bookmarkWithHostIDInBookmarks(const Ref<NSUUID>& hostID,
                                                                const Ref<NSArray>& bookmarks) {
  for (const Id& entry : NS::enumerable(bookmarks)) {
    const Ref<HBURLBookmark> bookmark = entry.as<HBURLBookmark>();
    if (bookmark && bookmark->matchesHostID(hostID)) return bookmark;
  }
  return nullptr;
}

Ref<NSURL> HBURLBookmark::resolvedURLForHostIDInBookmarks(const Ref<NSUUID>& hostID, const Ref<NSArray>& bookmarks) {
  const Ref<HBURLBookmark> bookmark = bookmarkWithHostIDInBookmarks(hostID, bookmarks);
  return bookmark ? bookmark->resolvedURLReturningError(nullptr) : nullptr;
}

Ref<HBURLBookmark> HBURLBookmark::bookmarkForURLHostIDRequireBookmarkDataError(const Ref<NSURL>& url,
                                                                              const Ref<NSUUID>& hostID,
                                                                              bool requireBookmarkData,
                                                                              Ref<NSError>* error) {
  if (!url) return nullptr;
  const QString path = url->path();
  if (requireBookmarkData && NSFileManager::defaultManager()->fileExistsAtPath(path)) {
    if (error) *error = NSError::unsupportedErrorWithFormat(u"No bookmark data can be made for %@"_qs, url);
    return nullptr;
  }
  return alloc()->initWithHostIDPathBookmarkData(hostOrThisComputer(hostID), path, QByteArray());
}

Ref<HBURLBookmark> HBURLBookmark::initWithHostIDPathBookmarkData(const Ref<NSUUID>& hostID, const QString& path,
                                                                 const QByteArray& bookmarkData) {
  if (!super::init()) return nullptr;
  hostID_ = hostID;
  path_ = path;
  bookmarkData_ = bookmarkData;
  return this;
}

Ref<HBURLBookmark> HBURLBookmark::initWithCoder(const Ref<NSCoder>& coder) {
  if (!coder) return nullptr;
  const Ref<NSUUID> hostID = decodeFieldOfClass<NSUUID>(coder, kHostIDKey);
  const Ref<NSString> path = decodeFieldOfClass<NSString>(coder, kPathKey);
  const Ref<NSData> data = decodeFieldOfClass<NSData>(coder, kBookmarkDataKey);
  if (coder->error()) return nullptr;
  return initWithHostIDPathBookmarkData(hostID, path ? path->string() : QString(), data ? data->data() : QByteArray());
}

void HBURLBookmark::encodeWithCoder(const Ref<NSCoder>& coder) {
  if (hostID_) coder->encodeObjectForKey(hostID_, kHostIDKey);
  if (!path_.isNull()) coder->encodeObjectForKey(path_, kPathKey);
  if (!bookmarkData_.isNull()) coder->encodeObjectForKey(NSData::dataWithData(bookmarkData_), kBookmarkDataKey);
}

Ref<HBURLBookmark> HBURLBookmark::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                               const Ref<HBXMLCoder>&, Ref<NSError>* error) {
  const Ref<NSXMLNode> hostAttribute = element ? element->attributeForName(u"hostID"_qs) : nullptr;
  const Ref<NSXMLNode> pathAttribute = element ? element->attributeForName(u"path"_qs) : nullptr;
  const Ref<NSUUID> hostID =
      hostAttribute ? NSUUID::alloc()->initWithUUIDStringFormat(hostAttribute->stringValue(), kHostIDFormat) : nullptr;
  if (!hostID || !pathAttribute) {
    if (error) {
      *error = NSError::errorWithDomainCodeFormat(HBErrorDomain, HBErrorCodeInvalidXMLElement,
                                                  u"Invalid URL bookmark XML element: %@"_qs, element);
    }
    return nullptr;
  }
  QByteArray data;
  const QString text = element->stringValue().trimmed();
  if (!text.isEmpty()) {
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return nullptr;  // undecodable text fails the reading without an error
    data = *decoded;
  }
  return initWithHostIDPathBookmarkData(hostID, pathAttribute->stringValue(), data);
}

bool HBURLBookmark::matchesHostID(const Ref<NSUUID>& hostID) const {
  return NS::isEqual(hostID_, hostOrThisComputer(hostID));
}

Ref<NSURL> HBURLBookmark::resolvedURLReturningError(Ref<NSError>*) const {
  // Bookmark data of another system cannot be resolved here; the path is the reference.
  if (path_.isEmpty()) return nullptr;
  return NSURL::fileURLWithPath(path_);
}

Ref<NSXMLElement> HBURLBookmark::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"URLBookmark"_qs : name);
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(
      u"hostID"_qs, hostID_ ? hostID_->UUIDStringWithFormat(kHostIDFormat) : QString()));
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"path"_qs, path_));
  if (!bookmarkData_.isEmpty()) element->setStringValue(QString::fromLatin1(bookmarkData_.toBase64()));
  return element;
}

bool HBURLBookmark::isEqual(const NSObject* other) const {
  const auto* bookmark = dynamic_cast<const HBURLBookmark*>(other);
  if (!bookmark) return false;
  if (path_.isNull() || bookmark->path_.isNull()) return false;  // an absent path equals nothing
  return NS::isEqual(hostID_, bookmark->hostID_) && path_ == bookmark->path_ &&
         bookmarkData_.isNull() == bookmark->bookmarkData_.isNull() && bookmarkData_ == bookmark->bookmarkData_;
}

uint64_t HBURLBookmark::hash() const {
  const uint64_t host = hostID_ ? hostID_->hash() : 0;
  return host * 1369 + qHash(path_, 0) * 37 + qHash(bookmarkData_, 0);
}

QString HBURLBookmark::description() const {
  return NS::stringWithFormat(u"%@: hostID: %@ path: %@ bookmarkData: %@"_qs, super::description(), hostID_, path_,
                              bookmarkData_.isNull() ? QString() : QString::fromLatin1(bookmarkData_.toBase64()));
}
