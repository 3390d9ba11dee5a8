// SQLiteFunctions: the store connections' collations and matching functions, each a thin
// call into the string comparison and predicate matching the in-memory path uses.
#include "HBFoundation/Platform/ObjectGraph/SQLiteFunctions-Internal.h"

#include "HBFoundation/Platform/Foundation/NSComparisonPredicate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <sqlite3.h>

namespace {

using Compare = NSComparisonResult (*)(const QString&, const QString&);

// compare: as NSString answers it (and sort descriptors and predicates without options use it):
// UTF-16 units, composed and decomposed forms apart.
NSComparisonResult plainCompare(const QString& a, const QString& b) {
  const int order = a.compare(b);
  return NSComparisonResult((order > 0) - (order < 0));
}

template <Compare compare>
int collate(void*, int lengthA, const void* a, int lengthB, const void* b) {
  try {
    return int(compare(QString::fromUtf8(static_cast<const char*>(a), lengthA),
                       QString::fromUtf8(static_cast<const char*>(b), lengthB)));
  } catch (...) {
    return 0;  // an exception must not cross SQLite's C frames; ICU failures compare equal
  }
}

QString textArgument(sqlite3_value* value) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

void match(sqlite3_context* context, NSPredicateOperatorType type, NSComparisonPredicateOptions options,
           sqlite3_value* text, sqlite3_value* pattern) {
  if (sqlite3_value_type(text) == SQLITE_NULL || sqlite3_value_type(pattern) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  try {
    const bool matched = NSComparisonPredicate::compareValues(
        type, options, NSString::stringWithString(textArgument(text)), NSString::stringWithString(textArgument(pattern)));
    sqlite3_result_int(context, matched ? 1 : 0);
  } catch (const HB::ExceptionBox& exception) {
    sqlite3_result_error(context, exception.reason().toUtf8().constData(), -1);
  } catch (...) {
    sqlite3_result_error(context, "hb_match failed", -1);
  }
}

void hbMatch(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto type = NSPredicateOperatorType(sqlite3_value_int64(arguments[0]));
  switch (type) {
    case NSLikePredicateOperatorType:
    case NSBeginsWithPredicateOperatorType:
    case NSEndsWithPredicateOperatorType:
    case NSContainsPredicateOperatorType:
    case NSMatchesPredicateOperatorType: break;
    default: sqlite3_result_error(context, "hb_match: not a string-matching operator", -1); return;
  }
  const auto options = NSComparisonPredicateOptions(sqlite3_value_int64(arguments[1]));
  match(context, type, options, arguments[2], arguments[3]);
}

// hb_string_compare(operator, options, a, b): <, <=, >, >=, ==, != of two strings under [c]/[d],
// by the collation the in-memory comparison uses.
void hbStringCompare(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto type = NSPredicateOperatorType(sqlite3_value_int64(arguments[0]));
  if (type > NSNotEqualToPredicateOperatorType) {
    sqlite3_result_error(context, "hb_string_compare: not a comparison operator", -1);
    return;
  }
  const auto options = NSComparisonPredicateOptions(sqlite3_value_int64(arguments[1]));
  match(context, type, options, arguments[2], arguments[3]);
}

void hbRegexp(sqlite3_context* context, int, sqlite3_value** arguments) {
  match(context, NSMatchesPredicateOperatorType, NSComparisonPredicateOptions(0), arguments[0], arguments[1]);
}

// hb_keys: an eponymous virtual table with the value column and a hidden column taking the
// bound key list, as SQLite's own carray does.
struct KeysCursor {
  sqlite3_vtab_cursor base{};
  const std::vector<int64_t>* keys = nullptr;
  size_t index = 0;
};

int keysConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**) {
  const int result = sqlite3_declare_vtab(db, "CREATE TABLE x(value INTEGER, list HIDDEN)");
  if (result != SQLITE_OK) return result;
  *table = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
  if (!*table) return SQLITE_NOMEM;
  **table = sqlite3_vtab{};
  return SQLITE_OK;
}

int keysDisconnect(sqlite3_vtab* table) {
  sqlite3_free(table);
  return SQLITE_OK;
}

int keysBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& constraint = info->aConstraint[i];
    if (constraint.iColumn == 1 && constraint.op == SQLITE_INDEX_CONSTRAINT_EQ && constraint.usable) {
      info->aConstraintUsage[i].argvIndex = 1;
      info->aConstraintUsage[i].omit = 1;
      info->idxNum = 1;
      info->estimatedCost = 1000;
      return SQLITE_OK;
    }
  }
  return SQLITE_CONSTRAINT;  // without its list the table has no rows to give
}

