// NSKeyedArchiver: the object table, class records and the platform's forms of its own classes.
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiverUID.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableData.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSKeyedArchiver, NSCoder) {}

namespace {

// Deeper graphs are refused: encoding recurses.
constexpr int kMaximumDepth = 512;

QString escapedKey(const QString& key) { return key.startsWith(u'$') ? u'$' + key : key; }

Id uid(uint64_t value) { return NSKeyedArchiverUID::UIDWithValue(value); }

// The name under which the archiver writes an object of a class it codes itself; QString()
// for other classes. Subclasses are written as their platform class.
QString builtInClassName(const NSObject* object) {
  if (dynamic_cast<const NSMutableString*>(object)) return u"NSMutableString"_qs;
  if (dynamic_cast<const NSString*>(object)) return u"NSString"_qs;
  if (dynamic_cast<const NSNumber*>(object)) return u"NSNumber"_qs;
  if (dynamic_cast<const NSMutableData*>(object)) return u"NSMutableData"_qs;
  if (dynamic_cast<const NSData*>(object)) return u"NSData"_qs;
  if (dynamic_cast<const NSDate*>(object)) return u"NSDate"_qs;
  if (dynamic_cast<const NSMutableArray*>(object)) return u"NSMutableArray"_qs;
  if (dynamic_cast<const NSArray*>(object)) return u"NSArray"_qs;
  if (dynamic_cast<const NSMutableDictionary*>(object)) return u"NSMutableDictionary"_qs;
  if (dynamic_cast<const NSDictionary*>(object)) return u"NSDictionary"_qs;
  if (dynamic_cast<const NSMutableSet*>(object)) return u"NSMutableSet"_qs;
  if (dynamic_cast<const NSSet*>(object)) return u"NSSet"_qs;
  if (dynamic_cast<const NSNull*>(object)) return u"NSNull"_qs;
  if (dynamic_cast<const NSURL*>(object)) return u"NSURL"_qs;
  if (dynamic_cast<const NSUUID*>(object)) return u"NSUUID"_qs;
  return QString();
}

Ref<NSError> invalidValueError(const QString& reason) {
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, NSCoderInvalidValueError,
                                              NSDictionary::of({{NSDebugDescriptionErrorKey.string(), reason}}));
}

}  // namespace

QByteArray NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(const Id& object,
                                                                                 bool requiresSecureCoding,
                                                                                 Ref<NSError>* error) {
  const Ref<NSKeyedArchiver> archiver = alloc()->initRequiringSecureCoding(requiresSecureCoding);
  archiver->encodeObjectForKey(object, NSKeyedArchiveRootObjectKey);
  const QByteArray data = archiver->encodedData();
  if (data.isNull() && error) *error = archiver->error();
  return data;
}

Ref<NSKeyedArchiver> NSKeyedArchiver::initRequiringSecureCoding(bool requiresSecureCoding) {
  if (!super::init()) return nullptr;
  requiresSecureCoding_ = requiresSecureCoding;
  objects_.push_back(u"$null"_qs);
  top_ = NSMutableDictionary::dictionary();
  current_ = top_;
  return this;
}

void NSKeyedArchiver::fail(const QString& reason) { recordError(invalidValueError(reason)); }

void NSKeyedArchiver::setValueForKey(const Id& value, const QString& key) {
  if (finished_) NSException::raise(NSInvalidArchiveOperationException, u"The archive has been finished"_qs);
  current_->setObjectForKey(value, escapedKey(key));
}

void NSKeyedArchiver::encodeObjectForKey(const Id& object, const QString& key) {
  if (finished_) NSException::raise(NSInvalidArchiveOperationException, u"The archive has been finished"_qs);
  setValueForKey(uid(encodeObject(object)), key);
}

void NSKeyedArchiver::encodeBoolForKey(bool value, const QString& key) {
  setValueForKey(NSNumber::numberWithBool(value), key);
}
void NSKeyedArchiver::encodeInt32ForKey(int32_t value, const QString& key) {
  setValueForKey(NSNumber::numberWithLongLong(value), key);
}
void NSKeyedArchiver::encodeInt64ForKey(int64_t value, const QString& key) {
  setValueForKey(NSNumber::numberWithLongLong(value), key);
}
void NSKeyedArchiver::encodeFloatForKey(float value, const QString& key) {
  setValueForKey(NSNumber::numberWithDouble(value), key);
}
void NSKeyedArchiver::encodeDoubleForKey(double value, const QString& key) {
  setValueForKey(NSNumber::numberWithDouble(value), key);
}

