// NSMutableData: bytes that change in place.
#pragma once

#include "HBFoundation/Platform/Foundation/NSData.h"

// Not thread-safe: one thread changes it at a time. copy gives an immutable NSData with the
// bytes of the moment. Ranges must start within the data (location ≤ length), else
// NSRangeException; writes past the end grow it, new bytes being zeros.
class NSMutableData : public NSData {
  HB_OBJECT(NSMutableData, NSData)
public:
  static Ref<NSMutableData> dataWithData(const QByteArray& data);  // a null QByteArray gives empty data
  static Ref<NSMutableData> dataWithCapacity(uint64_t capacity);
  static Ref<NSMutableData> dataWithLength(uint64_t length);  // zero-filled

  void* mutableBytes() { return data_.data(); }
  QByteArray& mutableData() { return data_; }
  void setData(const QByteArray& data) { data_ = data.isNull() ? QByteArray("") : data; }
  void setLength(uint64_t length);  // grows with zeros
  void increaseLengthBy(uint64_t extraLength) { setLength(length() + extraLength); }
  void appendData(const QByteArray& data) { data_.append(data); }
  void appendBytesLength(const void* bytes, uint64_t length);
  // Overwrites range.length bytes at range.location with as many from bytes.
  void replaceBytesInRangeWithBytes(NSRange range, const void* bytes);
  // Replaces the bytes of range (cut at the end) with length bytes: the data may shrink or grow.
  void replaceBytesInRangeWithBytesLength(NSRange range, const void* bytes, uint64_t length);
  void resetBytesInRange(NSRange range);  // zeros

  Id copyWithZone(void*) const override { return NSData::dataWithData(data_); }

protected:
  NSMutableData() = default;
};
