// NSStringEncoding: the platform's string-encoding numbers and conversion between strings and bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The platform's numbers, so values stored in documents and defaults keep their meaning.
// Encodings of the core-foundation family are 0x80000000 plus that family's number (see
// NS::stringEncodingFromCFStringEncoding).
using NSStringEncoding = uint64_t;
enum : NSStringEncoding {
  NSASCIIStringEncoding = 1,
  NSNEXTSTEPStringEncoding = 2,  // no converter here: conversions fail
  NSJapaneseEUCStringEncoding = 3,
  NSUTF8StringEncoding = 4,
  NSISOLatin1StringEncoding = 5,
  NSSymbolStringEncoding = 6,  // no converter here: conversions fail
  NSNonLossyASCIIStringEncoding = 7,
  NSShiftJISStringEncoding = 8,  // the Windows code page 932 form, as the platform's
  NSISOLatin2StringEncoding = 9,
  NSUnicodeStringEncoding = 10,
  NSWindowsCP1251StringEncoding = 11,
  NSWindowsCP1252StringEncoding = 12,
  NSWindowsCP1253StringEncoding = 13,
  NSWindowsCP1254StringEncoding = 14,
  NSWindowsCP1250StringEncoding = 15,
  NSISO2022JPStringEncoding = 21,
  NSMacOSRomanStringEncoding = 30,
  NSUTF16StringEncoding = NSUnicodeStringEncoding,
  NSUTF16BigEndianStringEncoding = 0x90000100,
  NSUTF16LittleEndianStringEncoding = 0x94000100,
  NSUTF32StringEncoding = 0x8c000100,
  NSUTF32BigEndianStringEncoding = 0x98000100,
  NSUTF32LittleEndianStringEncoding = 0x9c000100,
  NSProprietaryStringEncoding = 65536,
};

// The encoding given as the error value "no encoding" by the core-foundation family.
inline constexpr uint32_t kCFStringEncodingInvalidId = 0xffffffffU;

namespace NS {

// The string's bytes in the encoding; a null QByteArray when a character cannot be written
// in it (or the encoding is not supported). With `lossy`, such characters become "?"
// instead. UTF-16 and UTF-32 without a stated byte order start with a byte-order mark and
// use little-endian order, as the platform does on its processors; the other forms have no mark.
QByteArray dataUsingEncodingAllowLossyConversion(const QString& string, NSStringEncoding encoding, bool lossy);
QByteArray dataUsingEncoding(const QString& string, NSStringEncoding encoding);  // not lossy
bool canBeConvertedToEncoding(const QString& string, NSStringEncoding encoding);

// The text of the bytes (initWithData:encoding:); null when they are not valid in the
// encoding or the encoding is not supported; empty bytes give the empty string. UTF-16 and
// UTF-32 without a stated byte order read a byte-order mark (dropped) and default to big-endian.
QString stringWithDataEncoding(const QByteArray& data, NSStringEncoding encoding);

// Percent escapes ("%C3%A9") replaced by the text of their bytes in the encoding
// (stringByReplacingPercentEscapesUsingEncoding:); null when an escape is malformed or its
// bytes are not valid in the encoding.
QString stringByReplacingPercentEscapesUsingEncoding(const QString& string, NSStringEncoding encoding);

// The platform's English name of the encoding ("Unicode (UTF-8)"); the empty string when unknown.
QString localizedNameOfStringEncoding(NSStringEncoding encoding);
// Whether conversions in the encoding are available here.
bool isStringEncodingSupported(NSStringEncoding encoding);
// The ICU converter name used for the encoding; null when there is none.
QString converterNameForStringEncoding(NSStringEncoding encoding);

// Between the core-foundation family's numbers and these (CFStringConvertEncodingToNSStringEncoding
// and back): the numbers below 0x100 of the table above map to the core-foundation numbers of
// the same encodings; the rest are 0x80000000 plus the number.
NSStringEncoding stringEncodingFromCFStringEncoding(uint32_t cfEncoding);
uint32_t cfStringEncodingFromStringEncoding(NSStringEncoding encoding);

}  // namespace NS
