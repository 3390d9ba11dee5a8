// DispatchBench: the dispatch core against plain baselines: many small blocks on a concurrent
// queue versus Boost.Asio's thread pool and (when found) oneTBB's task_group, and serial-queue
// hand-overs versus a mutex and condition variable between two threads. Prints each ratio
// ours/baseline (goals: <= 1.5 against task_group, <= 1.2 against the hand-over pair).
// oneTBB first: one of its members is named like a Qt keyword macro.
#if HB_BENCH_HAS_TBB
#include <tbb/global_control.h>
#include <tbb/task_group.h>
#endif

#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/Pool.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

namespace {

constexpr int kBlocks = 1'000'000;
constexpr int kHandOvers = 100'000;
constexpr int kRounds = 5;  // best of, to keep one noisy round from deciding

std::atomic<uint64_t> gSink{0};

double secondsOf(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs ours and the baseline alternately, so drift in the machine hits both alike. Each run
// starts after a pause, so the other side's workers, which may spin a while after their last
// task, have gone to sleep rather than taking processors from it.
void compare(const char* name, const std::function<void()>& ours,
             const std::function<void()>& baseline) {
  constexpr auto kSettle = std::chrono::milliseconds(200);
  double bestOurs = 1e9, bestBaseline = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    std::this_thread::sleep_for(kSettle);
    bestOurs = std::min(bestOurs, secondsOf(ours));
    std::this_thread::sleep_for(kSettle);
    bestBaseline = std::min(bestBaseline, secondsOf(baseline));
  }
  std::printf("%-44s ours %8.1f ms   baseline %8.1f ms   ratio %.2f\n", name, bestOurs * 1e3,
              bestBaseline * 1e3, bestOurs / bestBaseline);
}

void smallBlocksOnConcurrentQueue() {
  const dispatch::QueueRef queue = dispatch::Queue::createConcurrent("bench.concurrent");
  const dispatch::GroupRef group = dispatch::Group::create();
  for (int i = 0; i < kBlocks; ++i) {
    group->async(queue, [] { gSink.fetch_add(1, std::memory_order_relaxed); });
  }
  group->wait(dispatch::Time::distantFuture());
}

void smallBlocksOnAsioPool(boost::asio::thread_pool& pool) {
  std::latch done(kBlocks);
  for (int i = 0; i < kBlocks; ++i) {
    boost::asio::post(pool, [&done] {
      gSink.fetch_add(1, std::memory_order_relaxed);
      done.count_down();
    });
  }
  done.wait();
}

#if HB_BENCH_HAS_TBB
void smallBlocksOnTaskGroup() {
  tbb::task_group group;
  for (int i = 0; i < kBlocks; ++i) {
    group.run([] { gSink.fetch_add(1, std::memory_order_relaxed); });
  }
  group.wait();
}
#endif

// A block hops from one serial queue to the other until kHandOvers hops were made.
struct PingPong {
  dispatch::QueueRef queues[2] = {dispatch::Queue::createSerial("bench.ping"),
                                  dispatch::Queue::createSerial("bench.pong")};
  dispatch::SemaphoreRef done = dispatch::Semaphore::create(0);
  int remaining = kHandOvers;  // touched only by the hopping block, one queue at a time

  void hop(int side) {
    if (--remaining == 0) {
      done->signal();
      return;
    }
    queues[1 - side]->async([this, side] { hop(1 - side); });
  }
  void run() {
    queues[0]->async([this] { hop(0); });
    done->wait(dispatch::Time::distantFuture());
  }
};

void handOversBetweenSerialQueues() { PingPong().run(); }

void handOversBetweenThreads() {
  std::mutex mutex;
  std::condition_variable changed;
  int turn = 0, made = 0;
  auto player = [&](int side) {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return turn == side || made >= kHandOvers; });
      if (made >= kHandOvers) return;
      ++made;
      turn = 1 - side;
      changed.notify_one();
    }
  };
  std::thread other(player, 1);
  player(0);
  changed.notify_all();
  other.join();
}

}  // namespace

int main() {
  const int threads = dispatch::Pool::shared().baseThreadCount();
  std::printf("dispatch bench: %d pool threads, best of %d rounds\n", threads, kRounds);
  boost::asio::thread_pool asioPool(threads);
  compare("1,000,000 blocks, concurrent queue vs asio", smallBlocksOnConcurrentQueue,
          [&] { smallBlocksOnAsioPool(asioPool); });
#if HB_BENCH_HAS_TBB
  {
    // The calling thread joins the work in wait(), so the workers number one fewer.
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    compare("1,000,000 blocks, concurrent queue vs tbb", smallBlocksOnConcurrentQueue,
            smallBlocksOnTaskGroup);
  }
#else
  std::printf("oneTBB not found at configure time: no task_group baseline\n");
#endif
  compare("100,000 hand-overs, serial queues vs cv", handOversBetweenSerialQueues,
          handOversBetweenThreads);
  asioPool.join();
  return gSink.load() > 0 ? 0 : 1;
}
