// HBColumnDefinition: values, names of enumerated values, merging, localised reading of
// configuration dictionaries and the three stored forms.
#include "HBFoundation/TreeController/HBColumnDefinition.h"

#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Help/HBHelp.h"
#include "HBFoundation/TreeController/HBGroup.h"
#include "HBFoundation/TreeController/HBSortDescriptor.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QStringList>

#include <algorithm>
#include <vector>

HB_IMPLEMENT_CLASS(HBColumnDefinition, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", HBColumnDefinition, initWithCoder);
  HB_INITIALIZER(b, "initWithPList:localization:defaultItemClassNames:", HBColumnDefinition,
                 initWithPListLocalizationDefaultItemClassNames);
  b.property("identifier", &HBColumnDefinition::identifier, &HBColumnDefinition::setIdentifier);
  b.property("type", &HBColumnDefinition::type, &HBColumnDefinition::setType);
  b.property("keyPath", &HBColumnDefinition::keyPath, &HBColumnDefinition::setKeyPath);
  b.property("title", &HBColumnDefinition::title, &HBColumnDefinition::setTitle);
  b.property("customTitle", &HBColumnDefinition::customTitle, &HBColumnDefinition::setCustomTitle);
  b.property("columnDescription", &HBColumnDefinition::columnDescription, &HBColumnDefinition::setColumnDescription);
  b.property("width", &HBColumnDefinition::width, &HBColumnDefinition::setWidth);
  b.property("minWidth", &HBColumnDefinition::minWidth, &HBColumnDefinition::setMinWidth);
  b.property("maxWidth", &HBColumnDefinition::maxWidth, &HBColumnDefinition::setMaxWidth);
  b.property("dataAlignment", &HBColumnDefinition::dataAlignment, &HBColumnDefinition::setDataAlignment);
  b.property("headerAlignment", &HBColumnDefinition::headerAlignment, &HBColumnDefinition::setHeaderAlignment);
  b.property("lineBreakMode", &HBColumnDefinition::lineBreakMode, &HBColumnDefinition::setLineBreakMode);
  b.property("editSelectionMode", &HBColumnDefinition::editSelectionMode, &HBColumnDefinition::setEditSelectionMode);
  b.property("isHidden", &HBColumnDefinition::isHidden, &HBColumnDefinition::setIsHidden);
  b.property("isOutlineColumn", &HBColumnDefinition::isOutlineColumn, &HBColumnDefinition::setIsOutlineColumn);
  b.property("isSelected", &HBColumnDefinition::isSelected, &HBColumnDefinition::setIsSelected);
  b.property("isEditable", &HBColumnDefinition::isEditable, &HBColumnDefinition::setIsEditable);
  b.property("isSortDirectionFixed", &HBColumnDefinition::isSortDirectionFixed,
             &HBColumnDefinition::setIsSortDirectionFixed);
  b.property("formatOptions", &HBColumnDefinition::formatOptions, &HBColumnDefinition::setFormatOptions);
  b.property("formatOptionsForDefaultWidth", &HBColumnDefinition::formatOptionsForDefaultWidth,
             &HBColumnDefinition::setFormatOptionsForDefaultWidth);
  b.property("itemClassNames", &HBColumnDefinition::itemClassNames, &HBColumnDefinition::setItemClassNames);
  b.property("sortDescriptors", &HBColumnDefinition::sortDescriptors, &HBColumnDefinition::setSortDescriptors);
  // Read-only and computed: outlines and exporters read them by key like the stored ones.
  b.property("isMutable", &HBColumnDefinition::isMutable);
  b.property("values", &HBColumnDefinition::values);
  b.property("bestTitle", &HBColumnDefinition::bestTitle);
  b.property("pListRepresentation", &HBColumnDefinition::pListRepresentation);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBColumnDefinition>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBColumnDefinition::classObject(), QStringLiteral("column"));
}

