// NSURL(HBExtensions): file identity, writability, temporary folders and the classification
// of file locations (temporary folder, trash, home, cloud folders).
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Logging/HBLog.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtDebug>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// "file.cpp:123", the origin that errors made here carry.
QString origin(int line) { return QStringLiteral(__FILE__).section(u'/', -1) + u':' + QString::number(line); }

bool existsAt(const QByteArray& path) {
  struct stat st;
  return ::lstat(path.constData(), &st) == 0;
}

Ref<NSURL> temporaryDirectoryURL() { return NSURL::fileURLWithPathIsDirectory(QDir::tempPath(), true); }

// The user's trash folder (freedesktop layout); nil when it does not exist.
Ref<NSURL> trashURL() {
  const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_qs;
  if (!QFileInfo(trash).isDir()) return nullptr;
  return NSURL::fileURLWithPathIsDirectory(trash, true);
}

Ref<NSError> posixError(int errorNumber, const QString& format, const Id& argument) {
  return NSError::errorWithDomainCodeLocalizationContextFormat(NSPOSIXErrorDomain, errorNumber, Id(), format, argument);
}

}  // namespace

// MARK: File identity

Ref<NSNumber> NSURL::fileSystemNode() const {
  if (!isFileURL()) return nullptr;
  struct stat st;
  if (::stat(absoluteURL()->fileSystemRepresentation().constData(), &st) != 0) {
    const int e = errno;
    HBLog(u"Could not get fileSystemNode, stat failed with %i"_qs, e);
    return nullptr;
  }
  return NSNumber::numberWithUnsignedLongLong(uint64_t(st.st_ino));
}

Ref<NSNumber> NSURL::fileSystemNodeReturningError(Ref<NSError>* error) const {
  // Error texts get logged: a network URL is named without its user and password.
  const Id self = isFileURL() ? Id(const_cast<NSURL*>(this)) : Id(const_cast<NSURL*>(this)->URLWithoutCredentials());
  if (!isFileURL()) {
    if (error) *error = NSError::errorWithDomainCodeLocalizationContextFormat(HBErrorDomain, 41, Id(), u"Not a file URL: %@"_qs, self);
    return nullptr;
  }
  struct stat st;
  if (::stat(absoluteURL()->fileSystemRepresentation().constData(), &st) != 0) {
    const int e = errno;
    if (error) *error = posixError(e, u"Could not get fileSystemNode for %@"_qs, self);
    return nullptr;
  }
  return NSNumber::numberWithUnsignedLongLong(uint64_t(st.st_ino));
}

// MARK: Writability and access

bool NSURL::isFileWritable() const {
  if (!isFileURL()) return false;
  const Ref<NSURL> absolute = absoluteURL();
  const QByteArray path = absolute->fileSystemRepresentation();
  const QByteArray place = existsAt(path) ? path : absolute->URLByDeletingLastPathComponent()->fileSystemRepresentation();
  if (::access(place.constData(), W_OK) != 0) return false;
  if (path == "/") return true;
  // A folder marked immutable refuses new and renamed entries even to its owner.
  const Ref<NSURL> parent = absolute->URLByDeletingLastPathComponent();
  Id immutable;
  if (!parent->getResourceValueForKeyError(&immutable, NSURLIsUserImmutableKey, nullptr) || !immutable) return false;
  return !immutable.as<NSNumber>()->boolValue();
}

bool NSURL::isAccessibleFromSandbox() const {
  return isFileURL() && ::access(absoluteURL()->fileSystemRepresentation().constData(), R_OK) == 0;
}

bool NSURL::isAccessibleFromSandboxIfRequested() {
  if (isAccessibleFromSandbox()) return true;
  const Ref<NSURL> original = hb_originalURL();
  if (!original->startAccessingSecurityScopedResource()) return false;
  original->stopAccessingSecurityScopedResource();
  return true;
}

// MARK: Temporary folders

Ref<NSURL> NSURL::directoryURLInTemporaryDirectoryUsingNameReplaceExistingError(const QString& name,
                                                                               bool replaceExisting,
                                                                               Ref<NSError>* error) {
  // The name is one folder inside the temporary directory; anything that could reach outside
  // it (or name the directory itself) would let a caller remove or create elsewhere.
  if (name.isEmpty() || name.contains(u'/') || name.contains(u"..") || name == u".") {
    if (error) *error = posixError(EINVAL, u"Invalid temporary folder name: %@"_qs, Id(name));
    return nullptr;
  }
  const Ref<NSURL> url = temporaryDirectoryURL()->URLByAppendingPathComponentIsDirectory(name, true);
  const Ref<NSFileManager> manager = NSFileManager::defaultManager();
  if (replaceExisting && existsAt(url->fileSystemRepresentation())) {
    Ref<NSError> removal;
    if (!manager->removeItemAtURLError(url, &removal)) {
      NSError::ensureErrorOriginOriginContext(&removal, origin(__LINE__), Id(name));
      if (error) *error = removal;
      return nullptr;
    }
  }
  // An existing item that is no folder is kept (without replaceExisting) and reported.
  Ref<NSError> creation;
  if (!manager->hb_createDirectoryAtURLWithIntermediateDirectoriesAttributesError(url, true, nullptr, &creation)) {
    NSError::ensureErrorOriginOriginContext(&creation, origin(__LINE__), Id(url));
    if (error) *error = creation;
    return nullptr;
  }
  return url;
}

Ref<NSURL> NSURL::directoryURLUniqueInTemporaryDirectoryWithError(Ref<NSError>* error) {
  return directoryURLInTemporaryDirectoryUsingNameReplaceExistingError(NSUUID::UUID()->UUIDString(), false, error);
}

// MARK: Locations

