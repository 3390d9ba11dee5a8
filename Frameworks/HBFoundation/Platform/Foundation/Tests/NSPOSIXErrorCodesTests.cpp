// NSPOSIXErrorCodes: platform numbers and names read as Linux errno values.
#include "HBFoundation/Platform/Foundation/NSPOSIXErrorCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(NSPOSIXErrorCodes, NumbersAreReadByTheirPlatformNames) {
  struct Row {
    int platformCode;
    int linuxCode;
  };
  const Row rows[] = {
      {2, ENOENT},   {16, EBUSY},          // equal on both
      {11, EDEADLK}, {35, EAGAIN},         // the pair that trades places
      {60, ETIMEDOUT}, {45, ENOTSUP},      // above 34 the numbers differ
      {93, ENODATA},                       // ENOATTR: Linux reports ENODATA
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.platformCode);
    EXPECT_EQ(NS::POSIXErrorCodeFromPlatformCode(row.platformCode), row.linuxCode);
    EXPECT_EQ(NS::platformCodeFromPOSIXErrorCode(row.linuxCode), row.platformCode);
  }
  EXPECT_EQ(NS::POSIXErrorCodeFromPlatformCode(67), -1);  // EPROCLIM has no Linux counterpart
  EXPECT_EQ(NS::POSIXErrorCodeFromName("ETIMEDOUT"), ETIMEDOUT);
  EXPECT_EQ(NS::POSIXErrorCodeFromName("EWHATEVER"), -1);
  static_assert(NS::POSIXErrorCodeFromPlatformCode(11) == EDEADLK);
}

}  // namespace
