// HBOutlineDefinition: comparison and the three stored forms.
#include "HBFoundation/TreeController/HBOutlineDefinition.h"

#include "HBFoundation/TreeController/HBColumnDefinition.h"
#include "HBFoundation/TreeController/HBSortDescriptor.h"
#include "HBFoundation/XML/HBXMLClassMap.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QFile>

#include <array>

HB_IMPLEMENT_CLASS(HBOutlineDefinition, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", HBOutlineDefinition, initWithCoder);
  b.property("columnDefinitions", &HBOutlineDefinition::columnDefinitions);
  b.property("sortDescriptors", &HBOutlineDefinition::sortDescriptors);
  b.property("containsSelectedColumn", &HBOutlineDefinition::containsSelectedColumn);
  b.property("pListRepresentation", &HBOutlineDefinition::pListRepresentation);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBOutlineDefinition>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBOutlineDefinition::classObject(),
                                                           QStringLiteral("outlineDefinition"));
}

namespace {

const QString kColumnDefinitions = QStringLiteral("columnDefinitions");
const QString kOutlineSortDescriptors = QStringLiteral("sortDescriptors");
const QString kColumn = QStringLiteral("column");
const QString kOutlineSortDescriptor = QStringLiteral("sortDescriptor");

// Whether every element of the list is of kind of the class (nil: an empty list).
bool holdsOnly(const Ref<NSArray>& list, NSClass* cls) {
  for (const Id& object : NS::enumerable(list)) {
    if (!object->isKindOfClass(cls)) return false;
  }
  return true;
}

}  // namespace

Ref<HBSortDescriptor> HBOutlineDefinition::ClassMethods::sortDescriptorFromXMLElementCoderError(
    const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder, Ref<NSError>* error) const {
  return HBSortDescriptor::alloc()->initWithXMLElementCoderError(element, coder, error);
}

Ref<HBOutlineDefinition> HBOutlineDefinition::initWithColumnDefinitionsSortDescriptors(
    const Ref<NSArray>& columnDefinitions, const Ref<NSArray>& sortDescriptors) {
  if (!super::init()) return nullptr;
  const Ref<NSMutableArray> columns = NSMutableArray::array();
  for (const Id& definition : NS::enumerable(columnDefinitions)) {
    HBAssert(definition.as<HBColumnDefinition>(), "An outline definition holds column definitions only, not %@", definition);
    columns->addObject(definition->copy());
  }
  HBAssert(holdsOnly(sortDescriptors, HBSortDescriptor::classObject()),
           "An outline definition sorts by sort descriptors only: %@", sortDescriptors);
  columnDefinitions_ = columns->copy().as<NSArray>();
  sortDescriptors_ = sortDescriptors ? sortDescriptors->copy().as<NSArray>() : nullptr;
  return this;
}

Ref<HBOutlineDefinition> HBOutlineDefinition::initWithPList(const Id& pList) {
  const Ref<NSDictionary> dictionary = pList.as<NSDictionary>();
  const auto list = [&](const QString& key) {
    return dictionary ? dictionary->objectForKey(key).as<NSArray>() : Ref<NSArray>();
  };

  // Entries that do not read are skipped: the rest of the outline stays usable.
  const Ref<NSMutableArray> sortDescriptors = NSMutableArray::array();
  for (const Id& entry : NS::enumerable(list(kOutlineSortDescriptors))) {
    sortDescriptors->addObjectIfNotNil(HBSortDescriptor::alloc()->initWithPListContextError(entry, nullptr, nullptr));
  }
  const Ref<NSMutableArray> columns = NSMutableArray::array();
  NSClass* columnClass = columnDefinitionClass();
  for (const Id& entry : NS::enumerable(list(kColumnDefinitions))) {
    // The initialiser's thunk raises for an argument of the wrong class.
    if (!entry.as<NSDictionary>()) continue;
    const std::array<Id, 3> arguments = {entry, Id(), Id()};
    columns->addObjectIfNotNil(
        columnClass->createInstance(HB_SEL("initWithPList:localization:defaultItemClassNames:"), arguments));
  }
  return initWithColumnDefinitionsSortDescriptors(columns, sortDescriptors);
}

Ref<HBOutlineDefinition> HBOutlineDefinition::initWithPListWithNameInBundle(const QString& name,
                                                                            const Ref<NSBundle>& bundle) {
  Id pList;
  const QString path = bundle ? bundle->pathForResourceOfType(name, u"plist"_qs) : QString();
  if (QFile file(path); !path.isNull() && file.open(QIODevice::ReadOnly)) {
    pList = NSPropertyListSerialization::propertyListWithDataOptionsFormatError(file.readAll(), NSPropertyListImmutable,
                                                                               nullptr, nullptr);
  }
  return initWithPList(pList);
}

Ref<HBOutlineDefinition> HBOutlineDefinition::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                           const Ref<HBXMLCoder>& coder,
                                                                           Ref<NSError>* error) {
  const auto& classMethods = static_cast<const ClassMethods&>(class_()->classMethods());
  NSClass* columnClass = columnDefinitionClass();
  const Ref<NSMutableArray> columns = NSMutableArray::array();
  Ref<NSMutableArray> sortDescriptors;
  for (const Id& node : NS::enumerable(element ? element->children() : nullptr)) {
    const Ref<NSXMLElement> child = node.as<NSXMLElement>();
    if (!child) continue;
    if (child->name() == kColumn) {
      const Id column = HB::objectOfClassWithXMLElement(columnClass, child, coder, error);
      if (!column) return nullptr;
      columns->addObject(column);
    } else if (child->name() == kOutlineSortDescriptor) {
      const Ref<HBSortDescriptor> sortDescriptor = classMethods.sortDescriptorFromXMLElementCoderError(child, coder, error);
      if (!sortDescriptor) return nullptr;
      if (!sortDescriptors) sortDescriptors = NSMutableArray::array();
      sortDescriptors->addObject(sortDescriptor);
    }
  }
  return initWithColumnDefinitionsSortDescriptors(columns, sortDescriptors);
}

