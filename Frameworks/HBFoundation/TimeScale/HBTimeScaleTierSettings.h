// HBTimeScaleTierSettings: the saved state of one tier of a time scale (current-unit mark, duration
// unit, unit lock, cluster size, unit style per duration unit), with its three stored forms.
#pragma once

#include "HBFoundation/Extensions/HBMutability.h"
#include "HBFoundation/ValueTypes/HBPListCoding.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

class HBValueType;
class NSArray;
class NSDictionary;

// Every value is optional: nil means "not set", so applying settings keeps the tier's own
// value and merging takes the value from whichever side has it. Duration units are the numbers
// of HBDurationUnit (1 second … 8 year); the style map goes from a unit (number) to a unit style
// identifier (string). Numbers are immutable, so the setters keep them as given.
//
// States: mutable (after init, every read and mutableCopy) → immutable (makeImmutable, or the
// result of copy); never back. Immutable settings are shared and may be read from any thread;
// their setters raise NSInternalInconsistencyException. Mutable settings belong to their
// maker's thread; their style map is their own mutable dictionary.
//
// Stored forms (keys "showsCurrentUnit", "durationUnit", "isUnitLocked", "styleIdentifiers",
// "clusterSize"; units written as text by the duration-unit value type in the context at hand):
// - property list: an ordered dictionary leaving out what is not set; the reader requires the
//   two flags and the unit (failing with "Could not time scale tier settings from pList '%@'.",
//   HBErrorDomain 33), so settings without them write a list it refuses;
// - XML: element "timeScaleTierSettings" with one child per set value ("value" attribute) and a
//   "style" child (attributes "durationUnit", "identifier") per unit 1 to 8 that has a style;
// - keyed archive: the five objects; decoding is secure and gives mutable settings.
// Style identifiers of units outside 1 to 8 are kept and compared but not written.
class HBTimeScaleTierSettings : public NSObject,
                                virtual public HBMutability,
                                virtual public NSSecureCoding,
                                virtual public HBXMLCoding,
                                virtual public HBPListCoding {
  HB_OBJECT(HBTimeScaleTierSettings, NSObject)
public:
  // The value types by which the stored forms format and parse each key (<key>ValueType).
  struct ClassMethods : NSObject::ClassMethods {
    Ref<HBValueType> showsCurrentUnitValueType();  // the shared HBBoolValueType
    // Singular unit names, no "none" value; one instance for the process.
    Ref<HBValueType> durationUnitValueType();
    Ref<HBValueType> isUnitLockedValueType();  // the shared HBBoolValueType
    Ref<HBValueType> clusterSizeValueType();   // the shared HBIntegerValueType
  };

  // When both arrays have the same count, a new mutable array whose element i is a mutable
  // copy of first[i] merged with second[i] (the results stay mutable); otherwise `second`
  // itself. Two empty or nil arrays give an empty array.
  static Ref<NSArray> settingsByMergingSettingsWithSettings(const Ref<NSArray>& first, const Ref<NSArray>& second);
  // Adds a child element `name` whose attribute "value" holds the text; nothing for a null text.
  static void addValueUnderNameToElement(const QString& value, const QString& name, const Ref<NSXMLElement>& element);

  Ref<HBTimeScaleTierSettings> init();  // every value nil, mutable
  Ref<HBTimeScaleTierSettings> initWithCoder(const Ref<NSCoder>& coder);
  // Mutable settings, or nil with an error (see the class comment).
  Id initWithPListContextError(const Id& pList, const Id& context, Ref<NSError>* error) override;
  // Mutable settings, or nil with the coder's error for an unreadable value element, or with
  // "Invalid timescale tier element: %@" (HBErrorDomain 32) for an unreadable "style" child.
  Ref<HBTimeScaleTierSettings> initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                            const Ref<HBXMLCoder>& coder, Ref<NSError>* error);

  Ref<NSNumber> showsCurrentUnit() const { return showsCurrentUnit_; }
  void setShowsCurrentUnit(const Ref<NSNumber>& showsCurrentUnit);
  Ref<NSNumber> durationUnit() const { return durationUnit_; }
  void setDurationUnit(const Ref<NSNumber>& durationUnit);
  Ref<NSNumber> isUnitLocked() const { return isUnitLocked_; }
  void setIsUnitLocked(const Ref<NSNumber>& isUnitLocked);
  Ref<NSNumber> clusterSize() const { return clusterSize_; }
  void setClusterSize(const Ref<NSNumber>& clusterSize);

  // The style map; nil when none was ever set. Mutable settings hand out their own mutable
  // dictionary: callers read it and change it only through the setters.
  Ref<NSDictionary> styleIdentifiers() const;
  void setStyleIdentifiers(const Ref<NSDictionary>& styleIdentifiers);  // keeps a copy; nil clears
  void setStyleIdentifierByDurationUnit(const Ref<NSDictionary>& styleIdentifiers) {
    setStyleIdentifiers(styleIdentifiers);
  }
  // A null identifier removes the unit's entry; the map is made when there is none.
  void setStyleIdentifierForDurationUnit(const QString& styleIdentifier, const Ref<NSNumber>& durationUnit);
  QString styleIdentifierForDurationUnit(const Ref<NSNumber>& durationUnit) const;  // null when none

  // Each value the other settings have replaces the receiver's, through the setters, in the
  // order showsCurrentUnit, durationUnit, isUnitLocked, styleIdentifiers (whole), clusterSize.
  void mergeWithSettings(const Ref<HBTimeScaleTierSettings>& other);

  // MARK: HBMutability
  void makeImmutable() override;  // freezes the style map
  bool isImmutable() override { return isImmutable_; }
  Id copyWithZone(void* zone) const override;         // immutable: itself; else a frozen copy
  Id mutableCopyWithZone(void* zone) const override;  // same class and values, own style map

  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  Id pListRepresentationWithOptionsContext(const Ref<NSDictionary>& options, const Id& context) override;
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;

  // The five values are equal (nil to nil); mutability does not count.
  bool isEqual(const NSObject* other) const override;
  // 17, then ×37 + the hash of each value (0 for nil) in the order of isEqual; wraps.
  uint64_t hash() const override;
  QString description() const override;

protected:
  HBTimeScaleTierSettings() = default;

private:
  void assertMutable() const;

  Ref<NSNumber> showsCurrentUnit_;
  Ref<NSNumber> durationUnit_;
  Ref<NSNumber> isUnitLocked_;
  Ref<NSNumber> clusterSize_;
  // Mutable settings: an NSMutableDictionary of their own; immutable: a frozen copy.
  Ref<NSDictionary> styleIdentifiers_;
  bool isImmutable_ = false;
};
