// NSFileManager(HBExtensions): free names, searches, extended attributes, permissions, the
// step-by-step folder creation, hard-link tree copies, retried operations and sizes.
#include "HBFoundation/Extensions/NSFileManager-HBExtensions.h"

#include "HBFoundation/DebugOptions/HBFoundationDebugGroup.h"
#include "HBFoundation/Errors/HBErrorComponents-Internal.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/FileTypes/NSURL-HBFileType.h"
#include "HBFoundation/Logging/HBLog.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include "HBFoundation/Platform/Dispatch/Clock.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExtendedAttributes.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString joined(const QString& folder, const QString& name) {
  if (folder.endsWith(u'/')) return folder + name;
  return folder + u'/' + name;
}

QString lastComponent(const QString& path) {
  const QString clean = QFileInfo(path).fileName();
  return clean.isEmpty() ? path : clean;
}

QString parentOf(const QString& path) { return QFileInfo(path).path(); }

// The process-wide file manager stands for the platform's default one in the operations
// that say "through the process-wide file manager".
NSFileManager* processManager() { return NSFileManager::defaultManager().get(); }

// `shown` names the item in the text: the URL when the caller gave one, else the path.
Ref<NSError> extendedAttributeError(int errorNumber, bool reading, const QString& key, const Id& shown) {
  const Ref<NSError> posix =
      reading ? NSError::errorWithDomainCodeFormat(NSPOSIXErrorDomain, errorNumber,
                                                   u"Could not get extended attribute %@ for %@"_qs, key, shown)
              : NSError::errorWithDomainCodeFormat(NSPOSIXErrorDomain, errorNumber,
                                                   u"Could not set extended attribute %@ on %@"_qs, key, shown);
  if (errorNumber != ENOENT) return posix;
  return NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, reading ? NSFileReadNoSuchFileError : NSFileNoSuchFileError,
      NSDictionary::of({{NSLocalizedDescriptionKey.string(), u"No such file"_qs},
                        {NSUnderlyingErrorKey.string(), posix}}));
}

// The process's file-creation mask. /proc answers without changing it; the fallback sets it
// to 0 and back at once, which another thread creating a file just then could notice.
mode_t currentUmask() {
  QFile status(u"/proc/self/status"_qs);
  if (status.open(QIODevice::ReadOnly)) {
    while (!status.atEnd()) {
      const QByteArray line = status.readLine();
      if (!line.startsWith("Umask:")) continue;
      bool ok = false;
      const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
      if (ok) return mode_t(mask);
    }
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

QString processName() {
  const QString name = QString::fromLocal8Bit(program_invocation_short_name);
  return NSFileManager::isPlainFileName(name) ? name : u"process"_qs;
}

// One inotify instance for every watch the process asks for: a watch lives as long as the
// process (or its item), and asking again for the same item reuses its watch.
int watchDescriptor(int& errorNumber) {
  static std::once_flag once;
  static int descriptor = -1;
  static int openError = 0;
  std::call_once(once, [] {
    descriptor = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (descriptor < 0) openError = errno;
  });
  errorNumber = openError;
  return descriptor;
}

}  // namespace

namespace HB {

bool isTransientFileError(const Ref<NSError>& error) {
  if (!error) return false;
  if (error->isFileSystemTransientError()) return true;
  bool transient = false;
  error->recursivelyEnumerateErrorsIncludingReceiverUsingBlock(true, [&](const Ref<NSError>& each, bool& stop) {
    if (!each->isInPOSIXDomain()) return;
    switch (each->code()) {
      case EINTR:
      case EAGAIN:
      case EBUSY:
      case EDEADLK:
      case ETIMEDOUT:
      case ETXTBSY:
        transient = true;
        stop = true;
        break;
      default:
        break;
    }
  });
  return transient;
}

}  // namespace HB

// MARK: Free names

QString NSFileManager::arbitratedFileNameForFilenameNameValidator(const QString& name,
                                                                  HBFileNameValidator validator) {
  if (validator(name)) return name;
  static const QRegularExpression numbered(u"(.+) ([0-9][0-9])"_qs);
  // The extension as the platform's pathExtension finds it: after the last dot, not a
  // leading one ("archive.tar.gz" → "gz", ".profile" → none).
  QString base = name, extension;
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot > 0 && dot < name.size() - 1) {
    base = name.left(dot);
    extension = name.mid(dot + 1);
  }
  int64_t number = 2;
  const QRegularExpressionMatch match = numbered.match(base);
  if (match.hasMatch()) {
    number = match.captured(2).toLongLong() + 1;
    base = match.captured(1);
  }
  for (;; ++number) {
    QString candidate = NS::stringWithFormat(u"%@ %02ld"_qs, base, number);
    if (!extension.isEmpty()) candidate += u'.' + extension;
    if (validator(candidate)) return candidate;
  }
}

QString NSFileManager::uniqueNameForFileAvoidingNames(const QString& path, const Ref<NSSet>& avoidedNames) {
  const QString folder = parentOf(path);
  const QString name = arbitratedFileNameForFilenameNameValidator(lastComponent(path), [&](const QString& candidate) {
    if (avoidedNames && avoidedNames->containsObject(candidate)) return false;
    struct stat info;
    // Taken also by a dangling link: its name cannot be created either.
    return ::lstat(QFile::encodeName(joined(folder, candidate)).constData(), &info) != 0;
  });
  return joined(folder, name);
}

