// HBURLBookmark: a reference to a file kept per computer: the host, the file's path there and
// the platform's bookmark data made on that host.
#pragma once

#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>
#include <QString>

class HBXMLCoder;
class NSArray;
class NSError;
class NSURL;
class NSUUID;
class NSXMLElement;

// Immutable; copy answers the receiver; any thread. A nil host identifier means this computer
// (NSUUID::hostIdentifier). This system has no security-scoped bookmark data: bookmarks made
// here hold a path only, and data read from elsewhere is kept but resolves through the path.
// Keyed archive: "hostID" (UUID), "path" (string), "bookmarkData" (data), each only when set.
class HBURLBookmark : public NSObject,
                      virtual public NSSecureCoding,
                      virtual public NSCopying,
                      virtual public HBXMLCoding {
  HB_OBJECT(HBURLBookmark, NSObject)
public:
  // The first bookmark of the host (nil: this computer) in the list, or nil.
  static Ref<HBURLBookmark> bookmarkWithHostIDInBookmarks(const Ref<NSUUID>& hostID, const Ref<NSArray>& bookmarks);
  // The URL of the host's bookmark (resolution errors are not reported); nil when the list
  // has none for the host.
  static Ref<NSURL> resolvedURLForHostIDInBookmarks(const Ref<NSUUID>& hostID, const Ref<NSArray>& bookmarks);
  // A bookmark of the URL's path for the host. No bookmark data can be made here, so asking
  // for data for a file that exists fails (HBErrorDomain 1, unsupported); a file that does
  // not exist gives a path-only bookmark even then.
  static Ref<HBURLBookmark> bookmarkForURLHostIDRequireBookmarkDataError(const Ref<NSURL>& url, const Ref<NSUUID>& hostID,
                                                                        bool requireBookmarkData, Ref<NSError>* error);

  // A null data means none.
  Ref<HBURLBookmark> initWithHostIDPathBookmarkData(const Ref<NSUUID>& hostID, const QString& path,
                                                    const QByteArray& bookmarkData);
  // Absent keys give nil fields; a value of another class fails the decoding
  // (NSCoderReadCorruptError) and gives nil.
  Ref<HBURLBookmark> initWithCoder(const Ref<NSCoder>& coder);
  // "hostID" (UUID text form 2) and "path" attributes, the data in Base64 as text; a bad
  // element gives nil and "Invalid URL bookmark XML element: %@" (HBErrorDomain 32).
  Ref<HBURLBookmark> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                                  Ref<NSError>* error);

  Ref<NSUUID> hostID() const { return hostID_; }
  QString path() const { return path_; }
  QByteArray bookmarkData() const { return bookmarkData_; }
  bool matchesHostID(const Ref<NSUUID>& hostID) const;
  // The file URL of the path; nil for an empty path.
  Ref<NSURL> resolvedURLReturningError(Ref<NSError>* error) const;

  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  // Element "URLBookmark" unless named.
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBURLBookmark*>(this)); }

protected:
  HBURLBookmark() = default;

private:
  Ref<NSUUID> hostID_;
  QString path_;
  QByteArray bookmarkData_;  // null: none
};
