// NSStringEncoding: the encoding table and conversions through ICU converters.
#include "HBFoundation/Platform/Foundation/NSStringEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <memory>

namespace {

struct EncodingRow {
  NSStringEncoding encoding;
  uint32_t cfEncoding;
  const char* converter;  // nullptr: no ICU converter (done by hand or not supported)
  const char* name;
};

// The platform's own numbers first, then encodings known only by core-foundation number.
constexpr std::array kEncodings{
    EncodingRow{NSASCIIStringEncoding, 0x0600, "US-ASCII", "Western (ASCII)"},
    EncodingRow{NSNEXTSTEPStringEncoding, 0x0B01, nullptr, "Western (NextStep)"},
    EncodingRow{NSJapaneseEUCStringEncoding, 0x0920, "EUC-JP", "Japanese (EUC)"},
    EncodingRow{NSUTF8StringEncoding, 0x08000100, "UTF-8", "Unicode (UTF-8)"},
    EncodingRow{NSISOLatin1StringEncoding, 0x0201, "ISO-8859-1", "Western (ISO Latin 1)"},
    EncodingRow{NSSymbolStringEncoding, 0x0006, nullptr, "Symbol (Mac OS)"},
    EncodingRow{NSNonLossyASCIIStringEncoding, 0x0BFF, nullptr, "Non-lossy ASCII"},
    EncodingRow{NSShiftJISStringEncoding, 0x0421, "windows-31j", "Japanese (Windows, DOS)"},
    EncodingRow{NSISOLatin2StringEncoding, 0x0202, "ISO-8859-2", "Central European (ISO Latin 2)"},
    EncodingRow{NSUnicodeStringEncoding, 0x0100, "UTF-16", "Unicode (UTF-16)"},
    EncodingRow{NSWindowsCP1251StringEncoding, 0x0502, "windows-1251", "Cyrillic (Windows)"},
    EncodingRow{NSWindowsCP1252StringEncoding, 0x0500, "windows-1252", "Western (Windows Latin 1)"},
    EncodingRow{NSWindowsCP1253StringEncoding, 0x0503, "windows-1253", "Greek (Windows)"},
    EncodingRow{NSWindowsCP1254StringEncoding, 0x0504, "windows-1254", "Turkish (Windows Latin 5)"},
    EncodingRow{NSWindowsCP1250StringEncoding, 0x0501, "windows-1250", "Central European (Windows Latin 2)"},
    EncodingRow{NSISO2022JPStringEncoding, 0x0820, "ISO-2022-JP", "Japanese (ISO 2022-JP)"},
    EncodingRow{NSMacOSRomanStringEncoding, 0x0000, "macintosh", "Western (Mac OS Roman)"},
    EncodingRow{NSUTF16BigEndianStringEncoding, 0x10000100, "UTF-16BE", "Unicode (UTF-16BE)"},
    EncodingRow{NSUTF16LittleEndianStringEncoding, 0x14000100, "UTF-16LE", "Unicode (UTF-16LE)"},
    EncodingRow{NSUTF32StringEncoding, 0x0c000100, "UTF-32", "Unicode (UTF-32)"},
    EncodingRow{NSUTF32BigEndianStringEncoding, 0x18000100, "UTF-32BE", "Unicode (UTF-32BE)"},
    EncodingRow{NSUTF32LittleEndianStringEncoding, 0x1c000100, "UTF-32LE", "Unicode (UTF-32LE)"},
    EncodingRow{0x80000000 | 0x0203, 0x0203, "ISO-8859-3", "Western (ISO Latin 3)"},
    EncodingRow{0x80000000 | 0x0204, 0x0204, "ISO-8859-4", "Central European (ISO Latin 4)"},
    EncodingRow{0x80000000 | 0x0205, 0x0205, "ISO-8859-5", "Cyrillic (ISO 8859-5)"},
    EncodingRow{0x80000000 | 0x0206, 0x0206, "ISO-8859-6", "Arabic (ISO 8859-6)"},
    EncodingRow{0x80000000 | 0x0207, 0x0207, "ISO-8859-7", "Greek (ISO 8859-7)"},
    EncodingRow{0x80000000 | 0x0208, 0x0208, "ISO-8859-8", "Hebrew (ISO 8859-8)"},
    EncodingRow{0x80000000 | 0x0209, 0x0209, "ISO-8859-9", "Turkish (ISO Latin 5)"},
    EncodingRow{0x80000000 | 0x020A, 0x020A, "ISO-8859-10", "Nordic (ISO Latin 6)"},
    EncodingRow{0x80000000 | 0x020B, 0x020B, "ISO-8859-11", "Thai (ISO 8859-11)"},
    EncodingRow{0x80000000 | 0x020D, 0x020D, "ISO-8859-13", "Baltic (ISO Latin 7)"},
    EncodingRow{0x80000000 | 0x020E, 0x020E, "ISO-8859-14", "Celtic (ISO Latin 8)"},
    EncodingRow{0x80000000 | 0x020F, 0x020F, "ISO-8859-15", "Western (ISO Latin 9)"},
    EncodingRow{0x80000000 | 0x0210, 0x0210, "ISO-8859-16", "Romanian (ISO Latin 10)"},
    EncodingRow{0x80000000 | 0x0400, 0x0400, "ibm-437", "Latin-US (DOS)"},
    EncodingRow{0x80000000 | 0x0410, 0x0410, "ibm-850", "Western (DOS Latin 1)"},
    EncodingRow{0x80000000 | 0x0505, 0x0505, "windows-1255", "Hebrew (Windows)"},
    EncodingRow{0x80000000 | 0x0506, 0x0506, "windows-1256", "Arabic (Windows)"},
    EncodingRow{0x80000000 | 0x0507, 0x0507, "windows-1257", "Baltic (Windows)"},
    EncodingRow{0x80000000 | 0x0508, 0x0508, "windows-1258", "Vietnamese (Windows)"},
    EncodingRow{0x80000000 | 0x0007, 0x0007, "x-mac-cyrillic", "Cyrillic (Mac OS)"},
    EncodingRow{0x80000000 | 0x001D, 0x001D, "x-mac-centraleurroman", "Central European (Mac OS)"},
    EncodingRow{0x80000000 | 0x0632, 0x0632, "GB18030", "Chinese (GB 18030)"},
    EncodingRow{0x80000000 | 0x0930, 0x0930, "EUC-CN", "Simplified Chinese (GB 2312)"},
    EncodingRow{0x80000000 | 0x0940, 0x0940, "EUC-KR", "Korean (EUC)"},
    EncodingRow{0x80000000 | 0x0840, 0x0840, "ISO-2022-KR", "Korean (ISO 2022-KR)"},
    EncodingRow{0x80000000 | 0x0A01, 0x0A01, "Shift_JIS", "Japanese (Shift JIS)"},
    EncodingRow{0x80000000 | 0x0A02, 0x0A02, "KOI8-R", "Cyrillic (KOI8-R)"},
    EncodingRow{0x80000000 | 0x0A03, 0x0A03, "Big5", "Traditional Chinese (Big 5)"},
    EncodingRow{0x80000000 | 0x0A05, 0x0A05, "HZ-GB-2312", "Simplified Chinese (HZ GB 2312)"},
    EncodingRow{0x80000000 | 0x0A08, 0x0A08, "KOI8-U", "Ukrainian (KOI8-U)"},
    EncodingRow{0x80000000 | 0x04000100, 0x04000100, "UTF-7", "Unicode (UTF-7)"},
};

const EncodingRow* rowFor(NSStringEncoding encoding) {
  for (const EncodingRow& row : kEncodings)
    if (row.encoding == encoding) return &row;
  return nullptr;
}

// The Unicode forms whose byte order is not stated: the platform writes a mark and its own
// (little-endian) order, and reads a mark when there is one.
bool isUnmarkedUnicode(NSStringEncoding encoding) {
  return encoding == NSUTF16StringEncoding || encoding == NSUTF32StringEncoding;
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

QByteArray fromUnicode(const QString& string, const char* name, bool lossy) {
  Converter converter = openConverter(name);
  if (!converter) return {};
  UErrorCode status = U_ZERO_ERROR;
  if (lossy) {
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    // ICU would otherwise write some characters as their "best fit" ('é' as 'e'); the
    // platform's lossy conversion gives "?" for everything the encoding lacks.
    ucnv_setFallback(converter.get(), false);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
  } else {
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  const auto* source = reinterpret_cast<const UChar*>(string.utf16());
  const int32_t length = int32_t(string.size());
  status = U_ZERO_ERROR;
  const int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, source, length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  QByteArray bytes(needed, Qt::Uninitialized);
  status = U_ZERO_ERROR;
  ucnv_fromUChars(converter.get(), bytes.data(), needed, source, length, &status);
  if (U_FAILURE(status)) return {};
  if (bytes.isNull()) bytes = QByteArray("");  // empty text: empty, not missing, bytes
  return bytes;
}

QString toUnicode(const QByteArray& data, const char* name) {
  Converter converter = openConverter(name);
  if (!converter) return {};
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  status = U_ZERO_ERROR;
  const int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, data.constData(), int32_t(data.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  QString string(needed, Qt::Uninitialized);
  status = U_ZERO_ERROR;
  ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(string.data()), needed, data.constData(),
                int32_t(data.size()), &status);
  if (U_FAILURE(status)) return {};
  return string;
}

// UTF-16 or UTF-32 without a stated order: a mark decides and is dropped; without one,
// big-endian, the order the Unicode standard gives unmarked text.
QString unmarkedUnicodeToString(const QByteArray& data, bool wide) {
  const auto starts = [&](std::initializer_list<uint8_t> mark) {
    if (data.size() < qsizetype(mark.size())) return false;
    qsizetype i = 0;
    for (uint8_t byte : mark)
      if (uint8_t(data[i++]) != byte) return false;
    return true;
  };
  if (wide) {
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return toUnicode(data.mid(4), "UTF-32LE");
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return toUnicode(data.mid(4), "UTF-32BE");
    return toUnicode(data, "UTF-32BE");
  }
  if (starts({0xFF, 0xFE})) return toUnicode(data.mid(2), "UTF-16LE");
  if (starts({0xFE, 0xFF})) return toUnicode(data.mid(2), "UTF-16BE");
  return toUnicode(data, "UTF-16BE");
}

// ASCII with "\\" for a backslash and "\uXXXX" (lower-case hexadecimal) for every other
// character outside printable ASCII but tab and line breaks; never lossy.
QByteArray nonLossyASCIIFromString(const QString& string) {
  QByteArray bytes("");
  for (QChar c : string) {
    const char16_t u = c.unicode();
    if (u == u'\\') {
      bytes += "\\\\";
    } else if ((u >= 0x20 && u < 0x7F) || u == u'\t' || u == u'\n' || u == u'\r') {
      bytes += char(u);
    } else {
      bytes += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
    }
  }
  return bytes;
}

// The reverse: "\\", "\uXXXX" and three-digit octal "\ooo"; any other byte above 0x7F or a
// malformed escape fails.
QString stringFromNonLossyASCII(const QByteArray& data) {
  QString string = QString::fromLatin1("");
  const auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (qsizetype i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (uint8_t(c) > 0x7F) return {};
    if (c != '\\') {
      string += QChar(char16_t(c));
      continue;
    }
    if (i + 1 < data.size() && data[i + 1] == '\\') {
      string += u'\\';
      ++i;
    } else if (i + 5 < data.size() && data[i + 1] == 'u') {
      char16_t value = 0;
      for (int k = 2; k < 6; ++k) {
        const int digit = hexValue(data[i + k]);
        if (digit < 0) return {};
        value = char16_t(value * 16 + digit);
      }
      string += QChar(value);
      i += 5;
    } else if (i + 3 < data.size() && data[i + 1] >= '0' && data[i + 1] <= '3') {
      char16_t value = 0;
      for (int k = 1; k < 4; ++k) {
        if (data[i + k] < '0' || data[i + k] > '7') return {};
        value = char16_t(value * 8 + (data[i + k] - '0'));
      }
      string += QChar(value);
      i += 3;
    } else {
      return {};
    }
  }
  return string;
}

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

namespace NS {

QByteArray dataUsingEncodingAllowLossyConversion(const QString& string, NSStringEncoding encoding, bool lossy) {
  if (string.isNull()) return {};
  if (encoding == NSNonLossyASCIIStringEncoding) return nonLossyASCIIFromString(string);
  if (isUnmarkedUnicode(encoding)) {
    const bool wide = encoding == NSUTF32StringEncoding;
    QByteArray body = fromUnicode(string, wide ? "UTF-32LE" : "UTF-16LE", lossy);
    if (body.isNull()) return {};
    return (wide ? QByteArray("\xFF\xFE\x00\x00", 4) : QByteArray("\xFF\xFE", 2)) + body;
  }
  const EncodingRow* row = rowFor(encoding);
  if (!row || !row->converter) return {};
  return fromUnicode(string, row->converter, lossy);
}

QByteArray dataUsingEncoding(const QString& string, NSStringEncoding encoding) {
  return dataUsingEncodingAllowLossyConversion(string, encoding, false);
}

bool canBeConvertedToEncoding(const QString& string, NSStringEncoding encoding) {
  return !dataUsingEncoding(string, encoding).isNull();
}

QString stringWithDataEncoding(const QByteArray& data, NSStringEncoding encoding) {
  if (encoding == NSNonLossyASCIIStringEncoding) return stringFromNonLossyASCII(data);
  if (isUnmarkedUnicode(encoding)) return unmarkedUnicodeToString(data, encoding == NSUTF32StringEncoding);
  const EncodingRow* row = rowFor(encoding);
  if (!row || !row->converter) return {};
  QString string = toUnicode(data, row->converter);
  if (!string.isNull() && string.isEmpty()) return QString::fromLatin1("");
  return string;
}

QString stringByReplacingPercentEscapesUsingEncoding(const QString& string, NSStringEncoding encoding) {
  if (string.isNull()) return {};
  if (!string.contains(u'%')) return string;
  QString result = QString::fromLatin1("");
  for (qsizetype i = 0; i < string.size();) {
    if (string[i] != u'%') {
      const qsizetype next = string.indexOf(u'%', i);
      const qsizetype end = next < 0 ? string.size() : next;
      result += QStringView(string).mid(i, end - i);
      i = end;
      continue;
    }
    // A run of escapes is decoded together: one character may take several bytes.
    QByteArray bytes;
    while (i < string.size() && string[i] == u'%') {
      if (i + 2 >= string.size()) return {};
      const int high = hexDigit(string[i + 1]), low = hexDigit(string[i + 2]);
      if (high < 0 || low < 0) return {};
      bytes += char(high * 16 + low);
      i += 3;
    }
    const QString decoded = stringWithDataEncoding(bytes, encoding);
    if (decoded.isNull()) return {};
    result += decoded;
  }
  return result;
}

QString localizedNameOfStringEncoding(NSStringEncoding encoding) {
  const EncodingRow* row = rowFor(encoding);
  return row ? QString::fromLatin1(row->name) : QString::fromLatin1("");
}

bool isStringEncodingSupported(NSStringEncoding encoding) {
  if (encoding == NSNonLossyASCIIStringEncoding) return true;
  const EncodingRow* row = rowFor(encoding);
  return row && row->converter && openConverter(row->converter);
}

QString converterNameForStringEncoding(NSStringEncoding encoding) {
  const EncodingRow* row = rowFor(encoding);
  return row && row->converter ? QString::fromLatin1(row->converter) : QString();
}

NSStringEncoding stringEncodingFromCFStringEncoding(uint32_t cfEncoding) {
  if (cfEncoding == kCFStringEncodingInvalidId) return 0;
  for (const EncodingRow& row : kEncodings)
    if (row.cfEncoding == cfEncoding && row.encoding < 0x100) return row.encoding;
  return 0x80000000ULL | cfEncoding;
}

uint32_t cfStringEncodingFromStringEncoding(NSStringEncoding encoding) {
  if (const EncodingRow* row = rowFor(encoding)) return row->cfEncoding;
  if (encoding & 0x80000000ULL) return uint32_t(encoding & 0x7FFFFFFFULL);
  return kCFStringEncodingInvalidId;
}

}  // namespace NS
