// HBXMLClassMap: priorities among registrations of one name, removal, the shared map's
// collection names, and lookups seeing registrations from other threads.
#include "HBFoundation/XML/HBXMLClassMap.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(HBXMLClassMap, HighestPriorityWinsAndTheLatestAtEqualPriority) {
  const Ref<HBXMLClassMap> map = HBXMLClassMap::alloc()->init();
  NSClass* a = NSArray::classObject();
  NSClass* b = NSSet::classObject();
  NSClass* c = NSDictionary::classObject();
  map->setObjectClassPriorityForElementName(a, 5, u"dur"_qs);
  EXPECT_EQ(map->objectClassForElementName(u"dur"_qs), a);  // seen right after
  map->setObjectClassForElementName(b, u"dur"_qs);           // priority 0 < 5: ignored
  EXPECT_EQ(map->objectClassForElementName(u"dur"_qs), a);
  map->setObjectClassPriorityForElementName(c, 5, u"dur"_qs);  // equal: replaces
  EXPECT_EQ(map->objectClassForElementName(u"dur"_qs), c);
  map->setObjectClassPriorityForElementName(nullptr, 3, u"dur"_qs);  // too low to remove
  EXPECT_EQ(map->objectClassForElementName(u"dur"_qs), c);
  map->setObjectClassPriorityForElementName(nullptr, 9, u"dur"_qs);
  EXPECT_EQ(map->objectClassForElementName(u"dur"_qs), nullptr);
  // With no class left, any priority registers again.
  map->setObjectClassForElementName(b, u"dur"_qs);
  EXPECT_EQ(map->objectClassForElementName(u"dur"_qs), b);
  EXPECT_EQ(map->objectClassForElementName(u"unknown"_qs), nullptr);
}

TEST(HBXMLClassMap, SharedMapKnowsTheCollectionElements) {
  const Ref<HBXMLClassMap> map = HBXMLClassMap::sharedMap();
  EXPECT_EQ(map, HBXMLClassMap::sharedMap());
  EXPECT_EQ(map->objectClassForElementName(u"array"_qs), NSArray::classObject());
  EXPECT_EQ(map->objectClassForElementName(u"set"_qs), NSSet::classObject());
  EXPECT_EQ(map->objectClassForElementName(u"dictionary"_qs), NSDictionary::classObject());
  EXPECT_EQ(map->objectClassForElementName(u"null"_qs), NSNull::classObject());
  EXPECT_EQ(map->objectClassForElementName(u"number"_qs), NSNumber::classObject());
}

TEST(HBXMLClassMap, LookupsSeeRegistrationsFromOtherThreads) {
  const Ref<HBXMLClassMap> map = HBXMLClassMap::alloc()->init();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([map, t] {
      for (int i = 0; i < 50; ++i) map->setObjectClassForElementName(NSArray::classObject(), QStringLiteral("e%1-%2").arg(t).arg(i));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 50; ++i) {
      ASSERT_EQ(map->objectClassForElementName(QStringLiteral("e%1-%2").arg(t).arg(i)), NSArray::classObject());
    }
  }
}

}  // namespace
