// HBColumnDefinition: the stored forms round-trip, reading configuration dictionaries with
// localisation, names of enumerated values, mutability, equality, merging and supportsItem.
// CdTask lives in the test bundle "ColumnDefinitions" (texts in en and de, property settings).
#include "HBFoundation/TreeController/HBColumnDefinition.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/TreeController/HBGroup.h"
#include "HBFoundation/TreeController/HBGrouping.h"
#include "HBFoundation/TreeController/HBGroupingTier.h"
#include "HBFoundation/TreeController/HBSortDescriptor.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBKeyedArchiveEditing.h"

#include <gtest/gtest.h>

#include <functional>

class CdTask : public NSObject {
  HB_OBJECT(CdTask, NSObject)
protected:
  CdTask() = default;
};

class CdMilestone : public CdTask {
  HB_OBJECT(CdMilestone, CdTask)
protected:
  CdMilestone() = default;
};

#undef HB_BUNDLE_IDENTIFIER
#define HB_BUNDLE_IDENTIFIER "hollbeck.tests.ColumnDefinitions"
HB_IMPLEMENT_CLASS(CdTask, NSObject) {}
HB_IMPLEMENT_CLASS(CdMilestone, CdTask) {}

namespace {

const QString kBundle = QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/TreeController/Tests/Bundles/ColumnDefinitions");

Ref<NSNumber> num(double value) { return NSNumber::numberWithDouble(value); }
Ref<NSNumber> integer(int64_t value) { return NSNumber::numberWithLongLong(value); }
Ref<NSArray> strings(std::initializer_list<const char*> texts) {
  const Ref<NSMutableArray> array = NSMutableArray::array();
  for (const char* text : texts) array->addObject(Id(QString::fromUtf8(text)));
  return array->copy().as<NSArray>();
}

Ref<HBColumnDefinition> mutableDefinition() { return HBColumnDefinition::alloc()->initMutable(true); }

Ref<HBColumnDefinition> definition(const QString& identifier, const std::function<void(HBColumnDefinition*)>& setUp) {
  const Ref<HBColumnDefinition> result = mutableDefinition();
  result->setIdentifier(identifier);
  if (setUp) setUp(result.get());
  return result;
}

// CdTask's bundle, opened before the first localised read: classes cache their localisers
// per language, so a read made while the bundle was still unknown would keep the main
// bundle's (empty) texts for the tests after it.
const Ref<NSBundle>& testBundle() {
  static const auto* bundle = new Ref<NSBundle>(NSBundle::bundleWithPath(kBundle));  // kept for the process
  return *bundle;
}

Ref<HBColumnDefinition> fromPList(const Ref<NSDictionary>& pList, const QString& language = u"en"_qs,
                                  const Ref<NSArray>& defaultItemClassNames = nullptr) {
  testBundle();
  return HBColumnDefinition::alloc()->initWithPListLocalizationDefaultItemClassNames(pList, language,
                                                                                     defaultItemClassNames);
}

Ref<NSXMLElement> element(const char* xml) {
  return NSXMLDocument::alloc()
      ->initWithXMLStringOptionsError(QString::fromUtf8(xml), NSXMLNodeOptionsNone, nullptr)
      ->rootElement();
}

QString reasonOfRaise(const std::function<void()>& body) {
  try {
    body();
  } catch (const HB::ExceptionBox& e) {
    return e.reason();
  }
  return QString();
}

Id archivedAndBack(const Id& object, Ref<NSError>* error) {
  const QByteArray data = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(object, true, error);
  return NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(HBColumnDefinition::classObject(), data, error);
}

// Definitions whose every key survives all three forms: strings for format options (the XML
// form reads options back as strings), flags only when set, no item class names (XML leaves
// them out; they are checked for the other two forms separately).
struct FormRow {
  const char* name;
  Ref<HBColumnDefinition> definition;
};

std::vector<FormRow> formRows() {
  return {
      {"IdentifierOnly", definition(u"name"_qs, nullptr)},
      {"Everything", definition(u"duration"_qs,
                                [](HBColumnDefinition* d) {
                                  d->setType(u"durationColumn"_qs);
                                  d->setKeyPath(u"plannedDuration.value"_qs);
                                  d->setTitle(u"Duration"_qs);
                                  d->setCustomTitle(u"How long"_qs);
                                  d->setColumnDescription(u"Planned *duration*"_qs);
                                  d->setWidth(num(87.5));
                                  d->setMinWidth(num(20));
                                  d->setMaxWidth(num(1000));
                                  d->setDataAlignment(integer(2));
                                  d->setHeaderAlignment(integer(1));
                                  d->setLineBreakMode(integer(4));
                                  d->setEditSelectionMode(integer(1));
                                  d->setIsHidden(NSNumber::yes());
                                  d->setIsOutlineColumn(NSNumber::yes());
                                  d->setIsSelected(NSNumber::yes());
                                  d->setIsEditable(NSNumber::yes());
                                  d->setIsSortDirectionFixed(NSNumber::yes());
                                  d->setFormatOptions(NSDictionary::of({{u"numberOfDecimals"_qs, u"2"_qs},
                                                                        {u"trailingZeros"_qs, u"1"_qs}}));
                                  d->setFormatOptionsForDefaultWidth(NSDictionary::of({{u"zeros"_qs, u"0"_qs}}));
                                })},
      {"LeftAlignedFirstModes", definition(u"start"_qs,
                                           [](HBColumnDefinition* d) {
                                             d->setDataAlignment(integer(0));
                                             d->setLineBreakMode(integer(0));
                                             d->setEditSelectionMode(integer(0));
                                           })},
  };
}

class HBColumnDefinitionTest : public testing::Test {
protected:
  void SetUp() override {
    bundle = testBundle();
    ASSERT_TRUE(bundle);
    ASSERT_EQ(NSBundle::bundleForClass(CdTask::classObject()), bundle);
  }
  Ref<NSBundle> bundle;
};

// MARK: Stored forms

TEST(HBColumnDefinition, EveryStoredFormReadsBackEqual) {
  for (const FormRow& row : formRows()) {
    SCOPED_TRACE(row.name);
    const Ref<HBColumnDefinition> original = row.definition;

    const Ref<HBColumnDefinition> fromPListForm = fromPList(original->pListRepresentation());
    ASSERT_TRUE(fromPListForm);
    EXPECT_TRUE(fromPListForm->isMutable());
    EXPECT_TRUE(NS::isEqual(fromPListForm, original)) << NS::description(original->pListRepresentation()).toStdString();

    const Ref<NSXMLElement> xml = original->XMLElementWithNameCoder(QString(), nullptr);
    EXPECT_EQ(xml->name(), u"column"_qs);
    Ref<NSError> error;
    const Id decoded = HBXMLCoder::alloc()->init()->decodeObjectFromXMLElementError(xml, &error);
    EXPECT_TRUE(decoded.as<HBColumnDefinition>()) << NS::description(error).toStdString();
    EXPECT_TRUE(NS::isEqual(decoded, original)) << xml->XMLString().toStdString();

    const Id fromArchive = archivedAndBack(original, &error);
    ASSERT_TRUE(fromArchive.as<HBColumnDefinition>()) << NS::description(error).toStdString();
    EXPECT_FALSE(fromArchive.as<HBColumnDefinition>()->isMutable());
    EXPECT_TRUE(NS::isEqual(fromArchive, original));
  }
}

TEST(HBColumnDefinition, ItemClassNamesAndOwnKeysTravelInPListAndArchiveOnly) {
  // "note" has no texts in CdTask's bundle, so reading the property list adds no title.
  const Ref<HBColumnDefinition> original = definition(u"note"_qs, [](HBColumnDefinition* d) {
    d->setItemClassNames(strings({"CdTask", "NoSuchClass"}));
    d->setCustomValueForKey(integer(7), u"subclassKey"_qs);
    d->setFormatOptions(NSDictionary::of({{u"numberOfDecimals"_qs, integer(2)}}));
  });
  EXPECT_TRUE(NS::isEqual(fromPList(original->pListRepresentation()), original));
  EXPECT_TRUE(NS::isEqual(archivedAndBack(original, nullptr), original));

  const Ref<NSXMLElement> xml = original->XMLElementWithNameCoder(u"myColumn"_qs, nullptr);
  EXPECT_EQ(xml->name(), u"myColumn"_qs);
  const Ref<HBColumnDefinition> fromXML = HBColumnDefinition::alloc()->initWithXMLElementCoderError(xml, nullptr, nullptr);
  EXPECT_FALSE(fromXML->itemClassNames());
  EXPECT_FALSE(fromXML->customValueForKey(u"subclassKey"_qs));
  // A format option that was the number 2 comes back as the text "2".
  EXPECT_TRUE(NS::isEqual(fromXML->formatOptions(), NSDictionary::of({{u"numberOfDecimals"_qs, u"2"_qs}})));
}

TEST(HBColumnDefinition, SortDescriptorsTravelInEveryForm) {
  const Ref<NSArray> descriptors = NSArray::of(
      {HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"start.date"_qs, false),
       HBSortDescriptor::sortDescriptorWithKeyPathAscendingObjectClasses(u"name"_qs, true,
                                                                       NSSet::of({Id(CdTask::classObject())}))});
  const Ref<HBColumnDefinition> original = definition(u"start"_qs, [&](HBColumnDefinition* d) {
    d->setSortDescriptors(descriptors);
  });

