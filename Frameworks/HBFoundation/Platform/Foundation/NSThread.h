// NSThread: the calling thread's identity and object, the main thread, call stacks and sleeping.
#pragma once

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

// The calling thread's number: never 0, unique among the threads the process ever ran (numbers
// are not reused), fixed on the thread's first call. Cheap: a thread-local read.
uint64_t NSCurrentThreadID();

// One object per thread, made on the thread's first currentThread() and released when the
// thread ends; the main thread's object lives for the process. Threads are started by the
// dispatch core, not through this class. name() is nil until set, the main thread's too, and
// stays our own: the system's thread name is not changed.
class NSMutableDictionary;

class NSThread : public NSObject {
  HB_OBJECT(NSThread, NSObject)
public:
  static Ref<NSThread> currentThread();
  static Ref<NSThread> mainThread();
  // The main thread is the thread that first called markMainThread(); until a call, the
  // thread that loaded the library. Process set-up (HBFoundationInitialize, the test main)
  // calls it on the thread that runs Qt's event loop; later calls change nothing.
  static bool isMainThread();
  static void markMainThread();

  // The caller's stack, innermost first, one line per frame in the platform's layout:
  // "3   libHBFoundation.so                  0x00007f3a12345678 NSObject::performWithArguments(…) + 52".
  // Frames without an exported name (the executable's own, static functions) show the
  // module's load address instead, "0x55d1c0a00000 + 74565": an offset for addr2line.
  static std::vector<QString> callStackSymbols();

  // Blocks the calling thread; zero, negative or NaN returns at once. Real time, not the
  // process clock: a manual clock does not shorten it.
  static void sleepForTimeInterval(NSTimeInterval seconds);
  static void sleepUntilDate(const Ref<NSDate>& date);  // nil returns at once

  QString name() const;  // any thread
  void setName(const QString& name);
  uint64_t threadID() const { return threadID_; }  // NSCurrentThreadID() of the thread
  // Per-thread state (the thread's logger, for one). Used on the thread itself only.
  Ref<NSMutableDictionary> threadDictionary();

  // "<NSThread: 0x…>{number = 1, name = (null)}", the name once set.
  QString description() const override;

protected:
  NSThread() = default;

private:
  uint64_t threadID_ = 0;
  mutable std::mutex mutex_;  // guards name_, which other threads may read
  QString name_;
  Ref<NSMutableDictionary> threadDictionary_;  // made on first use, on the thread itself
};
