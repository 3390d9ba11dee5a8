// HBScreenConfiguration: the kind of device and the screen frames a saved window layout was
// made for, as an immutable stored value.
#pragma once

#include "HBFoundation/ValueTypes/HBPListCoding.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>

class NSArray;

// The kinds of device; their texts in every stored form are "none", "mac", "iphone", "ipad"
// and "web".
enum HBScreenConfigurationType : int32_t {
  HBScreenConfigurationTypeNone = 0,
  HBScreenConfigurationTypeMac = 1,
  HBScreenConfigurationTypeiPhone = 2,
  HBScreenConfigurationTypeiPad = 3,
  HBScreenConfigurationTypeWeb = 4,
};

// Document configurations keep one windows configuration per screen configuration, so that
// windows reopen in the layout made for the current arrangement of screens. screenFrames are
// HBRects in order, nil when there are none (an empty array is kept as nil). Stored forms:
// keyed archive "type" (32-bit) and "screenFrames" (array of HBRect); XML element
// "screenConfiguration" with the attribute "type" (its text) and a "screen" element per frame;
// property list an ordered dictionary of "type" (its text) and, with frames, "screens" (their
// property lists). Immutable; copy answers the receiver; any thread.
class HBScreenConfiguration : public NSObject,
                              virtual public NSSecureCoding,
                              virtual public HBXMLCoding,
                              virtual public HBPListCoding,
                              virtual public NSCopying {
  HB_OBJECT(HBScreenConfiguration, NSObject)
public:
  // Shared configurations without frames, each made once.
  static Ref<HBScreenConfiguration> noneScreenConfiguration();
  static Ref<HBScreenConfiguration> defaultiPhoneScreenConfiguration();
  static Ref<HBScreenConfiguration> defaultiPadScreenConfiguration();
  static Ref<HBScreenConfiguration> defaultWebScreenConfiguration();
  // The text of a type 0 to 4; QString() for any other number.
  static QString stringForType(int32_t type);
  // Whether the text is one of the five (compared exactly); then the type is stored.
  static bool typeForString(int32_t* type, const QString& string);

  // Keeps a copy of the frames; an empty array counts as none.
  Ref<HBScreenConfiguration> initWithTypeScreenFrames(int32_t type, const Ref<NSArray>& screenFrames);
  Ref<HBScreenConfiguration> initWithCoder(const Ref<NSCoder>& coder);
  // Fails (HBErrorDomain 32 "Invalid screenConfiguration element: %@") for a missing or unknown
  // type text; passes on the error of a "screen" element that does not read.
  Ref<HBScreenConfiguration> initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                          const Ref<HBXMLCoder>& coder, Ref<NSError>* error);
  // Fails with HBErrorDomain 33: "Illegal screen configuration pList: %@" for anything but a
  // dictionary, "Invalid screen configuration pList: %@" for an unknown type text; passes on
  // the error of a frame that does not read.
  Id initWithPListContextError(const Id& pList, const Id& context, Ref<NSError>* error) override;

  int32_t type() const { return type_; }
  Ref<NSArray> screenFrames() const { return screenFrames_; }
  // The type's text, then the frames' string representations joined by "/" in brackets: "web()".
  QString shortDescription() override;

  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;
  Id pListRepresentationWithOptionsContext(const Ref<NSDictionary>& options, const Id& context) override;

  // 1 without another configuration; then by type, then by the number of frames, then by the
  // frames pairwise (HBRect::compare); 0 when all agree.
  NSComparisonResult compare(const Id& other) override;
  bool isEqual(const NSObject* other) const override;  // same type and equal frames
  uint64_t hash() const override;
  QString description() const override;  // "type: mac, screenFrames: (...)"
  Id copyWithZone(void*) const override { return Id(const_cast<HBScreenConfiguration*>(this)); }

protected:
  HBScreenConfiguration() = default;

private:
  int32_t type_ = HBScreenConfigurationTypeNone;
  Ref<NSArray> screenFrames_;  // of HBRect; nil, never empty
};
