// NSUUID: strict parsing, the upper-case text and byte order.
#include "HBFoundation/Platform/Foundation/NSUUID.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"

#include <QByteArray>
#include <QHash>

#include <cstring>

HB_IMPLEMENT_CLASS(NSUUID, NSObject) {
  b.property("UUIDString", &NSUUID::UUIDString);
  b.addMethod(HB_SEL("compare:"), HB::detail::compareEntry());
}

namespace {

bool isUUIDHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// QUuid also accepts braces around the text, so the form is checked here first.
bool hasUUIDForm(const QString& string) {
  if (string.size() != 36) return false;
  for (qsizetype i = 0; i < string.size(); ++i) {
    const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphenPlace ? string[i] != u'-' : !isUUIDHexDigit(string[i])) return false;
  }
  return true;
}

}  // namespace

Ref<NSUUID> NSUUID::UUID() { return alloc()->init(); }

Ref<NSUUID> NSUUID::init() {
  uuid_ = QUuid::createUuid();
  return this;
}

Ref<NSUUID> NSUUID::initWithUUIDString(const QString& string) {
  if (!hasUUIDForm(string)) return nullptr;
  uuid_ = QUuid::fromString(string);
  return this;
}

Ref<NSUUID> NSUUID::initWithUUIDBytes(const uint8_t bytes[16]) {
  uuid_ = QUuid::fromRfc4122(QByteArrayView(bytes, 16));
  return this;
}

QString NSUUID::UUIDString() const { return uuid_.toString(QUuid::WithoutBraces).toUpper(); }

void NSUUID::getUUIDBytes(uint8_t bytes[16]) const { std::memcpy(bytes, uuid_.toRfc4122().constData(), 16); }

bool NSUUID::isEqual(const NSObject* other) const {
  if (other == this) return true;
  auto* u = dynamic_cast<const NSUUID*>(other);
  return u && u->uuid_ == uuid_;
}

uint64_t NSUUID::hash() const { return qHash(uuid_, 0); }

NSComparisonResult NSUUID::compare(const Id& other) {
  auto* u = dynamic_cast<const NSUUID*>(other.get());
  if (!u) HB::detail::raiseInvalidArgument(u"-[NSUUID compare:]: nil or not a UUID"_qs);
  // QUuid's < orders by variant first; the platform compares the 16 bytes in order.
  const int order = std::memcmp(uuid_.toRfc4122().constData(), u->uuid_.toRfc4122().constData(), 16);
  return NSComparisonResult((order > 0) - (order < 0));
}
