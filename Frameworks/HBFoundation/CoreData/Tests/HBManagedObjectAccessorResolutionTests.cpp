// HBManagedObject accessor resolution: which rows of the table a selector name reaches, in
// which order, and the keys a rest is looked up as.
#include "HBFoundation/CoreData/HBManagedObject-Internal.h"

#include <gtest/gtest.h>

namespace {

using HB::detail::AccessorCandidate;
using HB::detail::AccessorKind;

struct ResolutionRow {
  const char* reason;
  QString selectorName;
  std::vector<AccessorCandidate> expected;
};

TEST(HBManagedObjectAccessorResolution, NamesReachTheRowsInOrder) {
  const std::vector<ResolutionRow> rows = {
      {"a plain getter", u"duration"_qs, {{AccessorKind::Getter, u"duration"_qs}}},
      {"direct form: getter of the whole name first",
       u"directDuration"_qs,
       {{AccessorKind::Getter, u"directDuration"_qs}, {AccessorKind::DirectGetter, u"Duration"_qs}}},
      {"\"direct\" alone is only a getter", u"direct"_qs, {{AccessorKind::Getter, u"direct"_qs}}},
      {"setter", u"setDuration:"_qs, {{AccessorKind::Setter, u"Duration"_qs}}},
      {"direct setter falls through to the setter row",
       u"setDirectDuration:"_qs,
       {{AccessorKind::DirectSetter, u"Duration"_qs}, {AccessorKind::Setter, u"DirectDuration"_qs}}},
      {"a property named directory keeps its setter",
       u"setDirectory:"_qs,
       {{AccessorKind::DirectSetter, u"ory"_qs}, {AccessorKind::Setter, u"Directory"_qs}}},
      {"adder", u"addTasks:"_qs, {{AccessorKind::Adder, u"Tasks"_qs}}},
      {"direct adder before the plain one",
       u"addDirectTasks:"_qs,
       {{AccessorKind::Adder, u"Tasks"_qs}, {AccessorKind::Adder, u"DirectTasks"_qs}}},
      {"direct remover before the plain one",
       u"removeDirectTasks:"_qs,
       {{AccessorKind::Remover, u"Tasks"_qs}, {AccessorKind::Remover, u"DirectTasks"_qs}}},
      {"single-object mutators are the platform's", u"addTasksObject:"_qs, {}},
      {"single-object remover", u"removeTasksObject:"_qs, {}},
      {"two arguments are never accessors", u"setDuration:forKey:"_qs, {}},
      {"a bare prefix names nothing", u"set:"_qs, {}},
      {"one argument without a known prefix", u"updateDuration:"_qs, {}},
  };
  for (const ResolutionRow& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(HB::detail::accessorCandidatesForSelectorName(row.selectorName), row.expected);
  }
}

TEST(HBManagedObjectAccessorResolution, RestIsLookedUpLowerCasedFirstThenAsWritten) {
  EXPECT_EQ(HB::detail::accessorLookupKeys(u"Duration"_qs), (std::vector<QString>{u"duration"_qs, u"Duration"_qs}));
  // Nothing to lower: looked up once.
  EXPECT_EQ(HB::detail::accessorLookupKeys(u"ory"_qs), (std::vector<QString>{u"ory"_qs}));
}

}  // namespace
