// SQLitePragmas-Internal: the journal mode and synchronous setting a store connection runs with,
// read from a store's options, with the modes that would break crash safety refused.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

class NSDictionary;
class NSError;

namespace objectgraph {

// The store option whose dictionary carries pragmas ("journal_mode", "synchronous"; other keys
// are ignored).
HB_STRING_CONSTANT(kSQLitePragmasOption, "NSSQLitePragmasOption");

// Only rollback journals on disk: custody and package copies take a store with its "-journal"
// and nothing else, and a package notices other writers by the change counter at header offset
// 24, which WAL does not raise per commit; OFF and MEMORY keep no journal a crash could roll
// back. Hence WAL, OFF and MEMORY are refused.
enum class SQLiteJournalMode { Delete, Truncate, Persist };

// EXTRA by default: when COMMIT returns the commit survives power loss (the journal's unlink
// is the commit point and only EXTRA follows it with a folder fsync), so stores saved one
// after another reach the disk in that order. FULL only when a caller asks; OFF and NORMAL
// are refused.
enum class SQLiteSynchronous { Extra, Full };

struct SQLitePragmas {
  SQLiteJournalMode journalMode = SQLiteJournalMode::Delete;
  SQLiteSynchronous synchronous = SQLiteSynchronous::Extra;

  // From a store's options dictionary (nil or without "NSSQLitePragmasOption": the defaults).
  // Values are strings, any case ("truncate"); synchronous also takes the numbers 2 (FULL) and
  // 3 (EXTRA). A refused or unknown value fails with 134080 whose failure reason says why;
  // *pragmas is then left as it was.
  static bool fromStoreOptions(const Ref<NSDictionary>& options, SQLitePragmas* pragmas, Ref<NSError>* error);
  // The same for the pragmas dictionary itself.
  static bool fromPragmasDictionary(const Ref<NSDictionary>& dictionary, SQLitePragmas* pragmas, Ref<NSError>* error);

  // The values as SQLite spells them in a PRAGMA ("DELETE", "EXTRA"); fixed texts, never input.
  const char* journalModeName() const;
  const char* synchronousName() const;
};

}  // namespace objectgraph
