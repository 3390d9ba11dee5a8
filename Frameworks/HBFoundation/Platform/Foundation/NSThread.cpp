// NSThread: thread numbers, per-thread objects, the main thread and boost::stacktrace symbols.
#include "HBFoundation/Platform/Foundation/NSThread.h"

#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QFileInfo>

#include <boost/stacktrace.hpp>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

HB_IMPLEMENT_CLASS(NSThread, NSObject) { b.property("name", &NSThread::name, &NSThread::setName); }

namespace {

std::atomic<uint64_t> gNextThreadID{1};
std::atomic<uint64_t> gMainThreadID{0};
std::atomic<bool> gMainThreadMarked{false};
thread_local uint64_t tThreadID = 0;
thread_local Ref<NSThread> tCurrentThread;  // released when the thread ends

AtomicRef<NSThread>& mainThreadObject() {
  static auto* const object = new AtomicRef<NSThread>;  // immortal: threads may ask during exit
  return *object;
}

void becomeMainThread() {
  gMainThreadID.store(NSCurrentThreadID(), std::memory_order_release);
  mainThreadObject().store(NSThread::currentThread());
}

}  // namespace

// Static initialisers of a library run on the thread that loads it.
HB_ON_LOAD {
  if (!gMainThreadMarked.load(std::memory_order_acquire)) becomeMainThread();
}

uint64_t NSCurrentThreadID() {
  if (tThreadID == 0) tThreadID = gNextThreadID.fetch_add(1, std::memory_order_relaxed);
  return tThreadID;
}

Ref<NSThread> NSThread::currentThread() {
  if (!tCurrentThread) {
    tCurrentThread = alloc();
    tCurrentThread->threadID_ = NSCurrentThreadID();
  }
  return tCurrentThread;
}

Ref<NSThread> NSThread::mainThread() { return mainThreadObject().load(); }

bool NSThread::isMainThread() {
  return NSCurrentThreadID() == gMainThreadID.load(std::memory_order_acquire);
}

void NSThread::markMainThread() {
  bool expected = false;
  if (gMainThreadMarked.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) becomeMainThread();
}

// Not inlined, so that skipping one frame drops exactly this function.
BOOST_NOINLINE std::vector<QString> NSThread::callStackSymbols() {
  const boost::stacktrace::stacktrace trace(1, 256);
  std::vector<QString> lines;
  lines.reserve(trace.size());
  for (size_t i = 0; i < trace.size(); ++i) {
    const boost::stacktrace::frame& frame = trace[i];
    const auto address = reinterpret_cast<uintptr_t>(frame.address());
    Dl_info info{};
    const bool known = ::dladdr(frame.address(), &info) != 0;
    const QString module = known && info.dli_fname ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName()
                                                   : u"???"_qs;
    const std::string name = frame.name();
    QString symbol;
    uintptr_t offset = 0;
    if (!name.empty() && info.dli_saddr) {
      symbol = QString::fromStdString(name);
      offset = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
    } else {
      const auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
      symbol = QStringLiteral("0x%1").arg(quint64(base), 0, 16);
      offset = address - base;
    }
    lines.push_back(QString::asprintf("%-4zu%-36s0x%016llx ", i, module.toLocal8Bit().constData(),
                                      static_cast<unsigned long long>(address)) +
                    symbol + u" + "_qs + QString::number(quint64(offset)));
  }
  return lines;
}

void NSThread::sleepForTimeInterval(NSTimeInterval seconds) {
  if (!(seconds > 0)) return;  // NaN too
  // Beyond about 290 years the conversion to the clock's nanoseconds overflows; 31 years is forever.
  std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 1e9)));
}

void NSThread::sleepUntilDate(const Ref<NSDate>& date) {
  if (date) sleepForTimeInterval(date->timeIntervalSinceNow());
}

Ref<NSMutableDictionary> NSThread::threadDictionary() {
  if (!threadDictionary_) threadDictionary_ = NSMutableDictionary::dictionary();
  return threadDictionary_;
}

QString NSThread::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void NSThread::setName(const QString& name) {
  std::lock_guard lock(mutex_);
  name_ = name;
}

QString NSThread::description() const {
  const QString label = name();
  return QStringLiteral("<NSThread: 0x%1>{number = %2, name = %3}")
      .arg(quintptr(this), 0, 16)
      .arg(threadID_)
      .arg(label.isNull() ? u"(null)"_qs : label);
}