QString NSFileManager::uniqueNameForFile(const QString& path) { return uniqueNameForFileAvoidingNames(path, nullptr); }

// MARK: Searches

Ref<NSArray> NSFileManager::filesStartingWithPath(const QString& path) {
  Ref<NSMutableArray> found = NSMutableArray::array();
  if (path.isEmpty()) return found;
  const QString folder = parentOf(path);
  const Ref<NSArray> names = contentsOfDirectoryAtPathError(folder, nullptr);
  if (!names) return found;
  for (const Id& name : *names) {
    const QString full = joined(folder, Boxing<QString>::unbox(name));
    if (full.startsWith(path)) found->addObject(full);
  }
  return found;
}

Ref<NSArray> NSFileManager::filesWithNameInDirectory(const QString& name, const QString& folder) {
  Ref<NSMutableArray> found = NSMutableArray::array();
  if (name.isNull() || folder.isNull()) return found;
  enumerateSubpathsOfDirectoryAtPathErrorUsingBlock(folder, nullptr,
                                                    [&](const QString& relative, bool, bool&, bool&) {
                                                      if (lastComponent(relative) == name) {
                                                        found->addObject(joined(folder, relative));
                                                      }
                                                    });
  return found;
}

Ref<NSArray> NSFileManager::filesWithPrefixInDirectory(const QString& prefix, const QString& folder) {
  const Ref<NSArray> names = contentsOfDirectoryAtPathError(folder, nullptr);
  if (!names) return nullptr;
  return names->select([&](const Id& name) {
    const QString text = Boxing<QString>::unbox(name);
    return text.startsWith(prefix) && fileExistsAtPath(joined(folder, text));
  });
}

Ref<NSArray> NSFileManager::filesWithSuffixInDirectory(const QString& suffix, const QString& folder) {
  const Ref<NSArray> names = contentsOfDirectoryAtPathError(folder, nullptr);
  if (!names) return nullptr;
  return names->select([&](const Id& name) {
    const QString text = Boxing<QString>::unbox(name);
    return text.endsWith(suffix) && fileExistsAtPath(joined(folder, text));
  });
}

Ref<NSArray> NSFileManager::filesWithDocumentTypesInDirectoryIncludingSubDirectories(const Ref<NSArray>& typeIdentifiers,
                                                                                    const QString& folder,
                                                                                    bool subfolders) {
  Ref<NSMutableArray> found = NSMutableArray::array();
  const bool listed = enumerateSubpathsOfDirectoryAtPathErrorUsingBlock(
      folder, nullptr, [&](const QString& relative, bool, bool& skipDescendants, bool&) {
        skipDescendants = !subfolders;
        const QString item = joined(folder, relative);
        if (HB::pathConformsToAnyOfUTIs(item, typeIdentifiers)) found->addObject(item);
      });
  if (!listed) return nullptr;
  return found;
}

// MARK: Extended attributes

Ref<NSDictionary> NSFileManager::extendedAttributesForItemAtPathFollowSymbolicLinks(const QString& path,
                                                                                     bool follow) {
  Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
  QStringList names;
  if (NS::listExtendedAttributes(path, follow, names) != 0) return NSDictionary::dictionary();
  for (const QString& name : names) {
    const QString value = extendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(name, path, follow);
    if (!value.isNull()) attributes->setObjectForKey(value, name);  // the dictionary holds no nil
  }
  return attributes->copy().as<NSDictionary>();
}

QString NSFileManager::extendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(const QString& key,
                                                                                    const QString& path,
                                                                                    bool follow) {
  QByteArray value;
  if (NS::getExtendedAttribute(path, key, follow, value) != 0 || value.isEmpty()) return QString();
  return QString::fromUtf8(value);
}

void NSFileManager::setExtendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(const QString& value,
                                                                                    const QString& key,
                                                                                    const QString& path, bool follow) {
  // Failures are ignored by contract: callers use this for hints they can do without.
  if (value.isNull()) {
    NS::removeExtendedAttribute(path, key, follow);
  } else {
    NS::setExtendedAttribute(path, key, follow, value.toUtf8());
  }
}

namespace {

bool getAttributeData(QByteArray* data, const QString& key, const QString& path, const Id& shown, bool follow,
                      Ref<NSError>* error) {
  QByteArray value;
  const int result = NS::getExtendedAttribute(path, key, follow, value);
  if (result == ENODATA || (result == 0 && value.isEmpty())) {
    if (data) *data = QByteArray();
    return true;
  }
  if (result != 0) {
    if (error) *error = extendedAttributeError(result, true, key, shown);
    return false;
  }
  if (data) *data = value;
  return true;
}

bool setAttributeData(const QByteArray& data, const QString& key, const QString& path, const Id& shown, bool follow,
                      Ref<NSError>* error) {
  int result;
  if (data.isNull()) {
    result = NS::removeExtendedAttribute(path, key, follow);
    if (result == ENODATA) result = 0;  // already absent
  } else {
    result = NS::setExtendedAttribute(path, key, follow, data);
  }
  if (result == 0) return true;
  if (error) *error = extendedAttributeError(result, false, key, shown);
  return false;
}

}  // namespace

