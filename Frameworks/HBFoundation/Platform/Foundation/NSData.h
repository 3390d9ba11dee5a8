// NSData: the boxed form of a QByteArray, used wherever bytes must be an object (collections,
// key-value coding, Id values), and the Boxing that makes QByteArray such a value.
#pragma once

#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>

#include <cstdint>

// Immutable; any thread may share one. Equality and hash by bytes, across NSData and
// NSMutableData; copy answers the receiver. Signatures take QByteArray itself (a null one is
// nil); an object never holds a null QByteArray, so data() of an empty object is "" not null.
class NSData : public NSObject, virtual public NSCopying, virtual public NSMutableCopying {
  HB_OBJECT(NSData, NSObject)
public:
  static Ref<NSData> dataWithData(const QByteArray& data);  // nil for a null QByteArray
  static Ref<NSData> dataWithBytesLength(const void* bytes, uint64_t length);  // bytes may be null for 0
  Ref<NSData> initWithData(const QByteArray& data);
  Ref<NSData> initWithBytesLength(const void* bytes, uint64_t length);

  const QByteArray& data() const { return data_; }
  const void* bytes() const { return data_.constData(); }
  uint64_t length() const { return uint64_t(data_.size()); }

  bool isEqualToData(const QByteArray& other) const { return !other.isNull() && data_ == other; }
  // Copies min(length, this->length()) bytes.
  void getBytesLength(void* buffer, uint64_t length) const;
  // NSRangeException when the range reaches beyond the end.
  void getBytesRange(void* buffer, NSRange range) const;
  QByteArray subdataWithRange(NSRange range) const;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // "{length = 3, bytes = 0x010203}"; beyond 24 bytes only the first 16 and the last 8, in
  // groups of four: "{length = 32, bytes = 0x00010203 04050607 08090a0b 0c0d0e0f ... 18191a1b 1c1d1e1f }".
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<NSData*>(this)); }
  Id mutableCopyWithZone(void*) const override;

protected:
  NSData() = default;
  // NSRangeException naming the operation unless range lies within [0, length()].
  void checkRange(NSRange range, const char* operation) const;

  QByteArray data_;
};

// QByteArray crosses perform and property rows as NSData, as QString does as NSString.
template <>
struct Boxing<QByteArray> {
  static constexpr char code = 0;
  static NSClass* valueClass() { return NSData::classObject(); }
  static Id box(const QByteArray& value);     // nil for a null QByteArray
  static QByteArray unbox(const Id& value);  // nil or a non-data object gives QByteArray()
};
