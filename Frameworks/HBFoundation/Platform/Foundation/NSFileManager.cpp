// NSFileManager: the file operations over POSIX calls, errno mapped to the platform's codes.
#include "HBFoundation/Platform/Foundation/NSFileManager.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

HB_IMPLEMENT_CLASS(NSFileManager, NSObject) {}

namespace {

// Cocoa codes used only here.
enum : int64_t {
  kFileWriteUnknownError = 512,
  kFileWriteInvalidFileNameError = 514,
  kFileWriteVolumeReadOnlyError = 642,
  kFileReadUnsupportedSchemeError = 262,
  kFileWriteUnsupportedSchemeError = 518,
};

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString joined(const QString& folder, const QString& name) {
  if (folder.endsWith(u'/')) return folder + name;
  return folder + u'/' + name;
}

int lstatPath(const QByteArray& path, struct stat& info) {
  return ::lstat(path.constData(), &info) == 0 ? 0 : errno;
}

// rename(2) that never replaces; file systems without renameat2 get a check first, which
// leaves a short race that only a concurrent creator of the same name can lose.
int renameWithoutReplacing(const QByteArray& source, const QByteArray& destination) {
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE) == 0) return 0;
  const int e = errno;
  if (e != EINVAL && e != ENOSYS) return e;
  struct stat info;
  if (::lstat(destination.constData(), &info) == 0) return EEXIST;
  return ::rename(source.constData(), destination.constData()) == 0 ? 0 : errno;
}

// Sorted entry names of an open folder; "." and ".." left out.
int listFolder(const QByteArray& path, std::vector<QByteArray>& names) {
  DIR* folder = ::opendir(path.constData());
  if (!folder) return errno;
  HB::ScopeExit close([&] { ::closedir(folder); });
  names.clear();
  errno = 0;
  while (dirent* entry = ::readdir(folder)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.emplace_back(name);
    errno = 0;
  }
  if (errno != 0) return errno;
  std::sort(names.begin(), names.end());
  return 0;
}

QByteArray child(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// MARK: Copying a tree

// The side that failed decides between the read and the write codes.
struct CopyFailure {
  int errorNumber = 0;
  bool reading = false;
  QByteArray path;
};

bool fail(CopyFailure& failure, int errorNumber, bool reading, const QByteArray& path) {
  failure = {errorNumber, reading, path};
  return false;
}

// "user." attributes travel with the copy; file systems without them copy without them.
void copyExtendedAttributes(int sourceFd, int destinationFd) {
  const ssize_t size = ::flistxattr(sourceFd, nullptr, 0);
  if (size <= 0) return;
  QByteArray names(size, '\0');
  const ssize_t read = ::flistxattr(sourceFd, names.data(), size_t(size));
  if (read <= 0) return;
  names.resize(read);
  for (const QByteArray& name : names.split('\0')) {
    if (!name.startsWith("user.")) continue;
    const ssize_t valueSize = ::fgetxattr(sourceFd, name.constData(), nullptr, 0);
    if (valueSize < 0) continue;
    QByteArray value(valueSize, '\0');
    const ssize_t valueRead = ::fgetxattr(sourceFd, name.constData(), value.data(), size_t(valueSize));
    if (valueRead < 0) continue;
    ::fsetxattr(destinationFd, name.constData(), value.constData(), size_t(valueRead), 0);
  }
}

bool copyRegularFile(const QByteArray& source, const QByteArray& destination, const struct stat& info,
                     CopyFailure& failure) {
  const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(failure, errno, true, source);
  HB::ScopeExit closeIn([&] { ::close(in); });
  const int out = ::open(destination.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return fail(failure, errno, false, destination);
  HB::ScopeExit closeOut([&] { ::close(out); });
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(failure, errno, true, source);
    }
    if (got == 0) break;
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(out, buffer + written, size_t(got - written));
      if (put < 0) {
        if (errno == EINTR) continue;
        return fail(failure, errno, false, destination);
      }
      written += put;
    }
  }
  copyExtendedAttributes(in, out);
  if (::fchmod(out, info.st_mode & 07777) != 0) return fail(failure, errno, false, destination);
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  if (::futimens(out, times) != 0) return fail(failure, errno, false, destination);
  return true;
}

int removeTree(const QByteArray& path);