bool NSFileManager::getExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError(
    QByteArray* data, const QString& key, const QString& path, bool follow, Ref<NSError>* error) {
  return getAttributeData(data, key, path, path, follow, error);
}

bool NSFileManager::setExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError(
    const QByteArray& data, const QString& key, const QString& path, bool follow, Ref<NSError>* error) {
  return setAttributeData(data, key, path, path, follow, error);
}

// MARK: Permissions

bool NSFileManager::setDefaultPermissionsForItemAtPathError(const QString& path, Ref<NSError>* error) {
  bool isDirectory = false;
  struct stat info;
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;  // missing: NO without an error
  isDirectory = S_ISDIR(info.st_mode);
  const uint64_t permissions = (isDirectory ? 0777u : 0666u) & ~uint64_t(currentUmask());
  return setAttributesOfItemAtPathError(
      NSDictionary::of({{NSFilePosixPermissions.string(), NSNumber::numberWithUnsignedLongLong(permissions)}}), path,
      error);
}

bool NSFileManager::ensurePosixPermissionsAreOnOffForItemAtPathError(uint32_t on, uint32_t off, const QString& path,
                                                                     Ref<NSError>* error) {
  const Ref<NSDictionary> attributes = attributesOfItemAtPathError(path, error);
  if (!attributes) return false;
  const Ref<NSNumber> current = attributes->objectForKey(NSFilePosixPermissions.string()).as<NSNumber>();
  const uint32_t before = current ? uint32_t(current->unsignedLongLongValue()) : 0;
  const uint32_t after = on | (before & ~off);
  if (after == before) return true;
  return setAttributesOfItemAtPathError(
      NSDictionary::of({{NSFilePosixPermissions.string(), NSNumber::numberWithUnsignedLongLong(after)}}), path, error);
}

bool NSFileManager::ensurePosixPermissionsForSubtreeAtPathAreOnForFilesOffForFileOnForDirectoriesOffForDirectoriesError(
    const QString& path, uint32_t onForFiles, uint32_t offForFiles, uint32_t onForDirectories,
    uint32_t offForDirectories, Ref<NSError>* error) {
  if (!ensurePosixPermissionsAreOnOffForItemAtPathError(onForDirectories, offForDirectories, path, error)) return false;
  bool failed = false;
  const bool walked = enumerateSubpathsOfDirectoryAtPathErrorUsingBlock(
      path, error, [&](const QString& relative, bool isDirectory, bool&, bool& stop) {
        const QString item = joined(path, relative);
        struct stat info;
        // chmod follows a link to wherever it points, possibly outside the tree; Linux keeps
        // no permissions of a link itself, so links are left alone.
        if (::lstat(QFile::encodeName(item).constData(), &info) == 0 && S_ISLNK(info.st_mode)) return;
        const bool done =
            isDirectory ? ensurePosixPermissionsAreOnOffForItemAtPathError(onForDirectories, offForDirectories, item, error)
                        : ensurePosixPermissionsAreOnOffForItemAtPathError(onForFiles, offForFiles, item, error);
        if (!done) failed = stop = true;
      });
  return walked && !failed;
}

void NSFileManager::hideFileExtensionAtPath(bool hide, const QString& path) {
  // Only the flag is passed: writing the item's current attributes back would round its
  // modification date to what a double holds and chown it to itself, for a flag that Linux
  // file managers do not keep anyway.
  processManager()->setAttributesOfItemAtPathError(
      NSDictionary::of({{NSFileExtensionHidden.string(), NSNumber::numberWithBool(hide)}}), path,
      nullptr);  // a hint; failures are ignored
}

// MARK: Folders

Ref<NSError> NSFileManager::notADirectoryErrorWithUnderlyingErrorDescription(const Ref<NSError>& underlyingError,
                                                                             const QString& description) {
  Ref<HBErrorComponents> components = HBErrorComponents::alloc()->initWithDomainCodeOrigin(
      HBErrorDomain, HBErrorCodeNotADirectory,
      HB::detail::errorOriginFromPath(QStringLiteral(__FILE__)) + u':' + QString::number(__LINE__));
  components->setUnderlyingError(underlyingError);
  components->setLocalizedDescription(description);
  return components->error();
}

Ref<NSError> NSFileManager::mapDirectoryCreationErrorAtPath(const Ref<NSError>& error, const QString& path) {
  if (!error || !error->isEqualToDomainCode(NSCocoaErrorDomain, NSFileWriteNoPermissionError)) return error;
  const Ref<NSBundle> foundation = NSBundle::bundleWithIdentifier(u"hollbeck.HBFoundation"_qs);
  const QString format =
      foundation ? foundation->localizer()->localizedString(u"error.createDirectory.missingPermission.description"_qs)
                 : u"You don’t have permission to create “%1$@” in the folder “%2$@”."_qs;
  Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
  userInfo->setObjectForKey(NS::stringWithFormat(format, lastComponent(path), lastComponent(parentOf(path))),
                            NSLocalizedDescriptionKey.string());
  if (const QString reason = error->localizedFailureReason(); !reason.isNull()) {
    userInfo->setObjectForKey(reason, NSLocalizedFailureReasonErrorKey.string());
  }
  if (const QString suggestion = error->localizedRecoverySuggestion(); !suggestion.isNull()) {
    userInfo->setObjectForKey(suggestion, NSLocalizedRecoverySuggestionErrorKey.string());
  }
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, NSFileWriteNoPermissionError, userInfo);
}

