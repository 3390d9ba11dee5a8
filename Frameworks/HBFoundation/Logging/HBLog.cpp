// HBLog: the thread's logger, the creation block, the user default and the logging functions.
#include "HBFoundation/Logging/HBLog.h"

#include "HBFoundation/Logging/HBLog-Internal.h"
#include "HBFoundation/Logging/HBNSLogLogger.h"
#include "HBFoundation/Logging/HBPrintfLogger.h"
#include "HBFoundation/Logging/HBStringLogger.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

#include <memory>
#include <mutex>
#include <optional>

namespace {

const QString kThreadDictionaryKey = u"HBLogger"_qs;
const QString kUseSystemLogDefaultsKey = u"use_NSLog_for_HBLog"_qs;

// Both live for the process: threads may still log while static objects are destroyed.
struct CreationBlockSlot {
  std::mutex mutex;
  std::shared_ptr<const HBLoggerCreationBlock> block;
};
CreationBlockSlot& creationBlockSlot() {
  static CreationBlockSlot* slot = new CreationBlockSlot;
  return *slot;
}

struct SystemLogDecision {
  std::mutex mutex;
  std::optional<bool> useSystemLog;
};
SystemLogDecision& systemLogDecision() {
  static SystemLogDecision* decision = new SystemLogDecision;
  return *decision;
}

bool shouldUseSystemLog() {
  SystemLogDecision& decision = systemLogDecision();
  std::lock_guard lock(decision.mutex);
  if (!decision.useSystemLog) {
    decision.useSystemLog = HB::Logging::defaultsSelectSystemLog(NSUserDefaults::standardUserDefaults().get());
  }
  return *decision.useSystemLog;
}

Ref<HBLogger> makeLogger() {
  std::shared_ptr<const HBLoggerCreationBlock> block;
  {
    std::lock_guard lock(creationBlockSlot().mutex);
    block = creationBlockSlot().block;
  }
  // Outside the lock: the block may log, or install another block, itself.
  if (block) {
    if (Ref<HBLogger> logger = (*block)()) return logger;
  }
  if (shouldUseSystemLog()) return HBNSLogLogger::alloc();
  return HBPrintfLogger::alloc();
}

}  // namespace

namespace HB::Logging {

bool defaultsSelectSystemLog(NSUserDefaults* defaults) {
  // Presence alone counts, so that setting the key to NO still selects the system log.
  return defaults && defaults->objectForKey(kUseSystemLogDefaultsKey);
}

void forgetSystemLogDecision() {
  std::lock_guard lock(systemLogDecision().mutex);
  systemLogDecision().useSystemLog.reset();
}

}  // namespace HB::Logging

Ref<HBLogger> hb_logger() {
  const Ref<NSMutableDictionary> dictionary = NSThread::currentThread()->threadDictionary();
  if (Ref<HBLogger> logger = dictionary->objectForKey(kThreadDictionaryKey).as<HBLogger>()) return logger;
  Ref<HBLogger> logger = makeLogger();
  dictionary->setObjectForKey(logger, Id(kThreadDictionaryKey));
  return logger;
}

void hb_logv(const QString& format, const NSFormatArguments& arguments) {
  const QString text = NS::stringWithFormatArguments(format, arguments);
  hb_logger()->logText(text);
}

void hb_log_push() { hb_logger()->push(); }
void hb_log_pop() { hb_logger()->pop(); }
void hb_log_setBrackets(bool addBrackets) { hb_logger()->setAddBracketsAroundInsets(addBrackets); }
QString hb_log_inset() { return hb_logger()->insetString(); }

void HBLogSetLoggerCreationBlock(HBLoggerCreationBlock block) {
  auto copy = block ? std::make_shared<const HBLoggerCreationBlock>(std::move(block)) : nullptr;
  std::shared_ptr<const HBLoggerCreationBlock> previous;
  {
    std::lock_guard lock(creationBlockSlot().mutex);
    previous = std::exchange(creationBlockSlot().block, std::move(copy));
  }
  // `previous` is released here, outside the lock: what the old block captured may log.
}

QString HBLogToString(HB::FunctionRef<void()> block) {
  if (!block) return u""_qs;
  const Ref<NSMutableDictionary> dictionary = NSThread::currentThread()->threadDictionary();
  const Id previous = dictionary->objectForKey(kThreadDictionaryKey);
  const Ref<HBStringLogger> logger = HBStringLogger::alloc();
  dictionary->setObjectForKey(logger, Id(kThreadDictionaryKey));
  HB::ScopeExit restore([&] {
    if (previous) {
      dictionary->setObjectForKey(previous, Id(kThreadDictionaryKey));
    } else {
      dictionary->removeObjectForKey(kThreadDictionaryKey);
    }
  });
  block();
  return logger->result();
}