namespace {

const QString kValue = QStringLiteral("value");
const QString kIdentifier = QStringLiteral("identifier");
const QString kKeyPath = QStringLiteral("keyPath");
const QString kTitle = QStringLiteral("title");
const QString kColumnDescription = QStringLiteral("columnDescription");
const QString kWidth = QStringLiteral("width");
const QString kDataAlignment = QStringLiteral("dataAlignment");
const QString kHeaderAlignment = QStringLiteral("headerAlignment");
const QString kLineBreakMode = QStringLiteral("lineBreakMode");
const QString kEditSelectionMode = QStringLiteral("editSelectionMode");
const QString kIsSelected = QStringLiteral("isSelected");
const QString kFormatOptions = QStringLiteral("formatOptions");
const QString kFormatOptionsForDefaultWidth = QStringLiteral("formatOptionsForDefaultWidth");
const QString kItemClassNames = QStringLiteral("itemClassNames");
const QString kSortDescriptors = QStringLiteral("sortDescriptors");
const QString kSortDescriptor = QStringLiteral("sortDescriptor");

// The keys of the XML form, in the order written.
const QStringList kXMLStringKeys = {kIdentifier, u"type"_qs, kKeyPath, kTitle, u"customTitle"_qs, kColumnDescription};
const QStringList kXMLWidthKeys = {kWidth, u"minWidth"_qs, u"maxWidth"_qs};
const QStringList kXMLFlagKeys = {u"isHidden"_qs, u"isOutlineColumn"_qs, kIsSelected, u"isEditable"_qs,
                                  u"isSortDirectionFixed"_qs};

QString stringOf(const Id& value) {
  const Ref<NSString> string = value.as<NSString>();
  return string ? string->string() : QString();
}

Ref<NSArray> makeNameList(std::initializer_list<const char16_t*> names) {
  std::vector<Id> strings;
  for (const char16_t* name : names) strings.push_back(Id(QString::fromUtf16(name)));
  return NSArray::arrayWithVector(std::move(strings));
}

// The position of the string in the list; 0 for one not in it, nil for a null string.
Ref<NSNumber> positionInList(const QString& string, const Ref<NSArray>& list) {
  if (string.isNull()) return nullptr;
  const uint64_t index = list->indexOfObject(Id(string));
  return NSNumber::numberWithLongLong(index == NSArray::kNotFound ? 0 : int64_t(index));
}

QString nameInList(const Ref<NSNumber>& number, const Ref<NSArray>& list) {
  const int64_t index = number ? number->longLongValue() : 0;
  if (index < 0 || uint64_t(index) >= list->count()) return stringOf(list->objectAtIndex(0));
  return stringOf(list->objectAtIndex(uint64_t(index)));
}

// The class objects (not protocols) among classes and protocols.
std::vector<NSClass*> classesAmong(const Ref<NSArray>& classesAndProtocols) {
  std::vector<NSClass*> classes;
  for (const Id& object : NS::enumerable(classesAndProtocols)) {
    if (NSClass* cls = object.as<NSClass>().get()) classes.push_back(cls);
  }
  return classes;
}

// The property-list form of a sort descriptor, with its object classes; nil for another object.
Id pListOfSortDescriptor(const Id& object) {
  const Ref<HBSortDescriptor> sortDescriptor = object.as<HBSortDescriptor>();
  return sortDescriptor ? sortDescriptor->pListRepresentationWithObjectClasses(true) : Id();
}

Ref<HBSortDescriptor> sortDescriptorFromPList(const Id& pList) {
  return HBSortDescriptor::alloc()->initWithPListContextError(pList, nullptr, nullptr).as<HBSortDescriptor>();
}

Ref<NSXMLElement> firstChildNamed(const QString& name, const Ref<NSXMLElement>& element) {
  const Ref<NSArray> children = element->elementsForName(name);
  return NS::count(children) ? children->firstObject().as<NSXMLElement>() : nullptr;
}

// The children of the first child element `name`: each element child's name to its "value"
// attribute. nil when there is no such child or it has no element children.
Ref<NSDictionary> optionsInElement(const QString& name, const Ref<NSXMLElement>& element) {
  const Ref<NSXMLElement> optionsElement = firstChildNamed(name, element);
  if (!optionsElement) return nullptr;
  const Ref<NSMutableDictionary> options = NSMutableDictionary::dictionary();
  for (const Id& child : NS::enumerable(optionsElement->children())) {
    const Ref<NSXMLElement> option = child.as<NSXMLElement>();
    if (!option) continue;  // texts and comments between the options
    const Ref<NSXMLNode> attribute = option->attributeForName(kValue);
    if (attribute) options->setObjectForKey(Id(attribute->stringValue()), Id(option->name()));
  }
  return options->count() ? options->copy().as<NSDictionary>() : nullptr;
}

void addOptionsToElement(const Ref<NSDictionary>& options, const QString& name, const Ref<NSXMLElement>& element) {
  if (NS::count(options) == 0) return;
  // Sorted, so that the same options always give the same text.
  QStringList keys;
  // Kept in a local: a range over *allKeys() would outlive the returned array.
  const Ref<NSArray> optionKeys = options->allKeys();
  for (const Id& key : *optionKeys) {
    if (QString text = stringOf(key); !text.isNull()) keys.append(text);
  }
  keys.sort();
  const Ref<NSXMLElement> optionsElement = NSXMLNode::elementWithName(name);
  for (const QString& key : keys) {
    HBColumnDefinition::addValueUnderNameToElement(NS::description(options->objectForKey(key)), key, optionsElement);
  }
  element->addChild(optionsElement);
}

}  // namespace