bool NSFileManager::hb_createDirectoryAtPathWithIntermediateDirectoriesAttributesError(
    const QString& path, bool intermediates, const Ref<NSDictionary>& attributes, Ref<NSError>* error) {
  QString current = path;
  auto failWith = [&](const Ref<NSError>& failure) {
    if (error) *error = mapDirectoryCreationErrorAtPath(failure, current);
    return false;
  };
  auto notADirectory = [&](const QString& at) {
    return failWith(notADirectoryErrorWithUnderlyingErrorDescription(
        nullptr, NS::stringWithFormat(u"“%@” is not a directory."_qs, lastComponent(at))));
  };
  bool isDirectory = false;
  if (fileExistsAtPathIsDirectory(path, &isDirectory)) {
    if (isDirectory) return true;
    return notADirectory(path);
  }
  QStringList pending;  // components still to make below `current`, the next one last
  for (int budget = 500; budget > 0; --budget) {
    Ref<NSError> failure;
    bool created = createDirectoryAtPathWithIntermediateDirectoriesAttributesError(current, false, attributes, &failure);
    if (!created && failure->isFileExistsError()) {
      if (!intermediates) return failWith(failure);
      if (!fileExistsAtPathIsDirectory(current, &isDirectory)) continue;  // gone again: try once more
      if (!isDirectory) return notADirectory(current);
      created = true;  // made by someone else meanwhile: as good as made here
    }
    if (created) {
      if (pending.isEmpty()) return true;
      current = joined(current, pending.takeLast());
      continue;
    }
    if (failure->isNotADirectoryError()) {
      return failWith(notADirectoryErrorWithUnderlyingErrorDescription(
          failure, NS::stringWithFormat(u"A prefix of the path “%@” resolves to a file."_qs, current)));
    }
    if (failure->isNoSuchFileError() && intermediates) {
      const QString parent = parentOf(current);
      if (parent == current) return failWith(failure);  // the root itself is missing
      pending.append(lastComponent(current));
      current = parent;
      continue;
    }
    return failWith(failure);
  }
  return failWith(NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, 512,
      NSDictionary::of({{NSLocalizedDescriptionKey.string(),
                         NS::stringWithFormat(u"Exceeded maximum step count when creating directories for “%@”."_qs,
                                              path)}})));
}

QString NSFileManager::temporaryDirectoryPath() {
  // The shared temporary folder of Linux is open to every user, unlike the platform's own
  // per-user one: the user's id in the name keeps users apart, and a folder that someone
  // else made (or a link put in its place) is never used.
  static const QString folder =
      NSTemporaryDirectory() + processName() + u'-' + QString::number(qulonglong(::geteuid()));
  Ref<NSError> error;
  bool made = hb_createDirectoryAtPathWithIntermediateDirectoriesAttributesError(
      folder, true, NSDictionary::of({{NSFilePosixPermissions.string(), NS::box(0700)}}), &error);
  struct stat info;
  if (made && (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
               info.st_uid != ::geteuid() || (info.st_mode & 0022) != 0)) {
    made = false;
    error = fileErrorWithPOSIXCodePathReading(EACCES, folder, false);
  }
  HBAssert(made, "Could not create temporary directory at %@ with %@", folder, error);
  return folder;
}

Ref<NSNumber> NSFileManager::isEmptyDirectoryAtPathError(const QString& path, Ref<NSError>* error) {
  bool isDirectory = false;
  if (!fileExistsAtPathIsDirectory(path, &isDirectory) || !isDirectory) return NSNumber::no();
  const Ref<NSArray> entries = contentsOfDirectoryAtPathError(path, error);
  if (!entries) return nullptr;
  return NSNumber::numberWithBool(entries->count() == 0);
}

bool NSFileManager::moveItemsInDirectoryToDirectoryError(const QString& source, const QString& target,
                                                         Ref<NSError>* error) {
  const Ref<NSArray> names = contentsOfDirectoryAtPathError(source, error);
  if (!names) return false;
  for (const Id& name : *names) {
    const QString text = Boxing<QString>::unbox(name);
    if (!moveItemAtPathToPathError(joined(source, text), joined(target, text), error)) return false;
  }
  return true;
}

bool NSFileManager::removeAllItemsInDirectoryError(const QString& path, Ref<NSError>* error) {
  const Ref<NSArray> names = contentsOfDirectoryAtPathError(path, error);
  if (!names) return false;
  for (const Id& name : *names) {
    if (!removeItemAtPathError(joined(path, Boxing<QString>::unbox(name)), error)) return false;
  }
  return true;
}

bool NSFileManager::removeItemIfExistsAtPathError(const QString& path, Ref<NSError>* error) {
  Ref<NSError> failure;
  if (processManager()->removeItemAtPathError(path, &failure) || failure->isNoSuchFileError()) return true;
  if (error) *error = failure;
  return false;
}

