// HBJournal: the replaceable sink and the libsystemd writer behind it.
#include "HBFoundation/Platform/Foundation/HBJournal.h"

#include "HBFoundation/Platform/Foundation/NSException.h"

#include <systemd/sd-journal.h>
#include <sys/uio.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>

namespace HB {

namespace {

struct SinkSlot {
  std::mutex mutex;
  std::shared_ptr<const JournalSink> sink;  // null: the system journal
};

SinkSlot& sinkSlot() {
  static SinkSlot* slot = new SinkSlot;  // lives for the process: threads may log at exit
  return *slot;
}

bool isValidFieldName(const QByteArray& name) {
  if (name.isEmpty() || name.size() > 64 || name.front() == '_') return false;
  for (const char c : name) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

int sendToJournal(const JournalFields& fields) {
  for (const JournalField& field : fields) {
    HBAssert(isValidFieldName(field.name), "journal field name \"%@\" is not one the journal takes",
             QString::fromLatin1(field.name));
  }
  std::shared_ptr<const JournalSink> sink;
  {
    std::lock_guard lock(sinkSlot().mutex);
    sink = sinkSlot().sink;
  }
  // Called outside the lock: a sink may log, or replace the sink, itself.
  return sink ? (*sink)(fields) : sendToSystemJournal(fields);
}

int sendToSystemJournal(const JournalFields& fields) {
  if (fields.empty()) return -EINVAL;
  // sd_journal_sendv takes each field as one "NAME=value" buffer, so values may hold any
  // byte, line breaks included, without the escaping that the text protocol would need.
  std::vector<QByteArray> entries;
  std::vector<iovec> vectors;
  entries.reserve(fields.size());
  vectors.reserve(fields.size());
  for (const JournalField& field : fields) {
    entries.push_back(field.name + '=' + field.value);
    vectors.push_back(iovec{entries.back().data(), size_t(entries.back().size())});
  }
  return sd_journal_sendv(vectors.data(), int(vectors.size()));
}

JournalSink setJournalSink(JournalSink sink) {
  auto replacement = sink ? std::make_shared<const JournalSink>(std::move(sink)) : nullptr;
  std::lock_guard lock(sinkSlot().mutex);
  std::shared_ptr<const JournalSink> previous = std::exchange(sinkSlot().sink, std::move(replacement));
  return previous ? *previous : JournalSink();
}

QByteArray journalProcessName() {
  return QByteArray(program_invocation_short_name);
}

}  // namespace HB
