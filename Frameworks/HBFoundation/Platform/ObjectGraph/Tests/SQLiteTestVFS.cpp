// SQLiteTestVFS: a forwarding sqlite3_vfs whose writes, syncs and deletes pass an armed point.
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteTestVFS.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace objectgraph {

namespace {

constexpr const char* kName = "hbtest";

enum FileKind { KindDatabase, KindJournal, KindOther, KindCount };

struct TestFile {
  sqlite3_file base;  // first: SQLite sees this
  FileKind kind;
  sqlite3_file* real;  // the default VFS's file object, in the bytes after this struct
};
constexpr size_t kTestFileSize = (sizeof(TestFile) + 15) & ~size_t(15);

struct Armed {
  enum Mode { None, Fail, FailFromThenOn, Kill } mode = None;
  VFSPoint point{VFSOperation::Write, VFSFile::Any, 0};
  VFSTiming timing = VFSTiming::Before;
  void (*hook)() = nullptr;
  bool fired = false;
  int counts[3][KindCount] = {};
};

std::mutex stateMutex;
Armed state;

struct Decision {
  bool fail = false;
  void (*before)() = nullptr;
  void (*after)() = nullptr;
};

int matchingCount(VFSOperation operation, VFSFile file) {
  const int* row = state.counts[int(operation)];
  switch (file) {
    case VFSFile::Database: return row[KindDatabase];
    case VFSFile::Journal: return row[KindJournal];
    case VFSFile::Any: return row[KindDatabase] + row[KindJournal] + row[KindOther];
  }
  return 0;
}

bool matchesFile(VFSFile file, FileKind kind) {
  return file == VFSFile::Any || (file == VFSFile::Database && kind == KindDatabase) ||
         (file == VFSFile::Journal && kind == KindJournal);
}

Decision decide(VFSOperation operation, FileKind kind) {
  std::lock_guard lock(stateMutex);
  ++state.counts[int(operation)][kind];
  Decision decision;
  if (state.mode == Armed::None || state.point.operation != operation || !matchesFile(state.point.file, kind))
    return decision;
  const int count = matchingCount(operation, state.point.file);
  const bool reached = state.mode == Armed::FailFromThenOn ? count >= state.point.n : count == state.point.n;
  if (!reached) return decision;
  state.fired = true;
  if (state.mode == Armed::Kill)
    (state.timing == VFSTiming::Before ? decision.before : decision.after) = state.hook;
  else
    decision.fail = true;
  return decision;
}

template <class Perform>
int intercept(VFSOperation operation, FileKind kind, int failure, Perform perform) {
  const Decision decision = decide(operation, kind);
  if (decision.before) decision.before();
  if (decision.fail) return failure;
  const int result = perform();
  if (decision.after) decision.after();
  return result;
}

sqlite3_vfs* realVFS(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }
sqlite3_file* realFile(sqlite3_file* file) { return reinterpret_cast<TestFile*>(file)->real; }
const sqlite3_io_methods* realMethods(sqlite3_file* file) { return realFile(file)->pMethods; }

// MARK: File methods: all forwarded; write and sync pass the armed point.

int fileClose(sqlite3_file* file) { return realMethods(file)->xClose(realFile(file)); }
int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return realMethods(file)->xRead(realFile(file), buffer, amount, offset);
}
int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  return intercept(VFSOperation::Write, reinterpret_cast<TestFile*>(file)->kind, SQLITE_IOERR_WRITE,
                   [&] { return realMethods(file)->xWrite(realFile(file), buffer, amount, offset); });
}
int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
  return realMethods(file)->xTruncate(realFile(file), size);
}
int fileSync(sqlite3_file* file, int flags) {
  return intercept(VFSOperation::Sync, reinterpret_cast<TestFile*>(file)->kind, SQLITE_IOERR_FSYNC,
                   [&] { return realMethods(file)->xSync(realFile(file), flags); });
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) { return realMethods(file)->xFileSize(realFile(file), size); }
int fileLock(sqlite3_file* file, int level) { return realMethods(file)->xLock(realFile(file), level); }
int fileUnlock(sqlite3_file* file, int level) { return realMethods(file)->xUnlock(realFile(file), level); }
int fileCheckReservedLock(sqlite3_file* file, int* result) {
  return realMethods(file)->xCheckReservedLock(realFile(file), result);
}
int fileControl(sqlite3_file* file, int op, void* argument) {
  return realMethods(file)->xFileControl(realFile(file), op, argument);
}
int fileSectorSize(sqlite3_file* file) { return realMethods(file)->xSectorSize(realFile(file)); }
int fileDeviceCharacteristics(sqlite3_file* file) {
  return realMethods(file)->xDeviceCharacteristics(realFile(file));
}
int fileShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** pointer) {
  return realMethods(file)->xShmMap(realFile(file), page, size, extend, pointer);
}
int fileShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return realMethods(file)->xShmLock(realFile(file), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* file) { realMethods(file)->xShmBarrier(realFile(file)); }
int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
  return realMethods(file)->xShmUnmap(realFile(file), deleteFlag);
}
int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
  return realMethods(file)->xFetch(realFile(file), offset, amount, pointer);
}
int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
  return realMethods(file)->xUnfetch(realFile(file), offset, pointer);
}

