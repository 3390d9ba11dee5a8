// NSDictionary(HBExtensions): the block family on a dictionary's values, and the operations
// that derive, build, deep-copy and write dictionaries.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"

#include "HBFoundation/Extensions/NSArray-HBExtensions-Internal.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include <QStringList>

#include <vector>

namespace {

// The platform's NSStringEncoding numbers that form text supports.
constexpr uint64_t kASCIIStringEncoding = 1;
constexpr uint64_t kUTF8StringEncoding = 4;
constexpr uint64_t kISOLatin1StringEncoding = 5;

QString stringOf(const Id& object, const char* role) {
  const auto* string = dynamic_cast<const NSString*>(object.get());
  if (!string) {
    NSException::raiseFormat(NSInvalidArgumentException, u"%s must be a string, not %@"_qs, role, object);
  }
  return string->string();
}

// Percent escapes for every character that may not stand in a URL (RFC 2396), and for "+":
// letters, digits, the marks - _ . ! ~ * ' ( ) and the reserved ; / ? : @ & = $ , stay.
// "%" and "#" are escaped too: the texts written here carry no escapes of their own.
// Stands in for the string category's URL escaping, which this matches.
QString URLEscaped(const QString& text, uint64_t encoding) {
  QByteArray bytes;
  switch (encoding) {
    case kUTF8StringEncoding:
      bytes = text.toUtf8();
      break;
    case kASCIIStringEncoding:
    case kISOLatin1StringEncoding: {
      const char16_t limit = encoding == kASCIIStringEncoding ? 0x80 : 0x100;
      for (QChar c : text) {
        if (c.unicode() >= limit) {
          NSException::raiseFormat(NSInvalidArgumentException, u"'%@' cannot be written in encoding %lu"_qs, text,
                                   static_cast<unsigned long>(encoding));
        }
        bytes.append(char(c.unicode()));
      }
      break;
    }
    default:
      NSException::raiseFormat(NSInvalidArgumentException, u"URL escaping does not support encoding %lu"_qs,
                               static_cast<unsigned long>(encoding));
  }
  static const QByteArray kept = QByteArrayLiteral("-_.!~*'();/?:@&=$,");
  QString escaped;
  escaped.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto u = static_cast<unsigned char>(byte);
    const bool alphanumeric = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    if (alphanumeric || (u < 0x80 && kept.contains(byte))) {
      escaped.append(QLatin1Char(byte));
    } else {
      escaped.append(u'%').append(QString::number(u, 16).toUpper().rightJustified(2, u'0'));
    }
  }
  return escaped;
}

void enumerateEnumerable(const Id& enumerable, HB::FunctionRef<void(const Id&)> block) {
  if (!enumerable) return;
  for (const Id& element : NS::enumerable(enumerable)) block(element);
}

}  // namespace

// MARK: The block family

bool NSDictionary::all(HB::FunctionRef<bool(const Id&)> test) const {
  return !any([&](const Id& value) { return !test(value); });
}

bool NSDictionary::any(HB::FunctionRef<bool(const Id&)> test) const { return bool(match(test)); }

Id NSDictionary::match(HB::FunctionRef<bool(const Id&)> test) const {
  Id found;
  enumerateKeysAndObjectsUsingBlock([&](const Id&, const Id& value, bool& stop) {
    if (test(value)) found = value, stop = true;
  });
  return found;
}

Ref<NSMutableArray> NSDictionary::select(HB::FunctionRef<bool(const Id&)> test) const {
  Ref<NSMutableArray> result = NSMutableArray::arrayWithCapacity(count());
  enumerateKeysAndObjectsUsingBlock([&](const Id&, const Id& value, bool&) {
    if (test(value)) result->addObject(value);
  });
  return result;
}

Ref<NSMutableDictionary> NSDictionary::map(EntryMapping mapping) const {
  Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
  enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
    Id mappedKey = key, mappedValue = value;
    mapping(mappedKey, mappedValue);
    if (mappedValue) {
      result->setObjectForKey(mappedValue, mappedKey);
    } else {
      result->removeObjectForKey(mappedKey);
    }
  });
  return result;
}

// MARK: Copies

Ref<NSMutableDictionary> NSDictionary::deepMutableCopy() const {
  Ref<NSMutableDictionary> result = mutableCopy().as<NSMutableDictionary>();
  // Written after the walk: the result must not change while it is enumerated.
  std::vector<std::pair<Id, Id>> replacements;
  replacements.reserve(count());
  result->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
    replacements.emplace_back(key, HB::detail::deepMutableCopyOf(value));
  });
  for (const auto& [key, copied] : replacements) result->setObjectForKey(copied, key);
  return result;
}

Id NSDictionary::valueForKeyPathFallBackDictionary(const QString& keyPath, const Ref<NSDictionary>& fallback) {
  Id value = valueForKeyPath(keyPath);
  if (!value && fallback) value = fallback->valueForKeyPath(keyPath);
  return value;
}

// MARK: Text

QString NSDictionary::queryStringWithEncoding(uint64_t encoding) const {
  if (count() == 0) return u""_qs;
  return u'?' + formStringWithEncoding(encoding);
}

QString NSDictionary::formStringWithEncoding(uint64_t encoding) const {
  QStringList pairs;
  enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
    pairs << URLEscaped(stringOf(key, "A form key"), encoding) + u'=' + URLEscaped(NS::description(value), encoding);
  });
  return pairs.join(u'&');
}

