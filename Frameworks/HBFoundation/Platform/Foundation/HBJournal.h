// HBJournal: structured entries to the system journal, through a sink that tests replace.
#pragma once

#include <QByteArray>

#include <functional>
#include <vector>

namespace HB {

// One field of a journal entry: "MESSAGE" = "…". Names are the journal's: capital letters,
// digits and '_', not starting with '_' (those are the journal's own trusted fields), at
// most 64 bytes. Values are bytes and may hold line breaks.
struct JournalField {
  QByteArray name;
  QByteArray value;
  bool operator==(const JournalField&) const = default;
};
using JournalFields = std::vector<JournalField>;

// Sends one entry through the process's journal sink; 0, or a negative errno when sending
// failed (libsystemd answers 0, dropping the entry, where no journal runs at all). Callers
// that log do not report a failure: diagnostics must not fail what they describe. A field name the journal would
// refuse is a caller bug and raises NSInternalInconsistencyException. Any thread.
int sendToJournal(const JournalFields& fields);

// The default sink: libsystemd's sd_journal_sendv, with nothing added but what the journal
// adds itself (_PID, _COMM, the time, …).
int sendToSystemJournal(const JournalFields& fields);

// Replaces the sink for the whole process and answers the one it replaces; an empty function
// restores the system journal. A sink may run on any thread, concurrently.
using JournalSink = std::function<int(const JournalFields& fields)>;
JournalSink setJournalSink(JournalSink sink);

// The process's short name ("HBFoundationTests"), for SYSLOG_IDENTIFIER and NSLog's lines.
QByteArray journalProcessName();

}  // namespace HB