bool NSFileManager::linkOrCopySingleItemAtPathToPathIsDirectoryError(const QString& source,
                                                                     const QString& destination, bool* isDirectory,
                                                                     Ref<NSError>* error) {
  const Ref<NSDictionary> attributes = attributesOfItemAtPathError(source, error);
  if (!attributes) return false;
  const bool folder =
      Boxing<QString>::unbox(attributes->objectForKey(NSFileType.string())) == NSFileTypeDirectory.string();
  if (folder) {
    if (!hb_createDirectoryAtPathWithIntermediateDirectoriesAttributesError(destination, false, attributes, error)) {
      return false;
    }
  } else if (!linkItemAtPathToPathError(source, destination, nullptr)) {  // another volume: copy instead
    if (!copyItemAtPathToPathError(source, destination, error)) return false;
  }
  if (isDirectory) *isDirectory = folder;
  return true;
}

bool NSFileManager::linkOrCopyItemAtPathToPathError(const QString& source, const QString& destination,
                                                    Ref<NSError>* error) {
  bool isDirectory = false;
  if (!linkOrCopySingleItemAtPathToPathIsDirectoryError(source, destination, &isDirectory, error)) return false;
  if (!isDirectory) return true;
  // The walk starts from the folder with its parent's links resolved, as the relative paths
  // of the items below it are taken from there.
  const QString parent = QFileInfo(parentOf(source)).canonicalFilePath();
  const QString root = parent.isEmpty() ? source : joined(parent, lastComponent(source));
  bool failed = false;
  const bool walked = enumerateSubpathsOfDirectoryAtPathErrorUsingBlock(
      root, error, [&](const QString& relative, bool, bool&, bool& stop) {
        if (!linkOrCopySingleItemAtPathToPathIsDirectoryError(joined(root, relative), joined(destination, relative),
                                                              nullptr, error)) {
          failed = stop = true;
        }
      });
  return walked && !failed;
}

// MARK: Retried operations

bool NSFileManager::robustlyPerformErrorFilterCleanupError(HBRobustlyPerformBlock perform,
                                                           HBRobustlyPerformErrorFilter filter,
                                                           HBRobustlyPerformCleanup cleanup, Ref<NSError>* error) {
  const int64_t start = dispatch::Clock::current().hostNow();
  auto secondsPassed = [&] { return double(dispatch::Clock::current().hostNow() - start) / 1e9; };
  Ref<NSError> lastError;
  if (perform(0, &lastError)) return true;
  for (uint64_t retries = 0;; ) {
    if (filter) {
      const int decision = filter(lastError);
      if (decision == HBRobustlyPerformTreatAsSuccess) return true;
      if (decision == HBRobustlyPerformGiveUp) {
        if (error) *error = lastError;
        return false;
      }
    }
    if (cleanup) cleanup();
    // Only failures that may pass by themselves are worth another try; a missing file or a
    // taken name would fail the same way each time.
    const double passed = secondsPassed();
    if (retries >= HBRobustlyPerformMaximumRetries || passed >= HBRobustlyPerformMaximumDuration ||
        !HB::isTransientFileError(lastError)) {
      if (error) {
        Ref<HBErrorComponents> components = HBErrorComponents::alloc()->initWithError(NSError::ensureError(lastError));
        components->setValueForKey(NSNumber::numberWithInt(int32_t(retries)), HBRobustlyPerformAttemptCountKey.string());
        components->setValueForKey(NSNumber::numberWithDouble(passed), HBRobustlyPerformDurationKey.string());
        *error = components->error();
      }
      return false;
    }
    const double delay = double(QRandomGenerator::global()->generate()) / 4294967295.0 * 0.15 + 0.01;
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    if (HBRobustlyPerformLogRetries.load()) {
      HBLog(u"Will retry file operation due to error %@\n   after delay %g"_qs, lastError, delay);
    }
    if (cleanup) cleanup();
    ++retries;
    lastError = nullptr;
    if (perform(retries, &lastError)) {
      if (HBRobustlyPerformLogRetries.load()) {
        HBLog(u"-robustlyPerform:… succeeded after %i retries"_qs, int32_t(retries));
      }
      return true;
    }
  }
}

bool NSFileManager::robustlyCopyItemAtPathToPathErrorFilterError(const QString& source, const QString& destination,
                                                                 HBRobustlyPerformErrorFilter filter,
                                                                 Ref<NSError>* error) {
  // Each attempt copies to a fresh name beside the destination and only a finished copy
  // takes the destination's place, so an item already there is never lost to a failed try.
  const QString name = lastComponent(destination);
  if (!isPlainFileName(name)) {
    if (error) *error = fileErrorWithPOSIXCodePathReading(EINVAL, destination, false);
    return false;
  }
  const QString folder = parentOf(destination);
  QString temporary;
  return robustlyPerformErrorFilterCleanupError(
      [&](uint64_t, Ref<NSError>* attemptError) {
        temporary = joined(folder, NS::stringWithFormat(u".%@.hbcopy-%08x"_qs, name.left(200),
                                                        QRandomGenerator::global()->generate()));
        if (!copyItemAtPathToPathError(source, temporary, attemptError)) return false;
        return replaceItemAtPathWithItemAtPathBackupItemNameOptionsResultingItemPathError(
            destination, temporary, QString(), NSFileManagerItemReplacementOptions(0), nullptr, attemptError);
      },
      filter,
      [&] {
        if (!temporary.isNull()) removeItemAtPathError(temporary, nullptr);  // already gone is fine
      },
      error);
}

