// NSCharacterSet: the standard sets as ICU patterns, membership by code point and the string
// operations that take a set.
#include "HBFoundation/Platform/Foundation/NSCharacterSet.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QStringDecoder>

#include <algorithm>
#include <cctype>

#include <unicode/uniset.h>
#include <unicode/unistr.h>

HB_IMPLEMENT_CLASS(NSCharacterSet, NSObject) {}
HB_IMPLEMENT_CLASS(NSMutableCharacterSet, NSCharacterSet) {}

namespace {

icu::UnicodeString toICU(const QString& string) {
  return icu::UnicodeString(reinterpret_cast<const UChar*>(string.utf16()), int32_t(string.size()));
}

QString fromICU(const icu::UnicodeString& string) {
  return QString(reinterpret_cast<const QChar*>(string.getBuffer()), string.length());
}

// A frozen set for the process, made from an ICU pattern on first use; frozen sets may be read
// from any thread.
Ref<NSCharacterSet> sharedSet(const char16_t* pattern) {
  auto set = NSCharacterSet::characterSetWithPattern(QString::fromUtf16(pattern));
  HBAssert(set, "bad built-in character set pattern");
  const_cast<icu::UnicodeSet&>(set->unicodeSet()).freeze();
  return set;
}

// The ASCII letters and digits plus the given marks.
Ref<NSCharacterSet> urlSet(const QString& marks) {
  auto set = NSMutableCharacterSet::characterSet();
  set->addCharactersInRange(NSMakeRange('a', 26));
  set->addCharactersInRange(NSMakeRange('A', 26));
  set->addCharactersInRange(NSMakeRange('0', 10));
  set->addCharactersInString(marks);
  Ref<NSCharacterSet> frozen = set->copyWithZone(nullptr).as<NSCharacterSet>();
  const_cast<icu::UnicodeSet&>(frozen->unicodeSet()).freeze();
  return frozen;
}

// Steps over a string by code point: a well-formed surrogate pair is one step of two units.
template <typename Visit>
void forEachCodePoint(const QString& string, Visit&& visit) {
  const qsizetype n = string.size();
  for (qsizetype i = 0; i < n;) {
    char32_t c = string[i].unicode();
    qsizetype width = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < n && string[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(string[i], string[i + 1]);
      width = 2;
    }
    if (!visit(i, width, c)) return;
    i += width;
  }
}

void addRange(icu::UnicodeSet& set, NSRange range, bool add) {
  if (range.length == 0) return;
  const uint64_t last = std::min<uint64_t>(NSMaxRange(range) - 1, 0x10FFFF);
  if (range.location > last) return;
  if (add) set.add(UChar32(range.location), UChar32(last));
  else set.remove(UChar32(range.location), UChar32(last));
}

}  // namespace

// MARK: - NSCharacterSet

NSCharacterSet::NSCharacterSet() : set_(std::make_unique<icu::UnicodeSet>()) {}
NSCharacterSet::~NSCharacterSet() = default;

Ref<NSCharacterSet> NSCharacterSet::whitespaceCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[[:Zs:]\\u0009]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::whitespaceAndNewlineCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[[:Z:]\\u0009-\\u000D\\u0085]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::newlineCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[\\u000A-\\u000D\\u0085\\u2028\\u2029]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::controlCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[[:Cc:][:Cf:]]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::decimalDigitCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[:Nd:]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::letterCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[[:L:][:M:]]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::lowercaseLetterCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[:Ll:]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::uppercaseLetterCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[[:Lu:][:Lt:]]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::capitalizedLetterCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[:Lt:]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::alphanumericCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[[:L:][:M:][:N:]]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::nonBaseCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[:M:]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::punctuationCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[:P:]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::symbolCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[:S:]");
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::illegalCharacterSet() {
  static const Ref<NSCharacterSet> set = sharedSet(u"[:Cn:]");
  return set;
}

