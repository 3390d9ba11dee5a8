// NSValueTransformer: the registry by name, the built-in transformers and the secure archive
// transformer's refusals.
#include "HBFoundation/Platform/Foundation/NSValueTransformer.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSecureUnarchiveFromDataTransformer.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Found by its class name without being registered.
class TransformerTestUppercase : public NSValueTransformer {
  HB_OBJECT(TransformerTestUppercase, NSValueTransformer)
public:
  struct ClassMethods : NSValueTransformer::ClassMethods {
    NSClass* transformedValueClass() const override { return NSString::classObject(); }
    bool allowsReverseTransformation() const override { return false; }
  };
  Id transformedValue(const Id& value) override {
    const Ref<NSString> string = value.as<NSString>();
    return string ? Id(string->string().toUpper()) : Id();
  }

protected:
  TransformerTestUppercase() = default;
};

// Allows URLs only at the top.
class TransformerTestURLsOnly : public NSSecureUnarchiveFromDataTransformer {
  HB_OBJECT(TransformerTestURLsOnly, NSSecureUnarchiveFromDataTransformer)
public:
  struct ClassMethods : NSSecureUnarchiveFromDataTransformer::ClassMethods {
    Ref<NSArray> allowedTopLevelClasses() const override { return NSArray::of({Id(NSURL::classObject())}); }
  };

protected:
  TransformerTestURLsOnly() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(TransformerTestUppercase, NSValueTransformer) {}
HB_IMPLEMENT_CLASS(TransformerTestURLsOnly, NSSecureUnarchiveFromDataTransformer) {}

namespace {

TEST(NSValueTransformer, BuiltInsAnswerUnderThePlatformsNames) {
  struct Row {
    const char* name;
    Id in;
    bool out;
    bool reversible;
  };
  const Row rows[] = {
      {"NSNegateBoolean", NSNumber::yes(), false, true},
      {"NSNegateBoolean", NS::box(int64_t(0)), true, true},
      {"NSNegateBoolean", Id(), true, true},
      {"NSIsNil", Id(), true, false},
      {"NSIsNil", Id(u""_qs), false, false},
      {"NSIsNotNil", Id(u""_qs), true, false},
      {"NSIsNotNil", Id(), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " of " + NS::description(row.in).toStdString());
    const Ref<NSValueTransformer> transformer = NSValueTransformer::valueTransformerForName(QString::fromUtf8(row.name));
    ASSERT_TRUE(transformer);
    EXPECT_TRUE(NS::isEqual(transformer->transformedValue(row.in), NSNumber::numberWithBool(row.out)));
    EXPECT_EQ(transformer->allowsReverseTransformation(), row.reversible);
    EXPECT_EQ(transformer->transformedValueClass(), NSNumber::classObject());
  }
  EXPECT_TRUE(NS::isEqual(NSValueTransformer::valueTransformerForName(NSNegateBooleanTransformerName)
                              ->reverseTransformedValue(NSNumber::no()),
                          NSNumber::yes()));
  EXPECT_EQ(HB::Testing::raisedName([] {
              NSValueTransformer::valueTransformerForName(NSIsNilTransformerName)->reverseTransformedValue(Id());
            }),
            NSInternalInconsistencyException.string());
}

TEST(NSValueTransformer, RegistryByNameAndByClassName) {
  const Ref<NSValueTransformer> identity = NSValueTransformer::alloc()->init();
  NSValueTransformer::setValueTransformerForName(identity, u"TestIdentity"_qs);
  EXPECT_EQ(NSValueTransformer::valueTransformerForName(u"TestIdentity"_qs), identity);
  EXPECT_TRUE(NSValueTransformer::valueTransformerNames()->containsObject(u"TestIdentity"_qs));
  EXPECT_TRUE(NSValueTransformer::valueTransformerNames()->containsObject(u"NSSecureUnarchiveFromData"_qs));
  NSValueTransformer::setValueTransformerForName(nullptr, u"TestIdentity"_qs);
  EXPECT_FALSE(NSValueTransformer::valueTransformerForName(u"TestIdentity"_qs));

  // A transformer class is made once and then kept under its name.
  const Ref<NSValueTransformer> byClass = NSValueTransformer::valueTransformerForName(u"TransformerTestUppercase"_qs);
  ASSERT_TRUE(byClass);
  EXPECT_EQ(NSValueTransformer::valueTransformerForName(u"TransformerTestUppercase"_qs), byClass);
  EXPECT_TRUE(NS::isEqual(byClass->transformedValue(u"abc"_qs), u"ABC"_qs));
  EXPECT_EQ(byClass->transformedValueClass(), NSString::classObject());
  // Names of other classes, or of none, give nothing.
  EXPECT_FALSE(NSValueTransformer::valueTransformerForName(u"NSArray"_qs));
  EXPECT_FALSE(NSValueTransformer::valueTransformerForName(u"NoSuchTransformer"_qs));
  EXPECT_FALSE(NSValueTransformer::valueTransformerForName(QString()));
}

TEST(NSSecureUnarchiveFromDataTransformer, ArchivesBothWaysWithinTheAllowedClasses) {
  const Ref<NSValueTransformer> transformer =
      NSValueTransformer::valueTransformerForName(NSSecureUnarchiveFromDataTransformerName);
  ASSERT_TRUE(transformer.as<NSSecureUnarchiveFromDataTransformer>());
  const Ref<NSDictionary> value = NSDictionary::of({{u"k"_qs, NSArray::of({NS::box(1.5), u"v"_qs})}});
  const Id data = transformer->reverseTransformedValue(value);
  ASSERT_TRUE(data.as<NSData>());
  EXPECT_TRUE(NS::isEqual(transformer->transformedValue(data), value));
  EXPECT_FALSE(transformer->reverseTransformedValue(Id()));
  EXPECT_FALSE(transformer->reverseTransformedValue(Id(NSObject::alloc()->init())));  // cannot be archived
  EXPECT_FALSE(transformer->transformedValue(Id()));
  EXPECT_FALSE(transformer->transformedValue(u"not data"_qs));
  EXPECT_FALSE(transformer->transformedValue(NSData::dataWithData(QByteArray("bplist00 damaged"))));

  // A subclass narrows the classes: the dictionary is refused, a URL passes.
  const Ref<NSValueTransformer> urlsOnly = TransformerTestURLsOnly::alloc()->init();
  EXPECT_FALSE(urlsOnly->transformedValue(data));
  const Ref<NSURL> url = NSURL::URLWithString(u"https://example.org/x"_qs);
  EXPECT_TRUE(NS::isEqual(urlsOnly->transformedValue(urlsOnly->reverseTransformedValue(url)), url));
}

}  // namespace
