// NSData: storage, equality, hash and description of boxed bytes, and QByteArray's Boxing.
#include "HBFoundation/Platform/Foundation/NSData.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableData.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

#include <cstring>

HB_IMPLEMENT_CLASS(NSData, NSObject) { b.property("length", &NSData::length); }

Ref<NSData> NSData::dataWithData(const QByteArray& data) {
  if (data.isNull()) return nullptr;
  return alloc()->initWithData(data);
}

Ref<NSData> NSData::dataWithBytesLength(const void* bytes, uint64_t length) {
  return alloc()->initWithBytesLength(bytes, length);
}

Ref<NSData> NSData::initWithData(const QByteArray& data) {
  data_ = data.isNull() ? QByteArray("") : data;  // an object never holds a null QByteArray
  return this;
}

Ref<NSData> NSData::initWithBytesLength(const void* bytes, uint64_t length) {
  HBAssert(bytes || length == 0, "initWithBytes:length: needs bytes for a length of %llu", length);
  data_ = length ? QByteArray(static_cast<const char*>(bytes), qsizetype(length)) : QByteArray("");
  return this;
}

void NSData::checkRange(NSRange range, const char* operation) const {
  // Written so that a range ending beyond UINT64_MAX cannot wrap into bounds.
  if (range.location <= length() && range.length <= length() - range.location) return;
  NSException::raiseFormat(NSRangeException, u"-[%s %s]: range %@ exceeds data length %llu"_qs,
                           className().toUtf8().constData(), operation, NSStringFromRange(range), length());
}

void NSData::getBytesLength(void* buffer, uint64_t length) const {
  std::memcpy(buffer, data_.constData(), size_t(std::min(length, this->length())));
}

void NSData::getBytesRange(void* buffer, NSRange range) const {
  checkRange(range, "getBytes:range:");
  std::memcpy(buffer, data_.constData() + range.location, size_t(range.length));
}

QByteArray NSData::subdataWithRange(NSRange range) const {
  checkRange(range, "subdataWithRange:");
  if (range.length == 0) return QByteArray("");  // mid() of nothing may be null; data is never nil
  return data_.mid(qsizetype(range.location), qsizetype(range.length));
}

bool NSData::isEqual(const NSObject* other) const {
  if (other == this) return true;
  auto* d = dynamic_cast<const NSData*>(other);
  return d && d->data_ == data_;
}

uint64_t NSData::hash() const { return qHash(data_, 0); }

QString NSData::description() const {
  // Short data in full; long data as its first 16 and last 8 bytes, grouped by four, with
  // the trailing space the platform prints.
  constexpr qsizetype kFullLimit = 24, kHead = 16, kTail = 8;
  const qsizetype n = data_.size();
  QString bytes;
  if (n <= kFullLimit) {
    bytes = QString::fromLatin1(data_.toHex());
  } else {
    const auto grouped = [](const QByteArray& part) {
      QString text;
      for (qsizetype i = 0; i < part.size(); i += 4) text += QString::fromLatin1(part.mid(i, 4).toHex()) + u' ';
      return text;
    };
    bytes = grouped(data_.first(kHead)) + u"... "_qs + grouped(data_.last(kTail));
  }
  return u"{length = "_qs + QString::number(n) + u", bytes = 0x"_qs + bytes + u'}';
}

Id NSData::mutableCopyWithZone(void*) const { return NSMutableData::dataWithData(data_); }

Id Boxing<QByteArray>::box(const QByteArray& value) { return NSData::dataWithData(value); }

QByteArray Boxing<QByteArray>::unbox(const Id& value) {
  if (!value) return QByteArray();
  if (auto* d = dynamic_cast<const NSData*>(value.get())) return d->data();
  HB::detail::reportWrongClass(value, "NSData");
  return QByteArray();
}
