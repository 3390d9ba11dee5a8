// SQLiteFetchCompiler (running): a context's fetch compiled and run on a store's connection.
#include "HBFoundation/Platform/ObjectGraph/SQLiteFetchCompiler-Internal.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteStatement-Internal.h"

#include <algorithm>

namespace objectgraph {

bool SQLiteFetchCompiler::fetchRows(const Source& source, const FetchRowsQuery& query, FetchRowsAnswer& answer,
                                    Ref<NSError>* error) {
  const auto failed = [&] {
    if (error) *error = source.connection->errorWithCode(kOperationErrorCode, QStringLiteral("A fetch failed."));
    return false;
  };
  const NSFetchRequest* request = query.request;
  FetchCompilerInput input;
  input.layout = source.layout;
  input.numbering = source.numbering;
  input.entity = query.entity;
  input.includesSubentities = query.includesSubentities;
  input.predicate = request->predicate();
  input.excludedKeys = query.excludedKeys;
  input.store = source.store;

  if (query.countOnly) {
    input.resultColumns = QStringLiteral("COUNT(*)");
    const CompiledFetch compiled = compile(input);
    if (compiled.predicateInSQL) {
      SQLiteStatementLease statement = compiled.cacheable ? source.connection->statement(compiled.sql)
                                                          : source.connection->uncachedStatement(compiled.sql);
      if (!statement) return failed();
      compiled.bindTo(*statement);
      if (statement->step() != SQLiteStep::Row) return failed();
      // Offset and limit over the count, as they would cut the rows.
      uint64_t count = uint64_t(std::max<int64_t>(statement->columnInt64(0), 0));
      count = count > request->fetchOffset() ? count - request->fetchOffset() : 0;
      if (request->fetchLimit() > 0) count = std::min(count, request->fetchLimit());
      answer.counted = true;
      answer.count = count;
      answer.excludedKeysApplied = answer.predicateApplied = true;
      return true;
    }
  }

  input.sortDescriptors = request->sortDescriptors();
  input.limit = request->fetchLimit();
  input.offset = request->fetchOffset();
  input.limitWithoutOffset = query.mergesRows;
  input.resultColumns = source.rowColumns;
  const CompiledFetch compiled = compile(input);
  SQLiteStatementLease statement = compiled.cacheable ? source.connection->statement(compiled.sql)
                                                      : source.connection->uncachedStatement(compiled.sql);
  if (!statement) return failed();
  compiled.bindTo(*statement);
  SQLiteStep step;
  while ((step = statement->step()) == SQLiteStep::Row) {
    std::shared_ptr<const StoreRow> row;
    if (!source.readRow(*statement, row, error)) return false;
    if (row) answer.rows.push_back(std::move(row));
  }
  if (step == SQLiteStep::Failed) return failed();
  answer.excludedKeysApplied = true;
  answer.predicateApplied = compiled.predicateInSQL;
  answer.sorted = compiled.sortsInSQL;
  answer.offsetApplied = compiled.offsetInSQL;
  answer.limitApplied = compiled.limitInSQL;
  return true;
}

}  // namespace objectgraph
