// NSPropertyListSerialization: format detection and the conversions between libplist nodes
// and Id trees.
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiverUID.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableData.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization-Internal.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

HB_IMPLEMENT_CLASS(NSPropertyListSerialization, NSObject) {}

namespace {

// Deeper trees are refused: the conversions recurse.
constexpr int kMaximumDepth = 512;

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

Ref<NSError> propertyListError(int64_t code, const QString& reason) {
  const QString text = reason.isEmpty() ? QStringLiteral("Malformed property list") : reason;
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, code,
                                              NSDictionary::of({{NSDebugDescriptionErrorKey.string(), text}}));
}

QString stringFromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(u""_qs); }

// MARK: Reading

class Reader {
public:
  explicit Reader(NSPropertyListMutabilityOptions options) : options_(options) {}
  QString reason;

  Id convert(plist_t node, int depth) {
    if (depth > kMaximumDepth) return fail(QStringLiteral("Property list nested too deeply"));
    switch (plist_get_node_type(node)) {
      case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return NSNumber::numberWithBool(value != 0);
      }
      case PLIST_UINT: {
        // libplist 2.2 keeps every integer in 64 unsigned bits; negative values come back
        // as their two's complement, so read them as signed.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return NSNumber::numberWithLongLong(int64_t(value));
      }
      case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return NSNumber::numberWithDouble(value);
      }
      case PLIST_STRING: {
        char* value = nullptr;
        plist_get_string_val(node, &value);
        const QString string = stringFromUtf8(value);
        std::free(value);
        if (options_ == NSPropertyListMutableContainersAndLeaves) return NSMutableString::stringWithString(string);
        return NSString::stringWithString(string);
      }
      case PLIST_ARRAY: return convertArray(node, depth);
      case PLIST_DICT: return convertDictionary(node, depth);
      case PLIST_DATE: {
        int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return NSDate::dateWithTimeIntervalSinceReferenceDate(double(seconds) + double(microseconds) / 1e6);
      }
      case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        const QByteArray data(bytes ? bytes : "", qsizetype(bytes ? length : 0));
        if (options_ == NSPropertyListMutableContainersAndLeaves) return NSMutableData::dataWithData(data);
        return NSData::dataWithData(data);
      }
      case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return NSKeyedArchiverUID::UIDWithValue(value);
      }
      default: return fail(QStringLiteral("Unknown property list node"));
    }
  }

private:
  Id convertArray(plist_t node, int depth) {
    const uint32_t count = plist_array_get_size(node);
    std::vector<Id> elements;
    elements.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      Id element = convert(plist_array_get_item(node, i), depth + 1);
      if (!element) return nullptr;
      elements.push_back(std::move(element));
    }
    if (options_ == NSPropertyListImmutable) return NSArray::arrayWithVector(std::move(elements));
    Ref<NSMutableArray> array = NSMutableArray::arrayWithCapacity(count);
    for (const Id& e : elements) array->addObject(e);
    return array;
  }

  Id convertDictionary(plist_t node, int depth) {
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    std::unique_ptr<void, decltype(&std::free)> iteratorGuard(iterator, &std::free);
    while (true) {
      char* key = nullptr;
      plist_t value = nullptr;
      plist_dict_next_item(node, iterator, &key, &value);
      if (!value) {
        std::free(key);
        break;
      }
      const QString keyString = stringFromUtf8(key);
      std::free(key);
      Id object = convert(value, depth + 1);
      if (!object) return nullptr;
      dictionary->setObjectForKey(object, keyString);
    }
    if (options_ == NSPropertyListImmutable) return dictionary->copy();
    return dictionary;
  }

  Id fail(const QString& what) {
    if (reason.isNull()) reason = what;
    return nullptr;
  }

  NSPropertyListMutabilityOptions options_;
};

bool looksLikeXML(const QByteArray& data) {
  qsizetype i = 0;
  if (data.startsWith("\xEF\xBB\xBF")) i = 3;
  while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r')) ++i;
  const QByteArray rest = data.mid(i, 9);
  return rest.startsWith("<?xml") || rest.startsWith("<!DOCTYPE") || rest.startsWith("<plist");
}

// MARK: Writing

// Builds a libplist tree; nullptr (with a reason) for anything a property list cannot hold.
class Writer {
public:
  QString reason;

