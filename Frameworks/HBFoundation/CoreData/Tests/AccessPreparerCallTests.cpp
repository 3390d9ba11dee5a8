// AccessPreparerCall: nesting through the context and the report of runaway recursion.
#include "HBFoundation/CoreData/AccessPreparerCall.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDependency.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An activity whose "parentActivity_" the report shows.
class PreparedActivity : public HBManagedObject {
  HB_OBJECT(PreparedActivity, HBManagedObject)
public:
  Id parentActivity_() { return parent; }
  Id parent;

protected:
  PreparedActivity() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(PreparedActivity, HBManagedObject) {
  HB_METHOD(b, "parentActivity_", PreparedActivity, parentActivity_);
}

namespace {

class AccessPreparerCallTest : public ::testing::Test {
protected:
  Ref<HBManagedObjectContext> context = HBManagedObjectContext::alloc();
  Ref<HBDerivedPropertyDependency> dependency = HBDerivedPropertyDependency::alloc()->initWithProperty(nullptr);
  Ref<PreparedActivity> object = PreparedActivity::alloc();

  // Nests `depth` calls, then runs `innermost` inside them.
  void nest(int depth, const std::function<void()>& innermost) {
    if (depth == 0) return innermost();
    AccessPreparerCall call(dependency.get(), object.get(), context.get());
    nest(depth - 1, innermost);
  }
};

TEST_F(AccessPreparerCallTest, CallsLinkThroughTheContextAndUnlinkOnLeaving) {
  {
    AccessPreparerCall outer(dependency.get(), object.get(), context.get());
    EXPECT_EQ(outer.depth, 0);
    EXPECT_EQ(context->currentAccessPreparerCall(), &outer);
    {
      AccessPreparerCall inner(dependency.get(), object.get(), context.get());
      EXPECT_EQ(inner.depth, 1);
      EXPECT_EQ(inner.previous, &outer);
      EXPECT_EQ(context->currentAccessPreparerCall(), &inner);
    }
    EXPECT_EQ(context->currentAccessPreparerCall(), &outer);
  }
  EXPECT_EQ(context->currentAccessPreparerCall(), nullptr);
  // Without a context nothing is linked.
  AccessPreparerCall alone(dependency.get(), object.get(), nullptr);
  EXPECT_EQ(alone.depth, 0);
  EXPECT_EQ(alone.previous, nullptr);
}

TEST_F(AccessPreparerCallTest, FiveHundredOneNestedCallsPassAndTheNextReportsDeepRecursion) {
  int deepest = -1;
  nest(501, [&] { deepest = context->currentAccessPreparerCall()->depth; });
  EXPECT_EQ(deepest, 500);
  EXPECT_EQ(context->currentAccessPreparerCall(), nullptr);

  QString reason;
  try {
    nest(502, [] { FAIL() << "the 502nd call must not run"; });
  } catch (const HB::ExceptionBox& box) {
    EXPECT_EQ(box.name(), NSInternalInconsistencyException.string());
    reason = box.reason();
  }
  EXPECT_TRUE(reason.startsWith(u"Deep recursion in access preparation: "_qs)) << reason.toStdString();
  // Every call left its scope while the report unwound.
  EXPECT_EQ(context->currentAccessPreparerCall(), nullptr);
}

TEST_F(AccessPreparerCallTest, ChainShowsACycleAtBothEndsWithParents) {
  const Ref<PreparedActivity> other = PreparedActivity::alloc();
  other->parent = object;
  AccessPreparerCall first(dependency.get(), object.get(), context.get());
  AccessPreparerCall second(dependency.get(), other.get(), context.get());
  AccessPreparerCall third(dependency.get(), object.get(), context.get());
  const QString chain = AccessPreparerCall::chainDescription(&third);
  // Both support "parentActivity_"; the outer one has no parent.
  const auto entry = [](const Ref<PreparedActivity>& activity, const Id& parent) {
    return QStringLiteral("PreparedActivity<0x%1>.").arg(quintptr(activity.get()), 0, 16) +
           QStringLiteral(" (parent:<0x%1>)").arg(quintptr(parent.get()), 0, 16);
  };
  const QString expected = entry(object, nullptr) + u" -> "_qs + entry(other, object) + u" -> "_qs + entry(object, nullptr);
  EXPECT_EQ(chain, expected);
}

}  // namespace