  const Ref<NSDictionary> pList = original->pListRepresentation();
  const Ref<NSArray> pLists = pList->objectForKey(u"sortDescriptors"_qs).as<NSArray>();
  ASSERT_EQ(NS::count(pLists), 2u);
  EXPECT_TRUE(NS::isEqual(pLists->objectAtIndex(1).as<NSDictionary>()->objectForKey(u"objectClasses"_qs),
                          strings({"CdTask"})));
  EXPECT_TRUE(NS::isEqual(fromPList(pList)->sortDescriptors(), descriptors));

  const Ref<NSXMLElement> xml = original->XMLElementWithNameCoder(QString(), nullptr);
  EXPECT_EQ(NS::count(xml->elementsForName(u"sortDescriptor"_qs)), 2u);
  const Ref<HBColumnDefinition> fromXML = HBColumnDefinition::alloc()->initWithXMLElementCoderError(xml, nullptr, nullptr);
  ASSERT_TRUE(fromXML);
  EXPECT_TRUE(NS::isEqual(fromXML->sortDescriptors(), descriptors));

  Ref<NSError> error;
  EXPECT_TRUE(NS::isEqual(archivedAndBack(original, &error), original)) << NS::description(error).toStdString();
}

TEST(HBColumnDefinition, WrittenFormsUseNamesAndLeaveOutWhatHasNone) {
  const Ref<HBColumnDefinition> odd = definition(u"odd"_qs, [](HBColumnDefinition* d) {
    d->setDataAlignment(integer(3));      // no name: left out
    d->setHeaderAlignment(integer(-1));   // no name: left out
    d->setLineBreakMode(integer(9));      // past the end: the first name
    d->setEditSelectionMode(integer(-2)); // negative: the first name
    d->setIsHidden(NSNumber::no());
    d->setIsEditable(NSNumber::yes());
    d->setWidth(integer(120));
  });
  const Ref<NSDictionary> pList = odd->pListRepresentation();
  EXPECT_FALSE(pList->objectForKey(u"dataAlignment"_qs));
  EXPECT_FALSE(pList->objectForKey(u"headerAlignment"_qs));
  EXPECT_TRUE(NS::isEqual(pList->objectForKey(u"lineBreakMode"_qs), Id(u"wordWrap"_qs)));
  EXPECT_TRUE(NS::isEqual(pList->objectForKey(u"editSelectionMode"_qs), Id(u"selectAll"_qs)));
  EXPECT_TRUE(NS::isEqual(pList->objectForKey(u"isHidden"_qs), NSNumber::no()));  // flags stay numbers

  const Ref<NSXMLElement> xml = odd->XMLElementWithNameCoder(QString(), nullptr);
  EXPECT_EQ(xml->XMLString(),
            u"<column><identifier value=\"odd\"/><width value=\"120\"/><lineBreakMode value=\"wordWrap\"/>"
            "<editSelectionMode value=\"selectAll\"/><isEditable value=\"true\"/></column>"_qs);
  const Ref<HBColumnDefinition> back = HBColumnDefinition::alloc()->initWithXMLElementCoderError(xml, nullptr, nullptr);
  EXPECT_TRUE(NS::isEqual(back->isEditable(), NSNumber::yes()));
  EXPECT_FALSE(back->isHidden());  // a flag that was NO reads back absent
  EXPECT_FALSE(back->dataAlignment());
}

