// HBSortDescriptor: values under class restriction, comparing descriptors and the three stored forms.
#include "HBFoundation/TreeController/HBSortDescriptor.h"

#include "HBFoundation/Collections/HBMutableOrderedDictionary.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

TEST(HBSortDescriptor, ValueOnlyForObjectsInItsClasses) {
  Ref<NSDictionary> item = NSDictionary::of({{u"size"_qs, NS::box(3)}});
  Ref<NSDictionary> mutableItem = NSMutableDictionary::dictionaryWithDictionary(item);
  const struct {
    const char* name;
    Ref<NSSet> classes;
    bool immutableGetsValue;
    bool mutableGetsValue;
  } rows[] = {
      {"NoClassesAppliesToAll", nullptr, true, true},
      {"EmptySetAppliesToNone", NSSet::set(), false, false},
      {"SubclassesCount", NSSet::of({Id(NSDictionary::classObject())}), true, true},
      {"OtherClassesDoNot", NSSet::of({Id(NSMutableDictionary::classObject()), Id(NSString::classObject())}),
       false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<HBSortDescriptor> descriptor =
        HBSortDescriptor::sortDescriptorWithKeyPathAscendingObjectClasses(u"size"_qs, false, row.classes);
    EXPECT_FALSE(descriptor->ascending());
    EXPECT_EQ(bool(descriptor->valueForObject(item)), row.immutableGetsValue);
    EXPECT_EQ(bool(descriptor->valueForObject(mutableItem)), row.mutableGetsValue);
    EXPECT_FALSE(descriptor->valueForObject(nullptr));
  }
}

TEST(HBSortDescriptor, ReadsTheKeyPathOrTheObjectItself) {
  Ref<NSDictionary> item = NSDictionary::of({{u"a"_qs, NSDictionary::of({{u"b"_qs, NS::box(7)}})}});
  EXPECT_TRUE(
      NS::isEqual(HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"a.b"_qs, true)->valueForObject(item),
                  NS::box(7)));
  EXPECT_EQ(HBSortDescriptor::sortDescriptorWithKeyPathAscending(QString(), true)->valueForObject(item),
            Id(item));
  EXPECT_FALSE(
      HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"missing"_qs, true)->valueForObject(item));
}

}  // namespace

// MARK: Comparing descriptors, class restriction and the stored forms