Ref<NSCharacterSet> NSCharacterSet::URLUserAllowedCharacterSet() {
  static const Ref<NSCharacterSet> set = urlSet(u"-._~!$&'()*+,;="_qs);
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::URLPasswordAllowedCharacterSet() {
  static const Ref<NSCharacterSet> set = urlSet(u"-._~!$&'()*+,;="_qs);
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::URLHostAllowedCharacterSet() {
  static const Ref<NSCharacterSet> set = urlSet(u"-._~!$&'()*+,;=:[]"_qs);
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::URLPathAllowedCharacterSet() {
  static const Ref<NSCharacterSet> set = urlSet(u"-._~!$&'()*+,=:@/"_qs);
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::URLQueryAllowedCharacterSet() {
  static const Ref<NSCharacterSet> set = urlSet(u"-._~!$&'()*+,;=:@/?"_qs);
  return set;
}
Ref<NSCharacterSet> NSCharacterSet::URLFragmentAllowedCharacterSet() {
  static const Ref<NSCharacterSet> set = urlSet(u"-._~!$&'()*+,;=:@/?"_qs);
  return set;
}

Ref<NSCharacterSet> NSCharacterSet::characterSetWithCharactersInString(const QString& string) {
  Ref<NSCharacterSet> set = alloc();
  forEachCodePoint(string, [&](qsizetype, qsizetype, char32_t c) {
    set->set_->add(UChar32(c));
    return true;
  });
  return set;
}

Ref<NSCharacterSet> NSCharacterSet::characterSetWithRange(NSRange range) {
  Ref<NSCharacterSet> set = alloc();
  addRange(*set->set_, range, true);
  return set;
}

Ref<NSCharacterSet> NSCharacterSet::characterSetWithPattern(const QString& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  auto parsed = std::make_unique<icu::UnicodeSet>(toICU(pattern), status);
  if (U_FAILURE(status)) return nullptr;
  Ref<NSCharacterSet> set = alloc();
  set->set_ = std::move(parsed);
  return set;
}

bool NSCharacterSet::characterIsMember(char16_t character) const { return set_->contains(UChar32(character)); }
bool NSCharacterSet::longCharacterIsMember(char32_t character) const { return set_->contains(UChar32(character)); }
bool NSCharacterSet::isSupersetOfSet(const NSCharacterSet* other) const {
  return !other || set_->containsAll(*other->set_);
}
bool NSCharacterSet::isEmpty() const { return set_->isEmpty(); }

Ref<NSCharacterSet> NSCharacterSet::invertedSet() const {
  Ref<NSCharacterSet> set = alloc();
  set->set_.reset(set_->cloneAsThawed());  // copies of frozen sets would stay frozen
  set->set_->complement();
  return set;
}

bool NSCharacterSet::isEqual(const NSObject* other) const {
  if (other == this) return true;
  auto* set = dynamic_cast<const NSCharacterSet*>(other);
  return set && *set->set_ == *set_;
}

uint64_t NSCharacterSet::hash() const { return uint64_t(set_->hashCode()); }

QString NSCharacterSet::description() const {
  icu::UnicodeString pattern;
  set_->toPattern(pattern, true);
  return fromICU(pattern);
}

Id NSCharacterSet::copyWithZone(void*) const { return Id(const_cast<NSCharacterSet*>(this)); }

Id NSCharacterSet::mutableCopyWithZone(void*) const { return NSMutableCharacterSet::characterSetWithSet(this); }

// MARK: - NSMutableCharacterSet

Ref<NSMutableCharacterSet> NSMutableCharacterSet::characterSet() { return alloc(); }

Ref<NSMutableCharacterSet> NSMutableCharacterSet::characterSetWithSet(const NSCharacterSet* set) {
  Ref<NSMutableCharacterSet> copy = alloc();
  if (set) {
    copy->set_.reset(set->set_->cloneAsThawed());  // copies of frozen sets would stay frozen
  }
  return copy;
}

void NSMutableCharacterSet::addCharactersInString(const QString& string) {
  forEachCodePoint(string, [&](qsizetype, qsizetype, char32_t c) {
    set_->add(UChar32(c));
    return true;
  });
}

void NSMutableCharacterSet::removeCharactersInString(const QString& string) {
  forEachCodePoint(string, [&](qsizetype, qsizetype, char32_t c) {
    set_->remove(UChar32(c));
    return true;
  });
}

void NSMutableCharacterSet::addCharactersInRange(NSRange range) { addRange(*set_, range, true); }
void NSMutableCharacterSet::removeCharactersInRange(NSRange range) { addRange(*set_, range, false); }

void NSMutableCharacterSet::formUnionWithCharacterSet(const NSCharacterSet* other) {
  if (other) set_->addAll(*other->set_);
}

void NSMutableCharacterSet::formIntersectionWithCharacterSet(const NSCharacterSet* other) {
  if (other) set_->retainAll(*other->set_);
  else set_->clear();
}

void NSMutableCharacterSet::invert() { set_->complement(); }

Id NSMutableCharacterSet::copyWithZone(void*) const {
  Ref<NSCharacterSet> set = NSCharacterSet::alloc();
  set->set_.reset(set_->cloneAsThawed());  // copies of frozen sets would stay frozen
  return set;
}

// MARK: - String operations

namespace NS {

QString stringByTrimmingCharactersInSet(const QString& string, const NSCharacterSet* set) {
  if (string.isNull() || !set) return string;
  qsizetype begin = string.size();
  forEachCodePoint(string, [&](qsizetype at, qsizetype, char32_t c) {
    if (set->longCharacterIsMember(c)) return true;
    begin = at;
    return false;
  });
  if (begin == string.size()) return QString(u""_qs);
  qsizetype end = begin;
  forEachCodePoint(string, [&](qsizetype at, qsizetype width, char32_t c) {
    if (at >= begin && !set->longCharacterIsMember(c)) end = at + width;
    return true;
  });
  return string.mid(begin, end - begin);
}

QStringList componentsSeparatedByCharactersInSet(const QString& string, const NSCharacterSet* set) {
  if (string.isNull()) return {};
  QStringList pieces;
  qsizetype start = 0;
  forEachCodePoint(string, [&](qsizetype at, qsizetype width, char32_t c) {
    if (set && set->longCharacterIsMember(c)) {
      pieces.append(string.mid(start, at - start));
      start = at + width;
    }
    return true;
  });
  pieces.append(string.mid(start));
  return pieces;
}

NSRange rangeOfCharacterFromSet(const QString& string, const NSCharacterSet* set, bool backwards) {
  NSRange found{uint64_t(NSNotFound), 0};
  if (!set) return found;
  forEachCodePoint(string, [&](qsizetype at, qsizetype width, char32_t c) {
    if (!set->longCharacterIsMember(c)) return true;
    found = NSMakeRange(uint64_t(at), uint64_t(width));
    return backwards;  // forwards stops at the first member; backwards keeps the last
  });
  return found;
}

QString stringByAddingPercentEncodingWithAllowedCharacters(const QString& string, const NSCharacterSet* allowed) {
  if (string.isNull()) return {};
  static constexpr char hex[] = "0123456789ABCDEF";
  QString result;
  result.reserve(string.size());
  bool wellFormed = true;
  forEachCodePoint(string, [&](qsizetype at, qsizetype width, char32_t c) {
    if (QChar::isSurrogate(c)) {
      wellFormed = false;
      return false;
    }
    if (allowed && allowed->longCharacterIsMember(c)) {
      result.append(string.mid(at, width));
      return true;
    }
    const QByteArray bytes = QStringView(string).mid(at, width).toUtf8();
    for (const char byte : bytes) {
      const auto b = uint8_t(byte);
      result.append(u'%').append(QChar(hex[b >> 4])).append(QChar(hex[b & 15]));
    }
    return true;
  });
  return wellFormed ? result : QString();
}

QString stringByRemovingPercentEncoding(const QString& string) {
  if (string.isNull()) return {};
  QByteArray bytes;
  bytes.reserve(string.size());
  const QByteArray utf8 = string.toUtf8();
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    if (utf8[i] != '%') {
      bytes.append(utf8[i]);
      continue;
    }
    if (i + 2 >= utf8.size() || !std::isxdigit(uint8_t(utf8[i + 1])) || !std::isxdigit(uint8_t(utf8[i + 2])))
      return {};
    bytes.append(char(QByteArray(utf8.constData() + i + 1, 2).toInt(nullptr, 16)));
    i += 2;
  }
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = decoder(bytes);
  if (decoder.hasError()) return {};
  if (decoded.isNull()) decoded = QString(u""_qs);
  return decoded;
}

}  // namespace NS
