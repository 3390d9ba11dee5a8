// HBSignPostLog: the sign-post log exists only when its switch was on at the first call, and
// stays as it was decided for the rest of the process.
#include "HBFoundation/Logging/HBSignPostLog.h"

#include "HBFoundation/DebugOptions/HBFoundationDebugGroup.h"
#include "HBFoundation/Logging/HBLog-Internal.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

#include <gtest/gtest.h>

namespace {

class HBSignPostLogTest : public testing::Test {
protected:
  void SetUp() override { HB::Logging::forgetSignPostLog(); }
  void TearDown() override {
    HBEnableSignPosts.store(wasOn_);
    HB::Logging::forgetSignPostLog();
  }
  const bool wasOn_ = HBEnableSignPosts.load();
};

TEST_F(HBSignPostLogTest, OnAtTheFirstCallGivesOneLogForTheProcess) {
  HBEnableSignPosts.store(true);
  const Ref<OSLog> log = osLogForSignPosts();
  ASSERT_TRUE(log);
  EXPECT_EQ(log->subsystem(), u"hollbeck.foundation"_qs);
  EXPECT_EQ(log->category(), u"PointsOfInterest"_qs);
  EXPECT_EQ(osLogForSignPosts().get(), log.get());
  HBEnableSignPosts.store(false);
  EXPECT_EQ(osLogForSignPosts().get(), log.get());  // switching off waits for the next launch
}

TEST_F(HBSignPostLogTest, OffAtTheFirstCallStaysOffUntilTheNextLaunch) {
  HBEnableSignPosts.store(false);
  EXPECT_FALSE(osLogForSignPosts());
  HBEnableSignPosts.store(true);
  EXPECT_FALSE(osLogForSignPosts());
  HB::Logging::forgetSignPostLog();  // as at the next launch
  EXPECT_TRUE(osLogForSignPosts());
}

}  // namespace
