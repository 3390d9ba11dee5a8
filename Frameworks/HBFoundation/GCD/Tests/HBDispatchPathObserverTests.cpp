// HBDispatchPathObserver: which segments of a path are watched, and that a move of a folder on
// the way is reported until dispose.
#include "HBFoundation/GCD/HBDispatchGroup.h"
#include "HBFoundation/GCD/HBDispatchPathObserver.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

namespace {

std::vector<QString> segmentPaths(const Ref<HBDispatchPathObserver>& observer) {
  std::vector<QString> paths;
  const Ref<NSArray> segments = observer->segmentObservers();
  for (const Id& segment : segments->enumerable()) paths.push_back(segment.as<HBDispatchFileObserver>()->URL().toLocalFile());
  return paths;
}

TEST(HBDispatchPathObserver, WatchesOnlyTheExistingSegmentsBelowTheRoot) {
  QTemporaryDir folder;
  const QString top = QDir(folder.path()).canonicalPath();
  ASSERT_TRUE(QDir(top).mkdir(u"a"_qs));
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"path"_qs);
  const Ref<HBDispatchPathObserver> observer = HBDispatchPathObserver::alloc()->initWithFileURLEventMaskOnQueueEventBlock(
      QUrl::fromLocalFile(top + u"/a/b/c.txt"_qs), dispatch::Source::kVnodeRename, ProtoRef<HBDispatchQueueing>(queue),
      [] {});
  ASSERT_TRUE(observer);
  const std::vector<QString> paths = segmentPaths(observer);
  ASSERT_GE(paths.size(), 2u);
  // The missing file and folder are left out; the watch starts at the deepest folder that exists.
  EXPECT_EQ(paths[0], top + u"/a"_qs);
  EXPECT_EQ(paths[1], top);
  for (const QString& path : paths) EXPECT_NE(path, u"/"_qs);
  // Upwards, each segment the parent of the one before.
  for (size_t index = 1; index < paths.size(); ++index) EXPECT_TRUE(paths[index - 1].startsWith(paths[index]));
  observer->dispose();
  queue->synchronouslyDispatchBlock([] {});
}

TEST(HBDispatchPathObserver, ReportsAMoveOfAFolderOnTheWayUntilDisposed) {
  QTemporaryDir folder;
  const QString top = QDir(folder.path()).canonicalPath();
  ASSERT_TRUE(QDir(top).mkpath(u"a/b"_qs));
  QFile file(top + u"/a/b/c.txt"_qs);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"path"_qs);
  const Ref<HBDispatchGroup> moved = HBDispatchGroup::alloc()->init();
  moved->enter();
  std::atomic<int> events{0};
  const Ref<HBDispatchPathObserver> observer = HBDispatchPathObserver::alloc()->initWithFileURLEventMaskOnQueueEventBlock(
      QUrl::fromLocalFile(file.fileName()), dispatch::Source::kVnodeRename, ProtoRef<HBDispatchQueueing>(queue),
      [&] {
        if (events++ == 0) moved->leave();
      });
  ASSERT_TRUE(observer);
  EXPECT_EQ(segmentPaths(observer)[0], file.fileName());
  observer->enable();
  ASSERT_TRUE(QDir(top).rename(u"a/b"_qs, u"a/moved"_qs));
  ASSERT_TRUE(moved->waitForCompletionWithTimeoutUseWallTime(10, false));
  observer->dispose();
  queue->synchronouslyDispatchBlock([] {});
  const int eventsAtDispose = events;
  ASSERT_TRUE(QDir(top).rename(u"a/moved"_qs, u"a/again"_qs));
  queue->synchronouslyDispatchBlock([] {});
  EXPECT_EQ(events, eventsAtDispose);
}

}  // namespace
