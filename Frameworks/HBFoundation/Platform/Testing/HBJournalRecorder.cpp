// HBJournalRecorder: a recording journal sink.
#include "HBFoundation/Platform/Testing/HBJournalRecorder.h"

namespace HB::Testing {

JournalRecorder::JournalRecorder() {
  previous_ = setJournalSink([this](const JournalFields& fields) {
    std::lock_guard lock(mutex_);
    entries_.push_back(fields);
    return 0;
  });
}

JournalRecorder::~JournalRecorder() { setJournalSink(std::move(previous_)); }

std::vector<JournalFields> JournalRecorder::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<QByteArray> JournalRecorder::values(const QByteArray& fieldName) const {
  std::vector<QByteArray> result;
  for (const JournalFields& entry : entries()) {
    QByteArray value;
    for (const JournalField& field : entry) {
      if (field.name == fieldName) value = field.value;
    }
    result.push_back(value);
  }
  return result;
}

}  // namespace HB::Testing
