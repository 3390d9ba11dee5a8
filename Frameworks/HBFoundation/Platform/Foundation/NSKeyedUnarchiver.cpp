// NSKeyedUnarchiver: validation of the archive, class checks and the platform's own classes.
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoding.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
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
#include "HBFoundation/Platform/Runtime/NSSelector.h"

#include <QStringList>

#include <cmath>
#include <limits>

HB_IMPLEMENT_CLASS(NSKeyedUnarchiver, NSCoder) {}

namespace {

constexpr int kMaximumDecodingDepth = 512;

QString escapedArchiveKey(const QString& key) { return key.startsWith(u'$') ? u'$' + key : key; }

Ref<NSError> readError(int64_t code, const QString& reason) {
  return NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, code,
      NSDictionary::of({{NSLocalizedDescriptionKey.string(),
                         code == NSCoderValueNotFoundError
                             ? u"The data couldn’t be read because it is missing."_qs
                             : u"The data couldn’t be read because it isn’t in the correct format."_qs},
                        {NSDebugDescriptionErrorKey.string(), reason}}));
}

QString classNames(const Ref<NSSet>& classes) {
  QStringList names;
  if (classes) {
    const Ref<NSArray> members = classes->allObjects();
    for (const Id& member : *members) names << NS::description(member);
  }
  names.sort();
  return u"{("_qs + names.join(u", "_qs) + u")}"_qs;
}

// The class is one of the allowed ones or a subclass of one.
bool isAllowed(const NSClass* cls, const Ref<NSSet>& classes) {
  if (!classes) return false;
  const Ref<NSArray> members = classes->allObjects();
  for (const Id& member : *members) {
    const auto* allowed = dynamic_cast<const NSClass*>(member.get());
    if (allowed && cls->isSubclassOfClass(allowed)) return true;
  }
  return false;
}

// Class names the unarchiver decodes itself, beside those of classes adopting NSCoding.
bool isBuiltIn(const NSClass* cls) {
  for (const NSClass* builtIn : {NSString::classObject(), NSNumber::classObject(), NSData::classObject(),
                                 NSDate::classObject(), NSArray::classObject(), NSDictionary::classObject(),
                                 NSSet::classObject(), NSNull::classObject(), NSURL::classObject(),
                                 NSUUID::classObject()}) {
    if (cls == builtIn) return true;
  }
  return cls == NSMutableString::classObject() || cls == NSMutableData::classObject() ||
         cls == NSMutableArray::classObject() || cls == NSMutableDictionary::classObject() ||
         cls == NSMutableSet::classObject();
}

}  // namespace

Id NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(NSClass* cls, const QByteArray& data,
                                                           Ref<NSError>* error) {
  return unarchivedObjectOfClassesFromDataError(NSSet::setWithObject(Id(cls)), data, error);
}

Id NSKeyedUnarchiver::unarchivedObjectOfClassesFromDataError(const Ref<NSSet>& classes, const QByteArray& data,
                                                             Ref<NSError>* error) {
  const Ref<NSKeyedUnarchiver> unarchiver = alloc()->initForReadingFromDataError(data, error);
  if (!unarchiver) return nullptr;
  Id root = unarchiver->decodeObjectOfClassesForKey(classes, NSKeyedArchiveRootObjectKey);
  if (unarchiver->error()) {
    if (error) *error = unarchiver->error();
    return nullptr;
  }
  if (!root && error) *error = readError(NSCoderValueNotFoundError, u"The archive holds no root object"_qs);
  return root;
}

