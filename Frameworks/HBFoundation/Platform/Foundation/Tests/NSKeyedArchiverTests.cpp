// NSKeyedArchiver and NSKeyedUnarchiver: the archive's form, round trips, secure decoding by
// allowed classes, and damaged or hostile archives that must fail without crashing.
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiverUID.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// A value class as the system's stored values are written: secure, naming what it decodes.
class ArchiveTestShape : public NSObject, virtual public NSSecureCoding {
  HB_OBJECT(ArchiveTestShape, NSObject)
public:
  Ref<ArchiveTestShape> initWithNameSizeChild(const QString& name, double size, const Ref<ArchiveTestShape>& child) {
    if (!super::init()) return nullptr;
    name_ = name, size_ = size, child_ = child;
    return this;
  }
  Ref<ArchiveTestShape> initWithCoder(const Ref<NSCoder>& coder) {
    if (!super::init()) return nullptr;
    const Ref<NSString> name = coder->decodeObjectOfClassForKey(NSString::classObject(), u"name"_qs).as<NSString>();
    name_ = name ? name->string() : QString();
    size_ = coder->decodeDoubleForKey(u"size"_qs);
    child_ = coder->decodeObjectOfClassForKey(ArchiveTestShape::classObject(), u"child"_qs).as<ArchiveTestShape>();
    frame_ = coder->decodeRectForKey(u"frame"_qs);
    count_ = coder->decodeInt32ForKey(u"$count"_qs);
    if (coder->error()) return nullptr;
    return this;
  }
  void encodeWithCoder(const Ref<NSCoder>& coder) override {
    coder->encodeObjectForKey(name_, u"name"_qs);
    coder->encodeDoubleForKey(size_, u"size"_qs);
    coder->encodeObjectForKey(child_, u"child"_qs);
    coder->encodeRectForKey(frame_, u"frame"_qs);
    coder->encodeInt32ForKey(count_, u"$count"_qs);  // a key of the archive's own form, escaped
  }
  QString name_;
  double size_ = 0;
  Ref<ArchiveTestShape> child_;
  NSRect frame_ = NSMakeRect(1, 2.5, 30, 40);
  int32_t count_ = -7;

protected:
  ArchiveTestShape() = default;
};