bool NSFileManager::robustlyMoveItemAtPathToPathErrorFilterError(const QString& source, const QString& destination,
                                                                 HBRobustlyPerformErrorFilter filter,
                                                                 Ref<NSError>* error) {
  return robustlyPerformErrorFilterCleanupError(
      [&](uint64_t, Ref<NSError>* attemptError) { return moveItemAtPathToPathError(source, destination, attemptError); },
      filter, nullptr, error);
}

bool NSFileManager::robustlyRemoveItemAtPathErrorFilterError(const QString& path, HBRobustlyPerformErrorFilter filter,
                                                             Ref<NSError>* error) {
  auto missingIsRemoved = [](const Ref<NSError>& failure) {
    return failure && failure->isNoSuchFileError() ? int(HBRobustlyPerformTreatAsSuccess)
                                                   : int(HBRobustlyPerformNoDecision);
  };
  return robustlyPerformErrorFilterCleanupError(
      [&](uint64_t, Ref<NSError>* attemptError) { return removeItemAtPathError(path, attemptError); },
      filter ? filter : HBRobustlyPerformErrorFilter(missingIsRemoved), nullptr, error);
}

// MARK: Sizes

uint64_t NSFileManager::totalFileSizeForPathError(const QString& path, Ref<NSError>* error) {
  constexpr uint64_t kFailed = uint64_t(INT64_MAX);
  const Ref<NSDictionary> attributes = attributesOfItemAtPathError(path, error);
  if (!attributes) return kFailed;
  auto sizeOf = [](const Ref<NSDictionary>& item) -> uint64_t {
    if (Boxing<QString>::unbox(item->objectForKey(NSFileType.string())) != NSFileTypeRegular.string()) return 0;
    const Ref<NSNumber> size = item->objectForKey(NSFileSize.string()).as<NSNumber>();
    return size ? size->unsignedLongLongValue() : 0;
  };
  if (Boxing<QString>::unbox(attributes->objectForKey(NSFileType.string())) != NSFileTypeDirectory.string()) {
    return sizeOf(attributes);
  }
  uint64_t total = 0;
  bool failed = false;
  const bool walked = enumerateSubpathsOfDirectoryAtPathErrorUsingBlock(
      path, error, [&](const QString& relative, bool, bool&, bool& stop) {
        const Ref<NSDictionary> item = attributesOfItemAtPathError(joined(path, relative), error);
        if (!item) {
          failed = stop = true;
          return;
        }
        total += sizeOf(item);
      });
  return walked && !failed ? total : kFailed;
}

// MARK: Event watch

bool NSFileManager::requestFSEventsForPathError(const QString& path, Ref<NSError>* error) {
  int errorNumber = 0;
  const int descriptor = watchDescriptor(errorNumber);
  if (descriptor >= 0 &&
      ::inotify_add_watch(descriptor, QFile::encodeName(path).constData(), IN_ATTRIB | IN_DONT_FOLLOW) >= 0) {
    return true;
  }
  if (descriptor >= 0) errorNumber = errno;
  if (error) *error = NSError::errorWithPOSIXerrno(errorNumber);
  return false;
}

// MARK: The same on file URLs

Ref<NSURL> NSFileManager::URLByUniquingFileURL(const Ref<NSURL>& url) {
  return URLByUniquingFileURLAvoidingNames(url, nullptr);
}

Ref<NSURL> NSFileManager::URLByUniquingFileURLAvoidingNames(const Ref<NSURL>& url, const Ref<NSSet>& avoidedNames) {
  if (!url || !url->isFileURL()) return nullptr;
  return NSURL::fileURLWithPath(uniqueNameForFileAvoidingNames(url->path(), avoidedNames));
}

Ref<NSArray> NSFileManager::fileURLsWithDocumentTypesInDirectoryIncludingSubDirectories(
    const Ref<NSArray>& typeIdentifiers, const Ref<NSURL>& folder, bool subfolders) {
  if (!folder || !folder->isFileURL()) return nullptr;
  const Ref<NSArray> paths =
      filesWithDocumentTypesInDirectoryIncludingSubDirectories(typeIdentifiers, folder->path(), subfolders);
  if (!paths) return nullptr;
  return paths->map([](const Id& path) -> Id { return NSURL::fileURLWithPath(Boxing<QString>::unbox(path)); });
}

Ref<NSDictionary> NSFileManager::extendedAttributesForItemAtURLFollowSymbolicLinks(const Ref<NSURL>& url, bool follow) {
  if (!url || !url->isFileURL()) return NSDictionary::dictionary();
  return extendedAttributesForItemAtPathFollowSymbolicLinks(url->path(), follow);
}

QString NSFileManager::extendedAttributeValueForKeyForItemAtURLFollowSymbolicLinks(const QString& key,
                                                                                   const Ref<NSURL>& url, bool follow) {
  if (!url || !url->isFileURL()) return QString();
  return extendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(key, url->path(), follow);
}

