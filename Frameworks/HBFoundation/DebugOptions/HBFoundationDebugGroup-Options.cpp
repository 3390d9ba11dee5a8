// HBFoundationDebugGroup(Options): the switches and actions this framework declares.
#include "HBFoundation/DebugOptions/HBFoundationDebugGroup.h"

#include "HBFoundation/DebugOptions/HBDebugActionBlockOption.h"
#include "HBFoundation/DebugOptions/HBDebugSwitchOption.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cstdlib>

HB_DEBUG_SWITCH(HBRobustlyPerformLogRetries, false);
HB_DEBUG_SWITCH(HBDisablePrefetching, false);
HB_DEBUG_SWITCH(HBStyleBypassCache, false);
HB_DEBUG_SWITCH(HBEnableSignPosts, false);
HB_DEBUG_SWITCH(HBTreeControllerTraceOrphanation, false);

namespace {

// No code here reads it: it exists so that the option stores the user-interface framework's
// switch of the same name, under the same key.
HB_DEBUG_SWITCH(HBAppKitLogTrustHandlerAlertPresentation, false);

struct SwitchDeclaration {
  const char* propertyName;
  const char* title;
  std::atomic<bool>* target;
};

void raiseTestException() {
  NSException::raise(NSInternalInconsistencyException.string(), u"Test Exception"_qs);
}

}  // namespace

HB_ON_LOAD {
  auto& group = meta<HBFoundationDebugGroup>();
  static const SwitchDeclaration switches[] = {
      {"HBRobustlyPerformLogRetries", "Log retries in -robustlyPerform:toURL:error", &HBRobustlyPerformLogRetries},
      {"HBAppKitLogTrustHandlerAlertPresentation", "Log TrustHandler alert presentation",
       &HBAppKitLogTrustHandlerAlertPresentation},
      {"HBDisablePrefetching", "Disable pre-fetching", &HBDisablePrefetching},
      {"HBErrorLogStackTraceInUserInfo", "Add stracktrace to error userInfo", &HBErrorLogStackTraceInUserInfo},
      {"HBStyleBypassCache", "Bypass cache for colors and gradients", &HBStyleBypassCache},
      {"HBEnableSignPosts", "Enable sign posts (at next launch)", &HBEnableSignPosts},
      {"HBTreeControllerTraceOrphanation", "Trace Orphanation", &HBTreeControllerTraceOrphanation},
  };
  for (const SwitchDeclaration& declaration : switches) {
    const QString name = QString::fromUtf8(declaration.propertyName);
    group.addDeclaringOperation(name, [declaration, name](HBDebugOptionGroup* g) {
      g->addOptionWithPropertyName(
          HBDebugSwitchOption::alloc()->initWithTitleToolTipBooleanTargetDefaultValueDefaultsKeySuffixObserveUserDefaults(
              QString::fromUtf8(declaration.title), u""_qs, declaration.target, false, name, false),
          name);
    });
  }

  const auto addAction = [&group](const QString& operation, const QString& title, std::function<void()> action) {
    group.addDeclaringOperation(operation, [title, action](HBDebugOptionGroup* g) {
      g->addOption(HBDebugActionBlockOption::alloc()->initWithTitleToolTipActionBlock(title, u""_qs, action));
    });
  };
  addAction(u"RaiseException"_qs, u"Raise Exception"_qs, [] { raiseTestException(); });
  // An exception escaping a dispatched block ends the process, which is what this checks.
  addAction(u"RaiseExceptionOnNonMainThread"_qs, u"Raise Exception On Non-Main Thread"_qs,
            [] { dispatch::Queue::global()->async([] { raiseTestException(); }); });
  // Ends the process abnormally so that the crash handler writes its report.
  addAction(u"CreateCrash"_qs, u"Create Crash"_qs, [] { std::abort(); });
  addAction(u"CreateCrashWithInformation"_qs, u"Create Crash with information"_qs, [] {
    HBNoteInCrashReportForPerformingBlock(u"Something bad happened"_qs,
                                          [] { (void)NSArray::array()->objectAtIndex(2); });
  });
}
