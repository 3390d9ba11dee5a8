// LockOrder: the debug-build check that framework levels are taken in order (context queue,
// gate, connection).
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/ObjectGraph/LockOrder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

namespace {

using objectgraph::LockLevel;
using objectgraph::LockLevelScope;
using ObjectGraphTesting::ObjectGraphTest;

TEST_F(ObjectGraphTest, FrameworkLevelsAreTakenInOrder) {
#if !HB_DEBUG_CHECKS
  GTEST_SKIP() << "checked in debug builds only";
#endif
  const Ref<NSManagedObjectContext> privateContext = newContext(NSPrivateQueueConcurrencyType);
  struct Row {
    const char* name;
    std::function<void()> body;
    bool refused;
  };
  const Row rows[] = {
      {"context queue, then gate",
       [&] { privateContext->performBlockAndWait([&] { coordinator->performBlockAndWait([] {}); }); }, false},
      {"gate, then another context's queue",
       [&] { coordinator->performBlockAndWait([&] { privateContext->performBlockAndWait([] {}); }); }, true},
      {"gate, then the context the caller runs as (inline)",
       [&] { coordinator->performBlockAndWait([&] { context->performBlockAndWait([] {}); }); }, false},
      {"gate within the gate (inline)",
       [&] { coordinator->performBlockAndWait([&] { coordinator->performBlockAndWait([] {}); }); }, false},
      {"connection, then gate",
       [&] {
         LockLevelScope connection(LockLevel::Connection);
         coordinator->performBlockAndWait([] {});
       },
       true},
      {"connection, then a context's queue",
       [&] {
         LockLevelScope connection(LockLevel::Connection);
         privateContext->performBlockAndWait([] {});
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::Testing::raisedName(row.body), row.refused ? QString(NSInternalInconsistencyException) : QString());
    // A refusal unwinds every scope it passed.
    EXPECT_EQ(objectgraph::heldLockLevels(LockLevel::Gate), 0u);
    EXPECT_EQ(objectgraph::heldLockLevels(LockLevel::Connection), 0u);
  }
}

}  // namespace