void NSFileManager::setExtendedAttributeValueForKeyForItemAtURLFollowSymbolicLinks(const QString& value,
                                                                                   const QString& key,
                                                                                   const Ref<NSURL>& url, bool follow) {
  if (url && url->isFileURL()) setExtendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(value, key, url->path(), follow);
}

bool NSFileManager::getExtendedAttributeDataForKeyForItemAtURLFollowSymbolicLinksError(
    QByteArray* data, const QString& key, const Ref<NSURL>& url, bool follow, Ref<NSError>* error) {
  const QString path = filePathOfURLReadingError(url, true, error);
  return !path.isNull() && getAttributeData(data, key, path, url, follow, error);
}

bool NSFileManager::setExtendedAttributeDataForKeyForItemAtURLFollowSymbolicLinksError(
    const QByteArray& data, const QString& key, const Ref<NSURL>& url, bool follow, Ref<NSError>* error) {
  const QString path = filePathOfURLReadingError(url, false, error);
  return !path.isNull() && setAttributeData(data, key, path, url, follow, error);
}

bool NSFileManager::setDefaultPermissionsForItemAtURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
  const QString path = filePathOfURLReadingError(url, false, error);
  return !path.isNull() && setDefaultPermissionsForItemAtPathError(path, error);
}

bool NSFileManager::ensurePosixPermissionsAreOnOffForItemAtURLError(uint32_t on, uint32_t off, const Ref<NSURL>& url,
                                                                    Ref<NSError>* error) {
  const QString path = filePathOfURLReadingError(url, false, error);
  return !path.isNull() && ensurePosixPermissionsAreOnOffForItemAtPathError(on, off, path, error);
}

bool NSFileManager::ensurePosixPermissionsForSubtreeAtURLAreOnForFilesOffForFileOnForDirectoriesOffForDirectoriesError(
    const Ref<NSURL>& url, uint32_t onForFiles, uint32_t offForFiles, uint32_t onForDirectories,
    uint32_t offForDirectories, Ref<NSError>* error) {
  const QString path = filePathOfURLReadingError(url, false, error);
  return !path.isNull() &&
         ensurePosixPermissionsForSubtreeAtPathAreOnForFilesOffForFileOnForDirectoriesOffForDirectoriesError(
             path, onForFiles, offForFiles, onForDirectories, offForDirectories, error);
}

bool NSFileManager::hb_createDirectoryAtURLWithIntermediateDirectoriesAttributesError(
    const Ref<NSURL>& url, bool intermediates, const Ref<NSDictionary>& attributes, Ref<NSError>* error) {
  const QString path = filePathOfURLReadingError(url, false, error);
  return !path.isNull() &&
         hb_createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path, intermediates, attributes, error);
}

Ref<NSError> NSFileManager::mapDirectoryCreationErrorAtURL(const Ref<NSError>& error, const Ref<NSURL>& url) {
  return mapDirectoryCreationErrorAtPath(error, url ? url->path() : QString());
}

Ref<NSURL> NSFileManager::temporaryDirectoryURL() {
  return NSURL::fileURLWithPathIsDirectory(temporaryDirectoryPath(), true);
}

Ref<NSNumber> NSFileManager::isEmptyDirectoryAtURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
  if (!url || !url->isFileURL()) return NSNumber::no();  // not a folder here
  return isEmptyDirectoryAtPathError(url->path(), error);
}

bool NSFileManager::removeItemIfExistsAtURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
  const QString path = filePathOfURLReadingError(url, false, error);
  return !path.isNull() && removeItemIfExistsAtPathError(path, error);
}

bool NSFileManager::linkOrCopyItemAtURLToURLError(const Ref<NSURL>& source, const Ref<NSURL>& destination,
                                                  Ref<NSError>* error) {
  const QString from = filePathOfURLReadingError(source, true, error);
  if (from.isNull()) return false;
  const QString to = filePathOfURLReadingError(destination, false, error);
  return !to.isNull() && linkOrCopyItemAtPathToPathError(from, to, error);
}

bool NSFileManager::linkOrCopySingleItemAtURLToURLIsDirectoryError(const Ref<NSURL>& source,
                                                                   const Ref<NSURL>& destination, bool* isDirectory,
                                                                   Ref<NSError>* error) {
  const QString from = filePathOfURLReadingError(source, true, error);
  if (from.isNull()) return false;
  const QString to = filePathOfURLReadingError(destination, false, error);
  return !to.isNull() && linkOrCopySingleItemAtPathToPathIsDirectoryError(from, to, isDirectory, error);
}

bool NSFileManager::robustlyCopyItemAtURLToURLErrorFilterError(const Ref<NSURL>& source, const Ref<NSURL>& destination,
                                                               HBRobustlyPerformErrorFilter filter, Ref<NSError>* error) {
  const QString from = filePathOfURLReadingError(source, true, error);
  if (from.isNull()) return false;
  const QString to = filePathOfURLReadingError(destination, false, error);
  return !to.isNull() && robustlyCopyItemAtPathToPathErrorFilterError(from, to, filter, error);
}

