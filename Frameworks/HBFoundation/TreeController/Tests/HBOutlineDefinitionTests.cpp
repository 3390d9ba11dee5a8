// HBOutlineDefinition: the stored forms round-trip, immutability of the columns, comparison,
// the reading hooks of subclasses and bad stored input.
#include "HBFoundation/TreeController/HBOutlineDefinition.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/TreeController/HBColumnDefinition.h"
#include "HBFoundation/TreeController/HBOutlineDefinitionValueType.h"
#include "HBFoundation/TreeController/HBSortDescriptor.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBKeyedArchiveEditing.h"

#include <gtest/gtest.h>

// A subclass that reads its columns as ODColumn and takes every sort descriptor descending.
class ODColumn : public HBColumnDefinition {
  HB_OBJECT(ODColumn, HBColumnDefinition)
protected:
  ODColumn() = default;
};

class ODOutline : public HBOutlineDefinition {
  HB_OBJECT(ODOutline, HBOutlineDefinition)
public:
  struct ClassMethods : HBOutlineDefinition::ClassMethods {
    Ref<HBSortDescriptor> sortDescriptorFromXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                 const Ref<HBXMLCoder>& coder,
                                                                 Ref<NSError>* error) const override {
      const Ref<HBSortDescriptor> read =
          HBOutlineDefinition::ClassMethods::sortDescriptorFromXMLElementCoderError(element, coder, error);
      return read ? HBSortDescriptor::sortDescriptorWithKeyPathAscending(read->keyPath(), false) : nullptr;
    }
  };
  NSClass* columnDefinitionClass() const override { return ODColumn::classObject(); }

protected:
  ODOutline() = default;
};

HB_IMPLEMENT_CLASS(ODColumn, HBColumnDefinition) {}
HB_IMPLEMENT_CLASS(ODOutline, HBOutlineDefinition) {}

namespace {

const QString kBundle = QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/TreeController/Tests/Bundles/ColumnDefinitions");

Ref<NSNumber> num(double value) { return NSNumber::numberWithDouble(value); }

Ref<HBColumnDefinition> column(const QString& identifier, const Ref<NSNumber>& width = nullptr,
                               const Ref<NSNumber>& selected = nullptr) {
  const Ref<HBColumnDefinition> result = HBColumnDefinition::alloc()->initMutable(true);
  result->setIdentifier(identifier);
  result->setTitle(identifier.toUpper());
  result->setWidth(width);
  result->setIsSelected(selected);
  return result;
}

Ref<HBOutlineDefinition> outline(const Ref<NSArray>& columns, const Ref<NSArray>& sortDescriptors) {
  return HBOutlineDefinition::alloc()->initWithColumnDefinitionsSortDescriptors(columns, sortDescriptors);
}

Ref<NSArray> sorting() {
  return NSArray::of({HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"start"_qs, false),
                      HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"name"_qs, true)});
}

Ref<NSXMLElement> element(const char* xml) {
  return NSXMLDocument::alloc()
      ->initWithXMLStringOptionsError(QString::fromUtf8(xml), NSXMLNodeOptionsNone, nullptr)
      ->rootElement();
}

TEST(HBOutlineDefinition, EveryStoredFormReadsBackEqual) {
  struct Row {
    const char* name;
    Ref<HBOutlineDefinition> outline;
  };
  const Row rows[] = {
      {"ColumnsAndSorting", outline(NSArray::of({column(u"name"_qs, num(120)), column(u"start"_qs, nullptr, NSNumber::yes())}),
                                    sorting())},
      {"SortingOnly", outline(nullptr, sorting())},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBOutlineDefinition> fromPList = HBOutlineDefinition::alloc()->initWithPList(row.outline->pListRepresentation());
    EXPECT_TRUE(NS::isEqual(fromPList, row.outline)) << NS::description(row.outline->pListRepresentation()).toStdString();

    const Ref<NSXMLElement> xml = row.outline->XMLElementWithNameCoder(QString(), nullptr);
    EXPECT_EQ(xml->name(), u"outlineDefinition"_qs);
    Ref<NSError> error;
    const Id fromXML = HBXMLCoder::alloc()->init()->decodeObjectFromXMLElementError(xml, &error);
    EXPECT_TRUE(NS::isEqual(fromXML, row.outline)) << xml->XMLString().toStdString() << NS::description(error).toStdString();

    const QByteArray data =
        NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(row.outline, true, &error);
    const Id fromArchive =
        NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(HBOutlineDefinition::classObject(), data, &error);
    EXPECT_TRUE(NS::isEqual(fromArchive, row.outline)) << NS::description(error).toStdString();
    for (const Id& definition : NS::enumerable(fromArchive.as<HBOutlineDefinition>()->columnDefinitions())) {
      EXPECT_FALSE(definition.as<HBColumnDefinition>()->isMutable());
    }
  }
}

