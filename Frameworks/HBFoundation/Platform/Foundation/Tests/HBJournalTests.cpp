// HBJournal: the replaceable sink, the field names the journal takes, and the real journal
// when one is running.
#include "HBFoundation/Platform/Foundation/HBJournal.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Testing/HBJournalRecorder.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(HBJournal, SinkReceivesTheFieldsAsSentAndIsRestored) {
  int outerCalls = 0;
  const HB::JournalSink original = HB::setJournalSink([&](const HB::JournalFields&) {
    ++outerCalls;
    return -ENOENT;
  });
  HB::ScopeExit restoreOriginal([&] { HB::setJournalSink(original); });
  {
    HB::Testing::JournalRecorder recorder;
    const HB::JournalFields fields{{"MESSAGE", "two\nlines"}, {"PRIORITY", "5"}, {"EMPTY_VALUE", ""}};
    EXPECT_EQ(HB::sendToJournal(fields), 0);
    ASSERT_EQ(recorder.entries().size(), 1u);
    EXPECT_EQ(recorder.entries()[0], fields);  // order, bytes and line breaks untouched
  }
  // The recorder put the sink back that it replaced, and its answer comes through.
  EXPECT_EQ(HB::sendToJournal({{"MESSAGE", "x"}}), -ENOENT);
  EXPECT_EQ(outerCalls, 1);
}

TEST(HBJournal, RefusesFieldNamesTheJournalWouldDrop) {
  struct Row {
    const char* name;
    QByteArray fieldName;
    bool accepted;
  };
  const Row rows[] = {
      {"Plain", "MESSAGE", true},
      {"DigitsAndUnderscore", "CODE_LINE_2", true},
      {"LongestAllowed", QByteArray(64, 'A'), true},
      {"Empty", "", false},
      {"TrustedPrefix", "_PID", false},  // only the journal itself may set these
      {"LowerCase", "message", false},
      {"EqualsSign", "A=B", false},      // would cut the value into the name
      {"LineBreak", "A\nB", false},
      {"TooLong", QByteArray(65, 'A'), false},
  };
  HB::Testing::JournalRecorder recorder;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString raised = HB::Testing::raisedName([&] { HB::sendToJournal({{row.fieldName, "value"}}); });
    EXPECT_EQ(raised.isNull(), row.accepted) << raised.toStdString();
    if (!row.accepted) {
      EXPECT_EQ(raised, NSInternalInconsistencyException.string());
    }
  }
  EXPECT_EQ(recorder.entries().size(), 3u);  // the refused ones never reach the sink
}

TEST(HBJournal, SystemJournalTakesAnEntryWhenOneIsRunning) {
  EXPECT_EQ(HB::sendToSystemJournal({}), -EINVAL);
  const int result = HB::sendToSystemJournal(
      {{"MESSAGE", "HBJournal test entry"}, {"PRIORITY", "7"}, {"SYSLOG_IDENTIFIER", HB::journalProcessName()}});
  // libsystemd drops the entry and answers 0 where no journal runs; any other failure of
  // this machine's journal is not ours to fail on.
  if (result < 0) {
    GTEST_SKIP() << "the system journal refused the entry: " << std::strerror(-result);
  }
  EXPECT_EQ(result, 0);
}

TEST(HBJournal, ProcessNameIsTheExecutablesShortName) {
  EXPECT_EQ(HB::journalProcessName(), "HBFoundationTests");
}

}  // namespace