// MARK: Names of enumerated values

Ref<NSNumber> HBColumnDefinition::alignmentForString(const QString& string) {
  if (string.isNull()) return nullptr;
  if (string == u"right") return NSNumber::numberWithLongLong(2);
  if (string == u"center") return NSNumber::numberWithLongLong(1);
  return NSNumber::numberWithLongLong(0);
}

QString HBColumnDefinition::stringForAlignment(const Ref<NSNumber>& alignment) {
  if (!alignment) return QString();
  switch (alignment->longLongValue()) {
    case 0: return u"left"_qs;
    case 1: return u"center"_qs;
    case 2: return u"right"_qs;
    default: return QString();
  }
}

Ref<NSArray> HBColumnDefinition::lineBreakModeStrings() {
  static const Ref<NSArray> names = makeNameList(
      {u"wordWrap", u"wordWrapInAvailableSpace", u"clip", u"truncateHead", u"truncateTail", u"truncateMiddle"});
  return names;
}

Ref<NSArray> HBColumnDefinition::editSelectionModeStrings() {
  static const Ref<NSArray> names = makeNameList({u"selectAll", u"selectInsertion"});
  return names;
}

Ref<NSNumber> HBColumnDefinition::lineBreakModeForString(const QString& string) {
  return positionInList(string, lineBreakModeStrings());
}

Ref<NSNumber> HBColumnDefinition::editSelectionModeForString(const QString& string) {
  return positionInList(string, editSelectionModeStrings());
}

QString HBColumnDefinition::stringForLineBreakMode(const Ref<NSNumber>& mode) {
  return nameInList(mode, lineBreakModeStrings());
}

QString HBColumnDefinition::stringForEditSelectionMode(const Ref<NSNumber>& mode) {
  return nameInList(mode, editSelectionModeStrings());
}

// MARK: Merging and localising

Ref<NSArray> HBColumnDefinition::definitionsByMergingDefinitionsWithDefinitions(const Ref<NSArray>& definitions,
                                                                              const Ref<NSArray>& otherDefinitions) {
  // Kept in order of first appearance, so that the result does not depend on hashing.
  std::vector<Ref<HBColumnDefinition>> merged;
  const auto indexOf = [&](const QString& identifier) -> Ref<HBColumnDefinition>* {
    if (identifier.isNull()) return nullptr;
    for (Ref<HBColumnDefinition>& definition : merged) {
      if (definition->identifier() == identifier) return &definition;
    }
    return nullptr;
  };
  for (const Id& object : NS::enumerable(definitions)) {
    const Ref<HBColumnDefinition> definition = object.as<HBColumnDefinition>();
    if (!definition) continue;
    if (Ref<HBColumnDefinition>* existing = indexOf(definition->identifier())) {
      *existing = definition;
    } else {
      merged.push_back(definition);
    }
  }
  for (const Id& object : NS::enumerable(otherDefinitions)) {
    const Ref<HBColumnDefinition> definition = object.as<HBColumnDefinition>();
    if (!definition) continue;
    Ref<HBColumnDefinition>* existing = indexOf(definition->identifier());
    if (!existing) {
      merged.push_back(definition);
      continue;
    }
    const Ref<HBColumnDefinition> copy = (*existing)->mutableCopy().as<HBColumnDefinition>();
    copy->mergeWithDefinition(definition);
    *existing = copy->copy().as<HBColumnDefinition>();
  }
  return NSArray::arrayWithVector(std::vector<Id>(merged.begin(), merged.end()));
}

QString HBColumnDefinition::localizedStringValueForClassesLanguage(const QString& key, const QString& value,
                                                                  const Ref<NSArray>& classes,
                                                                  const QString& language) {
  for (NSClass* cls : classesAmong(classes)) {
    const Ref<HBLocalizer> localizer = cls->classMethods().defaultLocalizerForLanguage(language);
    if (!localizer) continue;
    // Without a default, a localizer answers QString() for a key it does not know.
    if (QString text = localizer->localizedStringForKeyValue(key, QString()); !text.isNull()) return text;
  }
  return value;
}