TEST(HBOutlineDefinition, EmptySortingAndNoSortingDiffer) {
  const Ref<HBOutlineDefinition> empty = outline(NSArray::of({column(u"a"_qs)}), NSArray::array());
  const Ref<HBOutlineDefinition> none = outline(NSArray::of({column(u"a"_qs)}), nullptr);
  EXPECT_FALSE(NS::isEqual(empty, none));
  EXPECT_FALSE(NS::isEqual(none, empty));

  // XML has no way to say "empty": it reads back as no sorting.
  const Ref<NSXMLElement> xml = empty->XMLElementWithNameCoder(u"outline"_qs, nullptr);
  EXPECT_EQ(NS::count(xml->elementsForName(u"sortDescriptor"_qs)), 0u);
  const Ref<HBOutlineDefinition> back = HBOutlineDefinition::alloc()->initWithXMLElementCoderError(xml, nullptr, nullptr);
  EXPECT_TRUE(NS::isEqual(back, none));
  // The property list always writes the list: no sorting reads back as an empty list.
  EXPECT_TRUE(NS::isEqual(HBOutlineDefinition::alloc()->initWithPList(none->pListRepresentation()), empty));
}

TEST(HBOutlineDefinition, ColumnsAreCopiedIn) {
  const Ref<HBColumnDefinition> mutableColumn = column(u"a"_qs, num(50));
  const Ref<HBColumnDefinition> frozenColumn = column(u"b"_qs)->copy().as<HBColumnDefinition>();
  const Ref<NSMutableArray> columns = NSMutableArray::array();
  columns->addObject(mutableColumn);
  columns->addObject(frozenColumn);
  const Ref<HBOutlineDefinition> o = outline(columns, nullptr);
  mutableColumn->setWidth(num(80));
  columns->removeAllObjects();

  ASSERT_EQ(o->columnDefinitions()->count(), 2u);
  const Ref<HBColumnDefinition> first = o->columnDefinitions()->objectAtIndex(0).as<HBColumnDefinition>();
  EXPECT_FALSE(first->isMutable());
  EXPECT_TRUE(NS::isEqual(first->width(), num(50)));
  EXPECT_EQ(o->columnDefinitions()->objectAtIndex(1).as<HBColumnDefinition>(), frozenColumn);  // shared as it is
  EXPECT_EQ(o->copy().as<HBOutlineDefinition>(), o);
}

