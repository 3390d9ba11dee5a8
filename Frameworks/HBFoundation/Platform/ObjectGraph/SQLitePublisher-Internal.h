// SQLitePublisher-Internal: makes a new store file appear whole or not at all (creation,
// migration to a URL, staged migration).
#pragma once

#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <chrono>
#include <memory>

class NSError;

namespace objectgraph {

// A new file is written under ".<name>.creating-<UUID>" beside the target, committed and
// closed, fsynced, renamed onto the target without replacing (renameat2 RENAME_NOREPLACE),
// and the folder fsynced; only then is the target opened. SQLite names the journal after the
// path it opened, so no connection may be kept across the rename: the next open would never
// find a journal written under the old name. A crash leaves no store or a whole one, and the
// temporary name matches none of the package's store patterns. If the target appeared
// meanwhile (another process created it), the temporary file is removed and the existing file
// is the result.
class SQLitePublisher {
public:
  // Creates the store at targetPath: `fill` writes schema and rows inside one transaction on
  // the temporary file (journal_mode DELETE there, the options' synchronous setting and VFS);
  // then publishes it and opens the target read-write with `options`. An existing target is
  // opened as it is and fill is not called. *created (when given) says whether this call made
  // the file. Failures remove the temporary file; fill's error is passed on as it is.
  static std::unique_ptr<SQLiteConnection> createDatabase(
      const QString& targetPath, const SQLiteOpenOptions& options,
      HB::FunctionRef<bool(SQLiteConnection&, Ref<NSError>*)> fill, bool* created, Ref<NSError>* error);

  // ".<name>.creating-<UUID>" in the target's folder (for callers writing a file over several
  // transactions, such as a staged migration).
  static QString temporaryPathForTarget(const QString& targetPath);
  static bool isTemporaryFileName(const QString& fileName);  // the temporary file or its "-journal"
  // Publishes a closed temporary file: fsync, rename without replacing, folder fsync. When the
  // target exists, removes the temporary file, sets *targetExisted and succeeds. Errors are
  // 134080 with the POSIX error underneath; the temporary file is then left for the caller.
  static bool publishFile(const QString& temporaryPath, const QString& targetPath, bool* targetExisted,
                          Ref<NSError>* error);
  // Removes temporary files (and their journals) in the folder last modified more than maxAge
  // ago: what a crash during creation left. Younger ones may belong to a creation under way in
  // another process. Answers how many files were removed.
  static int removeStaleTemporaryFiles(const QString& folder,
                                       std::chrono::seconds maxAge = std::chrono::hours(1));
};

}  // namespace objectgraph
