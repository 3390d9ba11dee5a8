// SQLiteError-Internal: the object-graph error codes this layer reports and the NSErrors it builds
// from SQLite and system failures.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class NSError;

namespace objectgraph {

// NSCocoaErrorDomain codes of the persistence layer, the platform's values. The public
// constants of the framework carry the same numbers; these serve the SQLite plumbing, which
// needs no model.
enum : int64_t {
  kIncompatibleSchemaErrorCode = 134020,  // the file's tables do not fit
  kSaveErrorCode = 134030,                // a write (save, metadata write) failed
  kOperationErrorCode = 134070,
  kOpenErrorCode = 134080,  // the file cannot be opened as a store
};

// User-info key holding SQLite's extended result code as a number, and the domain of the
// underlying error that carries SQLite's own message (code: the extended result code).
HB_STRING_CONSTANT(kSQLiteErrorDomain, "NSSQLiteErrorDomain");

// An NSCocoaErrorDomain error with `code`: user info "NSSQLiteErrorDomain" = sqliteCode, an
// underlying NSSQLiteErrorDomain error with SQLite's message, NSFilePath = path when not null
// and the reason (why this layer failed) as NSLocalizedFailureReason when not null.
Ref<NSError> sqliteError(int64_t code, int sqliteCode, const QString& sqliteMessage, const QString& path,
                         const QString& reason = QString());

// An NSCocoaErrorDomain error with `code` whose underlying error is NSPOSIXErrorDomain
// `errorNumber` (Linux errno) with the system's message; NSFilePath = path when not null.
Ref<NSError> posixError(int64_t code, int errorNumber, const QString& path, const QString& reason = QString());

// An NSCocoaErrorDomain error with `code`, the reason and path only (a refusal of this layer).
Ref<NSError> refusalError(int64_t code, const QString& reason, const QString& path = QString());

// Stores `made` in *error when error is not null; answers false, so failures end in one line:
// `return fail(error, refusalError(…));`.
bool fail(Ref<NSError>* error, const Ref<NSError>& made);
// The same for functions answering an object or nil: `return failNil(error, …);`.
std::nullptr_t failNil(Ref<NSError>* error, const Ref<NSError>& made);

}  // namespace objectgraph