TEST(HBColumnDefinition, XMLReadingToleratesOddElements) {
  struct Row {
    const char* name;
    const char* xml;
    std::function<void(const Ref<HBColumnDefinition>&)> check;
  };
  const Row rows[] = {
      {"UnknownNamesReadAsZero",
       "<column><dataAlignment value=\"middle\"/><lineBreakMode value=\"squeeze\"/></column>",
       [](const Ref<HBColumnDefinition>& d) {
         EXPECT_TRUE(NS::isEqual(d->dataAlignment(), integer(0)));
         EXPECT_TRUE(NS::isEqual(d->lineBreakMode(), integer(0)));
       }},
      {"ChildWithoutValueIsMissing", "<column><title/><width/><isHidden/></column>",
       [](const Ref<HBColumnDefinition>& d) { EXPECT_EQ(d->values()->count(), 0u); }},
      {"FlagOtherThanTrueIsNo", "<column><isSelected value=\"yes\"/></column>",
       [](const Ref<HBColumnDefinition>& d) { EXPECT_TRUE(NS::isEqual(d->isSelected(), NSNumber::no())); }},
      {"WidthThatIsNoNumberIsZero", "<column><width value=\"wide\"/></column>",
       [](const Ref<HBColumnDefinition>& d) { EXPECT_TRUE(NS::isEqual(d->width(), integer(0))); }},
      {"FirstChildCounts", "<column><title value=\"A\"/><title value=\"B\"/><note value=\"x\"/></column>",
       [](const Ref<HBColumnDefinition>& d) {
         EXPECT_EQ(d->title(), u"A"_qs);
         EXPECT_EQ(d->values()->count(), 1u);
       }},
      {"OptionsTakeElementsOnly",
       "<column><formatOptions>text<zeros value=\"1\"/><!-- c --><dateFormat/></formatOptions></column>",
       [](const Ref<HBColumnDefinition>& d) {
         EXPECT_TRUE(NS::isEqual(d->formatOptions(), NSDictionary::of({{u"zeros"_qs, u"1"_qs}})));
       }},
      {"EmptyOptionsAreMissing", "<column><formatOptions/><formatOptionsForDefaultWidth> </formatOptionsForDefaultWidth></column>",
       [](const Ref<HBColumnDefinition>& d) { EXPECT_EQ(d->values()->count(), 0u); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const Ref<HBColumnDefinition> read =
        HBColumnDefinition::alloc()->initWithXMLElementCoderError(element(row.xml), nullptr, &error);
    ASSERT_TRUE(read) << NS::description(error).toStdString();
    EXPECT_TRUE(read->isMutable());
    row.check(read);
  }
}

TEST(HBColumnDefinition, XMLReadingFailsOnASortDescriptorThatDoesNotRead) {
  Ref<NSError> error;
  EXPECT_FALSE(HBColumnDefinition::alloc()->initWithXMLElementCoderError(
      element("<column><identifier value=\"a\"/><sortDescriptor/></column>"), nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, HBErrorCodeInvalidXMLElement));
}

TEST(HBColumnDefinition, BadKeyedArchivesGiveNil) {
  const Ref<HBColumnDefinition> original = definition(u"a"_qs, nullptr);
  const QByteArray data = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(original, true, nullptr);
  struct Row {
    const char* name;
    std::function<void(const Ref<NSMutableDictionary>&)> edit;
  };
  const Row rows[] = {
      {"MissingValues", [](const Ref<NSMutableDictionary>& root) { root->removeObjectForKey(u"values"_qs); }},
      {"ValuesNotADictionary",
       [](const Ref<NSMutableDictionary>& root) { root->setObjectForKey(root->objectForKey(u"$class"_qs), u"values"_qs); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray damaged = HB::Testing::keyedArchiveWithRootEdited(
        data, [&](const Ref<NSMutableArray>&, const Ref<NSMutableDictionary>& root) { row.edit(root); });
    EXPECT_FALSE(NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(HBColumnDefinition::classObject(), damaged,
                                                                         nullptr));
  }
}

// MARK: Configuration dictionaries

TEST_F(HBColumnDefinitionTest, ConfigurationTitlesAndDescriptionsAreLocalised) {
  struct Row {
    const char* name;
    Ref<NSDictionary> pList;
    const char* language;
    const char* title;        // nullptr: none
    const char* description;  // nullptr: none
  };
  const Ref<NSArray> task = strings({"CdTask"});
  const Row rows[] = {
      {"KeyPathAloneGivesNoTitle", NSDictionary::of({{u"keyPath"_qs, u"duration"_qs}, {u"itemClassNames"_qs, task}}),
       "en", nullptr, nullptr},
      {"IdentifierNamesTheProperty",
       NSDictionary::of({{u"identifier"_qs, u"duration"_qs}, {u"itemClassNames"_qs, task}}), "en", "Duration",
       "How *long* it takes"},
      {"IdentifierInGerman", NSDictionary::of({{u"identifier"_qs, u"duration"_qs}, {u"itemClassNames"_qs, task}}),
       "de", "Dauer", "Wie *lange* es dauert"},
      {"KeyPathWhenTheIdentifierHasNoName",
       NSDictionary::of({{u"identifier"_qs, u"plannedDuration"_qs}, {u"keyPath"_qs, u"duration"_qs},
                         {u"itemClassNames"_qs, task}}),
       "de", "Dauer", "Wie *lange* es dauert"},
      {"ClassPrefixedName", NSDictionary::of({{u"identifier"_qs, u"name"_qs}, {u"itemClassNames"_qs, task}}), "en",
       "Task Name", nullptr},
      {"SubclassFindsTheSameTexts",
       NSDictionary::of({{u"identifier"_qs, u"duration"_qs}, {u"itemClassNames"_qs, strings({"CdMilestone"})}}), "de",
       "Dauer", "Wie *lange* es dauert"},
      {"GivenTitleIsAKey",
       NSDictionary::of({{u"identifier"_qs, u"x"_qs}, {u"title"_qs, u"column.custom"_qs},
                         {u"columnDescription"_qs, u"column.custom.description"_qs}, {u"itemClassNames"_qs, task}}),
       "de", "Eigene Spalte", "Eine eigene Spalte"},
      {"GivenTitleWithoutText",
       NSDictionary::of({{u"title"_qs, u"Plain Words"_qs}, {u"itemClassNames"_qs, task}}), "de", "Plain Words",
       nullptr},
      {"NoClassesNoTexts", NSDictionary::of({{u"identifier"_qs, u"duration"_qs}}), "en", nullptr, nullptr},
      {"UnknownNamesAndProtocolsAreSkipped",
       NSDictionary::of({{u"identifier"_qs, u"duration"_qs}, {u"itemClassNames"_qs, strings({"NoSuchClass", "NSCopying", "CdTask"})}}),
       "en", "Duration", "How *long* it takes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBColumnDefinition> read = fromPList(row.pList, QString::fromUtf8(row.language));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title(), row.title ? QString::fromUtf8(row.title) : QString());
    EXPECT_EQ(read->columnDescription(), row.description ? QString::fromUtf8(row.description) : QString());
  }
}

TEST_F(HBColumnDefinitionTest, ConfigurationNamesDecideOverPropertySettings) {
  // CdTask.plist gives "duration" the data alignment 2 and the width 77.
  const Ref<HBColumnDefinition> plain =
      fromPList(NSDictionary::of({{u"identifier"_qs, u"duration"_qs}, {u"itemClassNames"_qs, strings({"CdTask"})}}));
  EXPECT_TRUE(NS::isEqual(plain->width(), integer(77)));
  EXPECT_FALSE(plain->dataAlignment());

  const Ref<HBColumnDefinition> named = fromPList(NSDictionary::of({{u"identifier"_qs, u"duration"_qs},
                                                                    {u"itemClassNames"_qs, strings({"CdTask"})},
                                                                    {u"dataAlignment"_qs, u"center"_qs},
                                                                    {u"headerAlignment"_qs, u"sideways"_qs},
                                                                    {u"lineBreakMode"_qs, u"truncateMiddle"_qs},
                                                                    {u"editSelectionMode"_qs, u"selectInsertion"_qs}}));
  EXPECT_TRUE(NS::isEqual(named->dataAlignment(), integer(1)));
  EXPECT_TRUE(NS::isEqual(named->headerAlignment(), integer(0)));
  EXPECT_TRUE(NS::isEqual(named->lineBreakMode(), integer(5)));
  EXPECT_TRUE(NS::isEqual(named->editSelectionMode(), integer(1)));
}

TEST_F(HBColumnDefinitionTest, DefaultItemClassNamesStandInForMissingOrEmptyOnes) {
  const Ref<NSArray> defaults = strings({"CdTask"});
  const Ref<HBColumnDefinition> missing =
      fromPList(NSDictionary::of({{u"identifier"_qs, u"duration"_qs}}), u"en"_qs, defaults);
  EXPECT_TRUE(NS::isEqual(missing->itemClassNames(), defaults));
  EXPECT_EQ(missing->title(), u"Duration"_qs);

  // An empty list localises over no classes, yet takes the default names.
  const Ref<HBColumnDefinition> empty = fromPList(
      NSDictionary::of({{u"identifier"_qs, u"duration"_qs}, {u"itemClassNames"_qs, NSArray::array()}}), u"en"_qs, defaults);
  EXPECT_TRUE(NS::isEqual(empty->itemClassNames(), defaults));
  EXPECT_TRUE(empty->title().isNull());

  const Ref<HBColumnDefinition> own = fromPList(
      NSDictionary::of({{u"identifier"_qs, u"duration"_qs}, {u"itemClassNames"_qs, strings({"CdMilestone"})}}), u"en"_qs,
      defaults);
  EXPECT_TRUE(NS::isEqual(own->itemClassNames(), strings({"CdMilestone"})));
}

TEST(HBColumnDefinition, ConfigurationValuesOfTheWrongKindCountAsMissing) {
  const Ref<NSDictionary> pList = NSDictionary::of({{u"identifier"_qs, integer(3)},
                                                    {u"title"_qs, integer(4)},
                                                    {u"itemClassNames"_qs, u"CdTask"_qs},
                                                    {u"dataAlignment"_qs, integer(2)},
                                                    {u"lineBreakMode"_qs, NSArray::array()},
                                                    {u"sortDescriptors"_qs, NSDictionary::dictionary()},
                                                    {u"columnDescription"_qs, NSNumber::yes()}});
  const Ref<HBColumnDefinition> read = fromPList(pList);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->identifier().isNull());
  EXPECT_TRUE(read->title().isNull());
  EXPECT_TRUE(read->columnDescription().isNull());
  EXPECT_FALSE(read->dataAlignment());
  EXPECT_FALSE(read->lineBreakMode());
  EXPECT_FALSE(read->sortDescriptors());
  // A single name in place of the list is no list: the column applies to every item.
  EXPECT_FALSE(read->values()->objectForKey(u"itemClassNames"_qs));
  EXPECT_FALSE(read->values()->objectForKey(u"identifier"_qs));
  EXPECT_TRUE(read->supportsItem(Id(u"text"_qs)));
  EXPECT_FALSE(fromPList(nullptr));
}

TEST(HBColumnDefinition, ConfigurationSortDescriptorsThatDoNotReadAreSkipped) {
  const Ref<NSDictionary> pList = NSDictionary::of(
      {{u"identifier"_qs, u"a"_qs},
       {u"sortDescriptors"_qs, NSArray::of({u"start"_qs, NSDictionary::of({{u"keyPath"_qs, u"start"_qs}})})}});
  const Ref<HBColumnDefinition> read = fromPList(pList);
  ASSERT_EQ(NS::count(read->sortDescriptors()), 1u);
  EXPECT_EQ(read->sortDescriptors()->firstObject().as<HBSortDescriptor>()->keyPath(), u"start"_qs);

  const Ref<HBColumnDefinition> none =
      fromPList(NSDictionary::of({{u"identifier"_qs, u"a"_qs}, {u"sortDescriptors"_qs, NSArray::of({u"x"_qs})}}));
  EXPECT_FALSE(none->values()->objectForKey(u"sortDescriptors"_qs));
}

// MARK: Names of enumerated values

TEST(HBColumnDefinition, NamesOfEnumeratedValues) {
  struct Row {
    const char* name;
    std::function<Ref<NSNumber>(const QString&)> read;
    QString text;
    Ref<NSNumber> number;  // nil: none
  };
  const auto alignment = &HBColumnDefinition::alignmentForString;
  const auto lineBreak = &HBColumnDefinition::lineBreakModeForString;
  const auto editSelection = &HBColumnDefinition::editSelectionModeForString;
  const Row reads[] = {
      {"AlignmentNil", alignment, QString(), nullptr},
      {"AlignmentRight", alignment, u"right"_qs, integer(2)},
      {"AlignmentCenter", alignment, u"center"_qs, integer(1)},
      {"AlignmentUnknownIsLeft", alignment, u"Right"_qs, integer(0)},
      {"LineBreakLast", lineBreak, u"truncateMiddle"_qs, integer(5)},
      {"LineBreakUnknown", lineBreak, u"wrap"_qs, integer(0)},
      {"LineBreakNil", lineBreak, QString(), nullptr},
      {"EditSelection", editSelection, u"selectInsertion"_qs, integer(1)},
  };
  for (const Row& row : reads) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(NS::isEqual(row.read(row.text), row.number));
  }

  struct WriteRow {
    const char* name;
    std::function<QString(const Ref<NSNumber>&)> write;
    Ref<NSNumber> number;
    QString text;  // null: none
  };
  const WriteRow writes[] = {
      {"AlignmentCenter", &HBColumnDefinition::stringForAlignment, integer(1), u"center"_qs},
      {"AlignmentOutOfRange", &HBColumnDefinition::stringForAlignment, integer(3), QString()},
      {"AlignmentNil", &HBColumnDefinition::stringForAlignment, nullptr, QString()},
      {"LineBreakTruncateHead", &HBColumnDefinition::stringForLineBreakMode, integer(3), u"truncateHead"_qs},
      {"LineBreakPastTheEnd", &HBColumnDefinition::stringForLineBreakMode, integer(6), u"wordWrap"_qs},
      {"LineBreakNegative", &HBColumnDefinition::stringForLineBreakMode, integer(-1), u"wordWrap"_qs},
      {"EditSelectionPastTheEnd", &HBColumnDefinition::stringForEditSelectionMode, integer(2), u"selectAll"_qs},
  };
  for (const WriteRow& row : writes) {
    SCOPED_TRACE(row.name);
    const QString text = row.write(row.number);
    EXPECT_EQ(text, row.text);
    EXPECT_EQ(text.isNull(), row.text.isNull());
  }
  EXPECT_EQ(HBColumnDefinition::lineBreakModeStrings(), HBColumnDefinition::lineBreakModeStrings());  // built once
}

// MARK: Values and mutability

TEST(HBColumnDefinition, ImmutableDefinitionsRefuseChangesAndAreShared) {
  const Ref<HBColumnDefinition> mutableOne = definition(u"a"_qs, [](HBColumnDefinition* d) { d->setWidth(num(50)); });
  const Ref<HBColumnDefinition> frozen = mutableOne->copy().as<HBColumnDefinition>();
  ASSERT_TRUE(frozen);
  EXPECT_NE(frozen, mutableOne);
  EXPECT_FALSE(frozen->isMutable());
  EXPECT_TRUE(NS::isEqual(frozen, mutableOne));
  EXPECT_EQ(frozen->copy().as<HBColumnDefinition>(), frozen);
  mutableOne->setWidth(num(60));  // the copy keeps its own dictionary
  EXPECT_TRUE(NS::isEqual(frozen->width(), num(50)));

  const QString reason = u"HBColumnDefinition is not mutable"_qs;
  EXPECT_EQ(reasonOfRaise([&] { frozen->setTitle(u"x"_qs); }), reason);
  EXPECT_EQ(reasonOfRaise([&] { frozen->setCustomValueForKey(nullptr, u"width"_qs); }), reason);
  EXPECT_EQ(reasonOfRaise([&] { frozen->mergeWithDefinition(mutableOne); }), reason);
  EXPECT_TRUE(NS::isEqual(frozen->width(), num(50)));
  EXPECT_EQ(frozen->values()->count(), 2u);

  const Ref<HBColumnDefinition> thawed = frozen->mutableCopy().as<HBColumnDefinition>();
  EXPECT_TRUE(thawed->isMutable());
  thawed->setWidth(nullptr);
  EXPECT_FALSE(thawed->width());
  EXPECT_TRUE(NS::isEqual(frozen->width(), num(50)));
}

TEST(HBColumnDefinition, SettersStoreCopies) {
  const Ref<NSMutableArray> names = NSMutableArray::array();
  names->addObject(Id(u"CdTask"_qs));
  const Ref<HBColumnDefinition> d = mutableDefinition();
  d->setItemClassNames(names);
  names->addObject(Id(u"NSString"_qs));
  EXPECT_EQ(NS::count(d->itemClassNames()), 1u);
}

TEST(HBColumnDefinition, BestTitleAndDescription) {
  struct Row {
    const char* name;
    Ref<HBColumnDefinition> definition;
    QString bestTitle;
  };
  const Row rows[] = {
      {"CustomTitleWins", definition(u"id"_qs,
                                     [](HBColumnDefinition* d) {
                                       d->setTitle(u"Title"_qs);
                                       d->setCustomTitle(u"Mine"_qs);
                                     }),
       u"Mine"_qs},
      {"ThenTitle", definition(u"id"_qs, [](HBColumnDefinition* d) { d->setTitle(u"Title"_qs); }), u"Title"_qs},
      {"ThenIdentifier", definition(u"id"_qs, nullptr), u"id"_qs},
      {"Nothing", mutableDefinition(), QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.definition->bestTitle(), row.bestTitle);
  }
  const Ref<HBColumnDefinition> titled = definition(u"id"_qs, [](HBColumnDefinition* d) { d->setTitle(u"Title"_qs); });
  EXPECT_TRUE(titled->description().endsWith(u">: identifier: id title: Title"_qs)) << titled->description().toStdString();
}

TEST(HBColumnDefinition, EqualityCanIgnoreWidthAndSelection) {
  const auto make = [](const Ref<NSNumber>& width, const Ref<NSNumber>& selected) {
    return definition(u"a"_qs, [&](HBColumnDefinition* d) {
      d->setTitle(u"A"_qs);
      d->setWidth(width);
      d->setIsSelected(selected);
    });
  };
  struct Row {
    const char* name;
    Ref<HBColumnDefinition> a, b;
    bool equal, equalIgnoringWidth, equalIgnoringSelection;
  };
  const Row rows[] = {
      {"Same", make(num(50), nullptr), make(num(50), nullptr), true, true, true},
      {"WidthDiffers", make(num(50), nullptr), make(num(80), nullptr), false, true, false},
      {"OneWithoutWidth", make(num(50), nullptr), make(nullptr, nullptr), false, true, false},
      {"SelectionDiffers", make(num(50), NSNumber::yes()), make(num(50), nullptr), false, false, true},
      {"BothDiffer", make(num(50), NSNumber::yes()), make(num(60), NSNumber::no()), false, false, false},
      {"OtherKeyDiffers", make(num(50), nullptr), definition(u"a"_qs, [](HBColumnDefinition* d) {
         d->setTitle(u"B"_qs);
         d->setWidth(num(50));
       }), false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool reversed : {false, true}) {
      const Ref<HBColumnDefinition>& a = reversed ? row.b : row.a;
      const Ref<HBColumnDefinition>& b = reversed ? row.a : row.b;
      EXPECT_EQ(a->isEqual(b.get()), row.equal);
      EXPECT_EQ(a->isEqualToColumnDefinitionIgnoreWidthIgnoreSelection(b, true, false), row.equalIgnoringWidth);
      EXPECT_EQ(a->isEqualToColumnDefinitionIgnoreWidthIgnoreSelection(b, false, true), row.equalIgnoringSelection);
      if (row.equal) {
        EXPECT_EQ(a->hash(), b->hash());
      }
    }
  }
  EXPECT_FALSE(make(nullptr, nullptr)->isEqualToColumnDefinitionIgnoreWidthIgnoreSelection(nullptr, true, true));
  EXPECT_FALSE(make(nullptr, nullptr)->isEqual(NSString::stringWithString(u"a"_qs).get()));
}

// MARK: Merging

TEST(HBColumnDefinition, MergingListsByIdentifier) {
  const Ref<NSArray> first = NSArray::of(
      {definition(u"A"_qs, [](HBColumnDefinition* d) {
         d->setWidth(num(50));
         d->setTitle(u"Alpha"_qs);
         d->setItemClassNames(strings({"CdTask"}));
       })->copy(),
       definition(u"B"_qs, [](HBColumnDefinition* d) { d->setWidth(num(10)); })->copy()});
  const Ref<NSArray> second = NSArray::of({definition(u"A"_qs, [](HBColumnDefinition* d) {
                                            d->setWidth(num(80));
                                            d->setItemClassNames(strings({"X", "CdTask"}));
                                          }),
                                           definition(u"C"_qs, nullptr)});
  const Ref<NSArray> merged = HBColumnDefinition::definitionsByMergingDefinitionsWithDefinitions(first, second);
  ASSERT_EQ(NS::count(merged), 3u);
  const auto withIdentifier = [&](const QString& identifier) -> Ref<HBColumnDefinition> {
    for (const Id& object : *merged) {
      if (object.as<HBColumnDefinition>()->identifier() == identifier) return object.as<HBColumnDefinition>();
    }
    return nullptr;
  };
  const Ref<HBColumnDefinition> a = withIdentifier(u"A"_qs);
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->isMutable());
  EXPECT_TRUE(NS::isEqual(a->width(), num(80)));
  EXPECT_EQ(a->title(), u"Alpha"_qs);  // kept: the second definition has no title
  EXPECT_EQ(NS::count(a->itemClassNames()), 2u);
  EXPECT_TRUE(a->itemClassNames()->containsObject(Id(u"X"_qs)));
  EXPECT_TRUE(a->itemClassNames()->containsObject(Id(u"CdTask"_qs)));
  EXPECT_EQ(withIdentifier(u"B"_qs), first->objectAtIndex(1).as<HBColumnDefinition>());  // untouched
  ASSERT_TRUE(withIdentifier(u"C"_qs));
  // The inputs stay as they were.
  EXPECT_TRUE(NS::isEqual(first->objectAtIndex(0).as<HBColumnDefinition>()->width(), num(50)));
}

TEST(HBColumnDefinition, MergingWithoutItemClassNamesLeavesAnEmptyList) {
  const Ref<HBColumnDefinition> d = definition(u"A"_qs, nullptr);
  d->mergeWithDefinition(definition(u"A"_qs, [](HBColumnDefinition* o) { o->setCustomTitle(u"Mine"_qs); }));
  ASSERT_TRUE(d->itemClassNames());
  EXPECT_EQ(d->itemClassNames()->count(), 0u);
  EXPECT_EQ(d->customTitle(), u"Mine"_qs);
  EXPECT_TRUE(d->supportsItem(Id(u"any"_qs)));
}

// MARK: Items

TEST(HBColumnDefinition, SupportsItemsOfTheNamedClasses) {
  const Id task = CdTask::alloc();
  const Id milestone = CdMilestone::alloc();
  const Id text = Id(u"text"_qs);
  // Groups stand for their members; without members (and tier) a group's children have no class.
  const Ref<HBGroup> milestones = HBGroup::alloc()->initWithHierarchyObjectManagedObjectContext(nullptr, nullptr);
  milestones->setGroupChildren(NSArray::of({CdMilestone::alloc()}));
  const Ref<HBGroup> empty = HBGroup::alloc()->initWithHierarchyObjectManagedObjectContext(nullptr, nullptr);
  struct Row {
    const char* name;
    Ref<NSArray> names;  // nil: no item class names
    bool task, milestone, text, milestones, empty;
  };
  const Row rows[] = {
      {"NoNames", nullptr, true, true, true, true, true},
      {"EmptyList", NSArray::array(), true, true, true, true, true},
      {"ClassAndSubclass", strings({"CdTask"}), true, true, false, true, false},
      {"SubclassOnly", strings({"CdMilestone"}), false, true, false, true, false},
      {"NameOfNoClass", strings({"NoSuchClass"}), false, false, false, false, false},
      {"ProtocolNameNeverMatches", strings({"NSCopying"}), false, false, false, false, false},
      {"AnotherNameMatches", strings({"NoSuchClass", "NSString"}), false, false, true, false, false},
      // A group is an object too, but only its children's class counts.
      {"RootClassMatchesAll", strings({"NSObject"}), true, true, true, true, false},
      {"GroupClassItselfDoesNotCount", strings({"HBGroup"}), false, false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBColumnDefinition> d = mutableDefinition();
    d->setItemClassNames(row.names);
    EXPECT_EQ(d->supportsItem(task), row.task);
    EXPECT_EQ(d->supportsItem(milestone), row.milestone);
    EXPECT_EQ(d->supportsItem(text), row.text);
    EXPECT_EQ(d->supportsItem(milestones), row.milestones);
    EXPECT_EQ(d->supportsItem(empty), row.empty);
  }
}

}  // namespace
