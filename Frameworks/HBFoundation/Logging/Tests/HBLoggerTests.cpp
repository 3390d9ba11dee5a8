// HBLogger and its four kinds: one table of line splitting, insets and brackets run through
// the string, standard-error, system-log and file loggers, so their rules cannot drift apart;
// then unfinished lines, where the sinks differ on purpose.
#include "HBFoundation/Logging/HBLogger.h"

#include "HBFoundation/Logging/HBFileLogger.h"
#include "HBFoundation/Logging/HBNSLogLogger.h"
#include "HBFoundation/Logging/HBPrintfLogger.h"
#include "HBFoundation/Logging/HBStringLogger.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFileHandle.h"
#include "HBFoundation/Platform/Testing/HBJournalRecorder.h"
#include "HBFoundation/Platform/Testing/HBStandardErrorCapture.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

enum class Kind { String, Printf, NSLog, File };

std::string kindName(Kind kind) {
  switch (kind) {
    case Kind::String: return "String";
    case Kind::Printf: return "Printf";
    case Kind::NSLog: return "NSLog";
    case Kind::File: return "File";
  }
  return "?";
}

// One logger of a kind with its sink made readable: the string logger's result, the captured
// standard error stream, the system log's journal messages (one per finished line) or the file.
class LoggerUnderTest {
public:
  explicit LoggerUnderTest(Kind kind) : kind_(kind) {
    switch (kind) {
      case Kind::String: logger_ = HBStringLogger::alloc(); break;
      case Kind::Printf:
        capture_.emplace();
        logger_ = HBPrintfLogger::alloc();
        break;
      case Kind::NSLog:
        capture_.emplace();  // not a terminal, so NSLog sends to the journal too
        recorder_.emplace();
        logger_ = HBNSLogLogger::alloc();
        break;
      case Kind::File: {
        const Ref<NSFileHandle> handle =
            HBFileLogger::fileHandleForAppendingToFileInFolder(u"test.log"_qs, folder_.path());
        logger_ = HBFileLogger::alloc()->initWithFileHandle(handle);
        break;
      }
    }
  }

  HBLogger* operator->() const { return logger_.get(); }

  QString output() const {
    switch (kind_) {
      case Kind::String: return logger_.as<HBStringLogger>()->result();
      case Kind::Printf: return QString::fromUtf8(capture_->text());
      case Kind::NSLog: {
        QString lines;
        for (const QByteArray& message : recorder_->values("MESSAGE")) {
          EXPECT_TRUE(message.startsWith("HBLog: ")) << message.toStdString();
          lines += QString::fromUtf8(message.mid(7)) + u'\n';
        }
        return lines;
      }
      case Kind::File: {
        QFile file(folder_.path() + u"/test.log"_qs);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"(unreadable)"_qs;
      }
    }
    return QString();
  }

private:
  Kind kind_;
  QTemporaryDir folder_;
  std::optional<HB::Testing::StandardErrorCapture> capture_;
  std::optional<HB::Testing::JournalRecorder> recorder_;
  Ref<HBLogger> logger_;
};

struct Step {
  enum Op { Log, Push, Pop, Brackets } op;
  QString text;
};
Step say(const char16_t* text) { return {Step::Log, QString::fromUtf16(text)}; }
const Step push{Step::Push, {}};
const Step pop{Step::Pop, {}};
const Step brackets{Step::Brackets, {}};

void run(const LoggerUnderTest& logger, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.op) {
      case Step::Log: logger->logText(step.text); break;
      case Step::Push: logger->push(); break;
      case Step::Pop: logger->pop(); break;
      case Step::Brackets: logger->setAddBracketsAroundInsets(true); break;
    }
  }
}

struct Row {
  const char* name;
  std::vector<Step> steps;
  const char16_t* output;
};