QString HBColumnDefinition::localizedNameForPropertyWithNameForClassesLanguage(const QString& name,
                                                                              const Ref<NSArray>& classes,
                                                                              const QString& language) {
  for (NSClass* cls : classesAmong(classes)) {
    QString text = cls->classMethods().localizedNameForPropertyWithNameValueLanguage(name, QString(), language);
    if (!text.isNull()) return text;
  }
  return QString();
}

Ref<HBHelp> HBColumnDefinition::localizedDescriptionForPropertyWithNameForClassesLanguage(const QString& name,
                                                                                        const Ref<NSArray>& classes,
                                                                                        const QString& language) {
  const QString title = localizedNameForPropertyWithNameForClassesLanguage(name, classes, language);
  for (NSClass* cls : classesAmong(classes)) {
    if (Ref<HBHelp> help = cls->classMethods().localizedHelpForPropertyWithNameDefaultTitleLanguage(name, title, language)) {
      return help;
    }
  }
  return nullptr;
}

// MARK: XML helpers

void HBColumnDefinition::addValueUnderNameToElement(const QString& value, const QString& name,
                                                    const Ref<NSXMLElement>& element) {
  if (value.isNull()) return;
  const Ref<NSXMLElement> child = NSXMLNode::elementWithName(name);
  child->addAttribute(NSXMLNode::attributeWithNameStringValue(kValue, value));
  element->addChild(child);
}

QString HBColumnDefinition::valueForKeyInElement(const QString& name, const Ref<NSXMLElement>& element) {
  const Ref<NSXMLElement> child = firstChildNamed(name, element);
  const Ref<NSXMLNode> attribute = child ? child->attributeForName(kValue) : nullptr;
  return attribute ? attribute->stringValue() : QString();
}

Ref<NSNumber> HBColumnDefinition::numValueForKeyInElement(const QString& name, const Ref<NSXMLElement>& element) {
  const QString text = valueForKeyInElement(name, element);
  if (text.isNull()) return nullptr;
  return NSNumber::numberWithDouble(NS::doubleValue(text));
}

Ref<NSNumber> HBColumnDefinition::boolValueForKeyInElement(const QString& name, const Ref<NSXMLElement>& element) {
  const QString text = valueForKeyInElement(name, element);
  if (text.isNull()) return nullptr;
  return NSNumber::numberWithBool(text == u"true");
}

// MARK: Making definitions

Ref<HBColumnDefinition> HBColumnDefinition::initWithValuesMutable(const Ref<NSDictionary>& values, bool isMutable) {
  if (!super::init()) return nullptr;
  values_ = values ? values->mutableCopy().as<NSMutableDictionary>() : NSMutableDictionary::dictionary();
  isMutable_ = isMutable;
  return this;
}

Ref<HBColumnDefinition> HBColumnDefinition::initMutable(bool isMutable) { return initWithValuesMutable(nullptr, isMutable); }

