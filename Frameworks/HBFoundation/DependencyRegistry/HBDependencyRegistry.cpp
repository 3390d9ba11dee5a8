// HBDependencyRegistry: registering, looking up and calling providers.
#include "HBFoundation/DependencyRegistry/HBDependencyRegistry.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

HB_IMPLEMENT_CLASS(HBDependencyRegistry, NSObject) {}

Ref<HBDependencyRegistry> HBDependencyRegistry::sharedRegistry() {
  static HBDependencyRegistry* const shared = [] {
    Ref<HBDependencyRegistry> made = HBDependencyRegistry::alloc()->init();
    made->retain();  // kept for the process
    return made.get();
  }();
  return shared;
}

Ref<HBDependencyRegistry> HBDependencyRegistry::init() {
  if (!super::init()) return nullptr;
  queue_ = HBDispatchQueue::serialDispatchQueueWithLabel(u"HBDependencyRegistry"_qs);
  return this;
}

void HBDependencyRegistry::registerDependencyNamedProvider(const QString& name, HBDependencyProvider provider) {
  HBDependencyProvider old;  // destroyed outside the queue: its captures may be anything
  queue_->synchronouslyDispatchBlock([&] {
    auto it = providers_.find(name);
    if (it != providers_.end()) {
      old = std::move(it->second);
      providers_.erase(it);
    }
    if (provider) providers_.emplace(name, std::move(provider));
  });
}

HBDependencyProvider HBDependencyRegistry::dependencyProviderForName(const QString& name) {
  HBDependencyProvider provider;
  queue_->synchronouslyDispatchBlock([&] {
    auto it = providers_.find(name);
    if (it != providers_.end()) provider = it->second;
  });
  return provider;
}

Id HBDependencyRegistry::requestDependencyNamedWithParamtersForRequester(const QString& name, const Id& parameters,
                                                                       const Id& requester) {
  const HBDependencyProvider provider = dependencyProviderForName(name);
  if (!provider) {
    NSAssertionHandler::currentHandler()->handleFailureInFunctionFileLineDescription(
        NS::stringWithFormat(u"-[%@ requestDependencyNamed:withParamters:forRequester:] (%@)"_qs, className(),
                             description()),
        u"DependencyRegistry/HBDependencyRegistry"_qs, __LINE__,
        NS::stringWithFormat(u"No provider registered for dependency %@"_qs, name));
    return nullptr;  // a handler that does not raise: the request does not go on
  }
  return provider(requester, parameters);
}
