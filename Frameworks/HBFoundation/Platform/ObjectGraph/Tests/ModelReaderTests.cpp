// ModelReader: a valid model file read whole, one refused file per check with its reason,
// malformed JSON, and loading by URL.
#include "HBFoundation/Platform/ObjectGraph/ModelReader-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexElementDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDecimalNumber.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// The log model's shape: an abstract tree, a to-one with its to-many inverse, a template.
constexpr char kValidModel[] = R"({
  "name": "HBSync", "versionIdentifiers": ["V8"],
  "entities": [
    { "name": "Commit", "class": "HBSPersistentCommit", "abstract": true,
      "userInfo": { "note": "log" },
      "attributes": [
        { "name": "commitIndex", "type": 300, "indexed": true, "optional": false, "minValue": 0 },
        { "name": "amount", "type": 400, "default": "12.50" },
        { "name": "date", "type": 900, "default": "2001-01-02T00:00:00Z", "maxValue": 86400 },
        { "name": "title", "type": 700, "maxLength": 40, "regex": "[A-Z].*" },
        { "name": "scratch", "type": 1000, "transient": true },
        { "name": "link", "type": 1200, "default": "https://example.org/a" } ],
      "relationships": [ { "name": "branch", "destination": "Branch", "inverse": "commits", "deleteRule": 1 } ],
      "indexes": [ { "name": "byIndex", "elements": [ { "property": "commitIndex", "ascending": false } ] } ] },
    { "name": "RegularCommit", "parent": "Commit", "class": "HBSPersistentRegularCommit" },
    { "name": "Branch",
      "relationships": [ { "name": "commits", "destination": "Commit", "inverse": "branch", "toMany": true,
                           "deleteRule": 2, "minCount": 0 } ] } ],
  "fetchRequestTemplates": {
    "CommitsByIndexRange": { "entity": "Commit",
      "predicate": "branch == $BRANCH AND commitIndex >= $FROMINDEX AND commitIndex < $TOINDEX",
      "sortDescriptors": [ { "key": "commitIndex", "ascending": true } ], "fetchLimit": 10 } },
  "acceptedVersionHashes": [ { "Commit": "AAEC", "RegularCommit": "AwQF", "Branch": "BgcI" } ]
})";

Ref<NSManagedObjectModel> read(const char* json, QString* reason) {
  return objectgraph::ModelReader::modelFromData(QByteArray(json), reason);
}