Ref<NSKeyedUnarchiver> NSKeyedUnarchiver::initForReadingFromDataError(const QByteArray& data, Ref<NSError>* error) {
  if (!super::init()) return nullptr;
  const auto refuse = [&](const QString& reason) -> Ref<NSKeyedUnarchiver> {
    if (error) *error = readError(NSCoderReadCorruptError, reason);
    return nullptr;
  };
  Ref<NSError> plistError;
  const Ref<NSDictionary> archive =
      NSPropertyListSerialization::propertyListWithDataOptionsFormatError(data, NSPropertyListImmutable, nullptr,
                                                                          &plistError)
          .as<NSDictionary>();
  if (!archive) return refuse(u"The data is no property list with a dictionary at its top"_qs);
  const Ref<NSString> archiver = archive->objectForKey(u"$archiver"_qs).as<NSString>();
  const Ref<NSNumber> version = archive->objectForKey(u"$version"_qs).as<NSNumber>();
  if (!archiver || archiver->string() != u"NSKeyedArchiver" || !version || version->longLongValue() < 100000) {
    return refuse(u"The property list is no keyed archive"_qs);
  }
  current_ = archive->objectForKey(u"$top"_qs).as<NSDictionary>();
  objects_ = archive->objectForKey(u"$objects"_qs).as<NSArray>();
  if (!current_ || !objects_ || objects_->count() == 0) return refuse(u"The keyed archive lacks $top or $objects"_qs);
  return this;
}

Ref<NSSet> NSKeyedUnarchiver::allowedClasses() const { return allowed_; }

Id NSKeyedUnarchiver::corrupt(const QString& reason) {
  failWithError(readError(NSCoderReadCorruptError, reason));
  return nullptr;
}

Id NSKeyedUnarchiver::archivedValueForKey(const QString& key) const {
  if (error() || !current_) return nullptr;
  return current_->objectForKey(escapedArchiveKey(key));
}

bool NSKeyedUnarchiver::containsValueForKey(const QString& key) { return bool(archivedValueForKey(key)); }

Id NSKeyedUnarchiver::decodeObjectForKey(const QString& key) {
  if (requiresSecureCoding_ && !allowed_) {
    return corrupt(QStringLiteral("decodeObjectForKey: of '%1' names no classes while secure coding is required").arg(key));
  }
  // Inside a decode that named its classes, those classes apply (the platform's rule for
  // the contents of collections); without secure coding any class may come.
  return decodeReference(archivedValueForKey(key), requiresSecureCoding_ ? allowed_ : nullptr, key);
}

Id NSKeyedUnarchiver::decodeObjectOfClassesForKey(const Ref<NSSet>& classes, const QString& key) {
  return decodeReference(archivedValueForKey(key), requiresSecureCoding_ ? classes : nullptr, key);
}

Id NSKeyedUnarchiver::decodeReference(const Id& reference, const Ref<NSSet>& classes, const QString& key) {
  if (!reference) return nullptr;
  const Ref<NSKeyedArchiverUID> uid = reference.as<NSKeyedArchiverUID>();
  if (!uid) return corrupt(QStringLiteral("The value for key '%1' is no object reference").arg(key));
  return decodeAt(uid->value(), classes, key);
}

