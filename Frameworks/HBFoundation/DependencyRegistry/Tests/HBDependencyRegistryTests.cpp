// HBDependencyRegistry: registering, replacing and removing providers, requests, and the
// assertion for a name without a provider.
#include "HBFoundation/DependencyRegistry/HBDependencyRegistry.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

using HB::Testing::raisedName;

namespace {

TEST(HBDependencyRegistry, ProvidersAreReplacedAndRemoved) {
  const Ref<HBDependencyRegistry> registry = HBDependencyRegistry::alloc()->init();
  registry->registerDependencyNamedProvider(u"clock"_qs, [](const Id&, const Id&) { return Id(u"first"_qs); });
  registry->registerDependencyNamedProvider(u"clock"_qs, [](const Id&, const Id&) { return Id(u"second"_qs); });
  EXPECT_EQ(NS::description(registry->requestDependencyNamedWithParamtersForRequester(u"clock"_qs, nullptr, nullptr)),
            u"second"_qs);
  registry->registerDependencyNamedProvider(u"clock"_qs, nullptr);
  EXPECT_FALSE(registry->dependencyProviderForName(u"clock"_qs));
  EXPECT_TRUE(HBDependencyRegistry::sharedRegistry());
  EXPECT_EQ(HBDependencyRegistry::sharedRegistry(), HBDependencyRegistry::sharedRegistry());
}

TEST(HBDependencyRegistry, ProvidersGetRequesterAndParametersAndMayRequestMore) {
  const Ref<HBDependencyRegistry> registry = HBDependencyRegistry::alloc()->init();
  registry->registerDependencyNamedProvider(u"base"_qs, [](const Id&, const Id& parameters) {
    return NSNumber::numberWithInteger(NS::unbox<int64_t>(parameters) * 2);
  });
  // Providers run outside the registry's queue, so one may ask the registry again.
  registry->registerDependencyNamedProvider(u"derived"_qs, [registry](const Id& requester, const Id& parameters) {
    const Id base = registry->requestDependencyNamedWithParamtersForRequester(u"base"_qs, parameters, requester);
    return Id(NS::description(requester) + u":"_qs + NS::description(base));
  });
  EXPECT_EQ(NS::description(registry->requestDependencyNamedWithParamtersForRequester(
                u"derived"_qs, NSNumber::numberWithInteger(21), Id(u"asker"_qs))),
            u"asker:42"_qs);
  registry->registerDependencyNamedProvider(u"derived"_qs, nullptr);  // breaks the cycle of the capture
}

TEST(HBDependencyRegistry, AMissingProviderIsAProgrammingError) {
  const Ref<HBDependencyRegistry> registry = HBDependencyRegistry::alloc()->init();
  QString reason;
  try {
    registry->requestDependencyNamedWithParamtersForRequester(u"nothing"_qs, nullptr, nullptr);
  } catch (const HB::ExceptionBox& box) {
    EXPECT_EQ(box.exception()->name(), NSInternalInconsistencyException.string());
    reason = box.exception()->reason();
  }
  EXPECT_TRUE(reason.contains(u"No provider registered for dependency nothing"_qs)) << reason.toStdString();
  EXPECT_TRUE(reason.contains(u"requestDependencyNamed:withParamters:forRequester:"_qs)) << reason.toStdString();
  EXPECT_TRUE(reason.contains(u"HBDependencyRegistry:"_qs)) << reason.toStdString();
}

}  // namespace
