// HBFileWrapper: reading nodes from disk, the attributes kept, the shared part of writing,
// equality and the keyed archive.
#include "HBFoundation/Files/HBFileWrapper.h"

#include "HBFoundation/Files/HBDirectoryWrapper.h"
#include "HBFoundation/Files/HBFilesCoding-Internal.h"
#include "HBFoundation/Files/HBRegularFileWrapper.h"
#include "HBFoundation/Files/HBSymbolicLinkWrapper.h"

#include "HBFoundation/Errors/HBErrorComponents.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSExtendedAttributes.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSLog.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/UTType.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>

HB_IMPLEMENT_CLASS(HBFileWrapper, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", HBFileWrapper, initWithCoder);
}

namespace {

using HB::Files::decodeOfClass;

HB_STRING_CONSTANT(kFilenameKey, "filename");
HB_STRING_CONSTANT(kAttributesKey, "attributes");

// The attributes a wrapper keeps; all else the platform reports (owner, size, inode) is
// left behind.
const HBStringConstant* const kKeptAttributeKeys[] = {&NSFilePosixPermissions, &NSFileCreationDate,
                                                      &NSFileModificationDate};

// The value of an extended attribute as text, or null when it is empty or not UTF-8.
QString extendedAttributeText(const QByteArray& value) {
  if (value.isEmpty()) return QString();
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(value);
  return decoder.hasError() ? QString() : text;
}

// Extended attributes of the node itself (a link is not followed), empty and non-text
// values left out.
Ref<NSDictionary> readExtendedAttributes(const QString& path) {
  QStringList names;
  if (NS::listExtendedAttributes(path, false, names) != 0) return nullptr;  // none kept here
  const Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
  for (const QString& name : names) {
    QByteArray value;
    if (NS::getExtendedAttribute(path, name, false, value) != 0) continue;  // removed meanwhile
    const QString text = extendedAttributeText(value);
    if (!text.isNull()) attributes->setObjectForKey(text, name);
  }
  return NS::count(attributes) ? attributes : nullptr;
}

// A copy that no caller can change later: the nested "xattr" dictionary is copied too.
Ref<NSDictionary> immutableAttributes(const Ref<NSDictionary>& attributes) {
  if (!attributes) return nullptr;
  const Ref<NSDictionary> extended = attributes->objectForKey(HBFileWrapperExtendedAttributesKey).as<NSDictionary>();
  if (!extended) return attributes->copy().as<NSDictionary>();
  const Ref<NSMutableDictionary> copy = attributes->mutableCopy().as<NSMutableDictionary>();
  copy->setObjectForKey(extended->copy(), HBFileWrapperExtendedAttributesKey.string());
  return copy->copy().as<NSDictionary>();
}

// Whether a decoded attributes dictionary holds only what wrappers keep: numbers and dates
// under string keys, and under "xattr" a dictionary of strings. The unarchiver hands out an
// object already decoded under another key without checking its contents again, so the
// classes inside are checked here.
bool isValidAttributes(const Ref<NSDictionary>& attributes) {
  bool valid = true;
  attributes->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool& stop) {
    if (NS::isEqual(key, Id(HBFileWrapperExtendedAttributesKey.string()))) {
      const Ref<NSDictionary> extended = value.as<NSDictionary>();
      valid = extended && extended->all([](const Id& text) { return bool(text.as<NSString>()); }) &&
              !extended->allKeys()->any([](const Id& name) { return !name.as<NSString>(); });
    } else {
      valid = key.as<NSString>() && (value.as<NSNumber>() || value.as<NSDate>());
    }
    stop = !valid;
  });
  return valid;
}

QByteArray readFileData(const QString& path, Ref<NSError>* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    const int errorNumber = errno;
    if (error) *error = NSFileManager::fileErrorWithPOSIXCodePathReading(errorNumber ? errorNumber : EIO, path, true);
    return QByteArray();
  }
  QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    const int errorNumber = errno;
    if (error) *error = NSFileManager::fileErrorWithPOSIXCodePathReading(errorNumber ? errorNumber : EIO, path, true);
    return QByteArray();
  }
  if (data.isNull()) data = QByteArray("");  // an empty file has data, of length 0
  return data;
}