// classes: nil when any class may come (no secure coding).
Id NSKeyedUnarchiver::decodeAt(uint64_t index, const Ref<NSSet>& classes, const QString& key) {
  if (error()) return nullptr;
  if (index == 0) return nullptr;  // "$null"
  if (index >= objects_->count()) {
    return corrupt(QStringLiteral("Object reference %1 lies outside the archive's %2 objects").arg(index).arg(objects_->count()));
  }
  const Id stored = objects_->objectAtIndex(index);
  const Ref<NSDictionary> dictionary = stored.as<NSDictionary>();
  NSClass* cls = nullptr;
  if (!dictionary) {
    if (stored.as<NSString>()) {
      cls = NSString::classObject();
    } else if (stored.as<NSNumber>()) {
      cls = NSNumber::classObject();
    } else if (stored.as<NSData>()) {
      cls = NSData::classObject();
    } else {
      return corrupt(QStringLiteral("Object %1 of the archive is of no archivable kind").arg(index));
    }
  } else {
    const Ref<NSKeyedArchiverUID> classReference = dictionary->objectForKey(u"$class"_qs).as<NSKeyedArchiverUID>();
    const Ref<NSDictionary> classRecord =
        classReference && classReference->value() < objects_->count()
            ? objects_->objectAtIndex(classReference->value()).as<NSDictionary>()
            : nullptr;
    const Ref<NSString> className = classRecord ? classRecord->objectForKey(u"$classname"_qs).as<NSString>() : nullptr;
    if (!className) return corrupt(QStringLiteral("Object %1 of the archive has no valid class record").arg(index));
    cls = NSClassFromString(className->string());
    if (!cls) return corrupt(QStringLiteral("Cannot decode object of class (%1)").arg(className->string()));
  }
  if (classes || requiresSecureCoding_) {
    if (!isAllowed(cls, classes) || !NS::supportsSecureCoding(cls)) {
      return corrupt(QStringLiteral("value for key '%1' was of unexpected class '%2'. Allowed classes are '%3'.")
                         .arg(key, cls->name(), classNames(classes)));
    }
  }
  if (auto found = decoded_.find(index); found != decoded_.end()) return found->second;
  if (!dictionary) return stored;
  if (inProgress_.count(index)) return corrupt(QStringLiteral("Object %1 of the archive refers to itself").arg(index));
  if (depth_ >= kMaximumDecodingDepth) return corrupt(u"The archive is nested too deeply"_qs);

  inProgress_.insert(index);
  ++depth_;
  const Ref<NSDictionary> savedCurrent = current_;
  const Ref<NSSet> savedAllowed = allowed_;
  HB::ScopeExit restore([&] {
    current_ = savedCurrent;
    allowed_ = savedAllowed;
    --depth_;
    inProgress_.erase(index);
  });
  current_ = dictionary;
  allowed_ = classes;
  Id object = decodeContents(cls, dictionary, classes);
  if (error()) return nullptr;
  if (!object) return corrupt(QStringLiteral("An object of class %1 could not be decoded").arg(cls->name()));
  decoded_.emplace(index, object);
  return object;
}

bool NSKeyedUnarchiver::decodeReferences(const Id& references, const Ref<NSSet>& classes, std::vector<Id>* into) {
  const Ref<NSArray> array = references.as<NSArray>();
  if (!array) {
    corrupt(u"A collection of the archive has no list of references"_qs);
    return false;
  }
  for (const Id& reference : *array) {
    const Ref<NSKeyedArchiverUID> uid = reference.as<NSKeyedArchiverUID>();
    Id element = uid ? decodeAt(uid->value(), classes, u"NS.objects"_qs) : nullptr;
    if (error()) return false;
    if (!element) {
      corrupt(u"A collection of the archive holds a missing element"_qs);
      return false;
    }
    into->push_back(std::move(element));
  }
  return true;
}

