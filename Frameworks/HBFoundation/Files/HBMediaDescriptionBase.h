// HBMediaDescriptionBase: a file or package named by its contents (name, size, SHA-1 digest,
// type, dates, a little metadata), with its keyed, XML and property-list forms.
#pragma once

#include "HBFoundation/ValueTypes/HBPListCoding.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QString>

#include <cstdint>

class HBValueType;
class HBXMLCoder;
class NSError;
class NSXMLElement;

// The size that stands for "unknown" (the platform's not-found value, 2^63 − 1).
inline constexpr uint64_t HBMediaDescriptionUnknownSize = uint64_t(INT64_MAX);

// Immutable value; copy answers the receiver; any thread may share one (the type description
// cache is an atomic reference). Dates are rounded to the whole second and an empty metadata
// dictionary is dropped when made, so every stored form reads back equal. Reading any form
// fails with HBErrorDomain 32 and a text naming the input; nothing is made partly.
// Keyed archive: "name", "digest", "type" (strings), "size" (64-bit integer, 0 when missing),
// "created", "modified" (dates), "metadata" (dictionary of strings to strings or numbers).
class HBMediaDescriptionBase : public NSObject,
                               virtual public NSSecureCoding,
                               virtual public NSCopying,
                               virtual public HBXMLCoding,
                               virtual public HBPListCoding {
  HB_OBJECT(HBMediaDescriptionBase, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // The shared value types of the keys (NSObject::valueTypeForKey finds them by name).
    Ref<HBValueType> nameValueType();
    Ref<HBValueType> typeValueType();
    Ref<HBValueType> digestValueType();
    Ref<HBValueType> typeDescriptionValueType();
    Ref<HBValueType> createdValueType();
    Ref<HBValueType> modifiedValueType();
    Ref<HBValueType> systemCreatedValueType();
    Ref<HBValueType> systemModifiedValueType();
  };

  // Yes for nil; no for anything but a dictionary; for a dictionary, whether every key is a
  // string and every value a string or a number.
  static bool validateMetadataPlist(const Id& metadata);

  // Null strings and nil objects are absent. Dates are rounded to the second
  // (floor(t + 0.5) of the interval since the reference date); metadata is kept only when it
  // has entries.
  Ref<HBMediaDescriptionBase> initWithNameSizeDigestTypeCreatedModifiedMetadata(
      const QString& name, uint64_t size, const QString& digest, const QString& type, const Ref<NSDate>& created,
      const Ref<NSDate>& modified, const Ref<NSDictionary>& metadata);
  // Values of the wrong class fail the decoding (NSCoderReadCorruptError) and give nil.
  Ref<HBMediaDescriptionBase> initWithCoder(const Ref<NSCoder>& coder);
  // Attributes "name", "size", "digest", "type", "created", "modified" and a "metadata" child.
  Ref<HBMediaDescriptionBase> initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                           const Ref<HBXMLCoder>& coder, Ref<NSError>* error);
  // A dictionary with the keys of the XML attributes; options and context are not used.
  Id initWithPListContextError(const Id& pList, const Id& context, Ref<NSError>* error) override;

  QString name() const { return name_; }
  uint64_t size() const { return size_; }  // HBMediaDescriptionUnknownSize when unknown
  QString digest() const { return digest_; }  // 40 lower-case hex digits, or null
  QString type() const { return type_; }      // a uniform type identifier, or null
  Ref<NSDate> created() const { return created_; }
  Ref<NSDate> modified() const { return modified_; }
  Ref<NSDictionary> metadata() const { return metadata_; }  // nil or not empty
  Ref<NSDate> systemCreated() const { return created_; }
  Ref<NSDate> systemModified() const { return modified_; }
  // The registry's description of the type, "" without a type, null for a type it does not
  // describe (asked again next time); described types are cached.
  QString typeDescription() const;
  Ref<NSString> typeDescriptionCache() const { return typeDescriptionCache_.load(); }
  void setTypeDescriptionCache(const Ref<NSString>& description) { typeDescriptionCache_.store(description); }

  // Whether the readers of the XML and property-list forms demand name, size and digest.
  virtual bool requiresNameSizeAndLength() const { return false; }

  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  // The base has no default element name: a null name is a caller bug (HBAssert).
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;
  // An ordered dictionary of the present values (NSMutableDictionary here; see the .cpp).
  Id pListRepresentationWithOptionsContext(const Ref<NSDictionary>& options, const Id& context) override;

  // Any HBMediaDescriptionBase with equal fields (both absent counts as equal).
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBMediaDescriptionBase*>(this)); }

protected:
  HBMediaDescriptionBase() = default;

  // The seven fields of every stored form, as read before they reach the initialiser.
  struct Fields {
    QString name;
    uint64_t size = HBMediaDescriptionUnknownSize;
    QString digest;
    QString type;
    Ref<NSDate> created;
    Ref<NSDate> modified;
    Ref<NSDictionary> metadata;
  };
  Fields fields() const;
  Ref<HBMediaDescriptionBase> initWithFields(const Fields& fields);
  // The readers of the base forms, checked against requiresNameSizeAndLength(); false with
  // the error (HBErrorDomain 32, or the date formatter's error) when the input does not do.
  bool readXMLElementError(const Ref<NSXMLElement>& element, Fields* fields, Ref<NSError>* error) const;
  bool readPListError(const Id& pList, Fields* fields, Ref<NSError>* error) const;
  // The element with the base attributes under `name`.
  Ref<NSXMLElement> baseXMLElementWithName(const QString& name) const;

private:
  QString name_;
  uint64_t size_ = HBMediaDescriptionUnknownSize;
  QString digest_;
  QString type_;
  Ref<NSDate> created_;
  Ref<NSDate> modified_;
  Ref<NSDictionary> metadata_;
  mutable AtomicRef<NSString> typeDescriptionCache_;
};
