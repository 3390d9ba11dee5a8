// SQLiteFunctions-Internal: the collations and functions every store connection carries, so
// that SQL and in-memory evaluation order and match strings with one comparator.
#pragma once

#include <cstdint>
#include <vector>

struct sqlite3;

namespace objectgraph {

// Registers on the connection:
// - collations hb_compare (UTF-16 order, compare: as NSString answers it), hb_nocase (caseInsensitiveCompare:),
//   hb_localized (localizedCompare:), hb_localized_nocase (localizedCaseInsensitiveCompare:)
//   and hb_standard (localizedStandardCompare:);
// - hb_match(operator, options, text, pattern): the predicate operator's number (LIKE 7,
//   BEGINSWITH 8, ENDSWITH 9, CONTAINS 99, MATCHES 6) applied with the [c]/[d] option bits
//   exactly as a comparison predicate applies it in memory; NULL when text or pattern is NULL
//   (the compiler wraps negations in COALESCE), an SQL error for a pattern that does not compile;
// - hb_string_compare(operator, options, a, b): the comparison operators (< 0, <= 1, > 2, >= 3,
//   == 4, != 5) on two strings under the [c]/[d] option bits, as in memory; NULL when either is NULL;
// - hb_regexp(text, pattern): MATCHES without options.
// - the table-valued function hb_keys(?): one row per integer of a key list bound with
//   bindKeys, so "Z_PK IN hb_keys(?)" takes any number of keys in one cacheable statement
//   without meeting SQLite's variable limit.
// false when SQLite refused a registration.
bool registerSQLFunctions(sqlite3* db);

// The pointer type under which key lists are bound; the list must outlive the statement's run.
inline constexpr const char* kKeyListPointerType = "hb_keys";

}  // namespace objectgraph