bool copyTree(const QByteArray& source, const QByteArray& destination, CopyFailure& failure) {
  struct stat info;
  if (const int e = lstatPath(source, info)) return fail(failure, e, true, source);
  if (S_ISLNK(info.st_mode)) {
    std::vector<char> target(size_t(info.st_size) + 1 > 4096 ? size_t(info.st_size) + 1 : 4096);
    const ssize_t length = ::readlink(source.constData(), target.data(), target.size());
    if (length < 0) return fail(failure, errno, true, source);
    const QByteArray link(target.data(), length);
    if (::symlink(link.constData(), destination.constData()) != 0) return fail(failure, errno, false, destination);
    return true;
  }
  if (S_ISREG(info.st_mode)) return copyRegularFile(source, destination, info, failure);
  if (!S_ISDIR(info.st_mode)) return fail(failure, ENOTSUP, true, source);  // devices, sockets, pipes

  // Owner-only until filled, so nobody sees or writes a half-made copy.
  if (::mkdir(destination.constData(), 0700) != 0) return fail(failure, errno, false, destination);
  std::vector<QByteArray> names;
  if (const int e = listFolder(source, names)) return fail(failure, e, true, source);
  for (const QByteArray& name : names) {
    if (!copyTree(child(source, name), child(destination, name), failure)) return false;
  }
  const int sourceFd = ::open(source.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int destinationFd = ::open(destination.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (sourceFd >= 0 && destinationFd >= 0) copyExtendedAttributes(sourceFd, destinationFd);
  if (sourceFd >= 0) ::close(sourceFd);
  if (destinationFd >= 0) ::close(destinationFd);
  if (::chmod(destination.constData(), info.st_mode & 07777) != 0) return fail(failure, errno, false, destination);
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  if (::utimensat(AT_FDCWD, destination.constData(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    return fail(failure, errno, false, destination);
  }
  return true;
}

// MARK: Removing a tree

int removeTree(const QByteArray& path) {
  struct stat info;
  if (const int e = lstatPath(path, info)) return e;
  if (!S_ISDIR(info.st_mode)) return ::unlink(path.constData()) == 0 ? 0 : errno;
  std::vector<QByteArray> names;
  if (const int e = listFolder(path, names)) return e;
  for (const QByteArray& name : names) {
    const int e = removeTree(child(path, name));
    if (e != 0 && e != ENOENT) return e;  // gone meanwhile is as good as removed
  }
  return ::rmdir(path.constData()) == 0 ? 0 : errno;
}

QString fileTypeOf(mode_t mode) {
  if (S_ISDIR(mode)) return NSFileTypeDirectory.string();
  if (S_ISREG(mode)) return NSFileTypeRegular.string();
  if (S_ISLNK(mode)) return NSFileTypeSymbolicLink.string();
  if (S_ISSOCK(mode)) return NSFileTypeSocket.string();
  if (S_ISCHR(mode)) return NSFileTypeCharacterSpecial.string();
  if (S_ISBLK(mode)) return NSFileTypeBlockSpecial.string();
  return NSFileTypeUnknown.string();
}

Ref<NSDate> dateOf(int64_t seconds, int64_t nanoseconds) {
  return NSDate::dateWithTimeIntervalSince1970(double(seconds) + double(nanoseconds) / 1e9);
}

struct timespec timespecOf(double secondsSince1970) {
  struct timespec time;
  double whole = std::floor(secondsSince1970);
  time.tv_sec = time_t(whole);
  time.tv_nsec = long(std::lround((secondsSince1970 - whole) * 1e9));
  if (time.tv_nsec >= 1000000000L) {
    time.tv_sec += 1;
    time.tv_nsec -= 1000000000L;
  }
  return time;
}

QString cocoaDescription(int64_t code, const QString& path) {
  const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
  switch (code) {
    case NSFileNoSuchFileError:
      return NS::stringWithFormat(u"The file “%@” doesn’t exist."_qs, name);
    case NSFileReadNoSuchFileError:
      return NS::stringWithFormat(u"The file “%@” couldn’t be opened because there is no such file."_qs, name);
    case NSFileReadNoPermissionError:
      return NS::stringWithFormat(u"The file “%@” couldn’t be opened because you don’t have permission to view it."_qs,
                                  name);
    case NSFileReadUnknownError:
      return NS::stringWithFormat(u"The file “%@” couldn’t be opened."_qs, name);
    case NSFileWriteFileExistsError:
      return NS::stringWithFormat(u"The file “%@” couldn’t be saved because a file with the same name already exists."_qs,
                                  name);
    case NSFileWriteNoPermissionError:
      return NS::stringWithFormat(u"You don’t have permission to save the file “%@”."_qs, name);
    case NSFileWriteOutOfSpaceError:
      return NS::stringWithFormat(u"The file “%@” couldn’t be saved because there isn’t enough space."_qs, name);
    case kFileWriteVolumeReadOnlyError:
      return NS::stringWithFormat(u"The file “%@” couldn’t be saved because the volume is read only."_qs, name);
    case kFileWriteInvalidFileNameError:
      return NS::stringWithFormat(u"The file name “%@” is invalid."_qs, name);
    default:
      return NS::stringWithFormat(u"The file “%@” couldn’t be saved."_qs, name);
  }
}

// The path of a file URL; a null string (and the error) for anything else.
QString filePathOf(const Ref<NSURL>& url, bool reading, Ref<NSError>* error) {
  if (url && url->isFileURL()) return url->path();
  if (error) {
    const int64_t code = reading ? kFileReadUnsupportedSchemeError : kFileWriteUnsupportedSchemeError;
    Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
    userInfo->setObjectForKey(NS::stringWithFormat(u"The URL “%@” is not a file URL."_qs, url), NSLocalizedDescriptionKey.string());
    if (url) userInfo->setObjectForKey(url, NSURLErrorKey.string());
    *error = NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, code, userInfo);
  }
  return QString();
}

bool setError(Ref<NSError>* error, int errorNumber, const QString& path, bool reading) {
  if (error) *error = NSFileManager::fileErrorWithPOSIXCodePathReading(errorNumber, path, reading);
  return false;
}

}  // namespace

Ref<NSFileManager> NSFileManager::defaultManager() {
  static NSFileManager* const manager = alloc()->init().detach();
  return manager;
}

Ref<NSFileManager> NSFileManager::init() { return this; }

// MARK: Errors

Ref<NSError> NSFileManager::posixErrorWithCode(int errorNumber) {
  char buffer[256];
  // The GNU strerror_r may answer a static text instead of filling the buffer.
  const char* message = ::strerror_r(errorNumber, buffer, sizeof buffer);
  return NSError::errorWithDomainCodeUserInfo(
      NSPOSIXErrorDomain, errorNumber,
      NSDictionary::of({{NSLocalizedDescriptionKey.string(), QString::fromUtf8(message)}}));
}

Ref<NSError> NSFileManager::fileErrorWithPOSIXCodePathReading(int errorNumber, const QString& path, bool reading) {
  int64_t code;
  if (reading) {
    switch (errorNumber) {
      case ENOENT: case ENOTDIR: code = NSFileReadNoSuchFileError; break;
      case EACCES: case EPERM: code = NSFileReadNoPermissionError; break;
      case ENAMETOOLONG: code = NSFileReadInvalidFileNameError; break;
      default: code = NSFileReadUnknownError; break;
    }
  } else {
    switch (errorNumber) {
      case ENOENT: code = NSFileNoSuchFileError; break;
      case EEXIST: code = NSFileWriteFileExistsError; break;
      case EACCES: case EPERM: code = NSFileWriteNoPermissionError; break;
      case ENOSPC: case EDQUOT: code = NSFileWriteOutOfSpaceError; break;
      case EROFS: code = kFileWriteVolumeReadOnlyError; break;
      case ENAMETOOLONG: code = kFileWriteInvalidFileNameError; break;
      default: code = kFileWriteUnknownError; break;
    }
  }
  Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
  userInfo->setObjectForKey(cocoaDescription(code, path), NSLocalizedDescriptionKey.string());
  if (!path.isNull()) userInfo->setObjectForKey(path, NSFilePathErrorKey.string());
  userInfo->setObjectForKey(posixErrorWithCode(errorNumber), NSUnderlyingErrorKey.string());
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, code, userInfo);
}

QString NSFileManager::filePathOfURLReadingError(const Ref<NSURL>& url, bool reading, Ref<NSError>* error) {
  return filePathOf(url, reading, error);
}

bool NSFileManager::isPlainFileName(const QString& name) {
  if (name.isEmpty() || name == u"."_qs || name == u".."_qs) return false;
  return !name.contains(u'/') && !name.contains(QChar(u'\0'));
}

// MARK: Existence

bool NSFileManager::fileExistsAtPath(const QString& path) const { return fileExistsAtPathIsDirectory(path, nullptr); }

bool NSFileManager::fileExistsAtPathIsDirectory(const QString& path, bool* isDirectory) const {
  if (path.isEmpty()) return false;
  struct stat info;
  if (::stat(encoded(path).constData(), &info) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
  return true;
}

bool NSFileManager::isReadableFileAtPath(const QString& path) const {
  return !path.isEmpty() && ::access(encoded(path).constData(), R_OK) == 0;
}

bool NSFileManager::isWritableFileAtPath(const QString& path) const {
  return !path.isEmpty() && ::access(encoded(path).constData(), W_OK) == 0;
}

// MARK: Creating

bool NSFileManager::createDirectoryAtPathWithIntermediateDirectoriesAttributesError(
    const QString& path, bool intermediates, const Ref<NSDictionary>& attributes, Ref<NSError>* error) {
  if (path.isEmpty()) return setError(error, ENOENT, path, false);
  const QByteArray target = encoded(path);
  if (!intermediates) {
    if (::mkdir(target.constData(), 0777) != 0) return setError(error, errno, path, false);
    return !attributes || setAttributesOfItemAtPathError(attributes, path, error);
  }
  // Walk up to the first folder that exists, then make the missing ones downwards.
  std::vector<QString> missing;
  QString current = QDir::cleanPath(path);
  for (;;) {
    struct stat info;
    if (::stat(encoded(current).constData(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) break;
      // The path itself is a file: it exists; a prefix that is a file is not a folder.
      return setError(error, missing.empty() ? EEXIST : ENOTDIR, path, false);
    }
    const int e = errno;
    if (e != ENOENT) return setError(error, e, path, false);
    missing.push_back(current);
    const QString parent = QFileInfo(current).path();
    if (parent == current) break;
    current = parent;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(encoded(*it).constData(), 0777) != 0) {
      const int e = errno;
      struct stat info;
      // Made by someone else in the meantime: as good as made here.
      if (e == EEXIST && ::stat(encoded(*it).constData(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
      return setError(error, e, path, false);
    }
    if (attributes && !setAttributesOfItemAtPathError(attributes, *it, error)) return false;
  }
  return true;
}

bool NSFileManager::createFileAtPathContentsAttributes(const QString& path, const QByteArray& contents,
                                                       const Ref<NSDictionary>& attributes) {
  if (path.isEmpty()) return false;
  const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool written = true;
  for (qsizetype done = 0; done < contents.size();) {
    const ssize_t put = ::write(fd, contents.constData() + done, size_t(contents.size() - done));
    if (put < 0) {
      if (errno == EINTR) continue;
      written = false;
      break;
    }
    done += put;
  }
  if (::close(fd) != 0) written = false;
  if (!written) return false;
  return !attributes || setAttributesOfItemAtPathError(attributes, path, nullptr);
}

bool NSFileManager::createSymbolicLinkAtPathWithDestinationPathError(const QString& path, const QString& destination,
                                                                     Ref<NSError>* error) {
  if (::symlink(encoded(destination).constData(), encoded(path).constData()) != 0) {
    return setError(error, errno, path, false);
  }
  return true;
}

QString NSFileManager::destinationOfSymbolicLinkAtPathError(const QString& path, Ref<NSError>* error) {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = ::readlink(encoded(path).constData(), buffer.data(), buffer.size());
    if (length < 0) {
      setError(error, errno, path, true);
      return QString();
    }
    if (size_t(length) < buffer.size()) return QFile::decodeName(QByteArray(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

// MARK: Copying, moving, linking, removing

bool NSFileManager::copyItemAtPathToPathError(const QString& source, const QString& destination,
                                              Ref<NSError>* error) {
  const QByteArray from = encoded(source), to = encoded(destination);
  struct stat info;
  if (const int e = lstatPath(from, info)) return setError(error, e, source, true);
  if (::lstat(to.constData(), &info) == 0) return setError(error, EEXIST, destination, false);
  CopyFailure failure;
  if (copyTree(from, to, failure)) return true;
  // Only what this copy made is removed: the destination did not exist before.
  if (!(failure.errorNumber == EEXIST && failure.path == to)) removeTree(to);
  return setError(error, failure.errorNumber, QFile::decodeName(failure.path), failure.reading);
}

bool NSFileManager::moveItemAtPathToPathError(const QString& source, const QString& destination,
                                              Ref<NSError>* error) {
  const QByteArray from = encoded(source), to = encoded(destination);
  struct stat info;
  if (const int e = lstatPath(from, info)) return setError(error, e, source, false);
  const int e = renameWithoutReplacing(from, to);
  if (e == 0) return true;
  if (e != EXDEV) return setError(error, e, e == EEXIST ? destination : source, false);
  // Another file system: copy, then remove the source; a failed removal keeps both.
  if (!copyItemAtPathToPathError(source, destination, error)) return false;
  if (const int removal = removeTree(from)) return setError(error, removal, source, false);
  return true;
}

bool NSFileManager::linkItemAtPathToPathError(const QString& source, const QString& destination,
                                              Ref<NSError>* error) {
  if (::link(encoded(source).constData(), encoded(destination).constData()) != 0) {
    const int e = errno;
    return setError(error, e, e == EEXIST ? destination : source, false);
  }
  return true;
}

bool NSFileManager::removeItemAtPathError(const QString& path, Ref<NSError>* error) {
  if (path.isEmpty()) return setError(error, ENOENT, path, false);
  if (const int e = removeTree(encoded(path))) return setError(error, e, path, false);
  return true;
}

bool NSFileManager::trashItemAtPathResultingItemPathError(const QString& path, QString* resultingPath,
                                                          Ref<NSError>* error) {
  struct stat info;
  if (const int e = lstatPath(encoded(path), info)) return setError(error, e, path, false);
  QString inTrash;
  if (!QFile::moveToTrash(path, &inTrash)) return setError(error, EIO, path, false);  // Qt gives no reason
  if (resultingPath) *resultingPath = inTrash;
  return true;
}

bool NSFileManager::replaceItemAtPathWithItemAtPathBackupItemNameOptionsResultingItemPathError(
    const QString& originalPath, const QString& newItemPath, const QString& backupItemName,
    NSFileManagerItemReplacementOptions options, QString* resultingPath, Ref<NSError>* error) {
  if (!backupItemName.isNull() && !isPlainFileName(backupItemName)) {
    return setError(error, EINVAL, backupItemName, false);
  }
  const QByteArray original = encoded(originalPath), replacement = encoded(newItemPath);
  struct stat info;
  if (const int e = lstatPath(replacement, info)) return setError(error, e, newItemPath, false);
  if (resultingPath) *resultingPath = originalPath;
  if (::lstat(original.constData(), &info) != 0) {
    if (errno != ENOENT) return setError(error, errno, originalPath, false);
    if (::rename(replacement.constData(), original.constData()) != 0) return setError(error, errno, originalPath, false);
    return true;
  }
  const QString backupPath =
      backupItemName.isNull() ? QString() : joined(QFileInfo(originalPath).path(), backupItemName);
  const QByteArray backup = encoded(backupPath);
  if (::renameat2(AT_FDCWD, replacement.constData(), AT_FDCWD, original.constData(), RENAME_EXCHANGE) == 0) {
    // The new item now stands at the original's path, the old one at the new item's path.
    if (backupPath.isNull() || !(options & NSFileManagerItemReplacementWithoutDeletingBackupItem)) {
      if (const int e = removeTree(replacement)) return setError(error, e, newItemPath, false);
      return true;
    }
    if (::rename(replacement.constData(), backup.constData()) != 0) return setError(error, errno, backupPath, false);
    return true;
  }
  const int e = errno;
  if (e != EINVAL && e != ENOSYS) return setError(error, e, originalPath, false);
  // Without the exchange: keep the original as the backup (a folder cannot be renamed over),
  // then rename the new item into its place.
  if (!backupPath.isNull()) {
    if (::rename(original.constData(), backup.constData()) != 0) return setError(error, errno, backupPath, false);
  } else if (S_ISDIR(info.st_mode)) {
    if (const int removal = removeTree(original)) return setError(error, removal, originalPath, false);
  }
  if (::rename(replacement.constData(), original.constData()) != 0) {
    const int failure = errno;
    // The original goes back to its place, so a failed replacement loses nothing.
    if (!backupPath.isNull()) ::rename(backup.constData(), original.constData());
    return setError(error, failure, originalPath, false);
  }
  if (!backupPath.isNull() && !(options & NSFileManagerItemReplacementWithoutDeletingBackupItem)) {
    removeTree(backup);  // the replacement stands; a leftover backup loses nothing
  }
  return true;
}

// MARK: Listing

Ref<NSArray> NSFileManager::contentsOfDirectoryAtPathError(const QString& path, Ref<NSError>* error) {
  std::vector<QByteArray> names;
  if (const int e = listFolder(encoded(path), names)) {
    setError(error, e, path, true);
    return nullptr;
  }
  std::vector<Id> entries;
  entries.reserve(names.size());
  for (const QByteArray& name : names) entries.emplace_back(QFile::decodeName(name));
  return NSArray::arrayWithVector(std::move(entries));
}

Ref<NSArray> NSFileManager::subpathsOfDirectoryAtPathError(const QString& path, Ref<NSError>* error) {
  std::vector<Id> subpaths;
  const bool listed = enumerateSubpathsOfDirectoryAtPathErrorUsingBlock(
      path, error, [&](const QString& relativePath, bool, bool&, bool&) { subpaths.emplace_back(relativePath); });
  if (!listed) return nullptr;
  return NSArray::arrayWithVector(std::move(subpaths));
}

bool NSFileManager::enumerateSubpathsOfDirectoryAtPathErrorUsingBlock(
    const QString& path, Ref<NSError>* error,
    HB::FunctionRef<void(const QString&, bool, bool&, bool&)> block) {
  struct Level {
    QByteArray folder;
    QString relative;
    std::vector<QByteArray> names;
    size_t next = 0;
  };
  std::vector<Level> stack(1);
  stack[0].folder = encoded(path);
  if (const int e = listFolder(stack[0].folder, stack[0].names)) return setError(error, e, path, true);
  bool stop = false;
  while (!stack.empty() && !stop) {
    Level& level = stack.back();
    if (level.next == level.names.size()) {
      stack.pop_back();
      continue;
    }
    const QByteArray name = level.names[level.next++];
    const QByteArray itemPath = child(level.folder, name);
    const QString relative =
        level.relative.isEmpty() ? QFile::decodeName(name) : level.relative + u'/' + QFile::decodeName(name);
    struct stat info;
    const bool isDirectory = ::lstat(itemPath.constData(), &info) == 0 && S_ISDIR(info.st_mode);
    bool skipDescendants = false;
    block(relative, isDirectory, skipDescendants, stop);
    if (stop || !isDirectory || skipDescendants) continue;
    Level below;
    below.folder = itemPath;
    below.relative = relative;
    if (const int e = listFolder(itemPath, below.names)) return setError(error, e, QFile::decodeName(itemPath), true);
    stack.push_back(std::move(below));  // `level` is not used after this
  }
  return true;
}

// MARK: Attributes

Ref<NSDictionary> NSFileManager::attributesOfItemAtPathError(const QString& path, Ref<NSError>* error) {
  struct statx info;
  if (::statx(AT_FDCWD, encoded(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
    setError(error, errno, path, true);
    return nullptr;
  }
  Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
  auto put = [&](const HBStringConstant& key, const Id& value) { attributes->setObjectForKey(value, key.string()); };
  put(NSFileType, fileTypeOf(info.stx_mode));
  put(NSFileSize, NSNumber::numberWithUnsignedLongLong(info.stx_size));
  put(NSFileModificationDate, dateOf(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec));
  if (info.stx_mask & STATX_BTIME) put(NSFileCreationDate, dateOf(info.stx_btime.tv_sec, info.stx_btime.tv_nsec));
  put(NSFilePosixPermissions, NSNumber::numberWithUnsignedLongLong(info.stx_mode & 07777));
  put(NSFileReferenceCount, NSNumber::numberWithUnsignedLongLong(info.stx_nlink));
  put(NSFileOwnerAccountID, NSNumber::numberWithUnsignedLongLong(info.stx_uid));
  put(NSFileGroupOwnerAccountID, NSNumber::numberWithUnsignedLongLong(info.stx_gid));
  put(NSFileSystemNumber, NSNumber::numberWithUnsignedLongLong(makedev(info.stx_dev_major, info.stx_dev_minor)));
  put(NSFileSystemFileNumber, NSNumber::numberWithUnsignedLongLong(info.stx_ino));
  put(NSFileExtensionHidden, NSNumber::no());
  return attributes;
}

bool NSFileManager::setAttributesOfItemAtPathError(const Ref<NSDictionary>& attributes, const QString& path,
                                                   Ref<NSError>* error) {
  if (!attributes) return true;
  const QByteArray target = encoded(path);
  if (const Ref<NSNumber> permissions = attributes->objectForKey(NSFilePosixPermissions.string()).as<NSNumber>()) {
    if (::chmod(target.constData(), mode_t(permissions->unsignedLongLongValue() & 07777)) != 0) {
      return setError(error, errno, path, false);
    }
  }
  const Ref<NSNumber> owner = attributes->objectForKey(NSFileOwnerAccountID.string()).as<NSNumber>();
  const Ref<NSNumber> group = attributes->objectForKey(NSFileGroupOwnerAccountID.string()).as<NSNumber>();
  if (owner || group) {
    const uid_t uid = owner ? uid_t(owner->unsignedLongLongValue()) : uid_t(-1);
    const gid_t gid = group ? gid_t(group->unsignedLongLongValue()) : gid_t(-1);
    if (::lchown(target.constData(), uid, gid) != 0) return setError(error, errno, path, false);
  }
  if (const Ref<NSDate> date = attributes->objectForKey(NSFileModificationDate.string()).as<NSDate>()) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = timespecOf(date->timeIntervalSince1970());
    if (::utimensat(AT_FDCWD, target.constData(), times, AT_SYMLINK_NOFOLLOW) != 0) {
      return setError(error, errno, path, false);
    }
  }
  // NSFileExtensionHidden: Linux file managers have no such flag; accepted without effect.
  return true;
}

// MARK: Standard folders

QString NSTemporaryDirectory() {
  QString path = QDir::tempPath();
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

Ref<NSArray> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domains,
                                                 bool) {
  if (!(domains & NSUserDomainMask)) return NSArray::array();
  QString path;
  switch (directory) {
    case NSApplicationSupportDirectory:
      path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
      break;
    case NSCachesDirectory:
      path = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
      break;
    case NSDocumentDirectory:
      path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
      break;
    case NSDesktopDirectory:
      path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
      break;
    case NSDownloadsDirectory:
      path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
      break;
    case NSTrashDirectory:
      path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/files"_qs;
      break;
    default:
      break;
  }
  if (path.isEmpty()) return NSArray::array();
  return NSArray::arrayWithObject(path);
}

// MARK: The same on file URLs

bool NSFileManager::createDirectoryAtURLWithIntermediateDirectoriesAttributesError(const Ref<NSURL>& url,
                                                                                  bool intermediates,
                                                                                  const Ref<NSDictionary>& attributes,
                                                                                  Ref<NSError>* error) {
  const QString path = filePathOf(url, false, error);
  return !path.isNull() &&
         createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path, intermediates, attributes, error);
}

bool NSFileManager::copyItemAtURLToURLError(const Ref<NSURL>& source, const Ref<NSURL>& destination,
                                            Ref<NSError>* error) {
  const QString from = filePathOf(source, true, error);
  if (from.isNull()) return false;
  const QString to = filePathOf(destination, false, error);
  return !to.isNull() && copyItemAtPathToPathError(from, to, error);
}

bool NSFileManager::moveItemAtURLToURLError(const Ref<NSURL>& source, const Ref<NSURL>& destination,
                                            Ref<NSError>* error) {
  const QString from = filePathOf(source, false, error);
  if (from.isNull()) return false;
  const QString to = filePathOf(destination, false, error);
  return !to.isNull() && moveItemAtPathToPathError(from, to, error);
}

bool NSFileManager::linkItemAtURLToURLError(const Ref<NSURL>& source, const Ref<NSURL>& destination,
                                            Ref<NSError>* error) {
  const QString from = filePathOf(source, false, error);
  if (from.isNull()) return false;
  const QString to = filePathOf(destination, false, error);
  return !to.isNull() && linkItemAtPathToPathError(from, to, error);
}

bool NSFileManager::removeItemAtURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
  const QString path = filePathOf(url, false, error);
  return !path.isNull() && removeItemAtPathError(path, error);
}

bool NSFileManager::trashItemAtURLResultingItemURLError(const Ref<NSURL>& url, Ref<NSURL>* resultingURL,
                                                        Ref<NSError>* error) {
  const QString path = filePathOf(url, false, error);
  QString inTrash;
  if (path.isNull() || !trashItemAtPathResultingItemPathError(path, &inTrash, error)) return false;
  if (resultingURL) *resultingURL = NSURL::fileURLWithPath(inTrash);
  return true;
}

bool NSFileManager::replaceItemAtURLWithItemAtURLBackupItemNameOptionsResultingItemURLError(
    const Ref<NSURL>& originalURL, const Ref<NSURL>& newItemURL, const QString& backupItemName,
    NSFileManagerItemReplacementOptions options, Ref<NSURL>* resultingURL, Ref<NSError>* error) {
  const QString original = filePathOf(originalURL, false, error);
  if (original.isNull()) return false;
  const QString replacement = filePathOf(newItemURL, false, error);
  if (replacement.isNull()) return false;
  if (!replaceItemAtPathWithItemAtPathBackupItemNameOptionsResultingItemPathError(original, replacement, backupItemName,
                                                                                  options, nullptr, error)) {
    return false;
  }
  if (resultingURL) *resultingURL = originalURL;
  return true;
}

Ref<NSArray> NSFileManager::contentsOfDirectoryAtURLIncludingPropertiesForKeysOptionsError(
    const Ref<NSURL>& url, const Ref<NSArray>&, NSDirectoryEnumerationOptions options, Ref<NSError>* error) {
  const QString path = filePathOf(url, true, error);
  if (path.isNull()) return nullptr;
  const Ref<NSArray> names = contentsOfDirectoryAtPathError(path, error);
  if (!names) return nullptr;
  std::vector<Id> urls;
  for (const Id& name : *names) {
    const QString text = Boxing<QString>::unbox(name);
    if ((options & NSDirectoryEnumerationSkipsHiddenFiles) && text.startsWith(u'.')) continue;
    urls.emplace_back(NSURL::fileURLWithPath(joined(path, text)));
  }
  return NSArray::arrayWithVector(std::move(urls));
}

Ref<NSURL> NSFileManager::URLForDirectoryInDomainAppropriateForURLCreateError(NSSearchPathDirectory directory,
                                                                              NSSearchPathDomainMask domain,
                                                                              const Ref<NSURL>& appropriateURL,
                                                                              bool create, Ref<NSError>* error) {
  if (directory == NSItemReplacementDirectory) {
    // Beside the item, so the replacement can be renamed into place without a copy.
    const QString near = filePathOf(appropriateURL, false, error);
    if (near.isNull()) return nullptr;
    const QString folder = QFileInfo(near).path();
    QByteArray pattern = encoded(joined(folder, u".hbreplacement-XXXXXX"_qs));
    if (!::mkdtemp(pattern.data())) {
      setError(error, errno, folder, false);
      return nullptr;
    }
    return NSURL::fileURLWithPathIsDirectory(QFile::decodeName(pattern), true);
  }
  const Ref<NSArray> paths = NSSearchPathForDirectoriesInDomains(directory, domain, true);
  const QString path = Boxing<QString>::unbox(paths->firstObject());
  if (path.isNull()) {
    setError(error, ENOENT, path, true);
    return nullptr;
  }
  if (create && !createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path, true, nullptr, error)) {
    return nullptr;
  }
  return NSURL::fileURLWithPathIsDirectory(path, true);
}

Ref<NSArray> NSFileManager::URLsForDirectoryInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domains) {
  const Ref<NSArray> paths = NSSearchPathForDirectoriesInDomains(directory, domains, true);
  std::vector<Id> urls;
  for (const Id& path : *paths) urls.emplace_back(NSURL::fileURLWithPathIsDirectory(Boxing<QString>::unbox(path), true));
  return NSArray::arrayWithVector(std::move(urls));
}

Ref<NSURL> NSFileManager::temporaryDirectory() { return NSURL::fileURLWithPathIsDirectory(NSTemporaryDirectory(), true); }