QString NSDictionary::stringWithKeyValueSeparatorDataSeparator(const QString& keyValueSeparator,
                                                               const QString& dataSeparator) const {
  QString text;
  enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
    const QString keyText = stringOf(key, "A key");
    const auto append = [&](const Id& item) {
      text += keyText + keyValueSeparator + stringOf(item, "A value") + dataSeparator;
    };
    if (const Ref<NSArray> items = value.as<NSArray>()) {
      for (const Id& item : *items) append(item);
    } else {
      append(value);
    }
  });
  return text;
}

// MARK: Derived dictionaries

Ref<NSDictionary> NSDictionary::nilIfEmpty() const {
  return count() == 0 ? nullptr : Ref<NSDictionary>(const_cast<NSDictionary*>(this));
}

Ref<NSDictionary> NSDictionary::dictionaryByRemovingNull() const {
  if (!any([](const Id& value) { return NS::isNull(value); })) return Ref<NSDictionary>(const_cast<NSDictionary*>(this));
  Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
  enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
    if (!NS::isNull(value)) result->setObjectForKey(value, key);
  });
  return result;
}

Ref<NSMutableDictionary> NSDictionary::dictionaryByFilteringKeys(const Id& keys) const {
  Ref<NSMutableDictionary> result;
  enumerateEnumerable(keys, [&](const Id& key) {
    const Id value = objectForKey(key);
    if (!value) return;
    if (!result) result = NSMutableDictionary::dictionary();
    result->setObjectForKey(value, key);
  });
  return result;
}

Ref<NSMutableDictionary> NSDictionary::reducedDictionary(HB::FunctionRef<bool(const Id&, const Id&)> test) const {
  Ref<NSMutableDictionary> result;
  enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
    if (!test(key, value)) return;
    if (!result) result = NSMutableDictionary::dictionary();
    result->setObjectForKey(value, key);
  });
  return result;
}

bool NSDictionary::isSimilarToDictionaryUsingPredicate(const Ref<NSDictionary>& other,
                                                       HB::FunctionRef<bool(const Id&, const Id&)> test) const {
  if (!other || other->count() != count()) return false;
  bool similar = true;
  enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool& stop) {
    const Id otherValue = other->objectForKey(key);
    if (!otherValue || !test(value, otherValue)) similar = false, stop = true;
  });
  return similar;
}

Ref<NSMutableDictionary> NSDictionary::dictionaryByFilteringXMLEncodableValues() const {
  return reducedDictionary([](const Id& key, const Id& value) {
    return dynamic_cast<const NSString*>(key.get()) && HB::classTakesPartInXMLCoding(value->class_());
  });
}

Ref<NSDictionary> NSDictionary::dictionaryByAddingEntriesFromDictionary(const Ref<NSDictionary>& other) const {
  if (!other) return Ref<NSDictionary>(const_cast<NSDictionary*>(this));
  Ref<NSMutableDictionary> result = mutableCopy().as<NSMutableDictionary>();
  result->addEntriesFromDictionary(other);
  return result;
}

Ref<NSDictionary> NSDictionary::dictionaryByRemovingObjectsForKeys(const Ref<NSArray>& keys) const {
  if (!keys || keys->count() == 0) return Ref<NSDictionary>(const_cast<NSDictionary*>(this));
  Ref<NSMutableDictionary> result = mutableCopy().as<NSMutableDictionary>();
  result->removeObjectsForKeys(keys);
  return result;
}

// MARK: Building dictionaries

Ref<NSDictionary> NSDictionary::dictionaryBySettingObjectForKeyInDictionary(const Id& object, const Id& key,
                                                                           const Ref<NSDictionary>& dictionary) {
  if (!dictionary) return object ? dictionaryWithObjectForKey(object, key) : NSDictionary::dictionary();
  Ref<NSMutableDictionary> result = dictionary->mutableCopy().as<NSMutableDictionary>();
  if (object) {
    result->setObjectForKey(object, key);
  } else {
    result->removeObjectForKey(key);
  }
  return result;
}

Ref<NSMutableDictionary> NSDictionary::ensureMutableCopyOfDictionary(const Ref<NSDictionary>& dictionary) {
  return dictionary ? dictionary->mutableCopy().as<NSMutableDictionary>() : NSMutableDictionary::dictionary();
}

Ref<NSMutableDictionary> NSDictionary::dictionaryWithObjectsMapping(const Id& objects,
                                                                    HB::FunctionRef<Id(const Id&)> mapping) {
  Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
  enumerateEnumerable(objects, [&](const Id& object) {
    if (const Id key = mapping(object)) result->setObjectForKey(object, key);
  });
  return result;
}

Ref<NSMutableDictionary> NSDictionary::dictionaryWithEnumerableKeyAccessorObjectAccessor(
    const Id& enumerable, HB::FunctionRef<Id(const Id&)> keyAccessor, HB::FunctionRef<Id(const Id&)> objectAccessor) {
  Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
  enumerateEnumerable(enumerable, [&](const Id& element) {
    const Id key = keyAccessor ? keyAccessor(element) : element;
    if (!key) return;
    if (const Id value = objectAccessor ? objectAccessor(element) : element) {
      result->setObjectForKey(value, key);
    } else {
      result->removeObjectForKey(key);
    }
  });
  return result;
}
