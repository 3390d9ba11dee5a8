// NSUUID(HBExtensions): compact text forms, byte order and the host identifier.
#include "HBFoundation/Platform/Foundation/NSUUID.h"

#include "HBFoundation/Extensions/HBAscii85.h"

#include "HBFoundation/Platform/Foundation/NSException.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kStandardFormat = 0, kBase64Format = 1, kURLBase64Format = 2, kAscii85Format = 3;

QByteArray::Base64Options base64Options(int64_t format) {
  return (format == kURLBase64Format ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) |
         QByteArray::OmitTrailingEquals;
}

bool isAscii(const QString& string) {
  return std::all_of(string.begin(), string.end(), [](QChar c) { return c.unicode() < 128; });
}

}  // namespace

QString NSUUID::UUIDStringWithFormat(int64_t format) const {
  uint8_t bytes[16];
  getUUIDBytes(bytes);
  switch (format) {
    case kStandardFormat:
      return UUIDString();
    case kBase64Format:
    case kURLBase64Format:
      return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), 16).toBase64(base64Options(format)));
    case kAscii85Format: {
      char text[21];  // four groups of five digits and the NUL
      encode_asc85(text, sizeof text, bytes, 16);
      return QString::fromLatin1(text);
    }
    default:
      NSException::raise(NSInvalidArgumentException, QStringLiteral("UUIDStringWithFormat: unknown format %1").arg(format));
  }
}

QString NSUUID::ClassMethods::UUIDStringWithFormat(int64_t format) const {
  return NSUUID::UUID()->UUIDStringWithFormat(format);
}

Ref<NSUUID> NSUUID::initWithUUIDStringFormat(const QString& string, int64_t format) {
  switch (format) {
    case kStandardFormat:
      return initWithUUIDString(string);
    case kBase64Format:
    case kURLBase64Format: {
      if (string.size() != 22 || !isAscii(string)) return nullptr;
      const auto decoded = QByteArray::fromBase64Encoding(string.toLatin1() + "==",
                                                          base64Options(format) | QByteArray::AbortOnBase64DecodingErrors);
      if (!decoded || decoded.decoded.size() != 16) return nullptr;
      return initWithUUIDBytes(reinterpret_cast<const uint8_t*>(decoded.decoded.constData()));
    }
    case kAscii85Format: {
      if (string.size() != 20 || !isASCII85String(string)) return nullptr;
      const QByteArray text = string.toLatin1();
      uint8_t bytes[16];
      if (decode_asc85(bytes, sizeof bytes, std::string_view(text.constData(), size_t(text.size()))) != 16) return nullptr;
      return initWithUUIDBytes(bytes);
    }
    default:
      return nullptr;
  }
}

bool NSUUID::isASCII85String(const QString& string) {
  const char* alphabet = get_alphabet_a85();
  return std::all_of(string.begin(), string.end(), [alphabet](QChar c) {
    return c.unicode() != 0 && c.unicode() < 128 && std::strchr(alphabet, char(c.unicode()));
  });
}

Ref<NSUUID> NSUUID::hostIdentifier() {
  // The machine ID stands for the hardware UUID: 32 hexadecimal digits, stable per install.
  static const Ref<NSUUID> host = []() -> Ref<NSUUID> {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
      QFile file(QString::fromLatin1(path));
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QByteArray hex = file.read(64).trimmed();
      if (hex.size() != 32) continue;
      const QByteArray bytes = QByteArray::fromHex(hex);
      if (bytes.size() != 16 || bytes.toHex() != hex.toLower()) continue;
      return NSUUID::alloc()->initWithUUIDBytes(reinterpret_cast<const uint8_t*>(bytes.constData()));
    }
    return nullptr;
  }();
  return host;
}

NSComparisonResult NSUUID::hb_compare(const Ref<NSUUID>& other) const {
  HBAssert(other, "hb_compare: needs a UUID, not nil");
  uint8_t a[16], b[16];
  getUUIDBytes(a);
  other->getUUIDBytes(b);
  const int order = std::memcmp(a, b, 16);  // memcmp compares as unsigned char
  return NSComparisonResult((order > 0) - (order < 0));
}
