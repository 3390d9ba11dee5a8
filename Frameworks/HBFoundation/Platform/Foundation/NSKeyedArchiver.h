// NSKeyedArchiver: writes an object graph as a keyed archive (a binary property list).
#pragma once

#include "HBFoundation/Platform/Foundation/NSCoder.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <unordered_map>
#include <vector>

class NSMutableDictionary;

// The archive is the platform's: a dictionary with "$archiver" = "NSKeyedArchiver",
// "$version" = 100000, "$top" (the top-level keys) and "$objects", whose first element is
// "$null"; objects refer to each other by NSKeyedArchiverUID, each object is written once
// (by identity), and each class once as {"$classname", "$classes"}. Strings, numbers and data
// are written as themselves; dates ("NS.time"), arrays and sets ("NS.objects"), dictionaries
// ("NS.keys", "NS.objects"), mutable strings ("NS.string") and data ("NS.data"), null, URLs
// ("NS.base", "NS.relative") and UUIDs ("NS.uuidbytes") as the platform writes them; other
// objects through NSCoding. Keys beginning with "$" are written with another "$" in front.
// Departure: an object that cannot be encoded (no NSCoding; no secure coding while it is
// required; a graph nested deeper than 512) does not raise: the archiver records
// NSCoderInvalidValueError, and encodedData is then null.
class NSKeyedArchiver : public NSCoder {
  HB_OBJECT(NSKeyedArchiver, NSCoder)
public:
  // The object under NSKeyedArchiveRootObjectKey; null with the error on failure.
  static QByteArray archivedDataWithRootObjectRequiringSecureCodingError(const Id& object, bool requiresSecureCoding,
                                                                         Ref<NSError>* error);

  Ref<NSKeyedArchiver> init() { return initRequiringSecureCoding(true); }
  Ref<NSKeyedArchiver> initRequiringSecureCoding(bool requiresSecureCoding);

  bool allowsKeyedCoding() const override { return true; }
  bool requiresSecureCoding() const override { return requiresSecureCoding_; }
  void setRequiresSecureCoding(bool value) { requiresSecureCoding_ = value; }

  // Ends the archive; later encodes raise NSInvalidArchiveOperationException.
  void finishEncoding();
  // The archive, finishing it first; null after a failure.
  QByteArray encodedData();

  void encodeObjectForKey(const Id& object, const QString& key) override;
  void encodeBoolForKey(bool value, const QString& key) override;
  void encodeInt32ForKey(int32_t value, const QString& key) override;
  void encodeInt64ForKey(int64_t value, const QString& key) override;
  void encodeFloatForKey(float value, const QString& key) override;
  void encodeDoubleForKey(double value, const QString& key) override;

protected:
  NSKeyedArchiver() = default;

private:
  void setValueForKey(const Id& value, const QString& key);
  uint64_t encodeObject(const Id& object);
  void encodeContents(const Id& object, const Ref<NSMutableDictionary>& into, const QString& className);
  uint64_t classUID(const QString& className, const NSClass* cls);
  void fail(const QString& reason);

  bool requiresSecureCoding_ = true;
  bool finished_ = false;
  int depth_ = 0;
  std::vector<Id> objects_;                                   // "$objects"; [0] is "$null"
  std::unordered_map<const NSObject*, uint64_t> uidByObject_;  // objects kept alive by written_
  std::vector<Id> written_;
  QHash<QString, uint64_t> uidByClassName_;
  Ref<NSMutableDictionary> top_;
  Ref<NSMutableDictionary> current_;  // the dictionary of the object being encoded, or top_
  QByteArray data_;
};