  PlistPtr convert(const Id& object, int depth) {
    if (depth > kMaximumDepth) return fail(QStringLiteral("Property list nested too deeply"));
    if (!object) return fail(QStringLiteral("nil in a property list"));
    if (const auto* string = dynamic_cast<const NSString*>(object.get())) {
      // libplist takes C strings, which would silently end at the first U+0000.
      if (string->string().contains(QChar(0))) return fail(QStringLiteral("Strings may not hold U+0000"));
      return PlistPtr(plist_new_string(string->string().toUtf8().constData()));
    }
    if (const auto* number = dynamic_cast<const NSNumber*>(object.get())) {
      switch (number->kind()) {
        case NSNumber::KindBool: return PlistPtr(plist_new_bool(number->boolValue()));
        case NSNumber::KindDouble: return PlistPtr(plist_new_real(number->doubleValue()));
        case NSNumber::KindInt64: return PlistPtr(plist_new_uint(uint64_t(number->longLongValue())));
        case NSNumber::KindUInt64: return PlistPtr(plist_new_uint(number->unsignedLongLongValue()));
      }
    }
    if (const auto* date = dynamic_cast<const NSDate*>(object.get())) {
      // libplist 2.2 keeps whole seconds in 32 bits: about 1933 to 2069.
      const double interval = date->timeIntervalSinceReferenceDate();
      double seconds = std::floor(interval);
      if (!std::isfinite(interval) || seconds < double(INT32_MIN) || seconds > double(INT32_MAX)) {
        return fail(QStringLiteral("Date %1 is out of the writable range").arg(interval));
      }
      int64_t microseconds = std::llround((interval - seconds) * 1e6);
      if (microseconds >= 1000000) {
        if (seconds >= double(INT32_MAX)) return fail(QStringLiteral("Date %1 is out of the writable range").arg(interval));
        seconds += 1, microseconds -= 1000000;
      }
      return PlistPtr(plist_new_date(int32_t(seconds), int32_t(microseconds)));
    }
    if (const auto* uid = dynamic_cast<const NSKeyedArchiverUID*>(object.get())) {
      return PlistPtr(plist_new_uid(uid->value()));
    }
    if (const auto* data = dynamic_cast<const NSData*>(object.get())) {
      return PlistPtr(plist_new_data(data->data().constData(), data->length()));
    }
    if (const auto* array = dynamic_cast<const NSArray*>(object.get())) {
      PlistPtr node(plist_new_array());
      for (const Id& element : *array) {
        PlistPtr child = convert(element, depth + 1);
        if (!child) return nullptr;
        plist_array_append_item(node.get(), child.release());
      }
      return node;
    }
    if (const auto* dictionary = dynamic_cast<const NSDictionary*>(object.get())) {
      std::vector<std::pair<QString, Id>> entries;
      bool stringKeys = true;
      dictionary->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool& stop) {
        const auto* keyString = dynamic_cast<const NSString*>(key.get());
        if (!keyString) {
          stringKeys = false;
          stop = true;
          return;
        }
        entries.emplace_back(keyString->string(), value);
      });
      if (!stringKeys) return fail(QStringLiteral("Dictionary keys must be strings"));
      std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      PlistPtr node(plist_new_dict());
      for (const auto& [key, value] : entries) {
        if (key.contains(QChar(0))) return fail(QStringLiteral("Strings may not hold U+0000"));
        PlistPtr child = convert(value, depth + 1);
        if (!child) return nullptr;
        plist_dict_set_item(node.get(), key.toUtf8().constData(), child.release());
      }
      return node;
    }
    return fail(QStringLiteral("Objects of class %1 cannot be in a property list").arg(object->className()));
  }

private:
  PlistPtr fail(const QString& what) {
    if (reason.isNull()) reason = what;
    return nullptr;
  }
};