bool NSURL::isInTemporaryFolder() const { return hasURLPrefix(temporaryDirectoryURL()); }

bool NSURL::isInTrash() const {
  if (const Ref<NSURL> trash = trashURL()) {
    if (hasURLPrefix(trash)) return true;
  }
  // Trash folders of other volumes: ".Trash" and the freedesktop ".Trash-<uid>".
  const Ref<NSArray> components = pathComponents();
  for (uint64_t i = 0; components && i < components->count(); ++i) {
    const QString component = NS::description(components->objectAtIndex(i));
    if (component == u".Trash" || component.startsWith(u".Trash-")) return true;
  }
  return false;
}

Id NSURL::nonCriticalResourceValueForKey(const QString& key) const {
  Id value;
  Ref<NSError> error;
  if (!getResourceValueForKeyError(&value, key, &error)) {
    // Logged without user and password, which a network URL may carry.
    HBLog(u"Could not get %@ from %@ with %@"_qs, key, Id(const_cast<NSURL*>(this)->URLWithoutCredentials()),
          error);
    return nullptr;
  }
  return value;
}

Ref<NSURL> NSURL::realHomeDirectory() {
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return nullptr;
  return fileURLWithPathIsDirectory(QFile::decodeName(found->pw_dir), true);
}

Ref<NSURL> NSURL::unsandboxedLibraryFolder() {
  const Ref<NSURL> home = realHomeDirectory();
  return home ? home->URLByAppendingPathComponentIsDirectory(u"Library"_qs, true) : nullptr;
}

Ref<NSURL> NSURL::iCloudDriveURL() {
  const Ref<NSURL> library = unsandboxedLibraryFolder();
  return library ? library->URLByAppendingPathComponentIsDirectory(u"Mobile Documents/com~apple~CloudDocs"_qs, true)
                 : nullptr;
}

bool NSURL::isIniCloudDrive() const {
  const Ref<NSURL> drive = iCloudDriveURL();
  if (!drive) return false;
  if (hasURLPrefix(drive)) return true;
  // Every application container of the form counts, so this one is a plain text prefix.
  const QString containers =
      unsandboxedLibraryFolder()->URLByAppendingPathComponent(u"Mobile Documents/iCloud~com"_qs)->path();
  return URLByReallyStandardizingPath()->pathWithoutStrippingTrailingSlash().startsWith(containers);
}

bool NSURL::isInDropbox() const {
  if (!isFileURL()) return false;
  QString folder = absoluteURL()->path();
  while (folder.size() >= 2) {
    struct stat st;
    const QByteArray marker = QFile::encodeName(folder + u"/.dropbox"_qs);
    if (::lstat(marker.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) return true;
    folder = folder.left(folder.lastIndexOf(u'/'));
  }
  return false;
}

bool NSURL::isContainedInHomeDirectory() const {
  const Ref<NSURL> home = realHomeDirectory();
  return home && hasURLPrefix(home);
}

bool NSURL::isInApplicationContainer() const {
  // Without a sandbox the library's parent is the home folder itself.
  const Ref<NSURL> library = unsandboxedLibraryFolder();
  return library && hasURLPrefix(library->URLByDeletingLastPathComponent());
}

bool NSURL::isInUserLibrary() const {
  const Ref<NSURL> library = unsandboxedLibraryFolder();
  return library && hasURLPrefix(library);
}

bool NSURL::isInLocalLibrary() const { return hasURLPrefix(fileURLWithPathIsDirectory(u"/Library"_qs, true)); }

bool NSURL::isInLocalCache() const { return hasURLPrefix(fileURLWithPathIsDirectory(u"/Library/Caches"_qs, true)); }

bool NSURL::canBeReturnedToUser() const {
  return !isInTemporaryFolder() && !isInTrash() && !isInUserLibrary() && !isInLocalLibrary();
}

// MARK: Display names

QString NSURL::localizedFileName() const {
  Id name;
  if (!getResourceValueForKeyError(&name, NSURLLocalizedNameKey, nullptr) || !name) {
    HBLog(u"Could not get NSURLLocalizedNameKey from %@, falling back to lastPathComponent"_qs,
          Id(const_cast<NSURL*>(this)));
    return lastPathComponent();
  }
  return NS::description(name);
}

QString NSURL::documentDisplayName() const {
  // The file manager here shows names as they are, so the display name shows the extension.
  const QString name = lastPathComponent();
  const QString extension = pathExtension();
  if (!extension.isEmpty() && name.endsWith(u'.' + extension)) return name.chopped(extension.size() + 1);
  return name;
}

Ref<NSArray> NSURL::displayablePathComponents() const {
  const Ref<NSArray> components = absoluteURL()->pathComponents();
  return components ? components : NSArray::array();
}

Ref<NSArray> NSURL::fileURLPathComponentsRespectingHomeDirectory() const {
  const Ref<NSArray> components = displayablePathComponents();
  uint64_t dropped = 0;
  if (isIniCloudDrive()) {
    const uint64_t driveCount = iCloudDriveURL()->pathComponents()->count();
    dropped = driveCount > 0 ? driveCount - 1 : 0;
  } else if (isContainedInHomeDirectory()) {
    dropped = realHomeDirectory()->pathComponents()->count();
  } else {
    const auto componentIs = [&](uint64_t index, const char16_t* text) {
      return index < components->count() && NS::description(components->objectAtIndex(index)) == QStringView(text);
    };
    dropped = uint64_t(componentIs(0, u"/")) + uint64_t(componentIs(1, u"Volumes"));
  }
  std::vector<Id> kept;
  for (uint64_t i = dropped; i < components->count(); ++i) kept.push_back(components->objectAtIndex(i));
  return NSArray::arrayWithVector(std::move(kept));
}