// Codes itself, but does not claim secure coding.
class ArchiveTestLoose : public NSObject, virtual public NSCoding {
  HB_OBJECT(ArchiveTestLoose, NSObject)
public:
  Ref<ArchiveTestLoose> initWithCoder(const Ref<NSCoder>&) { return super::init() ? this : nullptr; }
  void encodeWithCoder(const Ref<NSCoder>&) override {}

protected:
  ArchiveTestLoose() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(ArchiveTestShape, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", ArchiveTestShape, initWithCoder);
}
HB_IMPLEMENT_CLASS(ArchiveTestLoose, NSObject) {
  b.adopts(NSCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", ArchiveTestLoose, initWithCoder);
}

namespace {

Ref<NSSet> classes(std::initializer_list<NSClass*> list) {
  std::vector<Id> boxed;
  for (NSClass* cls : list) boxed.push_back(Id(cls));
  return NSSet::setWithVector(boxed);
}

QByteArray archive(const Id& root, bool secure = true, Ref<NSError>* error = nullptr) {
  return NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(root, secure, error);
}

Id unarchive(const Ref<NSSet>& allowed, const QByteArray& data, Ref<NSError>* error = nullptr) {
  return NSKeyedUnarchiver::unarchivedObjectOfClassesFromDataError(allowed, data, error);
}

Ref<NSDictionary> plistOf(const QByteArray& data) {
  return NSPropertyListSerialization::propertyListWithDataOptionsFormatError(data, NSPropertyListMutableContainers,
                                                                              nullptr, nullptr)
      .as<NSDictionary>();
}

QByteArray binary(const Id& plist) {
  return NSPropertyListSerialization::dataWithPropertyListFormatOptionsError(plist, NSPropertyListBinaryFormat_v1_0,
                                                                             0, nullptr);
}

Id uid(uint64_t value) { return NSKeyedArchiverUID::UIDWithValue(value); }

const Ref<NSSet>& plainClasses() {
  static const Ref<NSSet> set = classes({NSArray::classObject(), NSDictionary::classObject(), NSSet::classObject(),
                                          NSString::classObject(), NSNumber::classObject(), NSDate::classObject(),
                                          NSData::classObject(), NSNull::classObject(), NSURL::classObject(),
                                          NSUUID::classObject()});
  return set;
}

TEST(NSKeyedArchiver, WritesThePlatformsArchiveForm) {
  const Id shared = u"a"_qs;
  const QByteArray data = archive(NSArray::of({shared, shared}));
  ASSERT_TRUE(data.startsWith("bplist00"));
  const Ref<NSDictionary> plist = plistOf(data);
  ASSERT_TRUE(plist);
  EXPECT_TRUE(NS::isEqual(plist->objectForKey(u"$archiver"_qs), u"NSKeyedArchiver"_qs));
  EXPECT_TRUE(NS::isEqual(plist->objectForKey(u"$version"_qs), NS::box(int64_t(100000))));
  const Ref<NSArray> objects = plist->objectForKey(u"$objects"_qs).as<NSArray>();
  ASSERT_TRUE(objects && objects->count() == 4);  // $null, the array, its one (shared) string, the class
  EXPECT_TRUE(NS::isEqual(objects->objectAtIndex(0), u"$null"_qs));
  const Ref<NSDictionary> top = plist->objectForKey(u"$top"_qs).as<NSDictionary>();
  EXPECT_TRUE(NS::isEqual(top->objectForKey(u"root"_qs), uid(1)));
  const Ref<NSDictionary> array = objects->objectAtIndex(1).as<NSDictionary>();
  EXPECT_TRUE(NS::isEqual(array->objectForKey(u"NS.objects"_qs), NSArray::of({uid(2), uid(2)})));
  const Ref<NSDictionary> classRecord = objects->objectAtIndex(3).as<NSDictionary>();
  EXPECT_TRUE(NS::isEqual(classRecord->objectForKey(u"$classname"_qs), u"NSArray"_qs));
  EXPECT_TRUE(NS::isEqual(classRecord->objectForKey(u"$classes"_qs), NSArray::of({u"NSArray"_qs, u"NSObject"_qs})));
}

TEST(NSKeyedArchiver, RoundTripsThePlatformClasses) {
  const Ref<NSMutableArray> mutableArray = NSMutableArray::array();
  mutableArray->addObject(u"m"_qs);
  const Ref<NSDictionary> tree = NSDictionary::of({
      {u"string"_qs, u"Grüße ✓"_qs},
      {u"integer"_qs, NS::box(int64_t(-42))},
      {u"real"_qs, NS::box(0.1)},
      {u"flag"_qs, NSNumber::yes()},
      {u"data"_qs, NSData::dataWithData(QByteArray("\x00\x01", 2))},
      {u"date"_qs, NSDate::dateWithTimeIntervalSinceReferenceDate(-1e10 + 0.25)},  // outside a plist date's range
      {u"list"_qs, NSArray::of({NSNull::null(), NSSet::of({u"x"_qs, u"y"_qs})})},
      {u"mutable"_qs, mutableArray},
      {u"url"_qs, NSURL::URLWithStringRelativeToURL(u"b/c"_qs, NSURL::URLWithString(u"https://example.org/a/"_qs))},
      {u"uuid"_qs, NSUUID::alloc()->initWithUUIDString(u"68753A44-4D6F-1226-9C60-0050E4C00067"_qs)},
      {NS::box(int64_t(7)), u"non-string key"_qs},
  });
  Ref<NSError> error;
  const Id back = unarchive(plainClasses(), archive(tree), &error);
  ASSERT_TRUE(back) << NS::description(error).toStdString();
  EXPECT_TRUE(NS::isEqual(back, tree)) << back->description().toStdString();
  EXPECT_TRUE(back.as<NSDictionary>()->objectForKey(u"mutable"_qs).as<NSMutableArray>());
  EXPECT_FALSE(back.as<NSMutableDictionary>());
  const Ref<NSURL> url = back.as<NSDictionary>()->objectForKey(u"url"_qs).as<NSURL>();
  EXPECT_EQ(url->relativeString(), u"b/c"_qs);
  EXPECT_EQ(url->absoluteString(), u"https://example.org/a/b/c"_qs);
}

TEST(NSKeyedArchiver, RoundTripsOwnClassesAndKeepsSharedObjectsShared) {
  const Ref<ArchiveTestShape> leaf = ArchiveTestShape::alloc()->initWithNameSizeChild(u"leaf"_qs, 0.5, nullptr);
  leaf->frame_ = NSMakeRect(-1, 0, 1e-3, NAN);
  const Ref<ArchiveTestShape> root = ArchiveTestShape::alloc()->initWithNameSizeChild(u"root"_qs, 12, leaf);
  const Ref<NSArray> pair = NSArray::of({root, leaf});
  Ref<NSError> error;
  const Ref<NSArray> back =
      unarchive(classes({NSArray::classObject(), ArchiveTestShape::classObject()}), archive(pair), &error).as<NSArray>();
  ASSERT_TRUE(back) << NS::description(error).toStdString();
  const Ref<ArchiveTestShape> rootBack = back->objectAtIndex(0).as<ArchiveTestShape>();
  const Ref<ArchiveTestShape> leafBack = back->objectAtIndex(1).as<ArchiveTestShape>();
  ASSERT_TRUE(rootBack && leafBack);
  EXPECT_EQ(rootBack->name_, u"root"_qs);
  EXPECT_EQ(rootBack->size_, 12);
  EXPECT_EQ(rootBack->count_, -7);
  EXPECT_EQ(rootBack->child_, leafBack);  // one object, as written
  EXPECT_EQ(leafBack->frame_.origin.x, -1);
  EXPECT_EQ(leafBack->frame_.size.width, 1e-3);
  EXPECT_TRUE(std::isnan(leafBack->frame_.size.height));
}

TEST(NSKeyedArchiver, DecodesScalarsWithTheirRanges) {
  const Ref<NSKeyedArchiver> archiver = NSKeyedArchiver::alloc()->initRequiringSecureCoding(true);
  archiver->encodeBoolForKey(true, u"bool"_qs);
  archiver->encodeInt64ForKey(int64_t(1) << 40, u"big"_qs);
  archiver->encodeInt32ForKey(-5, u"small"_qs);
  archiver->encodeFloatForKey(0.25f, u"float"_qs);
  archiver->encodeDoubleForKey(-0.1, u"double"_qs);
  archiver->encodeObjectForKey(u"text"_qs, u"text"_qs);
  const QByteArray data = archiver->encodedData();
  ASSERT_FALSE(data.isNull());

  Ref<NSError> error;
  const Ref<NSKeyedUnarchiver> reader = NSKeyedUnarchiver::alloc()->initForReadingFromDataError(data, &error);
  ASSERT_TRUE(reader) << NS::description(error).toStdString();
  EXPECT_TRUE(reader->containsValueForKey(u"bool"_qs));
  EXPECT_FALSE(reader->containsValueForKey(u"missing"_qs));
  EXPECT_TRUE(reader->decodeBoolForKey(u"bool"_qs));
  EXPECT_EQ(reader->decodeInt64ForKey(u"big"_qs), int64_t(1) << 40);
  EXPECT_EQ(reader->decodeInt32ForKey(u"small"_qs), -5);
  EXPECT_EQ(reader->decodeFloatForKey(u"float"_qs), 0.25f);
  EXPECT_EQ(reader->decodeDoubleForKey(u"double"_qs), -0.1);
  EXPECT_EQ(reader->decodeDoubleForKey(u"missing"_qs), 0);
  EXPECT_FALSE(reader->error());
  // Asking for a number where a string stands, or 32 bits of a 41-bit value, is damage.
  EXPECT_EQ(reader->decodeInt32ForKey(u"big"_qs), 0);
  ASSERT_TRUE(reader->error());
  EXPECT_EQ(reader->error()->code(), NSCoderReadCorruptError);
  EXPECT_FALSE(reader->decodeBoolForKey(u"bool"_qs));  // nothing more after a failure
}

TEST(NSKeyedArchiver, RefusesObjectsThatCannotBeArchivedSecurely) {
  struct Row {
    const char* name;
    Id root;
    bool secure;
  };
  const Row rows[] = {
      {"NotSecure", ArchiveTestLoose::alloc()->initWithCoder(nullptr), true},
      {"NoCodingInsideArray", NSArray::of({Id(NSObject::alloc()->init())}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    EXPECT_TRUE(archive(row.root, row.secure, &error).isNull());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
    EXPECT_EQ(error->code(), NSCoderInvalidValueError);
  }
  // Without secure coding the loose class is written and read back.
  const QByteArray data = archive(ArchiveTestLoose::alloc()->initWithCoder(nullptr), false);
  ASSERT_FALSE(data.isNull());
  Ref<NSError> error;
  const Ref<NSKeyedUnarchiver> reader = NSKeyedUnarchiver::alloc()->initForReadingFromDataError(data, &error);
  reader->setRequiresSecureCoding(false);
  EXPECT_TRUE(reader->decodeObjectForKey(u"root"_qs).as<ArchiveTestLoose>());
}

TEST(NSKeyedUnarchiver, SecureDecodingRefusesClassesNotAllowed) {
  const Ref<ArchiveTestShape> shape = ArchiveTestShape::alloc()->initWithNameSizeChild(u"s"_qs, 1, nullptr);
  struct Row {
    const char* name;
    Id root;
    Ref<NSSet> allowed;
    bool decodes;
  };
  const Row rows[] = {
      {"Exact", NSArray::of({u"a"_qs}), classes({NSArray::classObject(), NSString::classObject()}), true},
      {"SubclassOfAllowed", NSMutableArray::array(), classes({NSArray::classObject()}), true},
      {"ElementNotAllowed", NSArray::of({u"a"_qs}), classes({NSArray::classObject()}), false},
      {"StringForNumber", Id(u"1"_qs), classes({NSNumber::classObject()}), false},
      {"OwnClassNotNamed", shape, classes({NSString::classObject()}), false},
      {"NestedOwnClassNotNamed", NSArray::of({shape}), classes({NSArray::classObject()}), false},
      {"NotSecureEvenIfNamed", ArchiveTestLoose::alloc()->initWithCoder(nullptr), classes({ArchiveTestLoose::classObject()}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray data = archive(row.root, false);
    ASSERT_FALSE(data.isNull());
    Ref<NSError> error;
    const Id back = unarchive(row.allowed, data, &error);
    EXPECT_EQ(bool(back), row.decodes);
    if (!row.decodes) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
      EXPECT_EQ(error->code(), NSCoderReadCorruptError);
    }
  }
}

TEST(NSKeyedUnarchiver, PlainDecodingNeedsNamedClassesUnderSecureCoding) {
  Ref<NSError> error;
  const Ref<NSKeyedUnarchiver> reader =
      NSKeyedUnarchiver::alloc()->initForReadingFromDataError(archive(u"x"_qs), &error);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->decodeObjectForKey(u"root"_qs));
  ASSERT_TRUE(reader->error());
  EXPECT_EQ(reader->error()->code(), NSCoderReadCorruptError);
}

TEST(NSKeyedUnarchiver, RaisingPolicyRaisesTheUnarchiveException) {
  const Ref<NSKeyedUnarchiver> reader =
      NSKeyedUnarchiver::alloc()->initForReadingFromDataError(archive(u"x"_qs), nullptr);
  reader->setDecodingFailurePolicy(NSDecodingFailurePolicyRaiseException);
  EXPECT_EQ(HB::Testing::raisedName([&] { reader->decodeObjectOfClassForKey(NSNumber::classObject(), u"root"_qs); }),
            NSInvalidUnarchiveOperationException.string());
}

// Damaged and hostile archives: each is the valid archive of ["a"] changed in one place.
TEST(NSKeyedUnarchiver, FailsCleanlyOnDamagedArchives) {
  const QByteArray good = archive(NSArray::of({u"a"_qs}));
  const auto changed = [&](const std::function<void(const Ref<NSMutableDictionary>&, const Ref<NSMutableArray>&)>& edit) {
    const Ref<NSMutableDictionary> plist = plistOf(good).as<NSMutableDictionary>();
    const Ref<NSMutableArray> objects = plist->objectForKey(u"$objects"_qs).as<NSMutableArray>();
    edit(plist, objects);
    return binary(plist);
  };
  // $objects of the good archive: [0] "$null", [1] the array {NS.objects, $class}, [2] "a", [3] the class record.
  const auto arrayAt1 = [](const Ref<NSMutableArray>& objects) {
    return objects->objectAtIndex(1).as<NSMutableDictionary>();
  };
  struct Row {
    const char* name;
    QByteArray data;
    bool failsAtOpening;
  };
  const Row rows[] = {
      {"Empty", QByteArray(), true},
      {"Garbage", QByteArray("not an archive at all"), true},
      {"Truncated", good.left(good.size() / 2), true},
      {"TruncatedByOne", good.left(good.size() - 1), true},
      {"PlainPropertyList", binary(NSDictionary::of({{u"root"_qs, u"a"_qs}})), true},
      {"TopLevelArray", binary(NSArray::of({u"$null"_qs})), true},
      {"WrongArchiver", changed([](auto& p, auto&) { p->setObjectForKey(u"NSArchiver"_qs, u"$archiver"_qs); }), true},
      {"NoObjects", changed([](auto& p, auto&) { p->removeObjectForKey(u"$objects"_qs); }), true},
      {"RootOutOfRange", changed([](auto& p, auto&) {
         p->setObjectForKey(NSDictionary::of({{u"root"_qs, uid(99)}}), u"$top"_qs);
       }), false},
      {"RootNotAReference", changed([](auto& p, auto&) {
         p->setObjectForKey(NSDictionary::of({{u"root"_qs, NS::box(int64_t(1))}}), u"$top"_qs);
       }), false},
      {"ElementOutOfRange", changed([&](auto&, auto& o) {
         arrayAt1(o)->setObjectForKey(NSArray::of({uid(1000000)}), u"NS.objects"_qs);
       }), false},
      {"ArrayContainsItself", changed([&](auto&, auto& o) {
         arrayAt1(o)->setObjectForKey(NSArray::of({uid(1)}), u"NS.objects"_qs);
       }), false},
      {"ElementsNotAList", changed([&](auto&, auto& o) { arrayAt1(o)->setObjectForKey(u"a"_qs, u"NS.objects"_qs); }),
       false},
      {"ClassReferenceOutOfRange", changed([&](auto&, auto& o) { arrayAt1(o)->setObjectForKey(uid(50), u"$class"_qs); }),
       false},
      {"ClassIsAString", changed([&](auto&, auto& o) { arrayAt1(o)->setObjectForKey(uid(2), u"$class"_qs); }), false},
      {"UnknownClass", changed([](auto&, auto& o) {
         o->replaceObjectAtIndexWithObject(3, NSDictionary::of({{u"$classname"_qs, u"NoSuchClassAnywhere"_qs}}));
       }), false},
      {"ClassWithoutCoding", changed([](auto&, auto& o) {
         o->replaceObjectAtIndexWithObject(3, NSDictionary::of({{u"$classname"_qs, u"NSObject"_qs}}));
       }), false},
      {"ElementIsADate", changed([](auto&, auto& o) { o->replaceObjectAtIndexWithObject(2, NSDate::dateWithTimeIntervalSinceReferenceDate(0)); }),
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const Ref<NSKeyedUnarchiver> reader = NSKeyedUnarchiver::alloc()->initForReadingFromDataError(row.data, &error);
    EXPECT_EQ(!reader, row.failsAtOpening);
    EXPECT_FALSE(unarchive(plainClasses(), row.data, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
    EXPECT_EQ(error->code(), NSCoderReadCorruptError) << NS::description(error).toStdString();
  }
}

TEST(NSKeyedUnarchiver, RefusesGraphsNestedTooDeeply) {
  // 2000 arrays, each holding the next: the decoder must stop before its stack does.
  std::vector<Id> objects{u"$null"_qs};
  const Id classRecord = NSDictionary::of({{u"$classname"_qs, u"NSArray"_qs}, {u"$classes"_qs, NSArray::of({u"NSArray"_qs})}});
  constexpr uint64_t kDepth = 2000;
  for (uint64_t i = 1; i <= kDepth; ++i) {
    const Id elements = i < kDepth ? NSArray::of({uid(i + 1)}) : NSArray::array();
    objects.push_back(NSDictionary::of({{u"NS.objects"_qs, elements}, {u"$class"_qs, uid(kDepth + 1)}}));
  }
  objects.push_back(classRecord);
  const QByteArray data = binary(NSDictionary::of({{u"$archiver"_qs, u"NSKeyedArchiver"_qs},
                                                   {u"$version"_qs, NS::box(int64_t(100000))},
                                                   {u"$top"_qs, NSDictionary::of({{u"root"_qs, uid(1)}})},
                                                   {u"$objects"_qs, NSArray::arrayWithVector(objects)}}));
  Ref<NSError> error;
  EXPECT_FALSE(unarchive(plainClasses(), data, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSCoderReadCorruptError);
}

TEST(NSKeyedUnarchiver, MissingRootIsValueNotFound) {
  const Ref<NSKeyedArchiver> archiver = NSKeyedArchiver::alloc()->initRequiringSecureCoding(true);
  archiver->encodeObjectForKey(u"x"_qs, u"other"_qs);
  Ref<NSError> error;
  EXPECT_FALSE(unarchive(plainClasses(), archiver->encodedData(), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSCoderValueNotFoundError);
}

}  // namespace