// libplist writes every <real> with 17 significant digits ("0.10000000000000001"); each
// finite one becomes the shortest text that reads back to the same double ("0.1"). Text
// elsewhere in the document is escaped, so "<real>" only ever opens a real.
QByteArray withShortestReals(const QByteArray& xml) {
  static constexpr char kOpen[] = "<real>", kClose[] = "</real>";
  constexpr qsizetype openLength = sizeof kOpen - 1, closeLength = sizeof kClose - 1;
  QByteArray result;
  result.reserve(xml.size());
  qsizetype done = 0;
  for (qsizetype open = xml.indexOf(kOpen); open >= 0; open = xml.indexOf(kOpen, done)) {
    const qsizetype start = open + openLength, close = xml.indexOf(kClose, start);
    if (close < 0) break;
    const char* first = xml.constData() + start;
    const char* last = xml.constData() + close;
    double value = 0;
    const auto [stop, status] = std::from_chars(first, last, value);
    result.append(xml.constData() + done, start - done);
    if (status == std::errc() && stop == last && std::isfinite(value)) {
      result.append(HB::detail::roundTripDoubleText(value).toLatin1());
    } else {
      result.append(first, close - start);
    }
    result.append(kClose, closeLength);
    done = close + closeLength;
  }
  result.append(xml.constData() + done, xml.size() - done);
  return result;
}

}  // namespace

Id NSPropertyListSerialization::propertyListWithDataOptionsFormatError(const QByteArray& data,
                                                                       NSPropertyListMutabilityOptions options,
                                                                       NSPropertyListFormat* format,
                                                                       Ref<NSError>* error) {
  const auto failWith = [&](const QString& reason) -> Id {
    if (error) *error = propertyListError(NSPropertyListReadCorruptError, reason);
    return nullptr;
  };
  if (data.size() > qsizetype(std::numeric_limits<uint32_t>::max())) return failWith(QStringLiteral("Data too large"));
  const bool binary = data.startsWith("bplist00");
  if (binary || looksLikeXML(data)) {
    plist_t root = nullptr;
    if (binary) {
      plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    } else {
      plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    }
    PlistPtr rootGuard(root);
    if (!root) return failWith(binary ? QStringLiteral("Malformed binary property list")
                                      : QStringLiteral("Malformed XML property list"));
    Reader reader(options);
    Id result = reader.convert(root, 0);
    if (!result) return failWith(reader.reason);
    if (format) *format = binary ? NSPropertyListBinaryFormat_v1_0 : NSPropertyListXMLFormat_v1_0;
    return result;
  }
  QString text;
  if (!HB::detail::decodePropertyListText(data, &text)) return failWith(QStringLiteral("Text is not valid UTF-8 or UTF-16"));
  QString reason;
  Id result = HB::detail::parseOpenStepPropertyList(text, options, &reason);
  if (!result) return failWith(reason);
  if (format) *format = NSPropertyListOpenStepFormat;
  return result;
}

QByteArray NSPropertyListSerialization::dataWithPropertyListFormatOptionsError(const Id& propertyList,
                                                                               NSPropertyListFormat format,
                                                                               uint64_t options, Ref<NSError>* error) {
  const auto failWith = [&](const QString& reason) {
    if (error) *error = propertyListError(NSPropertyListWriteInvalidError, reason);
    return QByteArray();
  };
  if (format != NSPropertyListXMLFormat_v1_0 && format != NSPropertyListBinaryFormat_v1_0) {
    return failWith(QStringLiteral("Property lists are written only as XML or binary"));
  }
  Writer writer;
  PlistPtr root = writer.convert(propertyList, 0);
  if (!root) return failWith(writer.reason);
  char* bytes = nullptr;
  uint32_t length = 0;
  if (format == NSPropertyListXMLFormat_v1_0) {
    plist_to_xml(root.get(), &bytes, &length);
  } else {
    plist_to_bin(root.get(), &bytes, &length);
  }
  if (!bytes) return failWith(QStringLiteral("The property list could not be written"));
  QByteArray result(bytes, qsizetype(length));
  if (format == NSPropertyListXMLFormat_v1_0) {
    plist_to_xml_free(bytes);
    result = withShortestReals(result);
  } else {
    plist_to_bin_free(bytes);
  }
  return result;
}

bool NSPropertyListSerialization::propertyListIsValidForFormat(const Id& propertyList, NSPropertyListFormat format) {
  if (format != NSPropertyListXMLFormat_v1_0 && format != NSPropertyListBinaryFormat_v1_0 &&
      format != NSPropertyListOpenStepFormat) {
    return false;
  }
  Writer writer;
  return bool(writer.convert(propertyList, 0));
}
