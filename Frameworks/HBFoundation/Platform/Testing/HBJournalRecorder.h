// HBJournalRecorder: the journal entries a test sends, kept in place of the system journal.
#pragma once

#include "HBFoundation/Platform/Foundation/HBJournal.h"

#include <QByteArray>

#include <mutex>
#include <vector>

namespace HB::Testing {

// Installs itself as the process's journal sink for its lifetime (RAII) and records every
// entry, from any thread; the previous sink comes back when it goes.
class JournalRecorder {
public:
  JournalRecorder();
  ~JournalRecorder();
  JournalRecorder(const JournalRecorder&) = delete;
  JournalRecorder& operator=(const JournalRecorder&) = delete;

  std::vector<JournalFields> entries() const;
  // The value of one field of each entry, in order ("" where an entry lacks it).
  std::vector<QByteArray> values(const QByteArray& fieldName) const;

private:
  mutable std::mutex mutex_;
  std::vector<JournalFields> entries_;
  JournalSink previous_;
};

}  // namespace HB::Testing
