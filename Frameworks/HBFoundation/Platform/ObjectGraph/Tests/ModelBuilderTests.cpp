// ModelBuilder: models declared in C++ resolve parents, destinations and inverses by name.
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"

#include <gtest/gtest.h>

namespace {

TEST(ModelBuilder, ResolvesParentsDestinationsAndInverses) {
  objectgraph::ModelBuilder b;
  b.entity(u"Commit"_qs).abstract().attribute(u"commitIndex"_qs, NSInteger64AttributeType).indexed();
  b.toOne(u"branch"_qs, u"Branch"_qs).inverse(u"commits"_qs);
  b.entity(u"RegularCommit"_qs).parent(u"Commit"_qs);
  b.entity(u"Branch"_qs).toMany(u"commits"_qs, u"Commit"_qs).inverse(u"branch"_qs).deleteRule(NSCascadeDeleteRule);
  QString problem;
  const Ref<NSManagedObjectModel> model = b.build(&problem);
  ASSERT_TRUE(model) << problem.toStdString();
  const Ref<NSEntityDescription> regular = model->entityNamed(u"RegularCommit"_qs);
  ASSERT_TRUE(regular);
  EXPECT_EQ(regular->superentity(), model->entityNamed(u"Commit"_qs));
  const Ref<NSRelationshipDescription> branch = regular->relationshipNamed(u"branch"_qs);
  ASSERT_TRUE(branch);
  EXPECT_EQ(branch->destinationEntity(), model->entityNamed(u"Branch"_qs));
  EXPECT_EQ(branch->inverseRelationship()->inverseRelationship(), branch);
  EXPECT_TRUE(branch->inverseRelationship()->isToMany());
}

}  // namespace
