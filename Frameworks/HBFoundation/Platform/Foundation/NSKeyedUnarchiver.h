// NSKeyedUnarchiver: reads a keyed archive back into objects, checking their classes.
#pragma once

#include "HBFoundation/Platform/Foundation/NSCoder.h"

#include <QByteArray>
#include <QString>

#include <unordered_map>
#include <unordered_set>
#include <vector>

class NSArray;
class NSDictionary;
class NSNumber;

// Reads what NSKeyedArchiver writes (see there). Never trusts the archive: data that is no
// archive, references outside "$objects", values of the wrong kind, unknown classes, cycles
// and graphs nested deeper than 512 all fail with NSCoderReadCorruptError (4864) in
// NSCocoaErrorDomain, the reason under NSDebugDescription; so does an object whose class is
// not allowed. Departure: a cycle (an object reached again while it is being decoded) is
// refused, where the platform hands out the half-made object.
class NSKeyedUnarchiver : public NSCoder {
  HB_OBJECT(NSKeyedUnarchiver, NSCoder)
public:
  // The root object (under NSKeyedArchiveRootObjectKey) decoded with secure coding; nil with
  // the error when it fails or is missing (NSCoderValueNotFoundError).
  static Id unarchivedObjectOfClassFromDataError(NSClass* cls, const QByteArray& data, Ref<NSError>* error);
  static Id unarchivedObjectOfClassesFromDataError(const Ref<NSSet>& classes, const QByteArray& data,
                                                   Ref<NSError>* error);

  // Nil with NSCoderReadCorruptError when the data is no keyed archive. The unarchiver
  // requires secure coding and sets errors rather than raising.
  Ref<NSKeyedUnarchiver> initForReadingFromDataError(const QByteArray& data, Ref<NSError>* error);

  bool allowsKeyedCoding() const override { return true; }
  bool requiresSecureCoding() const override { return requiresSecureCoding_; }
  void setRequiresSecureCoding(bool value) { requiresSecureCoding_ = value; }
  NSDecodingFailurePolicy decodingFailurePolicy() const override { return decodingFailurePolicy_; }
  void setDecodingFailurePolicy(NSDecodingFailurePolicy policy) { decodingFailurePolicy_ = policy; }
  void finishDecoding() {}

  bool containsValueForKey(const QString& key) override;
  Id decodeObjectForKey(const QString& key) override;
  Id decodeObjectOfClassesForKey(const Ref<NSSet>& classes, const QString& key) override;
  bool decodeBoolForKey(const QString& key) override;
  int32_t decodeInt32ForKey(const QString& key) override;
  int64_t decodeInt64ForKey(const QString& key) override;
  float decodeFloatForKey(const QString& key) override;
  double decodeDoubleForKey(const QString& key) override;
  Ref<NSSet> allowedClasses() const override;

protected:
  NSKeyedUnarchiver() = default;

private:
  Id archivedValueForKey(const QString& key) const;
  Ref<NSNumber> numberForKey(const QString& key);
  Id decodeReference(const Id& reference, const Ref<NSSet>& classes, const QString& key);
  Id decodeAt(uint64_t index, const Ref<NSSet>& classes, const QString& key);
  Id decodeContents(NSClass* cls, const Ref<NSDictionary>& dictionary, const Ref<NSSet>& classes);
  bool decodeReferences(const Id& references, const Ref<NSSet>& classes, std::vector<Id>* into);
  Id corrupt(const QString& reason);

  bool requiresSecureCoding_ = true;
  NSDecodingFailurePolicy decodingFailurePolicy_ = NSDecodingFailurePolicySetErrorAndReturn;
  int depth_ = 0;
  Ref<NSArray> objects_;  // "$objects"
  std::unordered_map<uint64_t, Id> decoded_;
  std::unordered_set<uint64_t> inProgress_;
  Ref<NSDictionary> current_;  // the dictionary of the object being decoded, or "$top"
  Ref<NSSet> allowed_;         // the classes named by the decode in progress
};
