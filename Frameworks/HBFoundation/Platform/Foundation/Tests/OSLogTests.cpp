// OSLog: sign posts as journal entries with their fields, the IDs that emit nothing, the
// counters, and nil logs.
#include "HBFoundation/Platform/Foundation/OSLog.h"

#include "HBFoundation/Platform/Testing/HBJournalRecorder.h"

#include <set>

#include <gtest/gtest.h>

namespace {

TEST(OSLog, SignPostsBecomeJournalEntriesWithTheirFields) {
  HB::Testing::JournalRecorder recorder;
  const Ref<OSLog> log = os_log_create(u"hollbeck.test"_qs, u"PointsOfInterest"_qs);
  const os_signpost_id_t id = os_signpost_id_generate(log);
  os_signpost_interval_begin(log, id, u"Pull"_qs, u"branch %@, %d changes"_qs, u"main"_qs, 12);
  os_signpost_event_emit(log, id, u"Conflict"_qs);
  os_signpost_interval_end(log, id, u"Pull"_qs);

  const QByteArray idText = QByteArray::number(id);
  const std::vector<HB::JournalFields> expected = {
      {{"MESSAGE", "Pull: branch main, 12 changes"}, {"PRIORITY", "6"}, {"SYSLOG_IDENTIFIER", "HBFoundationTests"},
       {"OS_LOG_SUBSYSTEM", "hollbeck.test"}, {"OS_LOG_CATEGORY", "PointsOfInterest"}, {"SIGNPOST_TYPE", "begin"},
       {"SIGNPOST_NAME", "Pull"}, {"SIGNPOST_ID", idText}},
      {{"MESSAGE", "Conflict"}, {"PRIORITY", "6"}, {"SYSLOG_IDENTIFIER", "HBFoundationTests"},
       {"OS_LOG_SUBSYSTEM", "hollbeck.test"}, {"OS_LOG_CATEGORY", "PointsOfInterest"}, {"SIGNPOST_TYPE", "event"},
       {"SIGNPOST_NAME", "Conflict"}, {"SIGNPOST_ID", idText}},
      {{"MESSAGE", "Pull"}, {"PRIORITY", "6"}, {"SYSLOG_IDENTIFIER", "HBFoundationTests"},
       {"OS_LOG_SUBSYSTEM", "hollbeck.test"}, {"OS_LOG_CATEGORY", "PointsOfInterest"}, {"SIGNPOST_TYPE", "end"},
       {"SIGNPOST_NAME", "Pull"}, {"SIGNPOST_ID", idText}},
  };
  EXPECT_EQ(recorder.entries(), expected);
  EXPECT_EQ(log->signpostCount(OSSignpostType::IntervalBegin), 1u);
  EXPECT_EQ(log->signpostCount(OSSignpostType::Event), 1u);
  EXPECT_EQ(log->signpostCount(OSSignpostType::IntervalEnd), 1u);
}

TEST(OSLog, NullAndInvalidIDsAndNilLogsEmitNothing) {
  HB::Testing::JournalRecorder recorder;
  const Ref<OSLog> log = os_log_create(u"hollbeck.test"_qs, u"General"_qs);
  os_signpost_event_emit(log, OS_SIGNPOST_ID_NULL, u"Skipped"_qs);
  os_signpost_interval_begin(log, OS_SIGNPOST_ID_INVALID, u"Skipped"_qs);
  const Ref<OSLog> none;
  EXPECT_EQ(os_signpost_id_generate(none), OS_SIGNPOST_ID_INVALID);
  os_signpost_interval_end(none, 1, u"Skipped"_qs, u"%d"_qs, 1);
  EXPECT_TRUE(recorder.entries().empty());
  EXPECT_EQ(log->signpostCount(OSSignpostType::Event), 0u);
  EXPECT_EQ(log->signpostCount(OSSignpostType::IntervalBegin), 0u);
}

TEST(OSLog, GeneratedIDsAreUniqueAcrossLogsAndNeverSpecial) {
  const Ref<OSLog> first = os_log_create(u"a"_qs, u"b"_qs);
  const Ref<OSLog> second = os_log_create(u"a"_qs, u"b"_qs);
  EXPECT_NE(first.get(), second.get());  // a new object per call, as on the platform
  std::set<os_signpost_id_t> seen;
  for (int i = 0; i < 100; ++i) {
    for (const Ref<OSLog>& log : {first, second}) {
      const os_signpost_id_t id = os_signpost_id_generate(log);
      EXPECT_NE(id, OS_SIGNPOST_ID_NULL);
      EXPECT_NE(id, OS_SIGNPOST_ID_INVALID);
      EXPECT_TRUE(seen.insert(id).second) << id;
    }
  }
}

TEST(OSLog, DescriptionNamesSubsystemAndCategory) {
  const Ref<OSLog> log = os_log_create(u"hollbeck.foundation"_qs, QString());
  EXPECT_EQ(log->category(), u""_qs);
  EXPECT_TRUE(log->description().endsWith(u"{subsystem = hollbeck.foundation, category = }"_qs))
      << log->description().toStdString();
}

}  // namespace
