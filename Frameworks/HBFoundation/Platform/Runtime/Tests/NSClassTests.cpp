// NSClass: method and property tables, boxing through thunks, class-level operations,
// run-time additions and the registries.
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class TestShapeProtocol {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~TestShapeProtocol() = default;
  virtual double area() = 0;
};
HB_PROTOCOL(TestShapeProtocol, "TestShape");

enum TestColor : int32_t { TestColorRed = 0, TestColorBlue = 2 };

class TestShape : public NSObject, virtual public TestShapeProtocol {
  HB_OBJECT(TestShape, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    virtual QString kindName() { return u"shape"_qs; }
    QString describeClass() const { return self()->name(); }
    bool resolveInstanceMethod(SEL selector) override {
      if (NSStringFromSelector(selector) != u"dynamicAnswer"_qs) return false;
      self()->addMethod(selector, {0, [](NSObject*, std::span<const Id>) { return NS::box(42); }});
      return true;
    }
  };
  double area() override { return 0; }
  QString title() const { return title_; }
  void setTitle(const QString& t) { title_ = t; }
  int64_t sides() const { return sides_; }
  void setSides(int64_t n) { sides_ = n; }
  TestColor color() const { return color_; }
  void setColor(TestColor c) { color_ = c; }
  double scaledAreaByRounded(double factor, bool rounded) {
    const double a = area() * factor;
    return rounded ? double(int64_t(a + 0.5)) : a;
  }
  Ref<TestShape> biggerOf(const Ref<TestShape>& other) { return other && other->area() > area() ? other : this; }

protected:
  TestShape() = default;

private:
  QString title_;
  int64_t sides_ = 0;
  TestColor color_ = TestColorRed;
};

class TestSquare : public TestShape {
  HB_OBJECT(TestSquare, TestShape)
public:
  struct ClassMethods : TestShape::ClassMethods {
    QString kindName() override { return u"square"_qs; }
  };
  double area() override { return side * side; }
  double side = 2;

protected:
  TestSquare() = default;
};

HB_IMPLEMENT_CLASS(TestShape, NSObject) {
  b.adopts(TestShapeProtocol::protocolObject());
  b.property("title", &TestShape::title, &TestShape::setTitle);
  b.property("sides", &TestShape::sides, &TestShape::setSides);
  b.property("color", &TestShape::color, &TestShape::setColor);
  HB_METHOD(b, "scaledAreaBy:rounded:", TestShape, scaledAreaByRounded);
  HB_METHOD(b, "biggerOf:", TestShape, biggerOf);
  HB_MARKER(b, "titleUsesDelayedFlushing");
  HB_CLASS_METHOD(b, "describeClass", TestShape, describeClass);
}
HB_IMPLEMENT_CLASS(TestSquare, TestShape) {}

TEST(NSClass, ClassTreeRegistryAndProtocols) {
  NSClass* square = TestSquare::classObject();
  EXPECT_EQ(square->superclass(), TestShape::classObject());
  EXPECT_TRUE(square->isSubclassOfClass(NSObject::classObject()));
  EXPECT_FALSE(TestShape::classObject()->isSubclassOfClass(square));
  EXPECT_EQ(NSClassFromString(u"TestSquare"_qs), square);
  EXPECT_EQ(NSClassFromString(u"NoSuchClass"_qs), nullptr);
  const std::vector<NSClass*> classes = NSCopyClassList();
  EXPECT_NE(std::find(classes.begin(), classes.end(), square), classes.end());
  EXPECT_NE(std::find(classes.begin(), classes.end(), NSObject::classObject()), classes.end());
  EXPECT_TRUE(square->conformsToProtocol(NSProtocolFromString(u"TestShape"_qs)));
  EXPECT_FALSE(NSObject::classObject()->conformsToProtocol(TestShapeProtocol::protocolObject()));
  Id made = square->createInstance();
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->isMemberOfClass(square));
}

TEST(NSClass, PerformConvertsArgumentsAndResultsThroughBoxing) {
  Ref<TestSquare> sq = TestSquare::alloc();
  sq->side = 3;
  EXPECT_EQ(sq->methodArity(HB_SEL("scaledAreaBy:rounded:")), 2);
  EXPECT_DOUBLE_EQ(sq->perform<double>(HB_SEL("scaledAreaBy:rounded:"), 0.55, true), 5.0);  // 4.95 rounded
  EXPECT_DOUBLE_EQ(sq->perform<double>(HB_SEL("scaledAreaBy:rounded:"), 1, false), 9.0);   // int → double
  Ref<TestShape> other = TestSquare::alloc();
  EXPECT_EQ(sq->perform<Ref<TestShape>>(HB_SEL("biggerOf:"), other), Ref<TestShape>(sq));
  EXPECT_TRUE(sq->respondsToSelector(HB_SEL("titleUsesDelayedFlushing")));
  EXPECT_FALSE(sq->perform(HB_SEL("titleUsesDelayedFlushing")));
  // A wrong argument count is a programming error.
  EXPECT_THROW(sq->perform(HB_SEL("biggerOf:")), HB::ExceptionBox);
}

