// NSAttributedString: runs of attributes over a string, their equality and description.
#include "HBFoundation/Platform/Foundation/NSAttributedString.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

HB_IMPLEMENT_CLASS(NSAttributedString, NSObject) {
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