TEST(ModelReader, ReadsEveryPartOfAValidModel) {
  QString reason;
  const Ref<NSManagedObjectModel> model = read(kValidModel, &reason);
  ASSERT_TRUE(model) << reason.toStdString();
  EXPECT_TRUE(model->isEditable());
  EXPECT_EQ(model->name(), u"HBSync"_qs);
  EXPECT_TRUE(model->versionIdentifiers()->isEqual(NSSet::of({u"V8"_qs}).get()));
  ASSERT_EQ(model->entities()->count(), 3u);

  const Ref<NSEntityDescription> commit = model->entityNamed(u"Commit"_qs);
  const Ref<NSEntityDescription> regular = model->entityNamed(u"RegularCommit"_qs);
  const Ref<NSEntityDescription> branch = model->entityNamed(u"Branch"_qs);
  ASSERT_TRUE(commit && regular && branch);
  EXPECT_TRUE(commit->isAbstract());
  EXPECT_EQ(commit->managedObjectClassName(), u"HBSPersistentCommit"_qs);
  EXPECT_EQ(branch->managedObjectClassName(), u"NSManagedObject"_qs);
  EXPECT_EQ(regular->superentity(), commit);
  EXPECT_EQ(NS::description(commit->userInfo()->objectForKey(u"note"_qs)), u"log"_qs);
  // Own properties in declared order; inherited ones only by name.
  EXPECT_EQ(commit->properties()->count(), 7u);
  EXPECT_EQ(regular->properties()->count(), 0u);
  EXPECT_EQ(regular->propertiesByName()->count(), 7u);

  const Ref<NSAttributeDescription> index = commit->attributeNamed(u"commitIndex"_qs);
  EXPECT_EQ(index->attributeType(), NSInteger64AttributeType);
  EXPECT_TRUE(index->isIndexed());
  EXPECT_FALSE(index->isOptional());
  EXPECT_EQ(index->validationPredicates()->count(), 1u);
  EXPECT_TRUE(NS::isEqual(index->validationWarnings()->objectAtIndex(0),
                          NSNumber::numberWithLongLong(NSValidationNumberTooSmallError)));
  EXPECT_TRUE(NS::isEqual(commit->attributeNamed(u"amount"_qs)->defaultValue(),
                          NSDecimalNumber::decimalNumberWithString(u"12.5"_qs)));
  EXPECT_TRUE(NS::isEqual(commit->attributeNamed(u"date"_qs)->defaultValue(),
                          NSDate::dateWithTimeIntervalSinceReferenceDate(86400)));
  EXPECT_TRUE(NS::isEqual(commit->attributeNamed(u"date"_qs)->validationWarnings()->objectAtIndex(0),
                          NSNumber::numberWithLongLong(NSValidationDateTooLateError)));
  const Ref<NSAttributeDescription> title = commit->attributeNamed(u"title"_qs);
  ASSERT_EQ(title->validationPredicates()->count(), 2u);
  EXPECT_TRUE(NS::isEqual(title->validationWarnings()->objectAtIndex(1),
                          NSNumber::numberWithLongLong(NSValidationStringPatternMatchingError)));
  EXPECT_TRUE(title->validationPredicates()->objectAtIndex(1).as<NSPredicate>()->evaluateWithObject(Id(u"Ab"_qs)));
  EXPECT_FALSE(title->validationPredicates()->objectAtIndex(1).as<NSPredicate>()->evaluateWithObject(Id(u"ab"_qs)));
  EXPECT_TRUE(commit->attributeNamed(u"scratch"_qs)->isTransient());
  EXPECT_EQ(commit->attributeNamed(u"link"_qs)->defaultValue().as<NSURL>()->absoluteString(),
            u"https://example.org/a"_qs);

  const Ref<NSRelationshipDescription> toBranch = regular->relationshipNamed(u"branch"_qs);
  const Ref<NSRelationshipDescription> commits = branch->relationshipNamed(u"commits"_qs);
  EXPECT_EQ(toBranch->destinationEntity(), branch);
  EXPECT_FALSE(toBranch->isToMany());
  EXPECT_EQ(toBranch->deleteRule(), NSNullifyDeleteRule);
  EXPECT_EQ(toBranch->inverseRelationship(), commits);
  EXPECT_TRUE(commits->isToMany());
  EXPECT_EQ(commits->deleteRule(), NSCascadeDeleteRule);
  EXPECT_EQ(commits->inverseRelationship(), toBranch);

  ASSERT_EQ(commit->indexes()->count(), 1u);
  const Ref<NSFetchIndexDescription> byIndex = commit->indexes()->objectAtIndex(0).as<NSFetchIndexDescription>();
  EXPECT_EQ(byIndex->name(), u"byIndex"_qs);
  const Ref<NSFetchIndexElementDescription> element =
      byIndex->elements()->objectAtIndex(0).as<NSFetchIndexElementDescription>();
  EXPECT_EQ(element->property(), Ref<NSPropertyDescription>(index));
  EXPECT_FALSE(element->isAscending());

  const Ref<NSFetchRequest> stored = model->fetchRequestTemplateForName(u"CommitsByIndexRange"_qs);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->entityName(), u"Commit"_qs);
  EXPECT_EQ(stored->fetchLimit(), 10u);
  EXPECT_EQ(stored->sortDescriptors()->objectAtIndex(0).as<NSSortDescriptor>()->key(), u"commitIndex"_qs);
  EXPECT_EQ(stored->predicate()->predicateFormat(),
            u"branch == $BRANCH AND commitIndex >= $FROMINDEX AND commitIndex < $TOINDEX"_qs);

  ASSERT_EQ(model->acceptedForeignVersionHashSets()->count(), 1u);
  const Ref<NSDictionary> foreign = model->acceptedForeignVersionHashSets()->objectAtIndex(0).as<NSDictionary>();
  EXPECT_EQ(foreign->objectForKey(u"Commit"_qs).as<NSData>()->data(), QByteArray("\0\1\2", 3));
}

