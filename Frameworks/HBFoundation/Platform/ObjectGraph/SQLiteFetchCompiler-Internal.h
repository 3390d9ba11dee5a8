// SQLiteFetchCompiler-Internal: a fetch (entity, predicate, sorts, limit, offset) compiled to
// one SELECT over a store's tables, with its bound values and what of the fetch it performs.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class NSArray;
class NSEntityDescription;
class NSPredicate;

namespace objectgraph {

class ModelLayout;
struct JoinTableLayout;
class SQLiteConnection;
class SQLiteStatement;
struct FetchRowsAnswer;
struct FetchRowsQuery;
struct StoreRow;

// The Z_ENT numbers of one file, and the names made of them. A file keeps the numbers it was
// made with (its Z_PRIMARYKEY rules), which may differ from those the layout of the current
// model computes; join tables are named after them.
class EntityNumbering {
public:
  virtual ~EntityNumbering();
  // The file's Z_ENT of an entity of the model; 0 when the file has none (no row can be of it).
  virtual int64_t entityNumber(const NSEntityDescription* entity) const = 0;
  // The file's name and columns of a join table (first: A's key); by default the layout's.
  struct JoinNames {
    QString name, firstColumn, secondColumn;
  };
  virtual JoinNames joinTableNames(const JoinTableLayout& table) const;
};

// The layout's own numbers: a file made with this model.
class LayoutEntityNumbering final : public EntityNumbering {
public:
  explicit LayoutEntityNumbering(const ModelLayout& layout) : layout_(layout) {}
  int64_t entityNumber(const NSEntityDescription* entity) const override;

private:
  const ModelLayout& layout_;
};

// A key list bound as one argument of hb_keys(?); shared so the list outlives the statement's run.
struct SQLKeyList {
  std::shared_ptr<const std::vector<int64_t>> keys;
};
// One bound value: NULL, INTEGER, REAL, TEXT, BLOB, or a key list.
using SQLBinding = std::variant<std::monostate, int64_t, double, QString, QByteArray, SQLKeyList>;

struct FetchCompilerInput {
  const ModelLayout* layout = nullptr;
  const EntityNumbering* numbering = nullptr;
  NSEntityDescription* entity = nullptr;
  bool includesSubentities = true;
  Ref<NSPredicate> predicate;    // nil: every row
  Ref<NSArray> sortDescriptors;  // NSSortDescriptors; nil or empty: by key
  uint64_t limit = 0;            // 0: none
  uint64_t offset = 0;
  // The caller merges rows of its own (pending objects, other stores) and re-applies the
  // range: LIMIT offset+limit and no OFFSET.
  bool limitWithoutOffset = false;
  // Keys of the entity's table to leave out (the context's updated and deleted objects).
  std::vector<int64_t> excludedKeys;
  // Objects and IDs of this store compare by key; temporary IDs and other stores' match no row.
  const NSObject* store = nullptr;
  // What the SELECT answers, over the alias t0 of the entity's table: "t0.Z_PK, t0.Z_ENT, …"
  // or "COUNT(*)". Fixed text of the caller's; never values.
  QString resultColumns;
};

struct CompiledFetch {
  // Names enter only through SQLiteConnection::quotedIdentifier, values only as ?NNN parameters.
  QString sql;
  std::vector<SQLBinding> bindings;  // bindings[i] is ?(i+1)
  bool predicateInSQL = false;  // false: only the translatable conjuncts of a top-level AND filter
  bool sortsInSQL = false;      // rows come in the descriptors' order (ties by key)
  bool offsetInSQL = false;     // the offset was applied (also true when it is 0 and all else went)
  bool limitInSQL = false;      // the limit (offset+limit with limitWithoutOffset) was applied
  // False when the text holds a list of more than a few inline parameters: its length varies
  // with the values, so the statement is not worth keeping in the connection's cache.
  bool cacheable = true;
  // Binds every value; the compiled fetch must outlive the statement's run (key lists).
  void bindTo(SQLiteStatement& statement) const;
};

// The translation, in the terms of the in-memory evaluation (NSComparisonPredicate,
// NSSortDescriptor), so both answer alike:
// - == and != are null-safe (IS, IS NOT); under NOT each comparison is COALESCE(…, 0), so a
//   NULL operand gives the in-memory answer; comparisons with nil that memory answers false
//   are the constant 0.
// - Numbers bind as their own kind (SQLite compares integer and real numerically), dates as
//   seconds since 2001, other attribute values as the row codec stores them; a constant of a
//   class the attribute never holds is never equal (0 or 1, as memory answers).
// - Strings: equality and IN are binary; ordering uses the collation hb_compare (UTF-16
//   units); [c]/[d] comparisons call hb_string_compare, BEGINSWITH, ENDSWITH, CONTAINS, LIKE
//   and MATCHES hb_match; sorts use their selectors' collations, a selector only when NSString
//   answers it in memory (compare: always).
// - SELF and to-ones compare keys; to-one key paths are LEFT JOINs, one alias per prefix, up to
//   four hops; ANY/ALL and CONTAINS/IN over to-manys are EXISTS subqueries (inverse column or
//   join table), @count a counting subquery. A to-many path compared directly raises
//   NSInvalidArgumentException (memory would compare a set).
// - Lists over 256 values: keys as hb_keys(?), other values as json_each(?); blobs stay in memory.
// - Not translated (the flag says so): transient or unmodelled keys, transformables, block
//   predicates, functions, variables, SUBQUERY, custom selectors, other collection operators.
class SQLiteFetchCompiler {
public:
  static CompiledFetch compile(const FetchCompilerInput& input);

  // A context's fetch run on a store's connection (under the store's connection lock): with
  // countOnly and a predicate wholly in SQL, COUNT(*) alone; else the rows, read by
  // source.readRow, with what SQL applied. False with *error (134070, SQLite's message
  // underneath) when SQLite fails.
  struct Source {
    SQLiteConnection* connection = nullptr;
    const ModelLayout* layout = nullptr;
    const EntityNumbering* numbering = nullptr;
    const NSObject* store = nullptr;
    QString rowColumns;  // what readRow reads, over t0
    // The row at the statement's current step; false with *error when it cannot be read.
    std::function<bool(SQLiteStatement& statement, std::shared_ptr<const StoreRow>& row, Ref<NSError>* error)> readRow;
  };
  static bool fetchRows(const Source& source, const FetchRowsQuery& query, FetchRowsAnswer& answer, Ref<NSError>* error);

  // Tests: with translation off, no predicate and no sort is compiled, so fetches take the
  // in-memory path over the same store. Process-wide.
  static void setTranslationEnabled(bool enabled);
  static bool isTranslationEnabled();
};

}  // namespace objectgraph
