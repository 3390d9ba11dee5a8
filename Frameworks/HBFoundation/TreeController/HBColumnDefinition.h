// HBColumnDefinition: one column of an outline described apart from any view, with its
// keyed-archive, property-list and XML forms.
#pragma once

#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class HBHelp;
class NSArray;
class NSDictionary;
class NSMutableDictionary;
class NSNumber;

// All data lives in one dictionary from string keys to values (`values`); every property
// below is a key of it, and subclasses add keys of their own through setCustomValueForKey.
// A definition is mutable or immutable for its whole life: copy() of a mutable one gives an
// immutable one (an immutable one answers itself), mutableCopy() always a mutable one. The
// setters of an immutable definition raise NSInternalInconsistencyException ("HBColumnDefinition
// is not mutable"). Belongs to the thread that uses it; immutable ones may be shared.
//
// Alignments are numbers 0 "left", 1 "center", 2 "right"; line-break modes and edit selection
// modes are numbers whose names are the positions in lineBreakModeStrings and
// editSelectionModeStrings. The property-list and XML forms store the names.
class HBColumnDefinition : public NSObject,
                           virtual public NSSecureCoding,
                           virtual public HBXMLCoding,
                           virtual public NSCopying,
                           virtual public NSMutableCopying {
  HB_OBJECT(HBColumnDefinition, NSObject)
public:
  // MARK: Names of enumerated values
  // nil for a null string; 2 for "right", 1 for "center", 0 for any other text.
  static Ref<NSNumber> alignmentForString(const QString& string);
  // "left", "center", "right" for 0, 1, 2; QString() for nil or any other value.
  static QString stringForAlignment(const Ref<NSNumber>& alignment);
  // "wordWrap", "wordWrapInAvailableSpace", "clip", "truncateHead", "truncateTail",
  // "truncateMiddle"; built once for the process.
  static Ref<NSArray> lineBreakModeStrings();
  // "selectAll", "selectInsertion"; built once for the process.
  static Ref<NSArray> editSelectionModeStrings();
  // nil for a null string; the position in the name list, 0 for a name not in it.
  static Ref<NSNumber> lineBreakModeForString(const QString& string);
  static Ref<NSNumber> editSelectionModeForString(const QString& string);
  // The name at the number's integer value; the first name for nil, a negative value or one
  // past the end.
  static QString stringForLineBreakMode(const Ref<NSNumber>& mode);
  static QString stringForEditSelectionMode(const Ref<NSNumber>& mode);

  // MARK: Merging and localising
  // The definitions of both lists by identifier: a definition of the second list is merged
  // into (a copy of) the first list's definition of the same identifier, or added. The
  // order of the result is unspecified; the merged definitions are immutable. A definition
  // without an identifier matches none and is kept as it is.
  static Ref<NSArray> definitionsByMergingDefinitionsWithDefinitions(const Ref<NSArray>& definitions,
                                                                     const Ref<NSArray>& otherDefinitions);
  // `classes` holds class and protocol objects; only classes have localizers, protocols are
  // passed over. The first text found for the key in a class's default localizer, else `value`.
  static QString localizedStringValueForClassesLanguage(const QString& key, const QString& value,
                                                        const Ref<NSArray>& classes, const QString& language);
  // The first class's localised name of the property; QString() when no class has one.
  static QString localizedNameForPropertyWithNameForClassesLanguage(const QString& name, const Ref<NSArray>& classes,
                                                                    const QString& language);
  // The first class's help of the property, titled with the name localised over all classes.
  static Ref<HBHelp> localizedDescriptionForPropertyWithNameForClassesLanguage(const QString& name,
                                                                               const Ref<NSArray>& classes,
                                                                               const QString& language);

  // MARK: XML helpers for subclasses' own keys
  // A child `name` with the attribute "value"; nothing for a null value.
  static void addValueUnderNameToElement(const QString& value, const QString& name, const Ref<NSXMLElement>& element);
  // The "value" attribute of the element's first child of that name; QString() without one.
  static QString valueForKeyInElement(const QString& name, const Ref<NSXMLElement>& element);
  // That text's floating-point value; nil without the text.
  static Ref<NSNumber> numValueForKeyInElement(const QString& name, const Ref<NSXMLElement>& element);
  // YES for "true", NO for any other text; nil without the text.
  static Ref<NSNumber> boolValueForKeyInElement(const QString& name, const Ref<NSXMLElement>& element);

  // MARK: Making definitions
  // Every other initialiser ends here: stores a mutable copy of `values` (a new empty
  // dictionary for nil) and the flag.
  Ref<HBColumnDefinition> initWithValuesMutable(const Ref<NSDictionary>& values, bool isMutable);
  Ref<HBColumnDefinition> initMutable(bool isMutable);
  // A mutable definition from a configuration dictionary (a column resource), with title and
  // description localised in `language` (QString(): the preferred languages) over the
  // classes of the item class names, or of `defaultItemClassNames` when it names none.
  // Values of the wrong kind count as missing. nil for a pList that is not a dictionary.
  Ref<HBColumnDefinition> initWithPListLocalizationDefaultItemClassNames(const Ref<NSDictionary>& pList,
                                                                         const QString& language,
                                                                         const Ref<NSArray>& defaultItemClassNames);
  // A mutable definition; nil with the sort descriptor's error when one cannot be read.
  Ref<HBColumnDefinition> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                                       Ref<NSError>* error);
  // An immutable definition holding the archived dictionary; nil when "values" is missing or
  // not a dictionary with string keys.
  Ref<HBColumnDefinition> initWithCoder(const Ref<NSCoder>& coder);

  // MARK: Values
  bool isMutable() const { return isMutable_; }
  // The stored dictionary itself; callers do not change it.
  Ref<NSMutableDictionary> values() const { return values_; }
  Id customValueForKey(const QString& key) const;
  // Stores `value` as given (nil removes the key); raises on an immutable definition.
  void setCustomValueForKey(const Id& value, const QString& key);

  QString identifier() const { return stringValue(u"identifier"); }
  void setIdentifier(const QString& identifier);
  QString type() const { return stringValue(u"type"); }
  void setType(const QString& type);
  QString keyPath() const { return stringValue(u"keyPath"); }
  void setKeyPath(const QString& keyPath);
  QString title() const { return stringValue(u"title"); }
  void setTitle(const QString& title);
  QString customTitle() const { return stringValue(u"customTitle"); }
  void setCustomTitle(const QString& customTitle);
  QString columnDescription() const { return stringValue(u"columnDescription"); }
  void setColumnDescription(const QString& columnDescription);
  // Points.
  Ref<NSNumber> width() const { return numberValue(u"width"); }
  void setWidth(const Ref<NSNumber>& width);
  Ref<NSNumber> minWidth() const { return numberValue(u"minWidth"); }
  void setMinWidth(const Ref<NSNumber>& minWidth);
  Ref<NSNumber> maxWidth() const { return numberValue(u"maxWidth"); }
  void setMaxWidth(const Ref<NSNumber>& maxWidth);
  Ref<NSNumber> dataAlignment() const { return numberValue(u"dataAlignment"); }
  void setDataAlignment(const Ref<NSNumber>& dataAlignment);
  Ref<NSNumber> headerAlignment() const { return numberValue(u"headerAlignment"); }
  void setHeaderAlignment(const Ref<NSNumber>& headerAlignment);
  Ref<NSNumber> lineBreakMode() const { return numberValue(u"lineBreakMode"); }
  void setLineBreakMode(const Ref<NSNumber>& lineBreakMode);
  Ref<NSNumber> editSelectionMode() const { return numberValue(u"editSelectionMode"); }
  void setEditSelectionMode(const Ref<NSNumber>& editSelectionMode);
  // Boolean numbers.
  Ref<NSNumber> isHidden() const { return numberValue(u"isHidden"); }
  void setIsHidden(const Ref<NSNumber>& isHidden);
  Ref<NSNumber> isOutlineColumn() const { return numberValue(u"isOutlineColumn"); }
  void setIsOutlineColumn(const Ref<NSNumber>& isOutlineColumn);
  Ref<NSNumber> isSelected() const { return numberValue(u"isSelected"); }
  void setIsSelected(const Ref<NSNumber>& isSelected);
  Ref<NSNumber> isEditable() const { return numberValue(u"isEditable"); }
  void setIsEditable(const Ref<NSNumber>& isEditable);
  Ref<NSNumber> isSortDirectionFixed() const { return numberValue(u"isSortDirectionFixed"); }
  void setIsSortDirectionFixed(const Ref<NSNumber>& isSortDirectionFixed);
  Ref<NSDictionary> formatOptions() const;
  void setFormatOptions(const Ref<NSDictionary>& formatOptions);
  Ref<NSDictionary> formatOptionsForDefaultWidth() const;
  void setFormatOptionsForDefaultWidth(const Ref<NSDictionary>& formatOptions);
  // Class names (protocol names serve localisation only); nil or empty: every item.
  Ref<NSArray> itemClassNames() const;
  void setItemClassNames(const Ref<NSArray>& itemClassNames);
  // HBSortDescriptors.
  Ref<NSArray> sortDescriptors() const;
  void setSortDescriptors(const Ref<NSArray>& sortDescriptors);

  // customTitle, else title, else identifier.
  QString bestTitle() const;
  // Whether the column applies to the item: always without item class names; else the item
  // (a group: the class of its children) must be of kind of a class named there.
  virtual bool supportsItem(const Id& item);
  // Item class names become the union of both lists (order unspecified); every other entry
  // of `other` replaces or adds the entry of its key. Raises on an immutable receiver before
  // anything changes.
  void mergeWithDefinition(const Ref<HBColumnDefinition>& other);

  // MARK: Stored forms
  // Every entry of `values`, with alignments and modes by name and sort descriptors as their
  // property lists (with object classes). An alignment without a name is left out.
  virtual Ref<NSDictionary> pListRepresentation();
  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  // Element `name` ("column" for QString()); item class names and keys of subclasses are
  // not written.
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;

  // MARK: Comparison
  // Same entries, leaving out "width" and "isSelected" on request; nil is unequal.
  bool isEqualToColumnDefinitionIgnoreWidthIgnoreSelection(const Ref<HBColumnDefinition>& other, bool ignoreWidth,
                                                           bool ignoreSelection) const;
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // "<HBColumnDefinition: 0x…>: identifier: … title: …"
  QString description() const override;

  Id copyWithZone(void* zone) const override;
  Id mutableCopyWithZone(void* zone) const override;

protected:
  HBColumnDefinition() = default;

  // Raises NSInternalInconsistencyException unless the definition is mutable.
  void assertMutable() const;

private:
  QString stringValue(QStringView key) const;
  Ref<NSNumber> numberValue(QStringView key) const;
  void setCopiedValueForKey(const Id& value, const QString& key);

  Ref<NSMutableDictionary> values_;  // never nil once initialised; a decoded archive's copy
  bool isMutable_ = false;
};
