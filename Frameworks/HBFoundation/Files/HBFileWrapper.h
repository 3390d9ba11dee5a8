// HBFileWrapper: an immutable, self-contained description of one node of the file system (a
// regular file, a folder or a symbolic link) with its name and attributes, as a value.
#pragma once

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class NSDictionary;
class NSError;
class NSURL;

// The key of the extended attributes inside `attributes`: a dictionary from attribute name
// to its value as UTF-8 text.
HB_STRING_CONSTANT(HBFileWrapperExtendedAttributesKey, "xattr");
// Code of HBErrorDomain for "Could not load file from URL “%@”" (nothing to read there).
inline constexpr int64_t HBErrorCodeNothingToLoadAtURL = 40;

// The base of HBRegularFileWrapper, HBDirectoryWrapper and HBSymbolicLinkWrapper; it is not
// a node of its own (size 0, nothing to write). Immutable once made: everything given is
// copied; copy answers the receiver; any thread may share one. `attributes` holds only
// NSFilePosixPermissions, NSFileCreationDate, NSFileModificationDate, NSFileExtensionHidden
// (true only) and "xattr" (only when not empty).
// Keyed archive: "filename" (string), "attributes" (dictionary); the subclasses add theirs.
// This system has no platform file wrapper and no resource forks: there is no conversion
// to or from a platform wrapper, resource contents read from disk are always absent and are
// not written to disk. The XML, property-list and tar forms are not here yet.
class HBFileWrapper : public NSObject, virtual public NSSecureCoding, virtual public NSCopying {
  HB_OBJECT(HBFileWrapper, NSObject)
public:
  // The node at a file URL under its own last path component (filename null) or the given
  // name. Nothing there (a dangling link included): nil and HBErrorDomain 40. A node that is
  // neither file, folder nor link (socket, device): nil without an error. Any read failure,
  // of the node or of a folder's child: nil and that error.
  static Ref<HBFileWrapper> wrapperWithURLError(const Ref<NSURL>& url, Ref<NSError>* error);
  static Ref<HBFileWrapper> wrapperWithURLFilenameError(const Ref<NSURL>& url, const QString& filename,
                                                        Ref<NSError>* error);
  // The `attributes` of a node from the platform's attributes of it (nil: extended
  // attributes only, as for a link); extended attributes that are empty or not UTF-8 text are
  // left out. Nil when nothing is to be kept.
  static Ref<NSDictionary> wrapperAttributesForNodeAtURLFileAttributes(const Ref<NSURL>& url,
                                                                       const Ref<NSDictionary>& fileAttributes);
  // Reads a keyed archive made by serializedRepresentation() (secure coding); nil when the
  // data is null, damaged or its root is no HBFileWrapper.
  static Ref<HBFileWrapper> wrapperWithSerializedRepresentation(const QByteArray& data);
  // A regular file wrapper of image data, the name extended by the preferred extension of
  // the image's type when the type is known; nil for null data.
  static Ref<HBFileWrapper> wrapperWithImageDataFilename(const QByteArray& data, const QString& filename);

  Ref<HBFileWrapper> initWithFilenameAttributes(const QString& filename, const Ref<NSDictionary>& attributes);
  // Values of the wrong class fail the decoding (NSCoderReadCorruptError) and give nil.
  Ref<HBFileWrapper> initWithCoder(const Ref<NSCoder>& coder);

  QString filename() const { return filename_; }
  Ref<NSDictionary> attributes() const { return attributes_; }  // nil when none
  Ref<NSDictionary> extendedAttributes() const;                 // the "xattr" entry, or nil
  Ref<NSDictionary> normalAttributes() const;                   // without "xattr"; nil when attributes are

  // Content bytes: data (and resource data) of a file, the sum over a folder, the UTF-8
  // length of a link's destination; 0 for the base.
  virtual uint64_t size() const { return 0; }
  // Creates the node at a file URL, then sets its extended attributes (links not followed)
  // and its other attributes (not on links). Stops at the first failure with its error;
  // what was written stays. Never follows a symbolic link it meets at a path it writes, and
  // refuses names of a folder's children that are not plain names (NSCocoaErrorDomain 514).
  // The base writes nothing and fails without an error.
  virtual bool writeToURLError(const Ref<NSURL>& url, Ref<NSError>* error);
  // Keyed archive of the wrapper; null (and a log line) when archiving fails.
  QByteArray serializedRepresentation();

  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  // Another HBFileWrapper with an equal name and the same or equal attributes.
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;  // for logs: "<object> - name - attributes"
  Id copyWithZone(void*) const override { return Id(const_cast<HBFileWrapper*>(this)); }

protected:
  HBFileWrapper() = default;

  // The part of writing shared by every kind, after the kind's own part: extended
  // attributes, then (unless the node is a link) the normal attributes.
  bool writeAttributesToPathIsLinkError(const QString& path, bool isLink, Ref<NSError>* error);
  // Base equality, for the subclasses' isEqual.
  bool isEqualToBase(const HBFileWrapper* other) const;

private:
  QString filename_;
  Ref<NSDictionary> attributes_;
};