// Every row ends with a finished line: the system-log logger holds an unfinished one back.
const Row kRows[] = {
    {"BracketedNesting", {brackets, push, say(u"a\n"), push, say(u"b\n"), pop, pop}, u"{  a\n   {  b\n   }\n}\n"},
    {"TwoBracesOpenOnOneLine", {brackets, push, push, say(u"a\n"), pop, pop}, u"{  {  a\n   }\n}\n"},
    {"BracketsWithNothingBetweenWriteNothing", {brackets, push, pop, say(u"x\n")}, u"x\n"},
    {"PopEndsAnOpenLineBeforeTheBrace", {brackets, push, say(u"a"), pop}, u"{  a\n}\n"},
    {"LinesOfOneCallShareTheBlock", {brackets, push, say(u"a\nb\n"), pop}, u"{  a\n   b\n}\n"},
    {"InsetsWithoutBrackets", {push, push, say(u"a\n"), pop, say(u"b\n"), pop, pop, say(u"c\n")},
     u"      a\n   b\nc\n"},  // the third pop stays at 0
    {"TailContinuesWithoutIndentation", {push, say(u"x"), say(u"y\n")}, u"   xy\n"},
    {"EmptyLinesAreIndentedToo", {push, say(u"a\n\nb\n")}, u"   a\n   \n   b\n"},
    {"BackslashNEndsALine", {say(u"a\\nb"), say(u"\n")}, u"a\nb\n"},
    {"BackslashBeforeOtherIsDropped", {say(u"a\\qb\n")}, u"aqb\n"},
    {"EscapedBackslashStaysOnce", {say(u"a\\\\nb\n")}, u"a\\nb\n"},
    {"BackslashBeforeLineFeedStillEndsTheLine", {push, say(u"a\\\nb\n")}, u"   a\n   b\n"},
    {"LoneBackslashAtTheEndIsKept", {say(u"a\\"), say(u"\n")}, u"a\\\n"},
    {"PercentSignsAreText", {say(u"100% of %@ done\n")}, u"100% of %@ done\n"},
    {"NonAsciiText", {push, say(u"Größe → 3\n")}, u"   Größe → 3\n"},
};

// Failures name the row and the kind, not their bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }
void PrintTo(Kind kind, std::ostream* os) { *os << kindName(kind); }

class HBLoggerLines : public testing::TestWithParam<std::tuple<Row, Kind>> {};

TEST_P(HBLoggerLines, WritesLinesWithInsetsAndBrackets) {
  const auto& [row, kind] = GetParam();
  const LoggerUnderTest logger(kind);
  run(logger, row.steps);
  EXPECT_EQ(logger.output(), QString::fromUtf16(row.output));
}

INSTANTIATE_TEST_SUITE_P(Rows, HBLoggerLines,
                         testing::Combine(testing::ValuesIn(kRows),
                                          testing::Values(Kind::String, Kind::Printf, Kind::NSLog, Kind::File)),
                         [](const testing::TestParamInfo<std::tuple<Row, Kind>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + kindName(std::get<1>(info.param));
                         });

// An unfinished line: written at once to the stream and the string, up to its indentation in
// the file (its text waits for the line break), and not at all to the system log, whose
// entries are whole lines. The line break finishes the same line everywhere.
TEST(HBLogger, UnfinishedLineReachesEachSinkAsItsKindAllows) {
  struct KindRow {
    Kind kind;
    const char16_t* afterTail;
  };
  const KindRow rows[] = {
      {Kind::String, u"   x"},
      {Kind::Printf, u"   x"},
      {Kind::NSLog, u""},
      {Kind::File, u"   "},
  };
  for (const KindRow& row : rows) {
    SCOPED_TRACE(kindName(row.kind));
    const LoggerUnderTest logger(row.kind);
    logger->push();
    logger->logText(u"x"_qs);
    EXPECT_EQ(logger.output(), QString::fromUtf16(row.afterTail));
    logger->logText(u"y\nz\n"_qs);
    EXPECT_EQ(logger.output(), u"   xy\n   z\n"_qs);
  }
}

TEST(HBLogger, NSLogLoggerSendsEachFinishedLineAsOneStampedEntry) {
  const LoggerUnderTest logger(Kind::NSLog);
  HB::Testing::StandardErrorCapture capture;  // the logger's own capture sits below this one
  logger->push();
  logger->logText(u"first\nsecond %d\n"_qs);
  const QList<QByteArray> lines = capture.text().split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].endsWith("] HBLog:    first")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith("] HBLog:    second %d")) << lines[1].toStdString();
}

TEST(HBLogger, BaseClassWritesNowhereAndRaises) {
  const Ref<HBLogger> base = HBLogger::alloc();
  EXPECT_EQ(HB::Testing::raisedName([&] { base->logText(u"x\n"_qs); }), NSInvalidArgumentException.string());
}

TEST(HBLogger, InsetStringFollowsPushAndPop) {
  const Ref<HBStringLogger> logger = HBStringLogger::alloc();
  EXPECT_EQ(logger->insetString(), u""_qs);
  logger->push();
  logger->push();
  logger->push();
  EXPECT_EQ(logger->insetString(), QString(9, u' '));
  for (int i = 0; i < 5; ++i) logger->pop();
  EXPECT_EQ(logger->insetString(), u""_qs);
  EXPECT_EQ(logger->inset(), 0u);
  EXPECT_EQ(logger->result(), u""_qs);  // without brackets, pops write nothing
}

}  // namespace