uint64_t NSKeyedArchiver::encodeObject(const Id& object) {
  if (!object) return 0;
  if (auto found = uidByObject_.find(object.get()); found != uidByObject_.end()) return found->second;
  if (depth_ >= kMaximumDepth) {
    fail(u"The object graph is nested too deeply"_qs);
    return 0;
  }
  const QString builtIn = builtInClassName(object.get());
  const uint64_t index = objects_.size();
  // Plain strings, numbers and data stand in "$objects" as themselves.
  if (builtIn == u"NSString" || builtIn == u"NSNumber" || builtIn == u"NSData") {
    Id plain = object;
    if (builtIn == u"NSString") plain = NSString::stringWithString(object.as<NSString>()->string());
    if (builtIn == u"NSData") plain = NSData::dataWithData(object.as<NSData>()->data());
    objects_.push_back(plain);
    uidByObject_.emplace(object.get(), index);
    written_.push_back(object);
    return index;
  }
  QString className = builtIn;
  if (className.isNull()) {
    if (!dynamic_cast<NSCoding*>(object.get())) {
      fail(QStringLiteral("Objects of class %1 cannot be archived").arg(object->className()));
      return 0;
    }
    className = object->className();
  }
  if (requiresSecureCoding_ && !NS::supportsSecureCoding(object->class_())) {
    fail(QStringLiteral("Class %1 does not support secure coding").arg(className));
    return 0;
  }
  // The index is taken before the contents, so that objects referring back to this one
  // (directly or not) find it.
  const Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
  objects_.push_back(dictionary);
  uidByObject_.emplace(object.get(), index);
  written_.push_back(object);
  encodeContents(object, dictionary, builtIn);
  dictionary->setObjectForKey(uid(classUID(className, builtIn.isNull() ? object->class_() : nullptr)), u"$class"_qs);
  return index;
}

void NSKeyedArchiver::encodeContents(const Id& object, const Ref<NSMutableDictionary>& into, const QString& builtIn) {
  const Ref<NSMutableDictionary> saved = current_;
  ++depth_;
  HB::ScopeExit restore([&] {
    current_ = saved;
    --depth_;
  });
  current_ = into;
  const auto uids = [&](const std::vector<Id>& elements) {
    std::vector<Id> references;
    references.reserve(elements.size());
    for (const Id& element : elements) references.push_back(uid(encodeObject(element)));
    return NSArray::arrayWithVector(std::move(references));
  };
  if (builtIn.isNull()) {
    dynamic_cast<NSCoding*>(object.get())->encodeWithCoder(Ref<NSCoder>(this));
  } else if (builtIn == u"NSMutableString") {
    into->setObjectForKey(NSString::stringWithString(object.as<NSString>()->string()), u"NS.string"_qs);
  } else if (builtIn == u"NSMutableData") {
    into->setObjectForKey(NSData::dataWithData(object.as<NSData>()->data()), u"NS.data"_qs);
  } else if (builtIn == u"NSDate") {
    into->setObjectForKey(NSNumber::numberWithDouble(object.as<NSDate>()->timeIntervalSinceReferenceDate()),
                          u"NS.time"_qs);
  } else if (builtIn.endsWith(u"Array")) {
    into->setObjectForKey(uids(object.as<NSArray>()->vector()), u"NS.objects"_qs);
  } else if (builtIn.endsWith(u"Set")) {
    const Ref<NSArray> members = object.as<NSSet>()->allObjects();
    into->setObjectForKey(uids(members->vector()), u"NS.objects"_qs);
  } else if (builtIn.endsWith(u"Dictionary")) {
    std::vector<Id> keys, values;
    object.as<NSDictionary>()->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
      keys.push_back(key);
      values.push_back(value);
    });
    into->setObjectForKey(uids(keys), u"NS.keys"_qs);
    into->setObjectForKey(uids(values), u"NS.objects"_qs);
  } else if (builtIn == u"NSURL") {
    const Ref<NSURL> url = object.as<NSURL>();
    into->setObjectForKey(uid(encodeObject(url->baseURL())), u"NS.base"_qs);
    into->setObjectForKey(uid(encodeObject(url->relativeString())), u"NS.relative"_qs);
  } else if (builtIn == u"NSUUID") {
    into->setObjectForKey(NSData::dataWithData(object.as<NSUUID>()->uuid().toRfc4122()), u"NS.uuidbytes"_qs);
  }
}

uint64_t NSKeyedArchiver::classUID(const QString& className, const NSClass* cls) {
  if (auto found = uidByClassName_.find(className); found != uidByClassName_.end()) return found.value();
  // The chain of class names up to the root, as the platform records it.
  std::vector<Id> chain;
  if (cls) {
    for (const NSClass* c = cls; c; c = c->superclass()) chain.push_back(c->name());
  } else {
    chain.push_back(className);
    if (className.startsWith(u"NSMutable")) chain.push_back(u"NS"_qs + className.mid(9));
    if (className != u"NSObject") chain.push_back(u"NSObject"_qs);
  }
  const uint64_t index = objects_.size();
  objects_.push_back(NSDictionary::of({{u"$classname"_qs, className},
                                       {u"$classes"_qs, NSArray::arrayWithVector(std::move(chain))}}));
  uidByClassName_.insert(className, index);
  return index;
}

void NSKeyedArchiver::finishEncoding() {
  if (finished_) return;
  finished_ = true;
  if (error()) return;
  const Ref<NSDictionary> archive = NSDictionary::of({
      {u"$archiver"_qs, u"NSKeyedArchiver"_qs},
      {u"$version"_qs, NSNumber::numberWithLongLong(100000)},
      {u"$top"_qs, Id(top_)},
      {u"$objects"_qs, NSArray::arrayWithVector(objects_)},
  });
  Ref<NSError> writeError;
  data_ = NSPropertyListSerialization::dataWithPropertyListFormatOptionsError(archive, NSPropertyListBinaryFormat_v1_0,
                                                                              0, &writeError);
  if (data_.isNull()) recordError(invalidValueError(writeError ? writeError->description() : QString()));
}

QByteArray NSKeyedArchiver::encodedData() {
  finishEncoding();
  return data_;
}
