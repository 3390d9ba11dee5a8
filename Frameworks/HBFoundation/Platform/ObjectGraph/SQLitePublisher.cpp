// SQLitePublisher: temporary file, fsync, rename without replacing, folder fsync.
#include "HBFoundation/Platform/ObjectGraph/SQLitePublisher-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteTransaction-Internal.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace objectgraph {

namespace {

const QString kJournalSuffix = u"-journal"_qs;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// fsync of a file or folder by path; errno on failure.
int syncPath(const QString& path, int flags) {
  const int fd = ::open(encoded(path).constData(), flags | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

void removeTemporary(const QString& temporaryPath) {
  // Both may be missing; nothing else is to be done about a failing unlink of a temporary.
  ::unlink(encoded(temporaryPath).constData());
  ::unlink(encoded(temporaryPath + kJournalSuffix).constData());
}

// renameat2 with RENAME_NOREPLACE; file systems without it (EINVAL) get link + unlink, which
// also never replaces (link fails with EEXIST).
int renameWithoutReplacing(const QString& from, const QString& to) {
  if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(encoded(from).constData(), encoded(to).constData()) != 0) return errno;
  ::unlink(encoded(from).constData());
  return 0;
}

}  // namespace

QString SQLitePublisher::temporaryPathForTarget(const QString& targetPath) {
  const QFileInfo target(targetPath);
  return target.absolutePath() + u"/."_qs + target.fileName() + u".creating-"_qs + NSUUID::UUID()->UUIDString();
}

bool SQLitePublisher::isTemporaryFileName(const QString& fileName) {
  static const QRegularExpression pattern(
      u"^\\..+\\.creating-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}(-journal)?$"_qs);
  return pattern.match(fileName).hasMatch();
}

bool SQLitePublisher::publishFile(const QString& temporaryPath, const QString& targetPath, bool* targetExisted,
                                  Ref<NSError>* error) {
  if (targetExisted) *targetExisted = false;
  // The data must be on disk before the name points at it, or a crash could publish a hole.
  if (const int failure = syncPath(temporaryPath, O_RDONLY))
    return fail(error, posixError(kOpenErrorCode, failure, temporaryPath, u"the new store could not be synced"_qs));
  if (const int failure = renameWithoutReplacing(temporaryPath, targetPath)) {
    if (failure != EEXIST)
      return fail(error, posixError(kOpenErrorCode, failure, targetPath, u"the new store could not be published"_qs));
    removeTemporary(temporaryPath);
    if (targetExisted) *targetExisted = true;
    return true;
  }
  const QString folder = QFileInfo(targetPath).absolutePath();
  if (const int failure = syncPath(folder, O_RDONLY | O_DIRECTORY))
    return fail(error, posixError(kOpenErrorCode, failure, folder, u"the store's folder could not be synced"_qs));
  return true;
}

int SQLitePublisher::removeStaleTemporaryFiles(const QString& folder, std::chrono::seconds maxAge) {
  const QDir directory(folder);
  const QStringList names = directory.entryList(QDir::Files | QDir::Hidden | QDir::System);
  // File times are the real clock's, whatever clock the process runs its timers on.
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  for (const QString& name : names) {
    if (!isTemporaryFileName(name)) continue;
    const QByteArray path = encoded(directory.filePath(name));
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (now - info.st_mtime <= maxAge.count()) continue;
    if (::unlink(path.constData()) == 0) ++removed;
  }
  return removed;
}

std::unique_ptr<SQLiteConnection> SQLitePublisher::createDatabase(
    const QString& targetPath, const SQLiteOpenOptions& options,
    HB::FunctionRef<bool(SQLiteConnection&, Ref<NSError>*)> fill, bool* created, Ref<NSError>* error) {
  if (created) *created = false;
  const QString folder = QFileInfo(targetPath).absolutePath();
  removeStaleTemporaryFiles(folder);
  if (QFileInfo::exists(targetPath)) return SQLiteConnection::open(targetPath, SQLiteOpenMode::ReadWrite, options, error);

  const QString temporaryPath = temporaryPathForTarget(targetPath);
  // Every way out but success (fill raising included) removes the temporary file; the
  // connection below closes first, being declared later.
  HB::ScopeExit removeOnFailure([&] { removeTemporary(temporaryPath); });
  {
    // The temporary file never needs another journal mode: it is written once, then closed.
    SQLiteOpenOptions temporaryOptions = options;
    temporaryOptions.pragmas.journalMode = SQLiteJournalMode::Delete;
    temporaryOptions.queryOnly = false;
    std::unique_ptr<SQLiteConnection> connection =
        SQLiteConnection::open(temporaryPath, SQLiteOpenMode::ReadWriteCreate, temporaryOptions, error);
    if (!connection) return nullptr;
    SQLiteTransaction transaction(*connection);
    if (!transaction.begin(error) || !fill(*connection, error) || !transaction.commit(error)) return nullptr;
  }  // closed here: nothing may stay open on the temporary name across the rename

  bool targetExisted = false;
  if (!publishFile(temporaryPath, targetPath, &targetExisted, error)) return nullptr;
  removeOnFailure.dismiss();
  if (created) *created = !targetExisted;
  return SQLiteConnection::open(targetPath, SQLiteOpenMode::ReadWrite, options, error);
}

}  // namespace objectgraph
