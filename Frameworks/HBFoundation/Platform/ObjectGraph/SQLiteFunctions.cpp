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

NSComparisonResult plainCompare(const QString& a, const QString& b) {
  return NS::compareOptions(a, b, NSStringCompareOptions(0));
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

void hbRegexp(sqlite3_context* context, int, sqlite3_value** arguments) {
  match(context, NSMatchesPredicateOperatorType, NSComparisonPredicateOptions(0), arguments[0], arguments[1]);
}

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
  return sqlite3_create_function_v2(db, "hb_match", 4, flags, nullptr, &hbMatch, nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, "hb_regexp", 2, flags, nullptr, &hbRegexp, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace objectgraph
