// NSCoder: the base of coders: keyed encoding and decoding of objects and scalars, secure
// decoding by allowed classes, and failure reporting.
#pragma once

#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>

class NSClass;
class NSError;
class NSSet;

HB_STRING_CONSTANT(NSInvalidArchiveOperationException, "NSInvalidArchiveOperationException");
HB_STRING_CONSTANT(NSInvalidUnarchiveOperationException, "NSInvalidUnarchiveOperationException");
// The key of the root object of archives made by the class-level archiving operations.
HB_STRING_CONSTANT(NSKeyedArchiveRootObjectKey, "root");

// The platform's coder codes of NSCocoaErrorDomain.
enum : int64_t {
  NSCoderReadCorruptError = 4864,    // damaged data, or an object of a class not allowed
  NSCoderValueNotFoundError = 4865,  // the value asked for is not there
  NSCoderInvalidValueError = 4866,   // an object that cannot be encoded
};

enum NSDecodingFailurePolicy : int64_t {
  NSDecodingFailurePolicyRaiseException = 0,  // failWithError raises NSInvalidUnarchiveOperationException
  NSDecodingFailurePolicySetErrorAndReturn = 1,
};

// Abstract: the keyed operations of the base raise NSInvalidArgumentException; keyed
// archivers and unarchivers override them. A coder belongs to the thread that made it.
// Geometry is coded as its text ("{{0, 0}, {10, 20}}"), as on the platform.
class NSCoder : public NSObject {
  HB_OBJECT(NSCoder, NSObject)
public:
  virtual bool allowsKeyedCoding() const { return false; }
  virtual bool requiresSecureCoding() const { return false; }
  virtual NSDecodingFailurePolicy decodingFailurePolicy() const { return NSDecodingFailurePolicyRaiseException; }

  // MARK: Encoding
  virtual void encodeObjectForKey(const Id& object, const QString& key);  // nil is coded as nil
  virtual void encodeBoolForKey(bool value, const QString& key);
  virtual void encodeInt32ForKey(int32_t value, const QString& key);
  virtual void encodeInt64ForKey(int64_t value, const QString& key);
  virtual void encodeFloatForKey(float value, const QString& key);
  virtual void encodeDoubleForKey(double value, const QString& key);
  void encodeIntForKey(int32_t value, const QString& key) { encodeInt32ForKey(value, key); }
  void encodeIntegerForKey(int64_t value, const QString& key) { encodeInt64ForKey(value, key); }
  void encodePointForKey(NSPoint point, const QString& key);
  void encodeSizeForKey(NSSize size, const QString& key);
  void encodeRectForKey(NSRect rect, const QString& key);

  // MARK: Decoding
  // Absent keys give nil, false or 0; so does every decode after a failure.
  virtual bool containsValueForKey(const QString& key);
  // Not allowed while secure coding is required, except inside an object decoded for a
  // caller that named its classes (the elements of a collection): those classes apply.
  virtual Id decodeObjectForKey(const QString& key);
  // The object when its class is one of `classes` (NSClass objects) or a subclass of one,
  // and, under secure coding, supports it; otherwise nil and a failure (NSCoderReadCorruptError).
  virtual Id decodeObjectOfClassesForKey(const Ref<NSSet>& classes, const QString& key);
  Id decodeObjectOfClassForKey(NSClass* cls, const QString& key);
  virtual bool decodeBoolForKey(const QString& key);
  virtual int32_t decodeInt32ForKey(const QString& key);  // a larger value fails, as on the platform
  virtual int64_t decodeInt64ForKey(const QString& key);
  virtual float decodeFloatForKey(const QString& key);
  virtual double decodeDoubleForKey(const QString& key);
  int32_t decodeIntForKey(const QString& key) { return decodeInt32ForKey(key); }
  int64_t decodeIntegerForKey(const QString& key) { return decodeInt64ForKey(key); }
  NSPoint decodePointForKey(const QString& key);
  NSSize decodeSizeForKey(const QString& key);
  NSRect decodeRectForKey(const QString& key);
  // The classes named by the decode in progress; nil outside one.
  virtual Ref<NSSet> allowedClasses() const;

  // MARK: Failures
  // Records the first error; later decodes give nil and 0. Under the raising policy, raises
  // NSInvalidUnarchiveOperationException with the error in the user info ("NSError").
  void failWithError(const Ref<NSError>& error);
  Ref<NSError> error() const;

protected:
  NSCoder() = default;
  // Records the first error without raising: for archivers, which report through their results.
  void recordError(const Ref<NSError>& error);

private:
  Ref<NSError> error_;
};
