// NSAttributedString: runs of attributes, equality and the keyed-archive form.
#include "HBFoundation/Platform/Foundation/NSAttributedString.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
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
  HB_METHOD(b, "string", NSAttributedString, string);
  HB_METHOD(b, "length", NSAttributedString, length);
}

namespace {

bool sameAttributes(const Ref<NSDictionary>& a, const Ref<NSDictionary>& b) {
  const bool aEmpty = NS::count(a) == 0, bEmpty = NS::count(b) == 0;
  if (aEmpty || bEmpty) return aEmpty && bEmpty;
  return a->isEqualToDictionary(b);
}

}  // namespace

Ref<NSAttributedString> NSAttributedString::initWithString(const QString& string) {
  return initWithStringAttributes(string, nullptr);
}

Ref<NSAttributedString> NSAttributedString::initWithStringAttributes(const QString& string,
                                                                     const Ref<NSDictionary>& attributes) {
  std::vector<Run> runs;
  if (!string.isEmpty()) runs.push_back({uint64_t(string.size()), attributes});
  return initWithStringRuns(string, std::move(runs));
}

Ref<NSAttributedString> NSAttributedString::initWithStringRuns(const QString& string, std::vector<Run> runs) {
  if (!super::init()) return nullptr;
  string_ = string.isNull() ? QString(u""_qs) : string;
  uint64_t total = 0;
  for (Run& run : runs) {
    total += run.length;
    if (run.length == 0) continue;
    run.attributes = run.attributes ? run.attributes->copy().as<NSDictionary>() : NSDictionary::dictionary();
    if (!runs_.empty() && sameAttributes(runs_.back().attributes, run.attributes)) {
      runs_.back().length += run.length;
    } else {
      runs_.push_back(std::move(run));
    }
  }
  if (total != length()) {
    NSException::raiseFormat(NSInvalidArgumentException, u"Attribute runs cover %llu of %llu characters"_qs,
                             (unsigned long long)total, (unsigned long long)length());
  }
  return this;
}

Ref<NSAttributedString> NSAttributedString::initWithAttributedString(const Ref<NSAttributedString>& other) {
  if (!other) return initWithString(QString());
  return initWithStringRuns(other->string_, other->runs_);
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
  if (coder->error() || !string) return nullptr;
  if (NS::count(attributes) != NS::count(lengths)) return nullptr;
  std::vector<Run> runs;
  uint64_t total = 0;
  for (uint64_t i = 0; i < NS::count(lengths); ++i) {
    const Ref<NSNumber> runLength = lengths->objectAtIndex(i).as<NSNumber>();
    const Ref<NSDictionary> runAttributes = attributes->objectAtIndex(i).as<NSDictionary>();
    if (!runLength || !runAttributes || runLength->longLongValue() < 0) return nullptr;
    runs.push_back({runLength->unsignedLongLongValue(), runAttributes});
    total += runs.back().length;
  }
  // A damaged archive whose runs do not cover the text gives nil, not an exception.
  if (total != uint64_t(string->string().size())) return nullptr;
  return initWithStringRuns(string->string(), std::move(runs));
}

void NSAttributedString::encodeWithCoder(const Ref<NSCoder>& coder) {
  std::vector<Id> attributes, lengths;
  for (const Run& run : runs_) {
    attributes.push_back(run.attributes);
    lengths.push_back(NSNumber::numberWithUnsignedLongLong(run.length));
  }
  coder->encodeObjectForKey(string_, u"NSString"_qs);
  coder->encodeObjectForKey(NSArray::arrayWithVector(std::move(attributes)), u"NSAttributes"_qs);
  coder->encodeObjectForKey(NSArray::arrayWithVector(std::move(lengths)), u"NSAttributeLengths"_qs);
}

Ref<NSDictionary> NSAttributedString::attributesAtIndexEffectiveRange(uint64_t index, NSRange* range) const {
  if (index >= length()) {
    HB::detail::raiseIndexBeyondBounds("-[NSAttributedString attributesAtIndex:effectiveRange:]", index, length());
  }
  uint64_t start = 0;
  for (const Run& run : runs_) {
    if (index < start + run.length) {
      if (range) *range = NSRange{start, run.length};
      return run.attributes;
    }
    start += run.length;
  }
  return NSDictionary::dictionary();  // not reached: the runs cover the string
}

bool NSAttributedString::isEqual(const NSObject* other) const {
  const auto* attributed = dynamic_cast<const NSAttributedString*>(other);
  if (!attributed || attributed->string_ != string_ || attributed->runs_.size() != runs_.size()) return false;
  // Runs are merged, so equal attributed strings have the same runs.
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].length != attributed->runs_[i].length) return false;
    if (!sameAttributes(runs_[i].attributes, attributed->runs_[i].attributes)) return false;
  }
  return true;
}

uint64_t NSAttributedString::hash() const { return uint64_t(qHash(string_, 0)); }

QString NSAttributedString::description() const {
  QString text;
  uint64_t start = 0;
  for (const Run& run : runs_) {
    text += string_.mid(qsizetype(start), qsizetype(run.length)) + NS::description(run.attributes);
    start += run.length;
  }
  return text;
}
