// NSUUID: a universally unique identifier (RFC 4122), over QUuid.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>
#include <QUuid>

#include <cstdint>

// Immutable; any thread may share one. Equality, hash and order by the 16 bytes.
// description() is the UUIDString alone (the platform adds the object's address).
class NSUUID : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSUUID, NSObject)
public:
  static Ref<NSUUID> UUID();  // a new random (version 4) identifier

  Ref<NSUUID> init();  // a new random identifier
  // Exactly 36 characters "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", hex digits of either case;
  // nil for anything else (braces, missing or moved hyphens, other characters, null).
  Ref<NSUUID> initWithUUIDString(const QString& string);
  Ref<NSUUID> initWithUUIDBytes(const uint8_t bytes[16]);

  QString UUIDString() const;  // upper case: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
  void getUUIDBytes(uint8_t bytes[16]) const;
  const QUuid& uuid() const { return uuid_; }

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override { return UUIDString(); }
  // Byte by byte; nil or a non-UUID raises NSInvalidArgumentException.
  NSComparisonResult compare(const Id& other) override;
  Id copyWithZone(void*) const override { return Id(const_cast<NSUUID*>(this)); }

  // MARK: NSUUID(HBExtensions)
  // Defined in HBFoundation/Extensions/NSUUID-HBExtensions.cpp. Text formats: 0 the standard
  // string (36 characters), 1 Base64 without padding (22), 2 URL-safe Base64 without padding
  // (22), 3 Ascii85 (20 when no four-byte group is zero). Another format raises
  // NSInvalidArgumentException when writing and gives nil when reading.

  struct ClassMethods : NSObject::ClassMethods {
    // The text of a new random identifier in the format.
    QString UUIDStringWithFormat(int64_t format) const;
  };
  QString UUIDStringWithFormat(int64_t format) const;
  // nil for another format, a wrong length, characters outside the format's alphabet or a
  // decoding error.
  Ref<NSUUID> initWithUUIDStringFormat(const QString& string, int64_t format);
  // Every character one of the 85 Ascii85 digits ("." is not); true for "".
  static bool isASCII85String(const QString& string);
  // The host's identifier (the machine ID), read once; nil when the machine has none.
  static Ref<NSUUID> hostIdentifier();
  // By the 16 bytes as unsigned values, the first difference deciding; other a UUID.
  NSComparisonResult hb_compare(const Ref<NSUUID>& other) const;

protected:
  NSUUID() = default;

private:
  QUuid uuid_;
};
