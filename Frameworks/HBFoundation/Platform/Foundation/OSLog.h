// OSLog: the platform's unified-logging log objects and sign posts, written to the system journal.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

// A sign post marks a point of interest (an event) or the start or end of an interval; an
// interval's ends share a sign-post ID.
enum class OSSignpostType : uint8_t { Event, IntervalBegin, IntervalEnd };
using os_signpost_id_t = uint64_t;
inline constexpr os_signpost_id_t OS_SIGNPOST_ID_NULL = 0;
inline constexpr os_signpost_id_t OS_SIGNPOST_ID_INVALID = ~uint64_t(0);

// A log object names where its entries come from: a subsystem ("hollbeck.foundation") and a
// category ("PointsOfInterest"). There is no unified logging on this system, so a sign post
// becomes one journal entry (HBJournal) with these fields, found with
// `journalctl OS_LOG_SUBSYSTEM=hollbeck.foundation`:
//   MESSAGE            the name, then ": " and the message when there is one
//   PRIORITY           6 (informational)
//   SYSLOG_IDENTIFIER  the process's name
//   OS_LOG_SUBSYSTEM, OS_LOG_CATEGORY
//   SIGNPOST_TYPE      "event", "begin" or "end"
//   SIGNPOST_NAME, SIGNPOST_ID (decimal)
// Each log object also counts the sign posts it emitted, by type, so that tests (and a
// debugger) can see them without a journal. Immutable but for the counters; any thread.
class OSLog : public NSObject {
  HB_OBJECT(OSLog, NSObject)
public:
  // os_log_create. A new object on every call; nil subsystem or category count as "".
  Ref<OSLog> initWithSubsystemCategory(const QString& subsystem, const QString& category);

  QString subsystem() const { return subsystem_; }
  QString category() const { return category_; }

  // os_signpost_id_generate: unique among this process's IDs, never NULL or INVALID.
  os_signpost_id_t generateSignpostID();
  // os_signpost_emit_with_type. The NULL and INVALID IDs emit nothing, as on the platform.
  // The message is formatted by the caller; a null message adds nothing to MESSAGE.
  void emitSignpost(OSSignpostType type, os_signpost_id_t signpostID, const QString& name, const QString& message);
  uint64_t signpostCount(OSSignpostType type) const;  // emitted so far by this object

  // "<OSLog: 0x…>{subsystem = hollbeck.foundation, category = PointsOfInterest}".
  QString description() const override;

protected:
  OSLog() = default;

private:
  QString subsystem_;
  QString category_;
  std::array<std::atomic<uint64_t>, 3> counts_{};  // by OSSignpostType
};

inline Ref<OSLog> os_log_create(const QString& subsystem, const QString& category) {
  return OSLog::alloc()->initWithSubsystemCategory(subsystem, category);
}

inline os_signpost_id_t os_signpost_id_generate(const Ref<OSLog>& log) {
  return log ? log->generateSignpostID() : OS_SIGNPOST_ID_INVALID;
}

// The emitting macros of the platform as functions; a nil log emits nothing.
template <class... A>
void os_signpost_event_emit(const Ref<OSLog>& log, os_signpost_id_t signpostID, const QString& name,
                            const QString& format = QString(), A&&... arguments) {
  if (!log) return;
  log->emitSignpost(OSSignpostType::Event, signpostID, name,
                    format.isNull() ? QString() : NS::stringWithFormat(format, std::forward<A>(arguments)...));
}

template <class... A>
void os_signpost_interval_begin(const Ref<OSLog>& log, os_signpost_id_t signpostID, const QString& name,
                                const QString& format = QString(), A&&... arguments) {
  if (!log) return;
  log->emitSignpost(OSSignpostType::IntervalBegin, signpostID, name,
                    format.isNull() ? QString() : NS::stringWithFormat(format, std::forward<A>(arguments)...));
}

template <class... A>
void os_signpost_interval_end(const Ref<OSLog>& log, os_signpost_id_t signpostID, const QString& name,
                              const QString& format = QString(), A&&... arguments) {
  if (!log) return;
  log->emitSignpost(OSSignpostType::IntervalEnd, signpostID, name,
                    format.isNull() ? QString() : NS::stringWithFormat(format, std::forward<A>(arguments)...));
}
