// NSLog: the stamped line on the standard error stream, the journal entry beside it, and
// whole lines from concurrent threads.
#include "HBFoundation/Platform/Foundation/NSLog.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Testing/HBJournalRecorder.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"
#include "HBFoundation/Platform/Testing/HBStandardErrorCapture.h"

#include <QDateTime>
#include <QtGlobal>
#include <QList>
#include <QRegularExpression>

#include <unistd.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;

// Moves the manual clock forward to the next moment whose time of day (UTC, as the tests
// run) is `millisecondOfDay`, exactly on the millisecond.
void advanceToTimeOfDay(HB::Testing::ManualClock& clock, int64_t millisecondOfDay) {
  const int64_t nanosecondsIntoMillisecond = clock.wallNow() % 1'000'000;
  clock.advance(1'000'000 - nanosecondsIntoMillisecond);
  const int64_t now = (clock.wallNow() / 1'000'000) % kMillisecondsPerDay;
  clock.advance(((millisecondOfDay - now + kMillisecondsPerDay) % kMillisecondsPerDay) * 1'000'000);
}

QByteArray expectedPrefix(const HB::Testing::ManualClock& clock) {
  const QString date = QDateTime::fromMSecsSinceEpoch(clock.wallNow() / 1'000'000, Qt::UTC)
                           .toString(u"yyyy-MM-dd HH:mm:ss.zzz"_qs);
  return date.toUtf8() + " HBFoundationTests[" + QByteArray::number(getpid()) + ':' + QByteArray::number(gettid()) +
         "] ";
}

TEST(NSLog, WritesOneStampedLineToStandardError) {
  struct Row {
    const char* name;
    QString format;
    NSFormatArguments arguments;
    QByteArray message;  // as written after the stamp
  };
  const std::vector<Row> rows = {
      {"Formatted", u"%@ has %d rows"_qs, NSFormatArguments::pack(u"table"_qs, 3), "table has 3 rows\n"},
      {"NilObject", u"value %@"_qs, NSFormatArguments::pack(nullptr), "value (null)\n"},
      {"EndsInLineFeed", u"done\n"_qs, {}, "done\n"},  // no second line feed
      {"InnerLineBreak", u"a\nb"_qs, {}, "a\nb\n"},
      {"Unicode", u"Größe %@"_qs, NSFormatArguments::pack(NSNumber::numberWithDouble(1.5)), "Größe 1.5\n"},
  };
  HB::Testing::ManualClock clock;
  advanceToTimeOfDay(clock, ((1 * 60 + 2) * 60 + 3) * 1000 + 4);  // 01:02:03.004
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HB::Testing::StandardErrorCapture capture;
    HB::Testing::JournalRecorder recorder;
    NSLogv(row.format, row.arguments);
    const QByteArray text = capture.text();
    EXPECT_EQ(text, expectedPrefix(clock) + row.message);
    EXPECT_TRUE(text.contains(" 01:02:03.004 ")) << text.toStdString();
  }
}

TEST(NSLog, OffATerminalAlsoSendsTheMessageToTheJournal) {
  HB::Testing::StandardErrorCapture capture;  // a file, not a terminal
  HB::Testing::JournalRecorder recorder;
  NSLog(u"saved %@ (%d%%)"_qs, u"Plan.orv"_qs, 100);
  ASSERT_EQ(recorder.entries().size(), 1u);
  // The message only: the stamp and process are the journal's own fields.
  const HB::JournalFields expected{{"MESSAGE", "saved Plan.orv (100%)"},
                                   {"PRIORITY", "5"},
                                   {"SYSLOG_IDENTIFIER", "HBFoundationTests"},
                                   {"TID", QByteArray::number(gettid())}};
  EXPECT_EQ(recorder.entries()[0], expected);
}

TEST(NSLog, LinesOfConcurrentThreadsStayWhole) {
  constexpr int kThreads = 4, kLinesPerThread = 50;
  HB::Testing::StandardErrorCapture capture;
  HB::Testing::JournalRecorder recorder;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLinesPerThread; ++i) NSLog(u"thread %d line %d %@"_qs, t, i, QString(200, u'x'));
    });
  }
  for (std::thread& thread : threads) thread.join();
  const QList<QByteArray> lines = capture.text().split('\n');
  ASSERT_EQ(lines.size(), kThreads * kLinesPerThread + 1);  // the last is after the final line feed
  const QRegularExpression pattern(
      uR"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} HBFoundationTests\[\d+:\d+\] thread \d line \d+ x{200}$)"_qs);
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    ASSERT_TRUE(pattern.match(QString::fromUtf8(lines[i])).hasMatch()) << lines[i].toStdString();
  }
  EXPECT_EQ(recorder.entries().size(), size_t(kThreads * kLinesPerThread));
}

TEST(NSLog, QtMessagesGoThroughNSLog) {
  HB::Testing::StandardErrorCapture capture;
  HB::Testing::JournalRecorder recorder;
  qWarning("disk %s at %d%%", "full", 99);
  const QString text = QString::fromUtf8(capture.text());
  const QRegularExpression pattern(
      uR"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} HBFoundationTests\[\d+:\d+\] disk full at 99%\n$)"_qs);
  EXPECT_TRUE(pattern.match(text).hasMatch()) << text.toStdString();
  EXPECT_EQ(recorder.values("MESSAGE"), std::vector<QByteArray>{"disk full at 99%"});
}

}  // namespace
