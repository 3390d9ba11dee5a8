// NSAttributedString: runs of attributes over a string, their equality and description.
#include "HBFoundation/Platform/Foundation/NSAttributedString.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

HB_IMPLEMENT_CLASS(NSAttributedString, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", NSAttributedString, initWithCoder);
  b.property("string", &NSAttributedString::string);
  b.property("length", &NSAttributedString::length);
}

namespace {

Ref<NSDictionary> attributesOrNil(const Ref<NSDictionary>& attributes) {
  return attributes && attributes->count() > 0 ? attributes : nullptr;
}

bool sameAttributes(const Ref<NSDictionary>& a, const Ref<NSDictionary>& b) { return NS::isEqual(a, b); }

}  // namespace

Ref<NSAttributedString> NSAttributedString::initWithString(const QString& string) {
  return initWithStringAttributes(string, nullptr);
}

Ref<NSAttributedString> NSAttributedString::initWithStringAttributes(const QString& string,
                                                                     const Ref<NSDictionary>& attributes) {
  if (!super::init()) return nullptr;
  string_ = string.isNull() ? QStringLiteral("") : string;
  runs_.clear();
  if (!string_.isEmpty()) runs_.push_back({NSRange{0, length()}, attributesOrNil(attributes)});
  return this;
}

Ref<NSAttributedString> NSAttributedString::initWithStringRuns(const QString& string,
                                                               const std::vector<Run>& runs) {
  if (!super::init()) return nullptr;
  string_ = string.isNull() ? QStringLiteral("") : string;
  runs_.clear();
  uint64_t next = 0;
  for (const Run& run : runs) {
    if (run.range.location != next || run.range.length > length() - next) {
      NSException::raiseFormat(
          NSInvalidArgumentException,
          u"-[NSAttributedString initWithString:runs:]: run %@ does not follow at %llu"_qs,
          NSStringFromRange(run.range), next);
    }
    next += run.range.length;
    if (run.range.length == 0) continue;
    const Ref<NSDictionary> attributes = attributesOrNil(run.attributes);
    if (!runs_.empty() && sameAttributes(runs_.back().attributes, attributes)) {
      runs_.back().range.length += run.range.length;
    } else {
      runs_.push_back({run.range, attributes});
    }
  }
  if (next != length()) {
    NSException::raiseFormat(
        NSInvalidArgumentException,
        u"-[NSAttributedString initWithString:runs:]: runs end at %llu, the text at %llu"_qs, next, length());
  }
  return this;
}

Ref<NSAttributedString> NSAttributedString::initWithCoder(const Ref<NSCoder>& coder) {
  const Ref<NSString> string = coder->decodeObjectOfClassForKey(NSString::classObject(), u"NSString"_qs).as<NSString>();
  // Attribute values: the property-list classes and a few plain values, plus what the caller allows.
  std::vector<Id> classes = {Id(NSArray::classObject()),  Id(NSDictionary::classObject()), Id(NSString::classObject()),
                             Id(NSNumber::classObject()), Id(NSData::classObject()),       Id(NSDate::classObject()),
                             Id(NSNull::classObject()),   Id(NSURL::classObject()),        Id(NSUUID::classObject())};
  if (const Ref<NSSet> allowed = coder->allowedClasses()) {
    for (const Id& cls : allowed->enumerable()) classes.push_back(cls);
  }
  const Ref<NSArray> attributes =
      coder->decodeObjectOfClassesForKey(NSSet::setWithVector(classes), u"NSAttributes"_qs).as<NSArray>();
  const Ref<NSArray> lengths =
      coder->decodeObjectOfClassesForKey(NSSet::of({Id(NSArray::classObject()), Id(NSNumber::classObject())}),
                                         u"NSAttributeLengths"_qs)
          .as<NSArray>();
  if (coder->error() || !string || NS::count(attributes) != NS::count(lengths)) return nullptr;
  std::vector<Run> runs;
  uint64_t next = 0;
  for (uint64_t i = 0; i < NS::count(lengths); ++i) {
    const Ref<NSNumber> runLength = lengths->objectAtIndex(i).as<NSNumber>();
    const Ref<NSDictionary> runAttributes = attributes->objectAtIndex(i).as<NSDictionary>();
    if (!runLength || !runAttributes || runLength->longLongValue() < 0) return nullptr;
    runs.push_back({NSRange{next, runLength->unsignedLongLongValue()}, runAttributes});
    next += runs.back().range.length;
  }
  // A damaged archive whose runs do not cover the text gives nil, not an exception.
  if (next != uint64_t(string->string().size())) return nullptr;
  return initWithStringRuns(string->string(), runs);
}

void NSAttributedString::encodeWithCoder(const Ref<NSCoder>& coder) {
  std::vector<Id> attributes, lengths;
  for (const Run& run : runs_) {
    attributes.push_back(run.attributes ? Id(run.attributes) : Id(NSDictionary::dictionary()));
    lengths.push_back(NSNumber::numberWithUnsignedLongLong(run.range.length));
  }
  coder->encodeObjectForKey(string_, u"NSString"_qs);
  coder->encodeObjectForKey(NSArray::arrayWithVector(std::move(attributes)), u"NSAttributes"_qs);
  coder->encodeObjectForKey(NSArray::arrayWithVector(std::move(lengths)), u"NSAttributeLengths"_qs);
}

Ref<NSDictionary> NSAttributedString::attributesAtIndexEffectiveRange(uint64_t index,
                                                                      NSRange* effectiveRange) const {
  if (index >= length()) {
    NSException::raiseFormat(NSRangeException,
                             u"-[NSAttributedString attributesAtIndex:effectiveRange:]: index %llu "
                             u"beyond length %llu"_qs,
                             index, length());
  }
  for (const Run& run : runs_) {
    if (index < run.range.location + run.range.length) {
      if (effectiveRange) *effectiveRange = run.range;
      return run.attributes;
    }
  }
  return nullptr;  // not reached: the runs cover the text
}

bool NSAttributedString::hasAttributes() const {
  for (const Run& run : runs_) {
    if (run.attributes) return true;
  }
  return false;
}

bool NSAttributedString::isEqual(const NSObject* other) const {
  if (other == this) return true;
  auto* text = dynamic_cast<const NSAttributedString*>(other);
  if (!text || text->string_ != string_ || text->runs_.size() != runs_.size()) return false;
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].range != text->runs_[i].range ||
        !sameAttributes(runs_[i].attributes, text->runs_[i].attributes)) {
      return false;
    }
  }
  return true;
}

uint64_t NSAttributedString::hash() const { return qHash(string_, 0); }

QString NSAttributedString::description() const {
  if (runs_.empty()) return QStringLiteral("");
  QString text;
  for (const Run& run : runs_) {
    text += string_.mid(qsizetype(run.range.location), qsizetype(run.range.length));
    text += run.attributes ? run.attributes->description() : QStringLiteral("{\n}");
  }
  return text;
}
