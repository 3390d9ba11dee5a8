// HBDependencyRegistry: the process-wide registry of named providers through which a
// component obtains a collaborator by name.
#pragma once

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QHash>
#include <QString>

#include <functional>
#include <unordered_map>



// (requester, parameters) → the dependency.
using HBDependencyProvider = std::function<Id(const Id& requester, const Id& parameters)>;

// The table is touched only on the serial queue "HBDependencyRegistry"; providers run on the
// requesting thread outside it, so a provider may itself request dependencies. Any thread.
class HBDependencyRegistry : public NSObject {
  HB_OBJECT(HBDependencyRegistry, NSObject)
public:
  static Ref<HBDependencyRegistry> sharedRegistry();  // made once, kept for the process

  Ref<HBDependencyRegistry> init();
  // Replaces any provider of that name; an empty provider removes the name.
  void registerDependencyNamedProvider(const QString& name, HBDependencyProvider provider);
  HBDependencyProvider dependencyProviderForName(const QString& name);  // empty when none
  // The provider's answer. Without a provider, a programming error reported through the
  // current assertion handler ("No provider registered for dependency %@"), which raises
  // NSInternalInconsistencyException by default; a handler that returns gets nil.
  Id requestDependencyNamedWithParamtersForRequester(const QString& name, const Id& parameters,
                                                     const Id& requester);

protected:
  HBDependencyRegistry() = default;

private:
  Ref<HBSerialDispatchQueue> queue_;
  std::unordered_map<QString, HBDependencyProvider> providers_;  // only on queue_
};