bool NSFileManager::robustlyMoveItemAtURLToURLErrorFilterError(const Ref<NSURL>& source, const Ref<NSURL>& destination,
                                                               HBRobustlyPerformErrorFilter filter, Ref<NSError>* error) {
  const QString from = filePathOfURLReadingError(source, false, error);
  if (from.isNull()) return false;
  const QString to = filePathOfURLReadingError(destination, false, error);
  return !to.isNull() && robustlyMoveItemAtPathToPathErrorFilterError(from, to, filter, error);
}

bool NSFileManager::robustlyRemoveItemAtURLErrorFilterError(const Ref<NSURL>& url, HBRobustlyPerformErrorFilter filter,
                                                            Ref<NSError>* error) {
  const QString path = filePathOfURLReadingError(url, false, error);
  return !path.isNull() && robustlyRemoveItemAtPathErrorFilterError(path, filter, error);
}

uint64_t NSFileManager::totalFileSizeForURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
  const QString path = filePathOfURLReadingError(url, true, error);
  if (path.isNull()) return uint64_t(INT64_MAX);
  return totalFileSizeForPathError(path, error);
}

bool NSFileManager::requestFSEventsForURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
  const QString path = filePathOfURLReadingError(url, true, error);
  return !path.isNull() && requestFSEventsForPathError(path, error);
}

// MARK: Consolidated values over a tree

namespace {

// The URL class reads the modification date; the access date and the total size are not
// among its resource values yet, so they come from the item's status here.
const QString kContentAccessDateKey = u"NSURLContentAccessDateKey"_qs;
const QString kTotalFileSizeKey = u"NSURLTotalFileSizeKey"_qs;

Id laterOf(const Id& kept, const Id& read) {
  const Ref<NSDate> keptDate = kept.as<NSDate>(), readDate = read.as<NSDate>();
  if (!keptDate) return readDate ? Id(readDate) : Id(NSNull::null());
  if (!readDate) return keptDate;
  return keptDate->laterDate(readDate);
}

}  // namespace

bool NSFileManager::consolidatedResourcePropertiesWithKeysInResultsForURLError(const Ref<NSArray>& keys,
                                                                               const Ref<NSMutableArray>& results,
                                                                               const Ref<NSURL>& url,
                                                                               Ref<NSError>* error) {
  Id isRegular;
  if (!url || !url->getResourceValueForKeyError(&isRegular, NSURLIsRegularFileKey.string(), error)) return false;
  const QString path = url->path();
  struct stat info;
  bool haveStatus = false;
  auto status = [&]() -> bool {
    if (haveStatus) return true;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
      if (error) *error = fileErrorWithPOSIXCodePathReading(errno, path, true);
      return false;
    }
    return haveStatus = true;
  };
  for (uint64_t index = 0; index < keys->count() && index < results->count(); ++index) {
    const QString key = Boxing<QString>::unbox(keys->objectAtIndex(index));
    const Id kept = results->objectAtIndex(index);
    if (key == NSURLContentModificationDateKey.string()) {
      Id date;
      if (!url->getResourceValueForKeyError(&date, key, error)) return false;
      results->replaceObjectAtIndexWithObject(index, laterOf(kept, date));
    } else if (key == kContentAccessDateKey) {
      if (!status()) return false;
      const Ref<NSDate> date =
          NSDate::dateWithTimeIntervalSince1970(double(info.st_atim.tv_sec) + double(info.st_atim.tv_nsec) / 1e9);
      results->replaceObjectAtIndexWithObject(index, laterOf(kept, date));
    } else if (key == kTotalFileSizeKey && isRegular.as<NSNumber>() && isRegular.as<NSNumber>()->boolValue()) {
      if (!status()) return false;
      const Ref<NSNumber> sum = kept.as<NSNumber>();
      results->replaceObjectAtIndexWithObject(
          index, NSNumber::numberWithUnsignedLongLong((sum ? sum->unsignedLongLongValue() : 0) + uint64_t(info.st_size)));
    }
  }
  return true;
}

Ref<NSArray> NSFileManager::consolidatedResourcePropertiesWithKeysForSubtreeAtURLError(const Ref<NSArray>& keys,
                                                                                       const Ref<NSURL>& url,
                                                                                       Ref<NSError>* error) {
  const QString root = filePathOfURLReadingError(url, true, error);
  if (root.isNull()) return nullptr;
  Ref<NSMutableArray> results = NSMutableArray::array();
  for (uint64_t index = 0; index < NS::count(keys); ++index) results->addObject(NSNull::null());
  if (!consolidatedResourcePropertiesWithKeysInResultsForURLError(keys, results, url, error)) return nullptr;
  bool isDirectory = false;
  if (!fileExistsAtPathIsDirectory(root, &isDirectory) || !isDirectory) return results->copy().as<NSArray>();
  bool failed = false;
  const bool walked = enumerateSubpathsOfDirectoryAtPathErrorUsingBlock(
      root, error, [&](const QString& relative, bool, bool&, bool& stop) {
        if (!consolidatedResourcePropertiesWithKeysInResultsForURLError(
                keys, results, NSURL::fileURLWithPath(joined(root, relative)), error)) {
          failed = stop = true;
        }
      });
  if (!walked || failed) return nullptr;
  return results->copy().as<NSArray>();
}
