// OSLog: log objects and sign posts as journal entries.
#include "HBFoundation/Platform/Foundation/OSLog.h"

#include "HBFoundation/Platform/Foundation/HBJournal.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(OSLog, NSObject) {}

namespace {

const char* typeName(OSSignpostType type) {
  switch (type) {
    case OSSignpostType::Event: return "event";
    case OSSignpostType::IntervalBegin: return "begin";
    case OSSignpostType::IntervalEnd: return "end";
  }
  return "event";
}

}  // namespace

Ref<OSLog> OSLog::initWithSubsystemCategory(const QString& subsystem, const QString& category) {
  if (!super::init()) return nullptr;
  subsystem_ = subsystem.isNull() ? u""_qs : subsystem;
  category_ = category.isNull() ? u""_qs : category;
  return this;
}

os_signpost_id_t OSLog::generateSignpostID() {
  // Process-wide, so that IDs of different log objects never pair up by accident.
  static std::atomic<os_signpost_id_t> last{OS_SIGNPOST_ID_NULL};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void OSLog::emitSignpost(OSSignpostType type, os_signpost_id_t signpostID, const QString& name,
                         const QString& message) {
  if (signpostID == OS_SIGNPOST_ID_NULL || signpostID == OS_SIGNPOST_ID_INVALID) return;
  counts_[size_t(type)].fetch_add(1, std::memory_order_relaxed);
  const QString text = message.isEmpty() ? name : name + u": "_qs + message;
  // Unreported: a sign post that the journal does not take must not disturb what it marks.
  HB::sendToJournal({
      {"MESSAGE", text.toUtf8()},
      {"PRIORITY", "6"},
      {"SYSLOG_IDENTIFIER", HB::journalProcessName()},
      {"OS_LOG_SUBSYSTEM", subsystem_.toUtf8()},
      {"OS_LOG_CATEGORY", category_.toUtf8()},
      {"SIGNPOST_TYPE", typeName(type)},
      {"SIGNPOST_NAME", name.toUtf8()},
      {"SIGNPOST_ID", QByteArray::number(signpostID)},
  });
}

uint64_t OSLog::signpostCount(OSSignpostType type) const {
  return counts_[size_t(type)].load(std::memory_order_relaxed);
}

QString OSLog::description() const {
  return QStringLiteral("<OSLog: 0x%1>{subsystem = %2, category = %3}")
      .arg(quintptr(this), 0, 16)
      .arg(subsystem_, category_);
}