namespace {

Ref<HBSortDescriptor> descriptor(const char* keyPath, bool ascending, Ref<NSSet> classes = nullptr) {
  return HBSortDescriptor::sortDescriptorWithKeyPathAscendingObjectClasses(QString::fromUtf8(keyPath),
                                                                           ascending, classes);
}

Ref<NSSet> classes(std::initializer_list<NSClass*> list) {
  std::vector<Id> members;
  for (NSClass* cls : list) members.push_back(Id(cls));
  return NSSet::setWithVector(members);
}

Ref<NSXMLElement> element(const char* xml) {
  return NSXMLDocument::alloc()
      ->initWithXMLStringOptionsError(QString::fromUtf8(xml), NSXMLNodeOptionsNone, nullptr)
      ->rootElement();
}

TEST(HBSortDescriptor, ComparesListsOfDescriptorsOverTheirCommonPart) {
  const Ref<NSArray> nameDate = NSArray::of({descriptor("name", true), descriptor("date", true)});
  const struct {
    const char* name;
    Ref<NSArray> other;
    int64_t expected;
  } rows[] = {
      {"AllReversed", NSArray::of({descriptor("name", false), descriptor("date", false)}), -1},
      {"SamePrefix", NSArray::of({descriptor("name", true)}), 1},
      {"OtherKeyFirst", NSArray::of({descriptor("date", true)}), 0},
      {"MixedDirections", NSArray::of({descriptor("name", true), descriptor("date", false)}), 0},
      {"NoCommonPart", NSArray::array(), 0},
      // Classes are not compared.
      {"ClassesIgnored", NSArray::of({descriptor("name", true, classes({NSString::classObject()}))}), 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HBSortDescriptor::compareSortDescriptorsWithDescriptors(nameDate, row.other), row.expected);
  }
}

TEST(HBSortDescriptor, MatchingAndNotMatchingAClass) {
  NSClass* dictionary = NSDictionary::classObject();
  NSClass* mutableDictionary = NSMutableDictionary::classObject();
  NSClass* string = NSString::classObject();
  const Ref<NSArray> list =
      NSArray::of({descriptor("any", true), descriptor("dict", false, classes({dictionary})),
                   descriptor("str", true, classes({string}))});

  const Ref<NSArray> matching =
      HBSortDescriptor::descriptorsMatchingObjectClassInDescriptors(mutableDictionary, list);
  ASSERT_EQ(matching->count(), 2u);
  // Copies limited to exactly the subclass asked for, in the list's order.
  EXPECT_TRUE(NS::isEqual(matching->objectAtIndex(0), descriptor("any", true, classes({mutableDictionary}))));
  EXPECT_TRUE(
      NS::isEqual(matching->objectAtIndex(1), descriptor("dict", false, classes({mutableDictionary}))));

  const Ref<NSArray> notMatching =
      HBSortDescriptor::descriptorsNotMatchingObjectClassInDescriptors(mutableDictionary, list);
  ASSERT_EQ(notMatching->count(), 1u);  // a descriptor without classes is never in it
  EXPECT_EQ(notMatching->objectAtIndex(0).as<HBSortDescriptor>()->keyPath(), u"str"_qs);
}

TEST(HBSortDescriptor, AnObjectOutsideTheClassesSortsAfterOneWithAValueInBothDirections) {
  const Ref<NSDictionary> plain = NSDictionary::of({{u"size"_qs, NS::box(9)}});
  const Ref<NSDictionary> limited =
      NSMutableDictionary::dictionaryWithDictionary(NSDictionary::of({{u"size"_qs, NS::box(1)}}));
  for (bool ascending : {true, false}) {
    SCOPED_TRACE(ascending ? "ascending" : "descending");
    const Ref<NSArray> descriptors =
        NSArray::of({descriptor("size", ascending, classes({NSMutableDictionary::classObject()}))});
    const Ref<NSArray> sorted =
        NSArray::of({plain, limited})->sortedArrayUsingDescriptorsLocaleMapping(descriptors, nullptr);
    EXPECT_EQ(sorted->objectAtIndex(0), Id(limited));
  }
}

TEST(HBSortDescriptor, EqualityReversalAndDescription) {
  const Ref<HBSortDescriptor> a = descriptor("a.b", true, classes({NSString::classObject()}));
  EXPECT_TRUE(NS::isEqual(a, descriptor("a.b", true, classes({NSString::classObject()}))));
  EXPECT_EQ(a->hash(), descriptor("a.b", true, classes({NSString::classObject()}))->hash());
  EXPECT_FALSE(NS::isEqual(a, descriptor("a.b", true)));
  EXPECT_FALSE(NS::isEqual(a, descriptor("a.b", false, classes({NSString::classObject()}))));
  EXPECT_TRUE(
      NS::isEqual(a->reversedSortDescriptor(), descriptor("a.b", false, classes({NSString::classObject()}))));
  EXPECT_EQ(a->copy(), Id(a));
  EXPECT_TRUE(
      descriptor("k", false)->description().endsWith(u" keyPath: k ascending: 0 objectClasses:(null)"_qs));
}

// Rows of descriptors written in all three forms and read back.
TEST(HBSortDescriptor, EveryStoredFormReadsBackEqualWithSortedClassNames) {
  NSClass* string = NSString::classObject();
  NSClass* array = NSArray::classObject();
  const struct {
    const char* name;
    Ref<HBSortDescriptor> descriptor;
    const char* xml;
  } rows[] = {
      {"ThreeSegments", descriptor("a.b.c", true),
       R"(<sortDescriptor ascending="true"><key value="a"/><key value="b"/><key value="c"/></sortDescriptor>)"},
      // Names written A before B, whatever the set's order.
      {"TwoClassesSorted", descriptor("size", false, classes({string, array})),
       R"(<sortDescriptor ascending="false"><key value="size"/><class name="NSArray"/><class name="NSString"/></sortDescriptor>)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSXMLElement> xml = row.descriptor->XMLElementWithNameCoder(QString(), nullptr);
    EXPECT_EQ(xml->XMLString(), QString::fromUtf8(row.xml));
    EXPECT_TRUE(NS::isEqual(HBXMLCoder::alloc()->init()->decodeObjectFromXMLElementError(xml, nullptr),
                            row.descriptor));

    const Id pList = row.descriptor->pListRepresentationWithOptionsContext(nullptr, nullptr);
    EXPECT_TRUE(NS::isEqual(HBSortDescriptor::alloc()->initWithPListContextError(pList, nullptr, nullptr),
                            row.descriptor));

    Ref<NSError> error;
    const QByteArray archive =
        NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(row.descriptor, true, &error);
    const Id fromArchive = NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(
        HBSortDescriptor::classObject(), archive, &error);
    EXPECT_TRUE(NS::isEqual(fromArchive, row.descriptor)) << NS::description(error).toStdString();
  }
  const Ref<HBSortDescriptor> limited = descriptor("size", false, classes({string, array}));
  EXPECT_TRUE(
      NS::isEqual(limited->pListRepresentationWithObjectClasses(true).as<NSDictionary>()->objectForKey(
                      u"objectClasses"_qs),
                  NSArray::of({u"NSArray"_qs, u"NSString"_qs})));
  // Without classes, or when not asked for, the property list names none.
  EXPECT_TRUE(
      NS::isEqual(limited->pListRepresentationWithObjectClasses(false),
                  NSDictionary::of({{u"keyPath"_qs, u"size"_qs}, {u"ascending"_qs, NSNumber::no()}})));
  const Ref<HBMutableOrderedDictionary> ordered =
      descriptor("k", true)
          ->pListRepresentationWithOptionsContext(nullptr, nullptr)
          .as<HBMutableOrderedDictionary>();
  ASSERT_TRUE(ordered);
  EXPECT_TRUE(ordered->allKeys()->isEqualToArray(NSArray::of({u"keyPath"_qs, u"ascending"_qs})));
}

TEST(HBSortDescriptor, MissingDirectionReadsAscendingFromAPropertyListButDescendingFromAnArchive) {
  const Id fromPList = HBSortDescriptor::alloc()->initWithPListContextError(
      NSDictionary::of({{u"keyPath"_qs, u"k"_qs}, {u"objectClasses"_qs, NSArray::array()}}), nullptr,
      nullptr);
  EXPECT_TRUE(NS::isEqual(fromPList, descriptor("k", true)));  // an empty class list: all classes

  const Ref<NSKeyedArchiver> archiver = NSKeyedArchiver::alloc()->initRequiringSecureCoding(true);
  archiver->encodeObjectForKey(Id(u"k"_qs), u"keyPath"_qs);
  archiver->encodeObjectForKey(NSArray::array(), u"objectClasses"_qs);
  const Ref<NSKeyedUnarchiver> unarchiver =
      NSKeyedUnarchiver::alloc()->initForReadingFromDataError(archiver->encodedData(), nullptr);
  ASSERT_TRUE(unarchiver);
  EXPECT_TRUE(NS::isEqual(HBSortDescriptor::alloc()->initWithCoder(unarchiver), descriptor("k", false)));
}

// A descriptor of the objects themselves has no key path: its property list and archive must
// still be written (a nil key path cannot go into a dictionary) and read back to the same
// descriptor. The XML form has no way to say "no key" and refuses it on reading.
TEST(HBSortDescriptor, ADescriptorWithoutKeyPathRoundTripsThroughPListAndArchive) {
  const Ref<HBSortDescriptor> itself = descriptor("", false);
  const Id pList = itself->pListRepresentationWithOptionsContext(nullptr, nullptr);
  ASSERT_TRUE(pList.as<NSDictionary>());
  EXPECT_EQ(Boxing<QString>::unbox(pList.as<NSDictionary>()->objectForKey(u"keyPath"_qs)), u""_qs);
  EXPECT_TRUE(NS::isEqual(HBSortDescriptor::alloc()->initWithPListContextError(pList, nullptr, nullptr), itself));

  Ref<NSError> error;
  const QByteArray archive = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(itself, true, &error);
  EXPECT_TRUE(NS::isEqual(
      NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(HBSortDescriptor::classObject(), archive, &error), itself))
      << NS::description(error).toStdString();
}

TEST(HBSortDescriptor, ReadersRefuseMalformedForms) {
  const struct {
    const char* name;
    Id pList;
  } pListRows[] = {
      {"NotADictionary", NSArray::of({u"k"_qs})},
      {"KeyPathNotAString", NSDictionary::of({{u"keyPath"_qs, NS::box(1)}})},
      {"AscendingNotANumber", NSDictionary::of({{u"keyPath"_qs, u"k"_qs}, {u"ascending"_qs, u"yes"_qs}})},
      {"ClassesNotAnArray",
       NSDictionary::of({{u"keyPath"_qs, u"k"_qs}, {u"objectClasses"_qs, u"NSString"_qs}})},
      {"UnknownClass",
       NSDictionary::of({{u"keyPath"_qs, u"k"_qs}, {u"objectClasses"_qs, NSArray::of({u"NoSuchClass"_qs})}})},
  };
  for (const auto& row : pListRows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    EXPECT_FALSE(HBSortDescriptor::alloc()->initWithPListContextError(row.pList, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 33);
    EXPECT_TRUE(error->localizedDescription().startsWith(u"Invalid sort descriptor plist: "_qs));
  }

  const struct {
    const char* name;
    const char* xml;
    const char* message;  // nullptr: read, ascending
  } xmlRows[] = {
      {"AnyOtherTextIsAscending", R"(<sortDescriptor ascending="no"><key value="k"/></sortDescriptor>)",
       nullptr},
      {"NoKey", R"(<sortDescriptor ascending="true"/>)", "Invalid sortDescriptor XML element: "},
      {"KeyWithoutValue", R"(<sortDescriptor ascending="true"><key/></sortDescriptor>)",
       "Invalid sortDescriptor XML element: "},
      {"NoAscending", R"(<sortDescriptor><key value="k"/></sortDescriptor>)",
       "Invalid sortDescriptor XML element: "},
      {"UnknownClass",
       R"(<sortDescriptor ascending="true"><key value="k"/><class name="NoSuchClass"/></sortDescriptor>)",
       "Invalid objectClass NoSuchClass in sortDescriptor XML element: "},
  };
  for (const auto& row : xmlRows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const Ref<HBSortDescriptor> read =
        HBSortDescriptor::alloc()->initWithXMLElementCoderError(element(row.xml), nullptr, &error);
    if (!row.message) {
      EXPECT_TRUE(NS::isEqual(read, descriptor("k", true)));
      continue;
    }
    EXPECT_FALSE(read);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 32);
    EXPECT_TRUE(error->localizedDescription().startsWith(QString::fromUtf8(row.message)))
        << error->localizedDescription().toStdString();
  }
}

}  // namespace