Ref<HBColumnDefinition> HBColumnDefinition::initWithPListLocalizationDefaultItemClassNames(
    const Ref<NSDictionary>& pList, const QString& language, const Ref<NSArray>& defaultItemClassNames) {
  if (!pList) return nullptr;
  const auto string = [&](const QString& key) { return stringOf(pList->objectForKey(key)); };
  const Ref<NSArray> itemClassNames = pList->objectForKey(kItemClassNames).as<NSArray>();
  const QString keyPath = string(kKeyPath);
  const QString title = string(kTitle);
  const QString identifier = string(kIdentifier);
  const QString columnDescription = string(kColumnDescription);
  const Ref<NSArray> sortDescriptorPLists = pList->objectForKey(kSortDescriptors).as<NSArray>();
  const QString propertyName = identifier.isNull() ? keyPath : identifier;

  // The classes (and protocols) whose texts and settings the column takes.
  const Ref<NSArray> classNames = itemClassNames ? itemClassNames : defaultItemClassNames;
  const Ref<NSMutableArray> classes = NSMutableArray::array();
  for (const Id& name : NS::enumerable(classNames)) {
    classes->addObjectIfNotNil(HBClassOrProtocolFromString(stringOf(name)));
  }

  const Ref<NSMutableDictionary> values = pList->mutableCopy().as<NSMutableDictionary>();
  // What the steps below read as missing is not kept either.
  if (identifier.isNull()) values->removeObjectForKey(kIdentifier);
  if (keyPath.isNull()) values->removeObjectForKey(kKeyPath);
  if (!itemClassNames) values->removeObjectForKey(kItemClassNames);
  if (!propertyName.isNull()) {
    for (const Id& classOrProtocol : *classes) {
      values->addEntriesFromDictionary(
          NSObject::userInfoForPropertyWithNameOfClassOrProtocolDefaultBundle(propertyName, classOrProtocol, nullptr));
    }
  }

  // The configuration's own names decide; a setting from the property's user info does not.
  values->setValueForKey(alignmentForString(string(kDataAlignment)), kDataAlignment);
  values->setValueForKey(alignmentForString(string(kHeaderAlignment)), kHeaderAlignment);
  values->setValueForKey(lineBreakModeForString(string(kLineBreakMode)), kLineBreakMode);
  values->setValueForKey(editSelectionModeForString(string(kEditSelectionMode)), kEditSelectionMode);

  if (NS::count(itemClassNames) == 0 && NS::count(defaultItemClassNames) > 0) {
    values->setObjectForKey(defaultItemClassNames->copy(), Id(kItemClassNames));
  }

  QString localizedTitle;
  if (!title.isNull()) {
    localizedTitle = localizedStringValueForClassesLanguage(title, title, classes, language);
  } else if (!identifier.isNull()) {
    localizedTitle = localizedNameForPropertyWithNameForClassesLanguage(identifier, classes, language);
    if (localizedTitle.isNull() && !keyPath.isNull()) {
      localizedTitle = localizedNameForPropertyWithNameForClassesLanguage(keyPath, classes, language);
    }
  }
  values->setValueForKey(localizedTitle.isNull() ? Id() : Id(localizedTitle), kTitle);

  QString localizedDescription;
  if (!columnDescription.isNull()) {
    localizedDescription = localizedStringValueForClassesLanguage(columnDescription, columnDescription, classes, language);
  } else if (!identifier.isNull()) {
    const auto markdown = [&](const QString& name) {
      const Ref<HBHelp> help = localizedDescriptionForPropertyWithNameForClassesLanguage(name, classes, language);
      return help ? help->markdownLongText() : QString();
    };
    localizedDescription = markdown(identifier);
    if (localizedDescription.isNull() && !keyPath.isNull()) localizedDescription = markdown(keyPath);
  }
  values->setValueForKey(localizedDescription.isNull() ? Id() : Id(localizedDescription), kColumnDescription);

  // An entry that does not read is skipped: the column is still usable without it.
  const Ref<NSMutableArray> sortDescriptors = NSMutableArray::array();
  for (const Id& entry : NS::enumerable(sortDescriptorPLists)) {
    sortDescriptors->addObjectIfNotNil(sortDescriptorFromPList(entry));
  }
  values->setValueForKey(sortDescriptors->count() ? sortDescriptors->copy() : Id(), kSortDescriptors);

  return initWithValuesMutable(values, true);
}

Ref<HBColumnDefinition> HBColumnDefinition::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                         const Ref<HBXMLCoder>& coder,
                                                                         Ref<NSError>* error) {
  if (!initWithValuesMutable(nullptr, true)) return nullptr;
  if (!element) return this;
  for (const QString& key : kXMLStringKeys) {
    const QString text = valueForKeyInElement(key, element);
    if (!text.isNull()) values_->setObjectForKey(Id(text), Id(key));
  }
  for (const QString& key : kXMLWidthKeys) values_->setValueForKey(numValueForKeyInElement(key, element), key);
  values_->setValueForKey(alignmentForString(valueForKeyInElement(kDataAlignment, element)), kDataAlignment);
  values_->setValueForKey(alignmentForString(valueForKeyInElement(kHeaderAlignment, element)), kHeaderAlignment);
  values_->setValueForKey(lineBreakModeForString(valueForKeyInElement(kLineBreakMode, element)), kLineBreakMode);
  values_->setValueForKey(editSelectionModeForString(valueForKeyInElement(kEditSelectionMode, element)),
                          kEditSelectionMode);
  for (const QString& key : kXMLFlagKeys) values_->setValueForKey(boolValueForKeyInElement(key, element), key);

  const Ref<NSMutableArray> sortDescriptors = NSMutableArray::array();
  for (const Id& child : NS::enumerable(element->elementsForName(kSortDescriptor))) {
    const Ref<HBSortDescriptor> sortDescriptor =
        HBSortDescriptor::alloc()->initWithXMLElementCoderError(child.as<NSXMLElement>(), coder, error);
    if (!sortDescriptor) return nullptr;
    sortDescriptors->addObject(sortDescriptor);
  }
  if (sortDescriptors->count()) values_->setObjectForKey(sortDescriptors->copy(), Id(kSortDescriptors));

  values_->setValueForKey(optionsInElement(kFormatOptions, element), kFormatOptions);
  values_->setValueForKey(optionsInElement(kFormatOptionsForDefaultWidth, element), kFormatOptionsForDefaultWidth);
  return this;
}

