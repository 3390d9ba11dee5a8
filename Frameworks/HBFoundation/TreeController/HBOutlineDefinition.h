// HBOutlineDefinition: the saved shape of an outline: its columns in display order and the
// sort descriptors of its rows, with keyed-archive, property-list and XML forms.
#pragma once

#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class HBColumnDefinition;
class HBSortDescriptor;
class NSArray;
class NSBundle;
class NSDictionary;

// An immutable value: every column definition it holds is immutable (copied in), and copy()
// answers the receiver. Any thread may read a shared instance. Subclasses choose the class
// of the column definitions they read (columnDefinitionClass) and how sort descriptors are
// read from XML (ClassMethods::sortDescriptorFromXMLElementCoderError), and add stored keys
// of their own after this class's.
class HBOutlineDefinition : public NSObject,
                            virtual public NSSecureCoding,
                            virtual public HBXMLCoding,
                            virtual public NSCopying {
  HB_OBJECT(HBOutlineDefinition, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // A sort descriptor read from the element; nil with its error when it cannot be read.
    virtual Ref<HBSortDescriptor> sortDescriptorFromXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                         const Ref<HBXMLCoder>& coder,
                                                                         Ref<NSError>* error) const;
  };

  // The designated initialiser. Each column definition is copied (so mutable ones become
  // immutable), in order; the sort descriptor list is copied. Either list may be nil: no
  // columns give an empty list, no sort descriptors stay nil.
  Ref<HBOutlineDefinition> initWithColumnDefinitionsSortDescriptors(const Ref<NSArray>& columnDefinitions,
                                                                    const Ref<NSArray>& sortDescriptors);
  // The property-list form; entries that cannot be read are skipped, and anything that is not
  // a dictionary reads as an outline without columns and without sorting.
  Ref<HBOutlineDefinition> initWithPList(const Id& pList);
  // The dictionary of the bundle's resource "<name>.plist"; a missing or unreadable resource
  // gives an empty outline definition.
  Ref<HBOutlineDefinition> initWithPListWithNameInBundle(const QString& name, const Ref<NSBundle>& bundle);
  // nil with the first failing child's error; children other than "column" and
  // "sortDescriptor" are ignored. Without "sortDescriptor" children there is no sorting (nil).
  Ref<HBOutlineDefinition> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                                        Ref<NSError>* error);
  // nil when a list holds anything but its kind of object.
  Ref<HBOutlineDefinition> initWithCoder(const Ref<NSCoder>& coder);

  // The class whose initialisers read column definitions (HBColumnDefinition here).
  virtual NSClass* columnDefinitionClass() const;

  Ref<NSArray> columnDefinitions() const { return columnDefinitions_; }  // never nil
  Ref<NSArray> sortDescriptors() const { return sortDescriptors_; }      // nil: no sorting
  // The first column definition with that identifier; nil when none.
  Ref<HBColumnDefinition> columnDefinitionWithIdentifier(const QString& identifier) const;
  bool containsSelectedColumn() const;

  // "columnDefinitions" and "sortDescriptors" (both always written; sort descriptors with
  // their object classes).
  virtual Ref<NSDictionary> pListRepresentation();
  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  // Element `name` ("outlineDefinition" for QString()): the columns' elements, then the sort
  // descriptors'.
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;

  // Same sorting (identical or equal lists, nil only equal to nil) and the same columns in
  // the same order.
  bool isEqualToOutlineDefinitionIgnoreColumnWidthsIgnoreColumnSelections(const Ref<HBOutlineDefinition>& other,
                                                                          bool ignoreColumnWidths,
                                                                          bool ignoreColumnSelections) const;
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBOutlineDefinition*>(this)); }

protected:
  HBOutlineDefinition() = default;

private:
  Ref<NSArray> columnDefinitions_;
  Ref<NSArray> sortDescriptors_;
};
