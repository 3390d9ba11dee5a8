// NSCoder: the abstract keyed operations, geometry as text, and failure reporting.
#include "HBFoundation/Platform/Foundation/NSCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoding.h"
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

#include <QRegularExpression>

#include <vector>

HB_IMPLEMENT_CLASS(NSCoder, NSObject) {}
HB_PROTOCOL(NSCoding, "NSCoding");
HB_PROTOCOL(NSSecureCoding, "NSSecureCoding", NSCoding::protocolObject());

namespace {

[[noreturn]] void raiseAbstract(const NSCoder* coder, const char* selector) {
  NSException::raise(NSInvalidArgumentException, QStringLiteral("-[NSCoder %1] only defined for abstract class. Define -[%2 %1]!")
                                                     .arg(QString::fromLatin1(selector), coder->className()));
}

// The numbers of a geometry text, in order; empty for text that holds other characters.
std::vector<double> numbersInGeometryText(const QString& text) {
  static const QRegularExpression number(QStringLiteral(R"([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?|nan|inf)"));
  std::vector<double> numbers;
  for (auto it = number.globalMatch(text); it.hasNext();) {
    const QString match = it.next().captured(0);
    numbers.push_back(match == u"nan" ? std::nan("") : match == u"inf" ? INFINITY : match.toDouble());
  }
  return numbers;
}

}  // namespace

void NSCoder::encodeObjectForKey(const Id&, const QString&) { raiseAbstract(this, "encodeObject:forKey:"); }
void NSCoder::encodeBoolForKey(bool, const QString&) { raiseAbstract(this, "encodeBool:forKey:"); }
void NSCoder::encodeInt32ForKey(int32_t, const QString&) { raiseAbstract(this, "encodeInt32:forKey:"); }
void NSCoder::encodeInt64ForKey(int64_t, const QString&) { raiseAbstract(this, "encodeInt64:forKey:"); }
void NSCoder::encodeFloatForKey(float, const QString&) { raiseAbstract(this, "encodeFloat:forKey:"); }
void NSCoder::encodeDoubleForKey(double, const QString&) { raiseAbstract(this, "encodeDouble:forKey:"); }
bool NSCoder::containsValueForKey(const QString&) { raiseAbstract(this, "containsValueForKey:"); }
Id NSCoder::decodeObjectForKey(const QString&) { raiseAbstract(this, "decodeObjectForKey:"); }
Id NSCoder::decodeObjectOfClassesForKey(const Ref<NSSet>&, const QString&) {
  raiseAbstract(this, "decodeObjectOfClasses:forKey:");
}
bool NSCoder::decodeBoolForKey(const QString&) { raiseAbstract(this, "decodeBoolForKey:"); }
int32_t NSCoder::decodeInt32ForKey(const QString&) { raiseAbstract(this, "decodeInt32ForKey:"); }
int64_t NSCoder::decodeInt64ForKey(const QString&) { raiseAbstract(this, "decodeInt64ForKey:"); }
float NSCoder::decodeFloatForKey(const QString&) { raiseAbstract(this, "decodeFloatForKey:"); }
double NSCoder::decodeDoubleForKey(const QString&) { raiseAbstract(this, "decodeDoubleForKey:"); }

Id NSCoder::decodeObjectOfClassForKey(NSClass* cls, const QString& key) {
  return decodeObjectOfClassesForKey(NSSet::setWithObject(Id(cls)), key);
}

void NSCoder::encodePointForKey(NSPoint point, const QString& key) { encodeObjectForKey(NSStringFromPoint(point), key); }
void NSCoder::encodeSizeForKey(NSSize size, const QString& key) { encodeObjectForKey(NSStringFromSize(size), key); }
void NSCoder::encodeRectForKey(NSRect rect, const QString& key) { encodeObjectForKey(NSStringFromRect(rect), key); }

NSPoint NSCoder::decodePointForKey(const QString& key) {
  const Ref<NSString> text = decodeObjectOfClassForKey(NSString::classObject(), key).as<NSString>();
  const std::vector<double> n = numbersInGeometryText(text ? text->string() : QString());
  return n.size() == 2 ? NSMakePoint(n[0], n[1]) : NSZeroPoint;
}

NSSize NSCoder::decodeSizeForKey(const QString& key) {
  const Ref<NSString> text = decodeObjectOfClassForKey(NSString::classObject(), key).as<NSString>();
  const std::vector<double> n = numbersInGeometryText(text ? text->string() : QString());
  return n.size() == 2 ? NSMakeSize(n[0], n[1]) : NSZeroSize;
}

NSRect NSCoder::decodeRectForKey(const QString& key) {
  const Ref<NSString> text = decodeObjectOfClassForKey(NSString::classObject(), key).as<NSString>();
  const std::vector<double> n = numbersInGeometryText(text ? text->string() : QString());
  return n.size() == 4 ? NSMakeRect(n[0], n[1], n[2], n[3]) : NSZeroRect;
}

void NSCoder::failWithError(const Ref<NSError>& error) {
  recordError(error);
  if (decodingFailurePolicy() == NSDecodingFailurePolicyRaiseException) {
    NSException::raise(NSInvalidUnarchiveOperationException, NS::description(error),
                       NSDictionary::of({{u"NSError"_qs, Id(error)}}));
  }
}

Ref<NSError> NSCoder::error() const { return error_; }

void NSCoder::recordError(const Ref<NSError>& error) {
  if (!error_) error_ = error;
}

Ref<NSSet> NSCoder::allowedClasses() const { return nullptr; }

bool NS::supportsSecureCoding(const NSClass* cls) {
  if (!cls) return false;
  if (cls->conformsToProtocol(NSSecureCoding::protocolObject())) return true;
  // The classes the keyed archiver codes itself.
  for (const NSClass* builtIn : {NSString::classObject(), NSNumber::classObject(), NSData::classObject(),
                                 NSDate::classObject(), NSArray::classObject(), NSDictionary::classObject(),
                                 NSSet::classObject(), NSNull::classObject(), NSURL::classObject(),
                                 NSUUID::classObject()}) {
    if (cls->isSubclassOfClass(builtIn)) return true;
  }
  return false;
}