Ref<HBColumnDefinition> HBColumnDefinition::initWithCoder(const Ref<NSCoder>& coder) {
  const Ref<NSSet> allowed = NSSet::of({Id(NSDictionary::classObject()), Id(NSArray::classObject()),
                                        Id(HBSortDescriptor::classObject()), Id(NSString::classObject()),
                                        Id(NSNumber::classObject()), Id(NSDate::classObject()),
                                        Id(NSData::classObject())});
  const Ref<NSDictionary> values = coder->decodeObjectOfClassesForKey(allowed, u"values"_qs).as<NSDictionary>();
  if (coder->error() || !values) return nullptr;
  // Kept in a local: a range over *allKeys() would outlive the returned array.
  const Ref<NSArray> keys = values->allKeys();
  for (const Id& key : *keys) {
    if (!key.as<NSString>()) return nullptr;
  }
  return initWithValuesMutable(values, false);
}

// MARK: Values

Id HBColumnDefinition::customValueForKey(const QString& key) const { return values_->objectForKey(key); }

void HBColumnDefinition::setCustomValueForKey(const Id& value, const QString& key) {
  assertMutable();
  values_->setValueForKey(value, key);
}

void HBColumnDefinition::assertMutable() const {
  if (!isMutable_) NSException::raise(NSInternalInconsistencyException, u"HBColumnDefinition is not mutable"_qs);
}

QString HBColumnDefinition::stringValue(QStringView key) const { return stringOf(values_->objectForKey(key.toString())); }

Ref<NSNumber> HBColumnDefinition::numberValue(QStringView key) const {
  return values_->objectForKey(key.toString()).as<NSNumber>();
}

void HBColumnDefinition::setCopiedValueForKey(const Id& value, const QString& key) {
  setCustomValueForKey(value ? value->copy() : Id(), key);
}

void HBColumnDefinition::setIdentifier(const QString& identifier) { setCopiedValueForKey(Id(identifier), kIdentifier); }
void HBColumnDefinition::setType(const QString& type) { setCopiedValueForKey(Id(type), u"type"_qs); }
void HBColumnDefinition::setKeyPath(const QString& keyPath) { setCopiedValueForKey(Id(keyPath), kKeyPath); }
void HBColumnDefinition::setTitle(const QString& title) { setCopiedValueForKey(Id(title), kTitle); }
void HBColumnDefinition::setCustomTitle(const QString& customTitle) {
  setCopiedValueForKey(Id(customTitle), u"customTitle"_qs);
}
void HBColumnDefinition::setColumnDescription(const QString& columnDescription) {
  setCopiedValueForKey(Id(columnDescription), kColumnDescription);
}
void HBColumnDefinition::setWidth(const Ref<NSNumber>& width) { setCopiedValueForKey(width, kWidth); }
void HBColumnDefinition::setMinWidth(const Ref<NSNumber>& minWidth) { setCopiedValueForKey(minWidth, u"minWidth"_qs); }
void HBColumnDefinition::setMaxWidth(const Ref<NSNumber>& maxWidth) { setCopiedValueForKey(maxWidth, u"maxWidth"_qs); }
void HBColumnDefinition::setDataAlignment(const Ref<NSNumber>& dataAlignment) {
  setCopiedValueForKey(dataAlignment, kDataAlignment);
}
void HBColumnDefinition::setHeaderAlignment(const Ref<NSNumber>& headerAlignment) {
  setCopiedValueForKey(headerAlignment, kHeaderAlignment);
}
void HBColumnDefinition::setLineBreakMode(const Ref<NSNumber>& lineBreakMode) {
  setCopiedValueForKey(lineBreakMode, kLineBreakMode);
}
void HBColumnDefinition::setEditSelectionMode(const Ref<NSNumber>& editSelectionMode) {
  setCopiedValueForKey(editSelectionMode, kEditSelectionMode);
}
void HBColumnDefinition::setIsHidden(const Ref<NSNumber>& isHidden) { setCopiedValueForKey(isHidden, u"isHidden"_qs); }
void HBColumnDefinition::setIsOutlineColumn(const Ref<NSNumber>& isOutlineColumn) {
  setCopiedValueForKey(isOutlineColumn, u"isOutlineColumn"_qs);
}
void HBColumnDefinition::setIsSelected(const Ref<NSNumber>& isSelected) { setCopiedValueForKey(isSelected, kIsSelected); }
void HBColumnDefinition::setIsEditable(const Ref<NSNumber>& isEditable) {
  setCopiedValueForKey(isEditable, u"isEditable"_qs);
}
void HBColumnDefinition::setIsSortDirectionFixed(const Ref<NSNumber>& isSortDirectionFixed) {
  setCopiedValueForKey(isSortDirectionFixed, u"isSortDirectionFixed"_qs);
}