const sqlite3_io_methods fileMethods = {
    3,           fileClose,       fileRead,         fileWrite,    fileTruncate,
    fileSync,    fileSize,        fileLock,         fileUnlock,   fileCheckReservedLock,
    fileControl, fileSectorSize,  fileDeviceCharacteristics,      fileShmMap,
    fileShmLock, fileShmBarrier,  fileShmUnmap,     fileFetch,    fileUnfetch,
};

// MARK: VFS methods: open wraps the file, delete passes the armed point, the rest forward.

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* testFile = reinterpret_cast<TestFile*>(file);
  testFile->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kTestFileSize);
  testFile->real->pMethods = nullptr;
  testFile->kind = (flags & SQLITE_OPEN_MAIN_DB)        ? KindDatabase
                   : (flags & SQLITE_OPEN_MAIN_JOURNAL) ? KindJournal
                                                        : KindOther;
  const int result = realVFS(vfs)->xOpen(realVFS(vfs), name, testFile->real, flags, outFlags);
  // SQLite closes a file whose open failed only when pMethods is set: mirror the real file.
  testFile->base.pMethods = testFile->real->pMethods ? &fileMethods : nullptr;
  return result;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncFolder) {
  const size_t length = std::strlen(name);
  const bool journal = length > 8 && std::strcmp(name + length - 8, "-journal") == 0;
  return intercept(VFSOperation::Delete, journal ? KindJournal : KindOther, SQLITE_IOERR_DELETE,
                   [&] { return realVFS(vfs)->xDelete(realVFS(vfs), name, syncFolder); });
}

int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  return realVFS(vfs)->xAccess(realVFS(vfs), name, flags, result);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return realVFS(vfs)->xFullPathname(realVFS(vfs), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) { return realVFS(vfs)->xDlOpen(realVFS(vfs), name); }
void vfsDlError(sqlite3_vfs* vfs, int size, char* message) { realVFS(vfs)->xDlError(realVFS(vfs), size, message); }
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return realVFS(vfs)->xDlSym(realVFS(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle) { realVFS(vfs)->xDlClose(realVFS(vfs), handle); }
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) { return realVFS(vfs)->xRandomness(realVFS(vfs), size, out); }
int vfsSleep(sqlite3_vfs* vfs, int microseconds) { return realVFS(vfs)->xSleep(realVFS(vfs), microseconds); }
int vfsCurrentTime(sqlite3_vfs* vfs, double* now) { return realVFS(vfs)->xCurrentTime(realVFS(vfs), now); }
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return realVFS(vfs)->xGetLastError(realVFS(vfs), size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  return realVFS(vfs)->xCurrentTimeInt64(realVFS(vfs), now);
}
int vfsSetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
  return realVFS(vfs)->xSetSystemCall(realVFS(vfs), name, call);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs* vfs, const char* name) {
  return realVFS(vfs)->xGetSystemCall(realVFS(vfs), name);
}
const char* vfsNextSystemCall(sqlite3_vfs* vfs, const char* name) {
  return realVFS(vfs)->xNextSystemCall(realVFS(vfs), name);
}

void registerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs{};
    vfs.iVersion = 3;
    vfs.szOsFile = int(kTestFileSize) + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    vfs.zName = kName;
    vfs.pAppData = real;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    vfs.xSetSystemCall = vfsSetSystemCall;
    vfs.xGetSystemCall = vfsGetSystemCall;
    vfs.xNextSystemCall = vfsNextSystemCall;
    sqlite3_vfs_register(&vfs, 0);
  });
}

void arm(Armed::Mode mode, VFSPoint point, VFSTiming timing, void (*hook)()) {
  registerOnce();
  std::lock_guard lock(stateMutex);
  state = Armed{};
  state.mode = mode;
  state.point = point;
  state.timing = timing;
  state.hook = hook;
}

}  // namespace

QString SQLiteTestVFS::name() {
  registerOnce();
  return QString::fromLatin1(kName);
}

void SQLiteTestVFS::failAt(VFSPoint point, bool persistent) {
  arm(persistent ? Armed::FailFromThenOn : Armed::Fail, point, VFSTiming::Before, nullptr);
}

void SQLiteTestVFS::killAt(VFSPoint point, VFSTiming timing, void (*hook)()) { arm(Armed::Kill, point, timing, hook); }

void SQLiteTestVFS::disarm() { arm(Armed::None, VFSPoint{VFSOperation::Write, VFSFile::Any, 0}, VFSTiming::Before, nullptr); }

bool SQLiteTestVFS::fired() {
  std::lock_guard lock(stateMutex);
  return state.fired;
}

int SQLiteTestVFS::count(VFSOperation operation, VFSFile file) {
  std::lock_guard lock(stateMutex);
  return matchingCount(operation, file);
}

int runChildProgram(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return status;
}

}  // namespace objectgraph
