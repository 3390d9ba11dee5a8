// HBMultipleValuesMarker: the class object is the marker until an overriding marker is set.
#include "HBFoundation/ValueTypes/HBMultipleValuesMarker.h"

#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBUncalculatedValueMarker.h"

#include <gtest/gtest.h>

namespace {

TEST(HBMultipleValuesMarker, AnOverridingMarkerReplacesTheClassObject) {
  auto& marker = meta<HBMultipleValuesMarker>();
  const Id classObject = Id(HBMultipleValuesMarker::classObject());
  const Id replacement = Id(u"replacement"_qs);
  EXPECT_EQ(marker.marker(), classObject);
  EXPECT_TRUE(marker.isBindingSelectionMarker(classObject));
  EXPECT_FALSE(marker.isBindingSelectionMarker(nullptr));
  EXPECT_FALSE(marker.isBindingSelectionMarker(meta<HBUncalculatedValueMarker>().marker()));
  EXPECT_EQ(marker.mapBindingSelectionMarkedCaseOfTo(classObject, replacement), replacement);

  const Id toolkitMarker = Id(u"toolkit marker"_qs);
  HBMultipleValuesMarker::setMarker(toolkitMarker);
  EXPECT_EQ(marker.marker(), toolkitMarker);
  EXPECT_TRUE(marker.isBindingSelectionMarker(toolkitMarker));
  EXPECT_FALSE(marker.isBindingSelectionMarker(classObject));
  EXPECT_FALSE(marker.isBindingSelectionMarker(Id(u"toolkit marker"_qs)));  // identity, not equality
  EXPECT_EQ(marker.mapBindingSelectionMarkedCaseOfTo(classObject, replacement), classObject);
  // The base's mapping goes through the overriding marker too.
  EXPECT_EQ(marker.mapMarkedCaseOfTo(toolkitMarker, replacement), replacement);
  HBMultipleValuesMarker::setMarker(nullptr);
  EXPECT_EQ(marker.marker(), classObject);
}

}  // namespace
