// NSObject: reference counting, dealloc order, weak references and associated objects.
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::vector<QString> gEvents;

class TestTracked : public NSObject {
  HB_OBJECT(TestTracked, NSObject)
public:
  Ref<TestTracked> initWithName(const QString& name) {
    name_ = name;
    return this;
  }
  Ref<TestTracked> initRefusing() { return nullptr; }
  WeakRef<TestTracked> weakSelfDuringDealloc;
  Id keptDuringDealloc;

protected:
  TestTracked() = default;
  void dealloc() override {
    gEvents.push_back(QStringLiteral("dealloc ") + name_);
    weakSelfDuringDealloc = WeakRef<TestTracked>(this);  // forming a weak ref now stores nil
    Ref<TestTracked> again(this);                        // a retain inside dealloc cannot free twice
    super::dealloc();
  }

private:
  QString name_;
};

HB_IMPLEMENT_CLASS(TestTracked, NSObject) {}

// An object of exactly the asked class is recognised by its class, anything else by the
// dynamic cast: both must give the object itself or nil, never another pointer.
TEST(NSObject, CheckedCastsGiveTheObjectOrNil) {
  const Id plain = NSString::stringWithString(u"a"_qs);
  const Id mutableString = NSMutableString::stringWithString(u"b"_qs);
  const Id number = NSNumber::numberWithInt(1);
  EXPECT_EQ(plain.as<NSString>().get(), plain.get());
  EXPECT_FALSE(plain.as<NSMutableString>());
  EXPECT_EQ(mutableString.as<NSString>().get(), mutableString.get());  // a subclass
  EXPECT_EQ(mutableString.as<NSMutableString>().get(), mutableString.get());
  EXPECT_FALSE(number.as<NSString>());
  EXPECT_FALSE(Id().as<NSString>());
  EXPECT_EQ(HB::objectCast<const NSNumber>(static_cast<const NSObject*>(number.get())), number.get());
  EXPECT_EQ(HB::objectCast<const NSNumber>(static_cast<const NSObject*>(nullptr)), nullptr);
  // Protocols have no class of their own and take the cast.
  EXPECT_EQ(HB::objectCast<NSCopying>(plain.get()), dynamic_cast<NSCopying*>(plain.get()));
  EXPECT_TRUE(HB::objectCast<NSCopying>(plain.get()));
}

TEST(NSObject, LastReleaseRunsDeallocOnceAndInitRefusalFreesTheObject) {
  gEvents.clear();
  {
    Ref<TestTracked> a = TestTracked::alloc()->initWithName(u"a"_qs);
    EXPECT_EQ(a->retainCount(), 1u);
    Ref<TestTracked> b = a;
    EXPECT_EQ(a->retainCount(), 2u);
  }
  EXPECT_EQ(gEvents, std::vector<QString>{u"dealloc a"_qs});
  gEvents.clear();
  EXPECT_FALSE(TestTracked::alloc()->initRefusing());
  EXPECT_EQ(gEvents, std::vector<QString>{u"dealloc "_qs});
}

TEST(NSObject, WeakReferenceZeroesWhenTheObjectGoes) {
  WeakRef<TestTracked> weak;
  {
    Ref<TestTracked> a = TestTracked::alloc()->initWithName(u"w"_qs);
    weak = a;
    EXPECT_EQ(weak.lock(), a);
    WeakRef<TestTracked> copy = weak;
    EXPECT_EQ(copy.lock(), a);
  }
  EXPECT_FALSE(weak.lock());
  EXPECT_FALSE(weak.isEmpty());
  EXPECT_TRUE(WeakRef<TestTracked>().isEmpty());
}

TEST(NSObject, WeakLoadsRaceWithTheLastReleaseSafely) {
  // Many threads load a weak reference while the owner drops the last strong one; every load
  // gives either a live object or nil, never a freed one.
  for (int round = 0; round < 200; ++round) {
    Ref<TestTracked> a = TestTracked::alloc()->initWithName(u"r"_qs);
    WeakRef<TestTracked> weak(a);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        while (!go) {
        }
        for (int i = 0; i < 50; ++i) {
          if (Ref<TestTracked> strong = weak.lock()) EXPECT_GE(strong->retainCount(), 1u);
        }
      });
    }
    go = true;
    a.reset();
    for (auto& t : threads) t.join();
    EXPECT_FALSE(weak.lock());
  }
}

TEST(NSObject, AssociatedObjectsFollowTheirPolicyAndGoAfterDealloc) {
  static const HBAssociationKey kStrong{"test.strong"}, kWeak{"test.weak"}, kCopy{"test.copy"};
  gEvents.clear();
  Ref<TestTracked> owner = TestTracked::alloc()->initWithName(u"owner"_qs);
  {
    Ref<TestTracked> held = TestTracked::alloc()->initWithName(u"held"_qs);
    Ref<TestTracked> weakly = TestTracked::alloc()->initWithName(u"weakly"_qs);
    NS::setAssociatedObject(owner.get(), &kStrong, held, NSAssociationRetainNonatomic);
    NS::setAssociatedObject(owner.get(), &kWeak, weakly, NSAssociationAssign);
    Ref<NSMutableString> text = NSMutableString::stringWithString(u"abc"_qs);
    NS::setAssociatedObject(owner.get(), &kCopy, text, NSAssociationCopyNonatomic);
    text->appendString(u"d"_qs);
  }
  EXPECT_TRUE(NS::associatedObject(owner.get(), &kStrong));
  EXPECT_FALSE(NS::associatedObject(owner.get(), &kWeak));  // not retained: gone already
  EXPECT_EQ(NS::description(NS::associatedObject(owner.get(), &kCopy)), u"abc"_qs);
  NS::setAssociatedObject(owner.get(), &kCopy, nullptr, NSAssociationRetain);
  EXPECT_FALSE(NS::associatedObject(owner.get(), &kCopy));
  owner.reset();
  EXPECT_EQ(gEvents, (std::vector<QString>{u"dealloc weakly"_qs, u"dealloc owner"_qs, u"dealloc held"_qs}));
}

TEST(NSObject, PerformReachesRegisteredMethodsAndRaisesForUnknownSelectors) {
  Ref<TestTracked> a = TestTracked::alloc()->initWithName(u"p"_qs);
  EXPECT_FALSE(a->respondsToSelector(HB_SEL("frobnicate")));
  EXPECT_EQ(a->methodArity(HB_SEL("frobnicate")), -1);
  try {
    a->perform(HB_SEL("frobnicate"));
    FAIL() << "no exception";
  } catch (const HB::ExceptionBox& e) {
    EXPECT_EQ(e.name(), NSInvalidArgumentException);
    EXPECT_TRUE(e.reason().contains(u"unrecognized selector"_qs));
  }
  EXPECT_TRUE(a->isKindOfClass(NSObject::classObject()));
  EXPECT_FALSE(a->isMemberOfClass(NSObject::classObject()));
  EXPECT_EQ(a->className(), u"TestTracked"_qs);
}

}  // namespace