Ref<HBFileWrapper> readFolder(const Ref<NSURL>& url, const QString& path, const QString& filename,
                              const Ref<NSDictionary>& attributes, Ref<NSError>* error) {
  const Ref<NSArray> names = NSFileManager::defaultManager()->contentsOfDirectoryAtPathError(path, error);
  if (!names) return nullptr;
  const Ref<NSMutableDictionary> children = NSMutableDictionary::dictionary();
  for (const Id& name : NS::enumerable(names)) {
    Ref<NSError> childError;
    const Ref<HBFileWrapper> child =
        HBFileWrapper::wrapperWithURLError(url->URLByAppendingPathComponent(name->description()), &childError);
    if (childError) {
      if (error) *error = childError;
      return nullptr;
    }
    if (child) children->setObjectForKey(child, child->filename());  // sockets and devices are left out
  }
  return HBDirectoryWrapper::alloc()->initWithFilenameAttributesWrappersByName(filename, attributes, children);
}

}  // namespace

// MARK: Reading from disk

Ref<HBFileWrapper> HBFileWrapper::wrapperWithURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
  return wrapperWithURLFilenameError(url, QString(), error);
}

Ref<HBFileWrapper> HBFileWrapper::wrapperWithURLFilenameError(const Ref<NSURL>& url, const QString& filename,
                                                              Ref<NSError>* error) {
  NSFileManager* const manager = NSFileManager::defaultManager().get();
  // This test follows a link, so a dangling link counts as nothing to load.
  if (!url || !url->isFileURL() || !manager->fileExistsAtPath(url->path())) {
    if (error) {
      *error = NSError::errorWithDomainCodeFormat(HBErrorDomain, HBErrorCodeNothingToLoadAtURL,
                                                  u"Could not load file from URL “%@”"_qs, url);
    }
    return nullptr;
  }
  const QString path = url->path();
  const Ref<NSDictionary> fileAttributes = manager->attributesOfItemAtPathError(path, error);
  if (!fileAttributes) return nullptr;
  const QString name = filename.isNull() ? url->lastPathComponent() : filename;
  const QString fileType = NS::description(fileAttributes->objectForKey(NSFileType));
  const bool isLink = fileType == NSFileTypeSymbolicLink.string();
  const Ref<NSDictionary> attributes = wrapperAttributesForNodeAtURLFileAttributes(url, isLink ? nullptr : fileAttributes);
  if (fileType == NSFileTypeDirectory.string()) return readFolder(url, path, name, attributes, error);
  if (fileType == NSFileTypeRegular.string()) {
    const QByteArray data = readFileData(path, error);
    if (data.isNull()) return nullptr;
    // This system has no resource forks: the contents are always absent.
    return HBRegularFileWrapper::alloc()->initWithFilenameAttributesDataContentsResourceContents(name, attributes,
                                                                                                 data, QByteArray());
  }
  if (isLink) {
    const QString destination = manager->destinationOfSymbolicLinkAtPathError(path, error);
    if (destination.isNull()) return nullptr;
    return HBSymbolicLinkWrapper::alloc()->initWithFilenameAttributesDestinationPath(name, attributes, destination);
  }
  return nullptr;  // sockets and devices have no wrapper, and that is no error
}

Ref<NSDictionary> HBFileWrapper::wrapperAttributesForNodeAtURLFileAttributes(const Ref<NSURL>& url,
                                                                            const Ref<NSDictionary>& fileAttributes) {
  const Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
  if (fileAttributes) {
    for (const HBStringConstant* key : kKeptAttributeKeys) {
      if (const Id value = fileAttributes->objectForKey(*key)) attributes->setObjectForKey(value, key->string());
    }
    const Ref<NSNumber> hidden = fileAttributes->objectForKey(NSFileExtensionHidden).as<NSNumber>();
    if (hidden && hidden->boolValue()) attributes->setObjectForKey(NSNumber::yes(), NSFileExtensionHidden.string());
  }
  if (url && url->isFileURL()) {
    if (const Ref<NSDictionary> extended = readExtendedAttributes(url->path())) {
      attributes->setObjectForKey(extended, HBFileWrapperExtendedAttributesKey.string());
    }
  }
  return NS::count(attributes) ? attributes->copy().as<NSDictionary>() : nullptr;
}

// MARK: Other sources

Ref<HBFileWrapper> HBFileWrapper::wrapperWithSerializedRepresentation(const QByteArray& data) {
  if (data.isNull()) return nullptr;
  return NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(HBFileWrapper::classObject(), data, nullptr)
      .as<HBFileWrapper>();
}

