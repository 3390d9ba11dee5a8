// ModelLayout: entity numbers in depth-first name order, table, column, join-table and index
// names of a small model with two trees, a many-to-many pair and shared columns.
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using objectgraph::ModelLayout;

class ModelLayoutTest : public testing::Test {
protected:
  void SetUp() override {
    objectgraph::ModelBuilder b;
    // Declared out of name order: numbering must not follow declaration.
    b.entity(u"Event"_qs).attribute(u"idInEvent_"_qs, NSInteger64AttributeType).indexed();
    b.attribute(u"scratch"_qs, NSStringAttributeType).transient();
    b.toOne(u"activity"_qs, u"Activity"_qs).inverse(u"events"_qs);
    b.index(u"byId"_qs, {u"idInEvent_"_qs});
    b.entity(u"Milestone"_qs).parent(u"Event"_qs).attribute(u"date"_qs, NSDateAttributeType);
    b.entity(u"Meeting"_qs).parent(u"Event"_qs).attribute(u"date"_qs, NSDateAttributeType);
    b.entity(u"Tag"_qs).attribute(u"name"_qs, NSStringAttributeType);
    b.toMany(u"activities"_qs, u"Activity"_qs).inverse(u"tags"_qs);
    b.entity(u"Activity"_qs).attribute(u"title"_qs, NSStringAttributeType);
    b.toMany(u"events"_qs, u"Event"_qs).inverse(u"activity"_qs);
    b.toMany(u"tags"_qs, u"Tag"_qs).inverse(u"activities"_qs);
    b.entity(u"Task"_qs).parent(u"Activity"_qs);
    QString problem;
    model = b.build(&problem);
    ASSERT_TRUE(model) << problem.toStdString();
    ASSERT_TRUE(objectgraph::ModelFreezer::freeze(model, &problem)) << problem.toStdString();
    layout = &objectgraph::ModelFreezer::layout(model.get());
  }
  Ref<NSManagedObjectModel> model;
  const ModelLayout* layout = nullptr;
};

TEST_F(ModelLayoutTest, EntitiesAreNumberedDepthFirstWithRootsAndSiblingsInNameOrder) {
  struct Row {
    const char* entity;
    int64_t number;
    int64_t super;
    const char* table;
  };
  const Row rows[] = {
      {"Activity", 1, 0, "ZACTIVITY"}, {"Task", 2, 1, "ZACTIVITY"}, {"Event", 3, 0, "ZEVENT"},
      {"Meeting", 4, 3, "ZEVENT"},     {"Milestone", 5, 3, "ZEVENT"}, {"Tag", 6, 0, "ZTAG"},
  };
  ASSERT_EQ(layout->entities().size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entity);
    const Ref<NSEntityDescription> entity = model->entityNamed(QString::fromUtf8(row.entity));
    const objectgraph::EntityLayout* entry = layout->layoutForEntity(entity.get());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->entityNumber, row.number);
    EXPECT_EQ(entry->superNumber, row.super);
    EXPECT_EQ(entry->table->name.toStdString(), row.table);
    EXPECT_EQ(layout->layoutForEntityNumber(row.number), entry);
  }
  EXPECT_FALSE(layout->layoutForEntityNumber(0));
  EXPECT_FALSE(layout->layoutForEntityNumber(7));
}

TEST_F(ModelLayoutTest, TablesHoldOneColumnPerStoredNameOfTheirTree) {
  const auto columnsOf = [&](const char* table) {
    std::vector<std::string> names;
    for (const objectgraph::TableLayout& t : layout->tables()) {
      if (t.name == QLatin1StringView(table)) {
        for (const objectgraph::ColumnLayout& c : t.columns) names.push_back((c.name + u' ' + c.type).toStdString());
      }
    }
    return names;
  };
  // No column for the transient attribute or the to-manys; "date" of two sub-entities shares one.
  EXPECT_EQ(columnsOf("ZEVENT"),
            (std::vector<std::string>{"ZIDINEVENT_ INTEGER", "ZACTIVITY INTEGER", "ZDATE REAL"}));
  EXPECT_EQ(columnsOf("ZACTIVITY"), (std::vector<std::string>{"ZTITLE TEXT"}));
  EXPECT_EQ(columnsOf("ZTAG"), (std::vector<std::string>{"ZNAME TEXT"}));

  // Slots of a sub-entity: inherited first, the transient one without a column.
  const objectgraph::EntityLayout* milestone = layout->layoutForEntity(model->entityNamed(u"Milestone"_qs).get());
  std::vector<std::string> slotNames;
  for (const objectgraph::ColumnLayout* column : milestone->slotColumns) {
    slotNames.push_back(column ? column->name.toStdString() : "-");
  }
  EXPECT_EQ(slotNames, (std::vector<std::string>{"ZIDINEVENT_", "-", "ZACTIVITY", "ZDATE"}));
}