struct RefusedRow {
  const char* name;
  const char* json;
  const char* reason;  // the reason the reader hands out
};

class ModelReaderRefuses : public testing::TestWithParam<RefusedRow> {};

TEST_P(ModelReaderRefuses, WithItsOwnReason) {
  const RefusedRow& row = GetParam();
  QString reason;
  EXPECT_FALSE(read(row.json, &reason));
  EXPECT_EQ(reason.toStdString(), row.reason);
}

#define ENTITIES(...) "{ \"entities\": [" __VA_ARGS__ "] }"
#define BRANCH "{ \"name\": \"Branch\", \"attributes\": [ { \"name\": \"title\", \"type\": 700 } ] }"

INSTANTIATE_TEST_SUITE_P(
    Rows, ModelReaderRefuses,
    testing::Values(
        // Features refused at load.
        RefusedRow{"OrderedRelationship",
                   ENTITIES(BRANCH ", { \"name\": \"Item\", \"relationships\": [ { \"name\": \"branch\", "
                                   "\"destination\": \"Branch\", \"ordered\": true } ] }"),
                   "entity Item: relationship branch: ordered relationships are not supported"},
        RefusedRow{"FetchedProperties",
                   ENTITIES("{ \"name\": \"Item\", \"fetchedProperties\": [ { \"name\": \"recent\" } ] }"),
                   "entity Item: fetched properties are not supported"},
        RefusedRow{"ExpressionDescription",
                   ENTITIES("{ \"name\": \"Item\", \"attributes\": [ { \"name\": \"n\", \"type\": 300, "
                            "\"expression\": \"count:(x)\" } ] }"),
                   "entity Item: attribute n: expression descriptions are not supported"},
        RefusedRow{"DerivedAttribute",
                   ENTITIES("{ \"name\": \"Item\", \"attributes\": [ { \"name\": \"n\", \"type\": 300, "
                            "\"derivation\": \"x.@count\" } ] }"),
                   "entity Item: attribute n: derived attributes are not supported"},
        RefusedRow{"CompositeAttribute",
                   ENTITIES("{ \"name\": \"Item\", \"attributes\": [ { \"name\": \"n\", \"type\": 2100 } ] }"),
                   "entity Item: attribute n: composite attributes are not supported"},
        RefusedRow{"UniquenessConstraints",
                   ENTITIES("{ \"name\": \"Item\", \"uniquenessConstraints\": [ [\"title\"] ] }"),
                   "entity Item: uniqueness constraints are not supported"},
        RefusedRow{"Configurations", "{ \"entities\": [], \"configurations\": { \"Cloud\": [\"Item\"] } }",
                   "model: configurations are not supported"},
        // Checks.
        RefusedRow{"MissingDestination",
                   ENTITIES("{ \"name\": \"Item\", \"relationships\": [ { \"name\": \"owner\", "
                            "\"destination\": \"Person\" } ] }"),
                   "entity Item: relationship owner: destination Person is not in the model"},
        RefusedRow{"MissingParent", ENTITIES("{ \"name\": \"Item\", \"parent\": \"Thing\" }"),
                   "entity Item: parent Thing is not in the model"},
        RefusedRow{"MissingInverse",
                   ENTITIES(BRANCH ", { \"name\": \"Item\", \"relationships\": [ { \"name\": \"branch\", "
                                   "\"destination\": \"Branch\", \"inverse\": \"items\" } ] }"),
                   "entity Item: relationship branch: inverse items is not a relationship of Branch"},
        RefusedRow{"InverseNotMutual",
                   ENTITIES("{ \"name\": \"Branch\", \"relationships\": [ { \"name\": \"items\", \"destination\": "
                            "\"Item\", \"toMany\": true, \"inverse\": \"branch\" }, { \"name\": \"head\", "
                            "\"destination\": \"Item\" } ] }, "
                            "{ \"name\": \"Item\", \"relationships\": [ { \"name\": \"branch\", \"destination\": "
                            "\"Branch\", \"inverse\": \"head\" } ] }"),
                   "entity Branch: relationship items: inverse branch does not name it as its inverse"},
        RefusedRow{"ToManyWithoutInverse",
                   ENTITIES(BRANCH ", { \"name\": \"Item\", \"relationships\": [ { \"name\": \"branches\", "
                                   "\"destination\": \"Branch\", \"toMany\": true } ] }"),
                   "entity Item: relationship branches: a persistent to-many relationship needs an inverse"},
        RefusedRow{"EntityNameNotIdentifier", ENTITIES("{ \"name\": \"Bad Name\" }"),
                   "entity name \"Bad Name\" is not an ASCII identifier"},
        RefusedRow{"PropertyNameNotASCII",
                   ENTITIES("{ \"name\": \"Item\", \"attributes\": [ { \"name\": \"gr\u00f6\u00dfe\", \"type\": 700 } ] }"),
                   "entity Item: property name \"gr\u00f6\u00dfe\" is not an ASCII identifier"},
        RefusedRow{"PropertyNameWithLeadingUnderscore",
                   ENTITIES("{ \"name\": \"Item\", \"attributes\": [ { \"name\": \"_PK\", \"type\": 300 } ] }"),
                   "entity Item: property name \"_PK\" is not an ASCII identifier"},
        RefusedRow{"EntityTwice", ENTITIES("{ \"name\": \"Item\" }, { \"name\": \"Item\" }"),
                   "entity name Item is used twice"},
        RefusedRow{"InheritedNameDeclaredAgain",
                   ENTITIES("{ \"name\": \"Item\", \"attributes\": [ { \"name\": \"title\", \"type\": 700 } ] }, "
                            "{ \"name\": \"Task\", \"parent\": \"Item\", \"attributes\": [ { \"name\": \"title\", "
                            "\"type\": 700 } ] }"),
                   "entity Task: property name title is used twice"},
        RefusedRow{"SameNameOtherStorageClass",
                   ENTITIES("{ \"name\": \"Item\" }, "
                            "{ \"name\": \"Task\", \"parent\": \"Item\", \"attributes\": [ { \"name\": \"size\", "
                            "\"type\": 300 } ] }, "
                            "{ \"name\": \"Note\", \"parent\": \"Item\", \"attributes\": [ { \"name\": \"size\", "
                            "\"type\": 700 } ] }"),
                   "entity Note: attribute size: same-named attributes of one entity tree need one storage class"},
        RefusedRow{"ColumnNamesDifferingInCase",
                   ENTITIES("{ \"name\": \"Item\", \"attributes\": [ { \"name\": \"size\", \"type\": 300 }, "
                            "{ \"name\": \"Size\", \"type\": 300 } ] }"),
                   "entity Item: attribute Size: its column ZSIZE is also the column of size"},
        RefusedRow{"UnknownAttributeType",
                   ENTITIES("{ \"name\": \"Item\", \"attributes\": [ { \"name\": \"n\", \"type\": 42 } ] }"),
                   "entity Item: attribute n: unknown attribute type 42"},
        RefusedRow{"UndefinedAttributeType",
                   ENTITIES("{ \"name\": \"Item\", \"attributes\": [ { \"name\": \"n\", \"type\": 0 } ] }"),
                   "entity Item: attribute n: unknown attribute type 0"},
        RefusedRow{"UnknownDeleteRule",
                   ENTITIES(BRANCH ", { \"name\": \"Item\", \"relationships\": [ { \"name\": \"branch\", "
                                   "\"destination\": \"Branch\", \"deleteRule\": 4 } ] }"),
                   "entity Item: relationship branch: unknown delete rule 4"},
        RefusedRow{"TemplateOfUnknownEntity",
                   "{ \"entities\": [ { \"name\": \"Item\" } ], \"fetchRequestTemplates\": "
                   "{ \"All\": { \"entity\": \"Thing\" } } }",
                   "fetch request template All: entity Thing is not in the model"},
        RefusedRow{"IndexOfUnknownProperty",
                   ENTITIES("{ \"name\": \"Item\", \"indexes\": [ { \"name\": \"byX\", \"elements\": "
                            "[ { \"property\": \"x\" } ] } ] }"),
                   "entity Item: index byX: property x is not in the entity"},
        RefusedRow{"UnknownKey",
                   ENTITIES("{ \"name\": \"Item\", \"attributes\": [ { \"name\": \"n\", \"type\": 300, "
                            "\"indexd\": true } ] }"),
                   "entity Item: attribute n: unknown key \"indexd\""},
        RefusedRow{"DefaultOfWrongKind",
                   ENTITIES("{ \"name\": \"Item\", \"attributes\": [ { \"name\": \"n\", \"type\": 300, "
                            "\"default\": \"seven\" } ] }"),
                   "entity Item: attribute n: default: the value must be a whole number"},
        RefusedRow{"MaxCountContradictsToMany",
                   ENTITIES(BRANCH ", { \"name\": \"Item\", \"relationships\": [ { \"name\": \"branch\", "
                                   "\"destination\": \"Branch\", \"maxCount\": 3 } ] }"),
                   "entity Item: relationship branch: \"maxCount\" 3 contradicts \"toMany\""},
        RefusedRow{"EntitiesMissing", "{ \"name\": \"Empty\" }", "model: \"entities\" must be a list"}),
    [](const testing::TestParamInfo<RefusedRow>& info) { return std::string(info.param.name); });

