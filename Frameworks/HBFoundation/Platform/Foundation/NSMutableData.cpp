// NSMutableData: growing, shrinking and overwriting bytes in place.
#include "HBFoundation/Platform/Foundation/NSMutableData.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cstring>

HB_IMPLEMENT_CLASS(NSMutableData, NSData) {}

namespace {

// Mutations may start anywhere up to the end (appending), never beyond it.
void checkStart(const NSMutableData* data, NSRange range, const char* operation) {
  if (range.location <= data->length()) return;
  NSException::raiseFormat(NSRangeException, u"-[NSMutableData %s]: range %@ starts beyond data length %llu"_qs,
                           operation, NSStringFromRange(range), data->length());
}

}  // namespace

Ref<NSMutableData> NSMutableData::dataWithData(const QByteArray& data) {
  Ref<NSMutableData> d = alloc();
  d->initWithData(data);
  return d;
}

Ref<NSMutableData> NSMutableData::dataWithCapacity(uint64_t capacity) {
  Ref<NSMutableData> d = dataWithData(QByteArray(""));
  d->data_.reserve(qsizetype(capacity));
  return d;
}

Ref<NSMutableData> NSMutableData::dataWithLength(uint64_t length) {
  Ref<NSMutableData> d = dataWithData(QByteArray(""));
  d->setLength(length);
  return d;
}

void NSMutableData::setLength(uint64_t length) {
  // QByteArray::resize leaves new bytes uninitialised; the platform promises zeros.
  data_.resize(qsizetype(length), '\0');
}

void NSMutableData::appendBytesLength(const void* bytes, uint64_t length) {
  HBAssert(bytes || length == 0, "appendBytes:length: needs bytes for a length of %llu", length);
  if (length) data_.append(static_cast<const char*>(bytes), qsizetype(length));
}

void NSMutableData::replaceBytesInRangeWithBytes(NSRange range, const void* bytes) {
  checkStart(this, range, "replaceBytesInRange:withBytes:");
  if (range.length == 0) return;
  HBAssert(bytes, "replaceBytesInRange:withBytes: needs bytes for %@", NSStringFromRange(range));
  if (NSMaxRange(range) > length()) setLength(NSMaxRange(range));
  std::memcpy(data_.data() + range.location, bytes, size_t(range.length));
}

void NSMutableData::replaceBytesInRangeWithBytesLength(NSRange range, const void* bytes, uint64_t length) {
  checkStart(this, range, "replaceBytesInRange:withBytes:length:");
  HBAssert(bytes || length == 0, "replaceBytesInRange:withBytes:length: needs bytes for a length of %llu",
           length);
  const uint64_t removed = std::min(range.length, this->length() - range.location);
  // Copied first: bytes may point into this data, which the replacement moves.
  const QByteArray replacement(static_cast<const char*>(bytes), qsizetype(length));
  data_.replace(qsizetype(range.location), qsizetype(removed), replacement);
}

void NSMutableData::resetBytesInRange(NSRange range) {
  checkStart(this, range, "resetBytesInRange:");
  if (NSMaxRange(range) > length()) setLength(NSMaxRange(range));
  std::memset(data_.data() + range.location, 0, size_t(range.length));
}