Ref<NSDictionary> HBColumnDefinition::formatOptions() const {
  return values_->objectForKey(kFormatOptions).as<NSDictionary>();
}
void HBColumnDefinition::setFormatOptions(const Ref<NSDictionary>& formatOptions) {
  setCopiedValueForKey(formatOptions, kFormatOptions);
}
Ref<NSDictionary> HBColumnDefinition::formatOptionsForDefaultWidth() const {
  return values_->objectForKey(kFormatOptionsForDefaultWidth).as<NSDictionary>();
}
void HBColumnDefinition::setFormatOptionsForDefaultWidth(const Ref<NSDictionary>& formatOptions) {
  setCopiedValueForKey(formatOptions, kFormatOptionsForDefaultWidth);
}
Ref<NSArray> HBColumnDefinition::itemClassNames() const { return values_->objectForKey(kItemClassNames).as<NSArray>(); }
void HBColumnDefinition::setItemClassNames(const Ref<NSArray>& itemClassNames) {
  setCopiedValueForKey(itemClassNames, kItemClassNames);
}
Ref<NSArray> HBColumnDefinition::sortDescriptors() const { return values_->objectForKey(kSortDescriptors).as<NSArray>(); }
void HBColumnDefinition::setSortDescriptors(const Ref<NSArray>& sortDescriptors) {
  setCopiedValueForKey(sortDescriptors, kSortDescriptors);
}

QString HBColumnDefinition::bestTitle() const {
  if (QString text = customTitle(); !text.isNull()) return text;
  if (QString text = title(); !text.isNull()) return text;
  return identifier();
}

bool HBColumnDefinition::supportsItem(const Id& item) {
  const Ref<NSArray> names = itemClassNames();
  if (NS::count(names) == 0) return true;
  if (!item) return false;
  // A group stands for its members: the class of its children decides.
  const Ref<HBGroup> group = item.as<HBGroup>();
  NSClass* childrenClass = group ? group->groupChildrenClass() : nullptr;
  if (group && !childrenClass) return false;
  for (const Id& name : *names) {
    NSClass* cls = NSClassFromString(stringOf(name));
    if (!cls) continue;
    if (group ? childrenClass->isSubclassOfClass(cls) : item->isKindOfClass(cls)) return true;
  }
  return false;
}

void HBColumnDefinition::mergeWithDefinition(const Ref<HBColumnDefinition>& other) {
  assertMutable();
  if (!other) return;
  // The receiver's names first, then the other's new ones, each once.
  const Ref<NSMutableArray> names = NSMutableArray::array();
  for (const Ref<NSArray>& list : {itemClassNames(), other->itemClassNames()}) {
    for (const Id& name : NS::enumerable(list)) {
      if (!names->containsObject(name)) names->addObject(name);
    }
  }
  values_->addEntriesFromDictionary(other->values_);
  values_->setObjectForKey(names->copy(), Id(kItemClassNames));
}

// MARK: Stored forms

Ref<NSDictionary> HBColumnDefinition::pListRepresentation() {
  const Ref<NSMutableDictionary> pList = values_->mutableCopy().as<NSMutableDictionary>();
  for (const QString& key : {kDataAlignment, kHeaderAlignment}) {
    if (!values_->objectForKey(key)) continue;
    const QString name = stringForAlignment(values_->objectForKey(key).as<NSNumber>());
    pList->setValueForKey(name.isNull() ? Id() : Id(name), key);
  }
  if (const Id mode = values_->objectForKey(kLineBreakMode)) {
    pList->setObjectForKey(Id(stringForLineBreakMode(mode.as<NSNumber>())), Id(kLineBreakMode));
  }
  if (const Id mode = values_->objectForKey(kEditSelectionMode)) {
    pList->setObjectForKey(Id(stringForEditSelectionMode(mode.as<NSNumber>())), Id(kEditSelectionMode));
  }
  if (const Ref<NSArray> descriptors = sortDescriptors(); NS::count(descriptors) > 0) {
    const Ref<NSMutableArray> pLists = NSMutableArray::array();
    for (const Id& descriptor : *descriptors) pLists->addObjectIfNotNil(pListOfSortDescriptor(descriptor));
    pList->setObjectForKey(pLists->copy(), Id(kSortDescriptors));
  }
  return pList->copy().as<NSDictionary>();
}

