// SQLiteStore (fetching): fetch requests compiled to SQL over the file's tables, entity numbers
// and join-table names, rows read by the store's row reader.
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteFetchCompiler-Internal.h"

namespace objectgraph {

bool SQLiteStore::fetchRows(const FetchRowsQuery& query, FetchRowsAnswer& answer, Ref<NSError>* error) {
  // The file's own numbers and join-table names (they follow the numbers it was made with).
  class FileNames final : public EntityNumbering {
  public:
    explicit FileNames(const SQLiteStore& store) : store_(store) {}
    int64_t entityNumber(const NSEntityDescription* entity) const override { return store_.fileEntityNumber(entity); }
    JoinNames joinTableNames(const JoinTableLayout& table) const override {
      const auto it = store_.joins_.find(&table);
      if (it == store_.joins_.end()) return EntityNumbering::joinTableNames(table);
      return {it->second.name, it->second.firstColumn, it->second.secondColumn};
    }

  private:
    const SQLiteStore& store_;
  };

  const QString storeIdentifier = identifier();
  std::lock_guard lock(connectionMutex_);
  if (!requireConnection(error, kOperationErrorCode)) return false;
  const SQLiteTableMapping* table = tableForEntity(query.entity);
  if (!table || fileEntityNumbers(query.entity, query.includesSubentities).empty()) {
    // No row of the file can be of the entity: nothing matches, in any order or range.
    answer.excludedKeysApplied = answer.predicateApplied = answer.sorted = answer.offsetApplied =
        answer.limitApplied = true;
    answer.counted = query.countOnly;
    return true;
  }
  const FileNames names(*this);
  SQLiteFetchCompiler::Source source;
  source.connection = connection_.get();
  source.layout = layout_;
  source.numbering = &names;
  source.store = this;
  source.rowColumns = rowColumnsSQL(*table, QStringLiteral("t0"));
  source.readRow = [&](SQLiteStatement& statement, RowRef& row, Ref<NSError>* readError) {
    row = readRow(statement, *table, 0, storeIdentifier, readError);
    return row != nullptr;
  };
  return SQLiteFetchCompiler::fetchRows(source, query, answer, error);
}

}  // namespace objectgraph
