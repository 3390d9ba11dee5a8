// SQLiteCrashModel: the model of the store saves the crash helper runs and the crash tests
// check: items with a name and a state.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"

namespace ObjectGraphTesting {

inline Ref<NSManagedObjectModel> makeCrashModel() {
  objectgraph::ModelBuilder b;
  b.versionIdentifiers({u"Crash1"_qs});
  b.entity(u"Item"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.attribute(u"state"_qs, NSStringAttributeType).indexed();
  return b.build();
}

}  // namespace ObjectGraphTesting
