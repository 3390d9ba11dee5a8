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

protected:
  NSUUID() = default;

private:
  QUuid uuid_;
};
