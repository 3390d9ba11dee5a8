// HBRect: the text form and its parser, the stored forms with NaN components, equality at
// single precision and the order of unequal rectangles.
#include "HBFoundation/ValueTypes/HBRect.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Ref<HBRect> rect(double x, double y, double w, double h) { return HBRect::alloc()->initWithCGRect(NSMakeRect(x, y, w, h)); }

TEST(HBRect, ParsesOnlyFourParts) {
  struct Row {
    const char* name;
    const char* text;
    Ref<HBRect> expected;  // nil: no rectangle
  };
  const Row rows[] = {
      {"Plain", "1, 2, 3, 4", rect(1, 2, 3, 4)},
      {"SpacesAndTabs", " 1.5 ,\t-2,3e2 , 0 ", rect(1.5, -2, 300, 0)},
      {"NaN", "nan, 2, nan, 4", rect(NAN, 2, NAN, 4)},
      {"NotANumberIsZero", "a, 2, 3, 4", rect(0, 2, 3, 4)},
      {"ThreeParts", "1, 2, 3", nullptr},
      {"FiveParts", "1, 2, 3, 4, 5", nullptr},
      {"Empty", "", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBRect> parsed = HBRect::alloc()->initWithStringRepresentation(QString::fromUtf8(row.text));
    EXPECT_EQ(bool(parsed), bool(row.expected));
    if (row.expected) {
      EXPECT_TRUE(NS::isEqual(parsed, row.expected)) << NS::description(parsed).toStdString();
    }
  }
}

TEST(HBRect, StoredFormsKeepNaNComponents) {
  const Ref<HBRect> original = rect(10.5, -20, NAN, 300);
  const Id pList = original->pListRepresentationWithOptionsContext(nullptr, nullptr);
  EXPECT_TRUE(NS::isEqual(pList, u"10.5, -20, nan, 300"_qs));
  EXPECT_TRUE(NS::isEqual(HBRect::alloc()->initWithPListContextError(pList, nullptr, nullptr), original));

  const Ref<NSXMLElement> xml = original->XMLElementWithNameCoder(QString(), nullptr);
  EXPECT_EQ(xml->XMLString(), u"<rect x=\"10.5\" y=\"-20\" h=\"300\"/>"_qs);
  const Id decoded = HBXMLCoder::alloc()->init()->decodeObjectFromXMLElementError(xml, nullptr);
  EXPECT_TRUE(NS::isEqual(decoded, original));
  EXPECT_TRUE(std::isnan(decoded.as<HBRect>()->CGRect().size.width));

  Ref<NSError> error;
  const QByteArray archive = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(original, true, &error);
  EXPECT_TRUE(NS::isEqual(NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(HBRect::classObject(), archive, &error),
                          original));
}

TEST(HBRect, PropertyListMustBeText) {
  Ref<NSError> error;
  EXPECT_FALSE(HBRect::alloc()->initWithPListContextError(NS::box(int64_t(3)), nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), HBErrorDomain.string());
  EXPECT_EQ(error->code(), 33);
  EXPECT_EQ(error->localizedDescription(), u"Illegal rect value: 3"_qs);
  // Text of the wrong shape gives no rectangle and no error.
  Ref<NSError> none;
  EXPECT_FALSE(HBRect::alloc()->initWithPListContextError(u"1, 2, 3"_qs, nullptr, &none));
  EXPECT_FALSE(none);
}

TEST(HBRect, EqualityHashAndOrderAgree) {
  struct Row {
    const char* name;
    Ref<HBRect> a;
    Ref<HBRect> b;
    int order;
  };
  const Row rows[] = {
      {"Same", rect(1, 2, 3, 4), rect(1, 2, 3, 4), 0},
      {"SinglePrecisionNoise", rect(0.1, 2, 3, 4), rect(0.1 + 1e-12, 2, 3, 4), 0},
      {"NaNEqualsNaN", rect(NAN, 2, 3, 4), rect(NAN, 2, 3, 4), 0},
      {"FirstUnequalComponentDecides", rect(1, 2, 3, 4), rect(1, 5, 0, 0), -1},
      {"LargerIsAlsoAscending", rect(9, 2, 3, 4), rect(1, 2, 3, 4), -1},
      {"OnlyReceiverNaN", rect(NAN, 2, 3, 4), rect(1, 2, 3, 4), 1},
      {"OnlyOtherNaN", rect(1, 2, 3, 4), rect(NAN, 2, 3, 4), -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.a->compare(row.b), row.order);
    EXPECT_EQ(NS::isEqual(row.a, row.b), row.order == 0);
    if (row.order == 0) {
      EXPECT_EQ(row.a->hash(), row.b->hash());
    }
  }
  EXPECT_EQ(rect(1, 2, 3, 4)->compare(Id()), NSOrderedDescending);
}

}  // namespace