TEST(ModelReader, APredicateThatDoesNotParseIsNamedWithItsTemplate) {
  QString reason;
  EXPECT_FALSE(read("{ \"entities\": [ { \"name\": \"Item\" } ], \"fetchRequestTemplates\": "
                    "{ \"Bad\": { \"entity\": \"Item\", \"predicate\": \"a ==\" } } }",
                    &reason));
  EXPECT_TRUE(reason.startsWith(u"fetch request template Bad: "_qs)) << reason.toStdString();
  EXPECT_GT(reason.size(), 30);
}

TEST(ModelReader, MalformedJSONGivesTheOffset) {
  const struct {
    const char* name;
    const char* json;
  } rows[] = {{"Truncated", "{ \"entities\": ["}, {"NotAnObject", "[1, 2]"}, {"Empty", ""}, {"Trailing", "{} x"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QString reason;
    EXPECT_FALSE(read(row.json, &reason));
    EXPECT_TRUE(reason.startsWith(u"malformed JSON at offset "_qs) ||
                reason == u"the model must be a JSON object"_qs)
        << reason.toStdString();
  }
}

TEST(ModelReader, LoadsByFileURLAndAnswersNilForMissingOrRefusedFiles) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString good = folder.filePath(u"HBSync-V8.mom"_qs);
  const QString bad = folder.filePath(u"Bad-V1.mom"_qs);
  QFile goodFile(good), badFile(bad);
  ASSERT_TRUE(goodFile.open(QIODevice::WriteOnly) && badFile.open(QIODevice::WriteOnly));
  goodFile.write(kValidModel);
  badFile.write(ENTITIES("{ \"name\": \"Item\", \"fetchedProperties\": [ { \"name\": \"x\" } ] }"));
  goodFile.close();
  badFile.close();

  const Ref<NSManagedObjectModel> model = NSManagedObjectModel::alloc()->initWithContentsOfURL(NSURL::fileURLWithPath(good));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->entities()->count(), 3u);
  EXPECT_FALSE(NSManagedObjectModel::alloc()->initWithContentsOfURL(NSURL::fileURLWithPath(bad)));
  EXPECT_FALSE(NSManagedObjectModel::alloc()->initWithContentsOfURL(
      NSURL::fileURLWithPath(folder.filePath(u"Missing.mom"_qs))));
  EXPECT_FALSE(NSManagedObjectModel::alloc()->initWithContentsOfURL(NSURL::URLWithString(u"https://example.org/m.mom"_qs)));
  EXPECT_FALSE(NSManagedObjectModel::alloc()->initWithContentsOfURL(nullptr));

  QString reason;
  EXPECT_FALSE(objectgraph::ModelReader::modelFromFile(folder.filePath(u"Missing.mom"_qs), &reason));
  EXPECT_FALSE(reason.isEmpty());
}

}  // namespace