TEST_F(ModelLayoutTest, ManyToManyPairsGetOneJoinTableNamedFromTheFirstSide) {
  ASSERT_EQ(layout->joinTables().size(), 1u);
  const objectgraph::JoinTableLayout& join = layout->joinTables()[0];
  // (Activity, tags) sorts before (Tag, activities): A is Activity (1), B is Tag (6).
  EXPECT_EQ(join.name, u"Z_1TAGS"_qs);
  EXPECT_EQ(join.firstColumn, u"Z_1ACTIVITIES"_qs);
  EXPECT_EQ(join.secondColumn, u"Z_6TAGS"_qs);
  const Ref<NSRelationshipDescription> tags = model->entityNamed(u"Activity"_qs)->relationshipNamed(u"tags"_qs);
  const Ref<NSRelationshipDescription> activities = model->entityNamed(u"Tag"_qs)->relationshipNamed(u"activities"_qs);
  EXPECT_EQ(join.relationshipA, tags.get());
  EXPECT_EQ(layout->joinTableForRelationship(tags.get()), &join);
  EXPECT_EQ(layout->joinTableForRelationship(activities.get()), &join);
  const Ref<NSRelationshipDescription> events = model->entityNamed(u"Activity"_qs)->relationshipNamed(u"events"_qs);
  EXPECT_FALSE(layout->joinTableForRelationship(events.get()));  // the inverse column serves it
}

TEST_F(ModelLayoutTest, IndexNames) {
  std::vector<std::string> names;
  for (const objectgraph::IndexLayout& index : layout->indexes()) {
    std::string columns;
    for (const QString& column : index.columns) columns += ' ' + column.toStdString();
    names.push_back(index.name.toStdString() + " ON " + index.table.toStdString() + columns);
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "ZACTIVITY_Z_ENT_INDEX ON ZACTIVITY Z_ENT",
                       "ZEVENT_Z_ENT_INDEX ON ZEVENT Z_ENT",
                       "ZEVENT_ZACTIVITY_INDEX ON ZEVENT ZACTIVITY",
                       "ZTAG_Z_ENT_INDEX ON ZTAG Z_ENT",
                       "ZEVENT_ZIDINEVENT__INDEX ON ZEVENT ZIDINEVENT_",
                       "Z_Event_byId ON ZEVENT ZIDINEVENT_",
                       "Z_1TAGS_Z_6TAGS_INDEX ON Z_1TAGS Z_6TAGS",
                   }));
}

TEST(ModelLayout, ColumnNamesAreTheNameUpperCasedAfterZ) {
  EXPECT_EQ(ModelLayout::columnNameForPropertyName(u"idInEvent_"_qs), u"ZIDINEVENT_"_qs);
  EXPECT_EQ(ModelLayout::columnNameForPropertyName(u"uniqueIDNumber"_qs), u"ZUNIQUEIDNUMBER"_qs);
}

TEST(ModelLayout, NamesThatWouldMeetInOneSQLiteNameSpaceAreRefused) {
  // Entity "Event_zdate_index" would make table ZEVENT_ZDATE_INDEX, the name of Event's index.
  objectgraph::ModelBuilder b;
  b.entity(u"Event"_qs).attribute(u"date"_qs, NSDateAttributeType).indexed();
  b.entity(u"Event_zdate_index"_qs);
  QString problem;
  EXPECT_FALSE(b.build(&problem));
  EXPECT_EQ(problem, u"index name ZEVENT_ZDATE_INDEX is used twice"_qs);
}

}  // namespace