int keysOpen(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
  *cursor = &(new KeysCursor)->base;
  return SQLITE_OK;
}

int keysClose(sqlite3_vtab_cursor* cursor) {
  delete reinterpret_cast<KeysCursor*>(cursor);
  return SQLITE_OK;
}

int keysFilter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
  auto* cursor = reinterpret_cast<KeysCursor*>(base);
  cursor->index = 0;
  cursor->keys = idxNum == 1 && argc == 1
                     ? static_cast<const std::vector<int64_t>*>(sqlite3_value_pointer(argv[0], objectgraph::kKeyListPointerType))
                     : nullptr;
  return SQLITE_OK;
}

int keysNext(sqlite3_vtab_cursor* base) {
  ++reinterpret_cast<KeysCursor*>(base)->index;
  return SQLITE_OK;
}

int keysEof(sqlite3_vtab_cursor* base) {
  const auto* cursor = reinterpret_cast<KeysCursor*>(base);
  return !cursor->keys || cursor->index >= cursor->keys->size();
}

int keysColumn(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
  const auto* cursor = reinterpret_cast<KeysCursor*>(base);
  if (column == 0) sqlite3_result_int64(context, (*cursor->keys)[cursor->index]);
  else sqlite3_result_null(context);
  return SQLITE_OK;
}

int keysRowid(sqlite3_vtab_cursor* base, sqlite_int64* rowid) {
  *rowid = sqlite_int64(reinterpret_cast<KeysCursor*>(base)->index);
  return SQLITE_OK;
}

const sqlite3_module keysModule = {
    /* iVersion */ 0,       /* xCreate */ nullptr,         /* xConnect */ keysConnect,
    /* xBestIndex */ keysBestIndex, /* xDisconnect */ keysDisconnect, /* xDestroy */ nullptr,
    /* xOpen */ keysOpen,   /* xClose */ keysClose,        /* xFilter */ keysFilter,
    /* xNext */ keysNext,   /* xEof */ keysEof,            /* xColumn */ keysColumn,
    /* xRowid */ keysRowid, /* xUpdate */ nullptr,         /* xBegin */ nullptr,
    /* xSync */ nullptr,    /* xCommit */ nullptr,         /* xRollback */ nullptr,
    /* xFindFunction */ nullptr, /* xRename */ nullptr,    /* xSavepoint */ nullptr,
    /* xRelease */ nullptr, /* xRollbackTo */ nullptr,     /* xShadowName */ nullptr,
};

}  // namespace

namespace objectgraph {

bool registerSQLFunctions(sqlite3* db) {
  struct Collation {
    const char* name;
    int (*compare)(void*, int, const void*, int, const void*);
  };
  const Collation collations[] = {
      {"hb_compare", &collate<&plainCompare>},
      {"hb_nocase", &collate<&NS::caseInsensitiveCompare>},
      {"hb_localized", &collate<&NS::localizedCompare>},
      {"hb_localized_nocase", &collate<&NS::localizedCaseInsensitiveCompare>},
      {"hb_standard", &collate<&NS::localizedStandardCompare>},
  };
  for (const Collation& collation : collations) {
    if (sqlite3_create_collation_v2(db, collation.name, SQLITE_UTF8, nullptr, collation.compare, nullptr) != SQLITE_OK)
      return false;
  }
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  if (sqlite3_create_module_v2(db, "hb_keys", &keysModule, nullptr, nullptr) != SQLITE_OK) return false;
  return sqlite3_create_function_v2(db, "hb_match", 4, flags, nullptr, &hbMatch, nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, "hb_string_compare", 4, flags, nullptr, &hbStringCompare, nullptr, nullptr,
                                    nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, "hb_regexp", 2, flags, nullptr, &hbRegexp, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace objectgraph
