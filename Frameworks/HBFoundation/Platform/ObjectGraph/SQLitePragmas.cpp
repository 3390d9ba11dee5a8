// SQLitePragmas: reading "NSSQLitePragmasOption" and refusing journal and sync modes that break
// crash safety or custody copies.
#include "HBFoundation/Platform/ObjectGraph/SQLitePragmas-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

namespace objectgraph {

namespace {

// Strings in any case; numbers as their decimal text (synchronous "2"); else QString().
QString pragmaText(const Id& value) {
  if (!value) return QString();
  if (const Ref<NSNumber> number = value.as<NSNumber>()) return QString::number(number->longLongValue());
  return Boxing<QString>::unbox(value).trimmed().toUpper();
}

bool parseJournalMode(const Id& value, SQLiteJournalMode* mode, Ref<NSError>* error) {
  const QString text = value.as<NSNumber>() ? QString() : pragmaText(value);
  if (text == u"DELETE") *mode = SQLiteJournalMode::Delete;
  else if (text == u"TRUNCATE") *mode = SQLiteJournalMode::Truncate;
  else if (text == u"PERSIST") *mode = SQLiteJournalMode::Persist;
  else if (text == u"WAL")
    return fail(error, refusalError(kOpenErrorCode,
                                    u"journal_mode WAL is refused: custody and package copies take a store with "
                                    u"its \"-journal\" only, and other writers are noticed by the change counter "
                                    u"at header offset 24, which WAL does not raise per commit"_qs));
  else if (text == u"OFF" || text == u"MEMORY")
    return fail(error, refusalError(kOpenErrorCode,
                                    u"journal_mode %1 is refused: without a \"-journal\" on disk a commit is not "
                                    u"atomic, a crash leaves a damaged store, and custody copies take a store with "
                                    u"its \"-journal\" only"_qs.arg(text)));
  else
    return fail(error, refusalError(kOpenErrorCode,
                                    u"journal_mode \"%1\" is not one of DELETE, TRUNCATE, PERSIST"_qs.arg(
                                        NS::description(value))));
  return true;
}

bool parseSynchronous(const Id& value, SQLiteSynchronous* synchronous, Ref<NSError>* error) {
  const QString text = pragmaText(value);
  if (text == u"EXTRA" || text == u"3") *synchronous = SQLiteSynchronous::Extra;
  else if (text == u"FULL" || text == u"2") *synchronous = SQLiteSynchronous::Full;
  else if (text == u"OFF" || text == u"NORMAL" || text == u"0" || text == u"1")
    return fail(error, refusalError(kOpenErrorCode,
                                    u"synchronous %1 is refused: a commit must survive power loss when COMMIT "
                                    u"returns, so stores saved one after another reach the disk in that order"_qs.arg(
                                        text)));
  else
    return fail(error, refusalError(kOpenErrorCode, u"synchronous \"%1\" is not one of EXTRA, FULL"_qs.arg(
                                                        NS::description(value))));
  return true;
}

}  // namespace

bool SQLitePragmas::fromStoreOptions(const Ref<NSDictionary>& options, SQLitePragmas* pragmas, Ref<NSError>* error) {
  if (!options) return true;
  const Id value = options->objectForKey(QString(kSQLitePragmasOption));
  if (!value) return true;
  const Ref<NSDictionary> dictionary = value.as<NSDictionary>();
  if (!dictionary)
    return fail(error, refusalError(kOpenErrorCode, u"NSSQLitePragmasOption must be a dictionary"_qs));
  return fromPragmasDictionary(dictionary, pragmas, error);
}

bool SQLitePragmas::fromPragmasDictionary(const Ref<NSDictionary>& dictionary, SQLitePragmas* pragmas,
                                          Ref<NSError>* error) {
  SQLitePragmas parsed = *pragmas;
  if (dictionary) {
    if (const Id mode = dictionary->objectForKey(u"journal_mode"_qs))
      if (!parseJournalMode(mode, &parsed.journalMode, error)) return false;
    if (const Id synchronous = dictionary->objectForKey(u"synchronous"_qs))
      if (!parseSynchronous(synchronous, &parsed.synchronous, error)) return false;
  }
  *pragmas = parsed;
  return true;
}

const char* SQLitePragmas::journalModeName() const {
  switch (journalMode) {
    case SQLiteJournalMode::Delete: return "DELETE";
    case SQLiteJournalMode::Truncate: return "TRUNCATE";
    case SQLiteJournalMode::Persist: return "PERSIST";
  }
  return "DELETE";
}

const char* SQLitePragmas::synchronousName() const {
  return synchronous == SQLiteSynchronous::Full ? "FULL" : "EXTRA";
}

}  // namespace objectgraph
