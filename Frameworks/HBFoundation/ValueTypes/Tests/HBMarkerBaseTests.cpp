// HBMarkerBase: markers are their class objects, distinct from each other and from values.
#include "HBFoundation/ValueTypes/HBMarkerBase.h"

#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDirectlySetValueMarker.h"
#include "HBFoundation/ValueTypes/HBReentrantCalculationValueMarker.h"
#include "HBFoundation/ValueTypes/HBUncalculatedValueMarker.h"
#include "HBFoundation/ValueTypes/HBValueForUndefinedKeyMarker.h"

#include <gtest/gtest.h>

namespace {

TEST(HBMarkerBase, EachMarkerIsItsOwnClassObject) {
  const Id markers[] = {meta<HBUncalculatedValueMarker>().marker(), meta<HBReentrantCalculationValueMarker>().marker(),
                        meta<HBDirectlySetValueMarker>().marker(), meta<HBValueForUndefinedKeyMarker>().marker()};
  EXPECT_EQ(markers[0], Id(HBUncalculatedValueMarker::classObject()));
  for (size_t i = 0; i < std::size(markers); ++i) {
    for (size_t j = 0; j < std::size(markers); ++j) EXPECT_EQ(NS::isEqual(markers[i], markers[j]), i == j);
    EXPECT_FALSE(NS::isEqual(markers[i], Id(u"HBUncalculatedValueMarker"_qs)));
  }
}

TEST(HBMarkerBase, MapsOnlyItsOwnMarker) {
  const Id replacement = Id(u"replacement"_qs);
  auto& uncalculated = meta<HBUncalculatedValueMarker>();
  EXPECT_EQ(uncalculated.mapMarkedCaseOfTo(uncalculated.marker(), replacement), replacement);
  const Id instance = HBUncalculatedValueMarker::alloc();  // an instance is not the marker
  EXPECT_EQ(uncalculated.mapMarkedCaseOfTo(instance, replacement), instance);
  const Id other = meta<HBDirectlySetValueMarker>().marker();
  EXPECT_EQ(uncalculated.mapMarkedCaseOfTo(other, replacement), other);
  EXPECT_FALSE(uncalculated.mapMarkedCaseOfTo(nullptr, replacement));
}

}  // namespace