void HBColumnDefinition::encodeWithCoder(const Ref<NSCoder>& coder) { coder->encodeObjectForKey(values_, u"values"_qs); }

Ref<NSXMLElement> HBColumnDefinition::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"column"_qs : name);
  for (const QString& key : kXMLStringKeys) addValueUnderNameToElement(stringValue(key), key, element);
  for (const QString& key : kXMLWidthKeys) {
    if (const Ref<NSNumber> width = numberValue(key)) addValueUnderNameToElement(width->description(), key, element);
  }
  addValueUnderNameToElement(stringForAlignment(dataAlignment()), kDataAlignment, element);
  addValueUnderNameToElement(stringForAlignment(headerAlignment()), kHeaderAlignment, element);
  if (const Ref<NSNumber> mode = lineBreakMode()) {
    addValueUnderNameToElement(stringForLineBreakMode(mode), kLineBreakMode, element);
  }
  if (const Ref<NSNumber> mode = editSelectionMode()) {
    addValueUnderNameToElement(stringForEditSelectionMode(mode), kEditSelectionMode, element);
  }
  for (const QString& key : kXMLFlagKeys) {
    const Ref<NSNumber> flag = numberValue(key);
    if (flag && flag->boolValue()) addValueUnderNameToElement(u"true"_qs, key, element);
  }
  for (const Id& object : NS::enumerable(sortDescriptors())) {
    if (const Ref<HBSortDescriptor> sortDescriptor = object.as<HBSortDescriptor>()) {
      element->addChild(sortDescriptor->XMLElementWithNameCoder(QString(), coder));
    }
  }
  addOptionsToElement(formatOptions(), kFormatOptions, element);
  addOptionsToElement(formatOptionsForDefaultWidth(), kFormatOptionsForDefaultWidth, element);
  return element;
}

// MARK: Comparison

bool HBColumnDefinition::isEqualToColumnDefinitionIgnoreWidthIgnoreSelection(const Ref<HBColumnDefinition>& other,
                                                                            bool ignoreWidth,
                                                                            bool ignoreSelection) const {
  if (!other) return false;
  const auto isIgnored = [&](const QString& key) {
    return (ignoreWidth && key == kWidth) || (ignoreSelection && key == kIsSelected);
  };
  const auto countedEntries = [&](const Ref<NSMutableDictionary>& values) {
    uint64_t count = values->count();
    if (ignoreWidth && values->objectForKey(kWidth)) --count;
    if (ignoreSelection && values->objectForKey(kIsSelected)) --count;
    return count;
  };
  if (countedEntries(values_) != countedEntries(other->values_)) return false;
  // Kept in a local: a range over *allKeys() would outlive the returned array.
  const Ref<NSArray> keys = values_->allKeys();
  for (const Id& key : *keys) {
    if (isIgnored(stringOf(key))) continue;
    const Id mine = values_->objectForKey(key);
    const Id theirs = other->values_->objectForKey(key);
    if (mine != theirs && !NS::isEqual(mine, theirs)) return false;
  }
  return true;
}

bool HBColumnDefinition::isEqual(const NSObject* other) const {
  const auto* definition = dynamic_cast<const HBColumnDefinition*>(other);
  return definition && isEqualToColumnDefinitionIgnoreWidthIgnoreSelection(
                           Ref<HBColumnDefinition>(const_cast<HBColumnDefinition*>(definition)), false, false);
}

uint64_t HBColumnDefinition::hash() const { return values_->hash(); }

QString HBColumnDefinition::description() const {
  return NS::stringWithFormat(u"%@: identifier: %@ title: %@"_qs, super::description(), identifier(), title());
}

Id HBColumnDefinition::copyWithZone(void*) const {
  if (!isMutable_) return Id(const_cast<HBColumnDefinition*>(this));
  const Ref<HBColumnDefinition> copy = class_()->createInstance().as<HBColumnDefinition>();
  return copy ? Id(copy->initWithValuesMutable(values_, false)) : Id();
}

Id HBColumnDefinition::mutableCopyWithZone(void*) const {
  const Ref<HBColumnDefinition> copy = class_()->createInstance().as<HBColumnDefinition>();
  return copy ? Id(copy->initWithValuesMutable(values_, true)) : Id();
}
