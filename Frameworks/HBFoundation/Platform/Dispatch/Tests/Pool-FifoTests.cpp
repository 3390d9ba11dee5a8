// Pool-Fifo: first-in-first-out order across the ring and its overflow list, under many
// pushing and popping threads, and what a destroyed FIFO does with the tasks it still holds.
#include "HBFoundation/Platform/Dispatch/Pool-Fifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

using dispatch::Pool;
using dispatch::PoolFifo;

// A task whose block, when run, reports which submitter made it and its place in that
// submitter's sequence.
thread_local int64_t tRanSubmitter = -1, tRanSequence = -1;

Pool::Task taggedTask(int64_t submitter, int64_t sequence) {
  return Pool::Task{[submitter, sequence] {
    tRanSubmitter = submitter;
    tRanSequence = sequence;
  }};
}

int64_t popAndRun(PoolFifo& fifo) {
  Pool::Task task;
  if (!fifo.pop(task)) return -1;
  task.block();
  return tRanSequence;
}

void checkState([[maybe_unused]] const PoolFifo& fifo) {
#if HB_DEBUG_CHECKS
  fifo.checkState();
#endif
}

// Pushes and pops in uneven rounds, so the ring fills, tasks wait in the overflow list and are
// moved back into the ring while newer ones keep arriving.
TEST(PoolFifo, KeepsOrderThroughTheOverflowList) {
  PoolFifo fifo;
  constexpr int64_t kCapacity = int64_t(PoolFifo::kCapacity);
  const int64_t rounds[][2] = {  // {pushes, pops}
      {kCapacity + 10, 5}, {2 * kCapacity, kCapacity / 2}, {3, 2 * kCapacity}, {kCapacity, -1}};
  int64_t pushed = 0, expected = 0;
  for (const auto& [pushes, pops] : rounds) {
    for (int64_t i = 0; i < pushes; ++i) fifo.push(taggedTask(0, pushed++));
    EXPECT_TRUE(fifo.mayHaveWork());
    checkState(fifo);
    for (int64_t i = 0; pops < 0 || i < pops; ++i) {
      const int64_t sequence = popAndRun(fifo);
      if (sequence < 0 && pops < 0) break;
      ASSERT_EQ(sequence, expected++);
    }
    checkState(fifo);
  }
  EXPECT_EQ(expected, pushed);
  EXPECT_FALSE(fifo.mayHaveWork());
  Pool::Task task;
  EXPECT_FALSE(fifo.pop(task));
}

// Several threads push tagged tasks while others pop. FIFO order means each popping thread
// sees every pusher's tasks in the order that pusher made them; nothing is lost or doubled.
TEST(PoolFifo, EveryPopperSeesEachPushersOrder) {
  PoolFifo fifo;
  constexpr int kPushers = 4, kPoppers = 4;
  constexpr int64_t kPerPusher = 3 * int64_t(PoolFifo::kCapacity);  // enough to overflow
  std::atomic<int64_t> popped{0};
  std::atomic<bool> inOrder{true};
  std::vector<std::atomic<int>> seen(kPushers * kPerPusher);
  std::vector<std::thread> threads;
  for (int p = 0; p < kPushers; ++p) {
    threads.emplace_back([&fifo, p] {
      for (int64_t i = 0; i < kPerPusher; ++i) fifo.push(taggedTask(p, i));
    });
  }
  for (int c = 0; c < kPoppers; ++c) {
    threads.emplace_back([&] {
      std::vector<int64_t> last(kPushers, -1);
      while (popped.load() < kPushers * kPerPusher) {
        Pool::Task task;
        if (!fifo.pop(task)) {
          std::this_thread::yield();
          continue;
        }
        task.block();
        if (tRanSequence <= last[tRanSubmitter]) inOrder = false;
        last[tRanSubmitter] = tRanSequence;
        seen[tRanSubmitter * kPerPusher + tRanSequence].fetch_add(1);
        popped.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(inOrder);
  int64_t once = 0;
  for (const auto& count : seen) once += count.load() == 1;
  EXPECT_EQ(once, kPushers * kPerPusher);
  checkState(fifo);
}

// Tasks still inside (ring and overflow list) are destroyed with the FIFO, captures included.
TEST(PoolFifo, DestroysTheTasksItStillHolds) {
  const auto capture = std::make_shared<int>(0);
  {
    PoolFifo fifo;
    for (uint64_t i = 0; i < PoolFifo::kCapacity + 3; ++i) {
      fifo.push(Pool::Task{[capture] { ++*capture; }});
    }
    EXPECT_EQ(capture.use_count(), int64_t(PoolFifo::kCapacity) + 4);
  }
  EXPECT_EQ(capture.use_count(), 1);
  EXPECT_EQ(*capture, 0);
}

}  // namespace