Id NSKeyedUnarchiver::decodeContents(NSClass* cls, const Ref<NSDictionary>& dictionary, const Ref<NSSet>& classes) {
  if (!isBuiltIn(cls)) {
    if (!cls->instancesRespondToSelector(HB_SEL("initWithCoder:"))) {
      return corrupt(QStringLiteral("Class %1 cannot be decoded").arg(cls->name()));
    }
    const Id coder(this);
    return cls->createInstance(HB_SEL("initWithCoder:"), std::span<const Id>(&coder, 1));
  }
  const QString name = cls->name();
  if (name == u"NSString" || name == u"NSMutableString") {
    const Ref<NSString> string = dictionary->objectForKey(u"NS.string"_qs).as<NSString>();
    if (!string) return nullptr;
    if (name == u"NSString") return NSString::stringWithString(string->string());
    return NSMutableString::stringWithString(string->string());
  }
  if (name == u"NSData" || name == u"NSMutableData") {
    const Ref<NSData> data = dictionary->objectForKey(u"NS.data"_qs).as<NSData>();
    if (!data) return nullptr;
    if (name == u"NSData") return NSData::dataWithData(data->data());
    return NSMutableData::dataWithData(data->data());
  }
  if (name == u"NSNumber") return nullptr;  // numbers stand as themselves
  if (name == u"NSDate") {
    const Ref<NSNumber> time = dictionary->objectForKey(u"NS.time"_qs).as<NSNumber>();
    if (!time) return nullptr;
    return NSDate::dateWithTimeIntervalSinceReferenceDate(time->doubleValue());
  }
  if (name == u"NSNull") return NSNull::null();
  if (name == u"NSUUID") {
    const Ref<NSData> bytes = dictionary->objectForKey(u"NS.uuidbytes"_qs).as<NSData>();
    if (!bytes || bytes->length() != 16) return nullptr;
    return NSUUID::alloc()->initWithUUIDBytes(reinterpret_cast<const uint8_t*>(bytes->data().constData()));
  }
  if (name == u"NSURL") {
    const Id base = decodeObjectOfClassForKey(NSURL::classObject(), u"NS.base"_qs);
    const Id relative = decodeObjectOfClassForKey(NSString::classObject(), u"NS.relative"_qs);
    if (error() || !relative.as<NSString>()) return nullptr;
    return NSURL::URLWithStringRelativeToURL(relative.as<NSString>()->string(), base.as<NSURL>());
  }
  std::vector<Id> objects;
  if (!decodeReferences(dictionary->objectForKey(u"NS.objects"_qs), classes, &objects)) return nullptr;
  if (name == u"NSArray") return NSArray::arrayWithVector(std::move(objects));
  if (name == u"NSMutableArray") {
    const Ref<NSMutableArray> array = NSMutableArray::arrayWithCapacity(objects.size());
    for (const Id& object : objects) array->addObject(object);
    return array;
  }
  if (name == u"NSSet" || name == u"NSMutableSet") {
    const Ref<NSMutableSet> set = NSMutableSet::set();
    for (const Id& object : objects) set->addObject(object);
    if (name == u"NSSet") return NSSet::setWithSet(set);
    return set;
  }
  // Dictionaries: keys and objects pair up by position.
  std::vector<Id> keys;
  if (!decodeReferences(dictionary->objectForKey(u"NS.keys"_qs), classes, &keys)) return nullptr;
  if (keys.size() != objects.size()) return corrupt(u"A dictionary of the archive has unpaired keys"_qs);
  const Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
  for (size_t i = 0; i < keys.size(); ++i) result->setObjectForKey(objects[i], keys[i]);
  if (name == u"NSDictionary") return NSDictionary::dictionaryWithDictionary(result);
  return result;
}

Ref<NSNumber> NSKeyedUnarchiver::numberForKey(const QString& key) {
  const Id value = archivedValueForKey(key);
  if (!value) return nullptr;
  const Ref<NSNumber> number = value.as<NSNumber>();
  if (!number) corrupt(QStringLiteral("The value for key '%1' is no number").arg(key));
  return number;
}

bool NSKeyedUnarchiver::decodeBoolForKey(const QString& key) {
  const Ref<NSNumber> number = numberForKey(key);
  return number && number->boolValue();
}

int32_t NSKeyedUnarchiver::decodeInt32ForKey(const QString& key) {
  const int64_t value = decodeInt64ForKey(key);
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    corrupt(QStringLiteral("The value for key '%1' is too large for 32 bits").arg(key));
    return 0;
  }
  return int32_t(value);
}

int64_t NSKeyedUnarchiver::decodeInt64ForKey(const QString& key) {
  const Ref<NSNumber> number = numberForKey(key);
  if (!number) return 0;
  if (number->kind() == NSNumber::KindDouble) {
    // A real read as an integer is cut towards zero; a value outside 64 bits is damage.
    const double value = number->doubleValue();
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) {
      corrupt(QStringLiteral("The value for key '%1' is no 64-bit integer").arg(key));
      return 0;
    }
  }
  return number->longLongValue();
}

float NSKeyedUnarchiver::decodeFloatForKey(const QString& key) { return float(decodeDoubleForKey(key)); }

double NSKeyedUnarchiver::decodeDoubleForKey(const QString& key) {
  const Ref<NSNumber> number = numberForKey(key);
  return number ? number->doubleValue() : 0;
}
