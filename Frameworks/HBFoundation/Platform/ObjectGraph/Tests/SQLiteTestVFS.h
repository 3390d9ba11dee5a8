// SQLiteTestVFS: an SQLite VFS over the default one that fails or interrupts chosen writes,
// syncs and deletes, for failure-injection and crash tests.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace objectgraph {

enum class VFSOperation { Write, Sync, Delete };
// Which file an operation touches: the database itself, its rollback journal, or either.
enum class VFSFile { Any, Database, Journal };
enum class VFSTiming { Before, After };

// The n-th (from 1) matching operation since the point was armed.
struct VFSPoint {
  VFSOperation operation;
  VFSFile file;
  int n;
};

// Registered (not as default) under name() on first use; connections choose it with the
// "vfs=" URI parameter (SQLiteOpenOptions::vfsName). One armed point per process: a failure
// makes the operation answer SQLITE_IOERR_WRITE, _FSYNC or _DELETE without touching the disk;
// a kill point calls the hook (in the crash helper: SIGKILL) before or after the operation
// ran, so the process dies at a chosen step of a commit, not at a chosen time. Thread safe;
// counts are process-wide.
class SQLiteTestVFS {
public:
  static QString name();

  // persistent: every later matching operation fails too (a disk that stays broken), so even
  // the rollback cannot write and a hot journal is left behind.
  static void failAt(VFSPoint point, bool persistent = false);
  static void killAt(VFSPoint point, VFSTiming timing, void (*hook)());
  static void disarm();  // also resets the counts
  // Whether the armed point was reached since arming.
  static bool fired();
  // Matching operations since arming.
  static int count(VFSOperation operation, VFSFile file);
};

// Disarms when the scope ends, so a failing test leaves no armed point to the next.
struct SQLiteTestVFSScope {
  SQLiteTestVFSScope() = default;
  SQLiteTestVFSScope(const SQLiteTestVFSScope&) = delete;
  SQLiteTestVFSScope& operator=(const SQLiteTestVFSScope&) = delete;
  ~SQLiteTestVFSScope() { SQLiteTestVFS::disarm(); }
};

// Runs a program (arguments[0] is its path) in a child made by fork then exec, so no copy of
// this process's threads runs, and waits for it: its wait status, -1 when it could not run.
// The crash tests start the crash helper with it and read how it died.
int runChildProgram(std::vector<std::string> arguments);

}  // namespace objectgraph