TEST(NSClass, PropertyRowsBoxScalarsStringsAndEnums) {
  Ref<TestSquare> sq = TestSquare::alloc();
  const NSPropertyDescriptor* title = TestSquare::classObject()->propertyWithName(u"title"_qs);
  const NSPropertyDescriptor* sides = TestSquare::classObject()->propertyWithName(u"sides"_qs);
  const NSPropertyDescriptor* color = TestSquare::classObject()->propertyWithName(u"color"_qs);
  ASSERT_TRUE(title && sides && color);
  EXPECT_TRUE(title->isString);
  EXPECT_EQ(sides->scalarType, 'q');
  EXPECT_EQ(color->scalarType, 'q');
  title->set(sq.get(), u"Box"_qs);
  sides->set(sq.get(), NS::box(4));
  color->set(sq.get(), NS::box(2));
  EXPECT_EQ(sq->title(), u"Box"_qs);
  EXPECT_EQ(sq->sides(), 4);
  EXPECT_EQ(sq->color(), TestColorBlue);
  EXPECT_TRUE(NS::isEqual(sides->get(sq.get()), NS::box(4.0)));
  EXPECT_EQ(NS::description(title->get(sq.get())), u"Box"_qs);
  EXPECT_FALSE(TestShape::classObject()->propertyWithName(u"missing"_qs));
}

TEST(NSClass, ClassMethodsBelongToTheReceivingClass) {
  EXPECT_EQ(meta<TestShape>().kindName(), u"shape"_qs);
  EXPECT_EQ(meta<TestSquare>().kindName(), u"square"_qs);
  EXPECT_EQ(meta<TestSquare>().self(), TestSquare::classObject());
  // A class method found by selector runs with the receiving class as self.
  NSClass* square = TestSquare::classObject();
  EXPECT_TRUE(square->respondsToSelector(HB_SEL("describeClass")));
  EXPECT_EQ(square->perform<QString>(HB_SEL("describeClass")), u"TestSquare"_qs);
  EXPECT_FALSE(square->instancesRespondToSelector(HB_SEL("describeClass")));
}

TEST(NSClass, TablesChangeAtRunTime) {
  Ref<TestSquare> sq = TestSquare::alloc();
  // Resolution on a miss publishes an entry once.
  EXPECT_EQ(sq->perform<int64_t>(HB_SEL("dynamicAnswer")), 42);
  EXPECT_FALSE(sq->respondsToSelector(HB_SEL("otherDynamicAnswer")));
  // Added and exchanged entries.
  NSClass* square = TestSquare::classObject();
  square->addMethod(HB_SEL("one"), {0, [](NSObject*, std::span<const Id>) { return NS::box(1); }});
  square->addMethod(HB_SEL("two"), {0, [](NSObject*, std::span<const Id>) { return NS::box(2); }});
  ASSERT_TRUE(square->exchangeMethods(HB_SEL("one"), HB_SEL("two")));
  EXPECT_EQ(sq->perform<int64_t>(HB_SEL("one")), 2);
  EXPECT_EQ(sq->perform<int64_t>(HB_SEL("two")), 1);
  EXPECT_FALSE(square->exchangeMethods(HB_SEL("one"), HB_SEL("missing")));
  // Own entries come back in registration order.
  QStringList names;
  TestShape::classObject()->enumerateMethods([&](SEL s, const NSMethodEntry&, bool&) { names << NSStringFromSelector(s); });
  EXPECT_EQ(names, (QStringList{u"scaledAreaBy:rounded:"_qs, u"biggerOf:"_qs, u"titleUsesDelayedFlushing"_qs}));
  EXPECT_THROW(TestSquare::classObject()->copyMethod(HB_SEL("one"), HB_SEL("uno"), TestShape::classObject()),
               HB::ExceptionBox);
}

TEST(NSClass, SelectorNamingRule) {
  static_assert(HB::selectorMatchesMemberName("localizedStringForKey:value:", "localizedStringForKeyValue"));
  static_assert(HB::selectorMatchesMemberName("delete:", "delete_"));
  static_assert(HB::selectorMatchesMemberName("count:", "count_"));
  static_assert(!HB::selectorMatchesMemberName("count:", "Count"));
  static_assert(!HB::selectorMatchesMemberName("setTitle:", "settitle"));
  EXPECT_EQ(HB::memberNameForSelector(u"addObserver:forKeyPath:options:context:"_qs),
            u"addObserverForKeyPathOptionsContext"_qs);
  EXPECT_EQ(NSSelectorFromString(u"a:b:"_qs), HB_SEL("a:b:"));
  EXPECT_EQ(HB_SEL("a:b:")->colonCount, 2);
  EXPECT_EQ(NSSelectorFromString(QString()), nullptr);
}

}  // namespace