Ref<HBFileWrapper> HBFileWrapper::wrapperWithImageDataFilename(const QByteArray& data, const QString& filename) {
  if (data.isNull()) return nullptr;
  QByteArray bytes = data;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const QString format = QString::fromLatin1(QImageReader::imageFormat(&buffer));
  QString name = filename;
  if (!format.isEmpty()) {
    // The reader names formats by a usual extension ("png", "jpeg"); the type registry gives
    // the type's preferred one.
    const QString type = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, format, kUTTypeImage);
    const QString extension = type.isNull() ? QString() : UTTypeCopyPreferredTagWithClass(type, kUTTagClassFilenameExtension);
    if (!extension.isEmpty()) name = name + u'.' + extension;
  }
  return HBRegularFileWrapper::alloc()->initWithFilenameAttributesDataContentsResourceContents(name, nullptr, data,
                                                                                               QByteArray());
}

// MARK: Making and accessors

Ref<HBFileWrapper> HBFileWrapper::initWithFilenameAttributes(const QString& filename,
                                                             const Ref<NSDictionary>& attributes) {
  if (!super::init()) return nullptr;
  filename_ = filename;
  attributes_ = immutableAttributes(attributes);
  return this;
}

Ref<NSDictionary> HBFileWrapper::extendedAttributes() const {
  return attributes_ ? attributes_->objectForKey(HBFileWrapperExtendedAttributesKey).as<NSDictionary>() : nullptr;
}

Ref<NSDictionary> HBFileWrapper::normalAttributes() const {
  if (!attributes_) return nullptr;
  const Ref<NSMutableDictionary> normal = attributes_->mutableCopy().as<NSMutableDictionary>();
  normal->removeObjectForKey(HBFileWrapperExtendedAttributesKey.string());
  return normal;
}

// MARK: Writing

bool HBFileWrapper::writeToURLError(const Ref<NSURL>&, Ref<NSError>*) { return false; }

bool HBFileWrapper::writeAttributesToPathIsLinkError(const QString& path, bool isLink, Ref<NSError>* error) {
  // Linux keeps no user extended attributes on links and changing a link's permissions or
  // dates would change its destination's: links get no attributes here.
  if (isLink) return true;
  NSFileManager* const manager = NSFileManager::defaultManager().get();
  const Ref<NSDictionary> extended = extendedAttributes();
  bool written = true;
  if (extended) {
    extended->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool& stop) {
      written = manager->setExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError(
          NS::description(value).toUtf8(), key->description(), path, false, error);
      stop = !written;
    });
  }
  if (!written) return false;
  if (!attributes_) return true;
  return manager->setAttributesOfItemAtPathError(normalAttributes(), path, error);
}

QByteArray HBFileWrapper::serializedRepresentation() {
  Ref<NSError> error;
  const QByteArray data = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(this, false, &error);
  if (data.isNull()) NSLog(u"Error archiving file wrapper: %@"_qs, error);
  return data;
}

// MARK: Keyed archive

Ref<HBFileWrapper> HBFileWrapper::initWithCoder(const Ref<NSCoder>& coder) {
  if (!coder) return nullptr;
  static const Ref<NSSet> attributeClasses = HB::Files::classSet(
      {NSDictionary::classObject(), NSString::classObject(), NSNumber::classObject(), NSDate::classObject()});
  const Ref<NSString> filename = decodeOfClass<NSString>(coder, kFilenameKey);
  const Ref<NSDictionary> attributes = decodeOfClass<NSDictionary>(coder, kAttributesKey, attributeClasses);
  if (attributes && !isValidAttributes(attributes)) {
    HB::Files::failCorrupt(coder, u"file wrapper attributes hold a value of a kind wrappers do not keep"_qs);
  }
  if (coder->error()) return nullptr;
  return initWithFilenameAttributes(HB::Files::stringOrNull(filename), attributes);
}

void HBFileWrapper::encodeWithCoder(const Ref<NSCoder>& coder) {
  if (!filename_.isNull()) coder->encodeObjectForKey(filename_, kFilenameKey);
  if (attributes_) coder->encodeObjectForKey(attributes_, kAttributesKey);
}

// MARK: NSObject

bool HBFileWrapper::isEqualToBase(const HBFileWrapper* other) const {
  return other && filename_ == other->filename_ && filename_.isNull() == other->filename_.isNull() &&
         NS::isEqual(attributes_, other->attributes_);
}

bool HBFileWrapper::isEqual(const NSObject* other) const {
  return isEqualToBase(dynamic_cast<const HBFileWrapper*>(other));
}

uint64_t HBFileWrapper::hash() const {
  return 37 * uint64_t(qHash(filename_, 0)) + NS::hash(attributes_) + 23273;
}

QString HBFileWrapper::description() const {
  return NS::stringWithFormat(u"%@ - %@ - %@"_qs, super::description(), filename_, attributes_);
}
