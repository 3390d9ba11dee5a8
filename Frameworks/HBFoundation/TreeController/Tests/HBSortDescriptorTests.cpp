// HBSortDescriptor: which objects a descriptor gives a value for, by its classes.
#include "HBFoundation/TreeController/HBSortDescriptor.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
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
      {"OtherClassesDoNot", NSSet::of({Id(NSMutableDictionary::classObject()), Id(NSString::classObject())}), false,
       true},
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
  EXPECT_TRUE(NS::isEqual(HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"a.b"_qs, true)->valueForObject(item),
                          NS::box(7)));
  EXPECT_EQ(HBSortDescriptor::sortDescriptorWithKeyPathAscending(QString(), true)->valueForObject(item), Id(item));
  EXPECT_FALSE(HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"missing"_qs, true)->valueForObject(item));
}

}  // namespace