TEST(HBOutlineDefinition, Comparison) {
  const auto make = [](const Ref<NSNumber>& widthOfA, const Ref<NSNumber>& selectionOfB, bool swapped,
                       const Ref<NSArray>& sortDescriptors) {
    const Ref<HBColumnDefinition> a = column(u"a"_qs, widthOfA);
    const Ref<HBColumnDefinition> b = column(u"b"_qs, nullptr, selectionOfB);
    return outline(swapped ? NSArray::of({b, a}) : NSArray::of({a, b}), sortDescriptors);
  };
  const Ref<HBOutlineDefinition> base = make(num(50), nullptr, false, sorting());
  struct Row {
    const char* name;
    Ref<HBOutlineDefinition> other;
    bool equal, equalIgnoringWidths, equalIgnoringSelections;
  };
  const Row rows[] = {
      {"Same", make(num(50), nullptr, false, sorting()), true, true, true},
      {"WidthDiffers", make(num(80), nullptr, false, sorting()), false, true, false},
      {"SelectionDiffers", make(num(50), NSNumber::yes(), false, sorting()), false, false, true},
      {"ColumnsSwapped", make(num(50), nullptr, true, sorting()), false, false, false},
      {"SortingDiffers", make(num(50), nullptr, false, NSArray::array()), false, false, false},
      {"FewerColumns", outline(NSArray::of({column(u"a"_qs, num(50))}), sorting()), false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(base->isEqual(row.other.get()), row.equal);
    EXPECT_EQ(row.other->isEqual(base.get()), row.equal);
    EXPECT_EQ(base->isEqualToOutlineDefinitionIgnoreColumnWidthsIgnoreColumnSelections(row.other, true, false),
              row.equalIgnoringWidths);
    EXPECT_EQ(base->isEqualToOutlineDefinitionIgnoreColumnWidthsIgnoreColumnSelections(row.other, false, true),
              row.equalIgnoringSelections);
    if (row.equal) {
      EXPECT_EQ(base->hash(), row.other->hash());
    }
  }
  EXPECT_TRUE(NS::isEqual(outline(nullptr, nullptr), outline(NSArray::array(), nullptr)));
  EXPECT_FALSE(base->isEqualToOutlineDefinitionIgnoreColumnWidthsIgnoreColumnSelections(nullptr, true, true));
}

TEST(HBOutlineDefinition, LookupsByIdentifierAndSelection) {
  const Ref<HBColumnDefinition> first = column(u"a"_qs, num(1));
  const Ref<HBOutlineDefinition> o =
      outline(NSArray::of({column(u"z"_qs), first, column(u"a"_qs, num(2), NSNumber::no())}), nullptr);
  EXPECT_TRUE(NS::isEqual(o->columnDefinitionWithIdentifier(u"a"_qs), first));
  EXPECT_FALSE(o->columnDefinitionWithIdentifier(u"b"_qs));
  EXPECT_FALSE(o->columnDefinitionWithIdentifier(QString()));
  EXPECT_FALSE(o->containsSelectedColumn());  // a NO flag is no selection
  EXPECT_TRUE(outline(NSArray::of({column(u"a"_qs), column(u"b"_qs, nullptr, NSNumber::yes())}), nullptr)
                  ->containsSelectedColumn());
}

TEST(HBOutlineDefinition, XMLReadingIgnoresOtherChildrenAndFailsOnTheFirstBadOne) {
  const Ref<HBOutlineDefinition> read = HBOutlineDefinition::alloc()->initWithXMLElementCoderError(
      element("<outline><column><identifier value=\"a\"/></column><note value=\"x\"/>"
              "<sortDescriptor ascending=\"false\"><key value=\"start\"/></sortDescriptor></outline>"),
      nullptr, nullptr);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->columnDefinitions()->count(), 1u);
  EXPECT_FALSE(read->columnDefinitions()->firstObject().as<HBColumnDefinition>()->isMutable());
  ASSERT_EQ(NS::count(read->sortDescriptors()), 1u);
  EXPECT_EQ(read->sortDescriptors()->firstObject().as<HBSortDescriptor>()->keyPath(), u"start"_qs);

  for (const char* xml : {"<outline><sortDescriptor ascending=\"true\"/><column/></outline>",
                          "<outline><column><sortDescriptor/></column></outline>"}) {
    SCOPED_TRACE(xml);
    Ref<NSError> error;
    EXPECT_FALSE(HBOutlineDefinition::alloc()->initWithXMLElementCoderError(element(xml), nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, HBErrorCodeInvalidXMLElement));
  }
}

TEST(HBOutlineDefinition, SubclassesChooseHowColumnsAndSortDescriptorsAreRead) {
  const Ref<HBOutlineDefinition> original =
      outline(NSArray::of({column(u"a"_qs)}), NSArray::of({HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"start"_qs, true)}));
  const Ref<NSXMLElement> xml = original->XMLElementWithNameCoder(QString(), nullptr);
  const Ref<ODOutline> fromXML = ODOutline::alloc()->initWithXMLElementCoderError(xml, nullptr, nullptr).as<ODOutline>();
  ASSERT_TRUE(fromXML);
  EXPECT_TRUE(fromXML->columnDefinitions()->firstObject().as<ODColumn>());
  EXPECT_FALSE(fromXML->sortDescriptors()->firstObject().as<HBSortDescriptor>()->ascending());

  const Ref<ODOutline> fromPList = ODOutline::alloc()->initWithPList(original->pListRepresentation()).as<ODOutline>();
  ASSERT_TRUE(fromPList);
  EXPECT_TRUE(fromPList->columnDefinitions()->firstObject().as<ODColumn>());
}

TEST(HBOutlineDefinition, PropertyListResources) {
  const Ref<NSBundle> bundle = NSBundle::bundleWithPath(kBundle);
  ASSERT_TRUE(bundle);
  // CdOutline.plist holds two columns and a sort descriptor among entries that do not read.
  const Ref<HBOutlineDefinition> read = HBOutlineDefinition::alloc()->initWithPListWithNameInBundle(u"CdOutline"_qs, bundle);
  ASSERT_EQ(read->columnDefinitions()->count(), 2u);
  const Ref<HBColumnDefinition> start = read->columnDefinitionWithIdentifier(u"start"_qs);
  ASSERT_TRUE(start);
  EXPECT_TRUE(NS::isEqual(start->dataAlignment(), NSNumber::numberWithLongLong(2)));
  EXPECT_TRUE(read->containsSelectedColumn());
  ASSERT_EQ(NS::count(read->sortDescriptors()), 1u);
  EXPECT_FALSE(read->sortDescriptors()->firstObject().as<HBSortDescriptor>()->ascending());

  for (const Ref<NSBundle>& where : {bundle, Ref<NSBundle>()}) {
    const Ref<HBOutlineDefinition> missing =
        HBOutlineDefinition::alloc()->initWithPListWithNameInBundle(u"NoSuchOutline"_qs, where);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->columnDefinitions()->count(), 0u);
    EXPECT_TRUE(NS::isEqual(missing->sortDescriptors(), NSArray::array()));
    EXPECT_FALSE(missing->containsSelectedColumn());
  }
}