Ref<HBOutlineDefinition> HBOutlineDefinition::initWithCoder(const Ref<NSCoder>& coder) {
  NSClass* array = NSArray::classObject();
  const Id columns = coder->decodeObjectOfClassesForKey(NSSet::of({Id(array), Id(HBColumnDefinition::classObject())}),
                                                        kColumnDefinitions);
  const Id sortDescriptors = coder->decodeObjectOfClassesForKey(
      NSSet::of({Id(array), Id(HBSortDescriptor::classObject())}), kOutlineSortDescriptors);
  if (coder->error()) return nullptr;
  // The allowed classes admit a single element in place of the list, and a list of either kind.
  const Ref<NSArray> columnList = columns.as<NSArray>();
  const Ref<NSArray> sortList = sortDescriptors.as<NSArray>();
  if ((columns && !columnList) || (sortDescriptors && !sortList)) return nullptr;
  if (!holdsOnly(columnList, HBColumnDefinition::classObject()) || !holdsOnly(sortList, HBSortDescriptor::classObject())) {
    return nullptr;
  }
  if (!super::init()) return nullptr;
  // Archived column definitions decode immutable, so the lists are kept as they are.
  columnDefinitions_ = columnList ? columnList : NSArray::array();
  sortDescriptors_ = sortList;
  return this;
}

NSClass* HBOutlineDefinition::columnDefinitionClass() const { return HBColumnDefinition::classObject(); }

Ref<HBColumnDefinition> HBOutlineDefinition::columnDefinitionWithIdentifier(const QString& identifier) const {
  for (const Id& object : *columnDefinitions_) {
    const Ref<HBColumnDefinition> definition = object.as<HBColumnDefinition>();
    if (definition->identifier() == identifier && !identifier.isNull()) return definition;
  }
  return nullptr;
}

bool HBOutlineDefinition::containsSelectedColumn() const {
  for (const Id& object : *columnDefinitions_) {
    const Ref<NSNumber> selected = object.as<HBColumnDefinition>()->isSelected();
    if (selected && selected->boolValue()) return true;
  }
  return false;
}

Ref<NSDictionary> HBOutlineDefinition::pListRepresentation() {
  const Ref<NSMutableArray> columns = NSMutableArray::array();
  for (const Id& object : *columnDefinitions_) columns->addObject(object.as<HBColumnDefinition>()->pListRepresentation());
  const Ref<NSMutableArray> sortDescriptors = NSMutableArray::array();
  for (const Id& object : NS::enumerable(sortDescriptors_)) {
    sortDescriptors->addObject(object.as<HBSortDescriptor>()->pListRepresentationWithObjectClasses(true));
  }
  return NSDictionary::of({{Id(kColumnDefinitions), columns->copy()}, {Id(kOutlineSortDescriptors), sortDescriptors->copy()}});
}

void HBOutlineDefinition::encodeWithCoder(const Ref<NSCoder>& coder) {
  coder->encodeObjectForKey(columnDefinitions_, kColumnDefinitions);
  coder->encodeObjectForKey(sortDescriptors_, kOutlineSortDescriptors);
}

Ref<NSXMLElement> HBOutlineDefinition::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"outlineDefinition"_qs : name);
  for (const Id& object : *columnDefinitions_) {
    element->addChild(object.as<HBColumnDefinition>()->XMLElementWithNameCoder(QString(), coder));
  }
  for (const Id& object : NS::enumerable(sortDescriptors_)) {
    element->addChild(object.as<HBSortDescriptor>()->XMLElementWithNameCoder(QString(), coder));
  }
  return element;
}

bool HBOutlineDefinition::isEqualToOutlineDefinitionIgnoreColumnWidthsIgnoreColumnSelections(
    const Ref<HBOutlineDefinition>& other, bool ignoreColumnWidths, bool ignoreColumnSelections) const {
  if (!other) return false;
  if (sortDescriptors_ != other->sortDescriptors_ && !NS::isEqual(sortDescriptors_, other->sortDescriptors_)) return false;
  const uint64_t count = columnDefinitions_->count();
  if (count != other->columnDefinitions_->count()) return false;
  for (uint64_t index = 0; index < count; ++index) {
    const Ref<HBColumnDefinition> mine = columnDefinitions_->objectAtIndex(index).as<HBColumnDefinition>();
    const Ref<HBColumnDefinition> theirs = other->columnDefinitions_->objectAtIndex(index).as<HBColumnDefinition>();
    if (!mine->isEqualToColumnDefinitionIgnoreWidthIgnoreSelection(theirs, ignoreColumnWidths, ignoreColumnSelections)) {
      return false;
    }
  }
  return true;
}

bool HBOutlineDefinition::isEqual(const NSObject* other) const {
  const auto* definition = dynamic_cast<const HBOutlineDefinition*>(other);
  return definition && isEqualToOutlineDefinitionIgnoreColumnWidthsIgnoreColumnSelections(
                           Ref<HBOutlineDefinition>(const_cast<HBOutlineDefinition*>(definition)), false, false);
}

uint64_t HBOutlineDefinition::hash() const {
  // Agrees with isEqual: equal outlines have as many columns and equal sort lists.
  return (17 * 37 + columnDefinitions_->count()) * 37 + (sortDescriptors_ ? sortDescriptors_->hash() : 0);
}