TEST(HBOutlineDefinition, PropertyListsOfTheWrongShapeReadAsEmpty) {
  struct Row {
    const char* name;
    Id pList;
    uint64_t columns;
  };
  const Row rows[] = {
      {"Nil", Id(), 0},
      {"NotADictionary", NSArray::array(), 0},
      {"ListsOfTheWrongKind", NSDictionary::of({{u"columnDefinitions"_qs, u"a"_qs}, {u"sortDescriptors"_qs, NSNumber::yes()}}), 0},
      {"EntriesOfTheWrongKind",
       NSDictionary::of({{u"columnDefinitions"_qs, NSArray::of({NSNumber::yes(), NSDictionary::dictionary()})},
                         {u"sortDescriptors"_qs, NSArray::of({NSDictionary::dictionary()})}}),
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBOutlineDefinition> read = HBOutlineDefinition::alloc()->initWithPList(row.pList);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->columnDefinitions()->count(), row.columns);
    EXPECT_EQ(NS::count(read->sortDescriptors()), 0u);
  }
}

TEST(HBOutlineDefinition, KeyedArchivesWithListsOfTheWrongKindGiveNil) {
  const Ref<HBOutlineDefinition> original = outline(NSArray::of({column(u"a"_qs)}), sorting());
  const QByteArray data = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(original, true, nullptr);
  struct Row {
    const char* from;
    const char* to;
  };
  for (const Row& row : {Row{"sortDescriptors", "columnDefinitions"}, Row{"columnDefinitions", "sortDescriptors"}}) {
    SCOPED_TRACE(std::string(row.from) + " as " + row.to);
    const QByteArray damaged = HB::Testing::keyedArchiveWithRootEdited(
        data, [&](const Ref<NSMutableArray>&, const Ref<NSMutableDictionary>& root) {
          root->setObjectForKey(root->objectForKey(QString::fromLatin1(row.from)), QString::fromLatin1(row.to));
        });
    EXPECT_FALSE(
        NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(HBOutlineDefinition::classObject(), damaged, nullptr));
  }
}

TEST(HBOutlineDefinition, ValueTypeNamesTheClass) {
  EXPECT_EQ(meta<HBOutlineDefinitionValueType>().valueType()->valueClass(), HBOutlineDefinition::classObject());
}

}  // namespace

// Outlines, exporters and bindings read the computed and read-only properties of the
// definitions by key, like the stored ones.
TEST(HBOutlineDefinition, ReadOnlyPropertiesAreReadByKey) {
  const Ref<HBColumnDefinition> name = column(u"name"_qs, num(80), NSNumber::yes());
  name->setCustomTitle(u"Mine"_qs);
  const Ref<HBOutlineDefinition> definition = outline(NSArray::of({name}), sorting());
  const Ref<HBColumnDefinition> held = definition->columnDefinitions()->firstObject().as<HBColumnDefinition>();

  const struct {
    const char* name;
    Id object;
    const char* key;
    Id expected;
  } rows[] = {
      {"BestTitle", name, "bestTitle", Id(u"Mine"_qs)},
      {"IsMutable", name, "isMutable", NSNumber::yes()},
      {"HeldColumnIsImmutable", held, "isMutable", NSNumber::no()},
      {"Values", name, "values", name->values()},
      {"ColumnPList", name, "pListRepresentation", name->pListRepresentation()},
      {"Columns", definition, "columnDefinitions", definition->columnDefinitions()},
      {"Sorting", definition, "sortDescriptors", sorting()},
      {"SelectedColumn", definition, "containsSelectedColumn", NSNumber::yes()},
      {"OutlinePList", definition, "pListRepresentation", definition->pListRepresentation()},
      {"ReversedDescriptor", HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"start"_qs, false),
       "reversedSortDescriptor", HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"start"_qs, true)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Id value = row.object->valueForKey(QString::fromUtf8(row.key));
    EXPECT_TRUE(NS::isEqual(value, row.expected)) << NS::description(value).toStdString();
  }
}
