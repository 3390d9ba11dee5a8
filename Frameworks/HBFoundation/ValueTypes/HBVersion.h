// HBVersion: an immutable version number of up to four parts, parsed from and written as
// dotted text ("8.1.2.77").
#pragma once

#include "HBFoundation/ValueTypes/HBStringRepresentation.h"

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>

// Parts not given are 0. Parts compare as signed numbers, so "1.10" sorts after "1.9" and
// "1.2" equals "1.2.0.0". Any thread may share one; copy answers the receiver.
class HBVersion : public NSObject, virtual public HBStringRepresentation, virtual public NSCopying {
  HB_OBJECT(HBVersion, NSObject)
public:
  // nil for an invalid text.
  static Ref<HBVersion> versionFromString(const QString& string);

  Ref<HBVersion> initWithMajorMinorRevisionBuild(int32_t major, int32_t minor, int32_t revision, int32_t build);
  Ref<HBVersion> initWithMajorMinorRevision(int32_t major, int32_t minor, int32_t revision) {
    return initWithMajorMinorRevisionBuild(major, minor, revision, 0);
  }
  Ref<HBVersion> initWithMajorMinor(int32_t major, int32_t minor) { return initWithMajorMinorRevisionBuild(major, minor, 0, 0); }
  Ref<HBVersion> initWithMajor(int32_t major) { return initWithMajorMinorRevisionBuild(major, 0, 0, 0); }
  // One to four "."-separated pieces, each read as the platform's intValue (so "1.2.x" is
  // 1.2.0 and a text without digits is 0). nil with "Invalid version string: %@"
  // (HBErrorDomain, 33) for an empty text or more than four pieces.
  Ref<HBVersion> initWithStringRepresentationError(const QString& string, Ref<NSError>* error);

  int32_t major() const { return major_; }
  int32_t minor() const { return minor_; }
  int32_t revision() const { return revision_; }
  int32_t build() const { return build_; }

  // Trailing parts at most 0 are left out: 1.0 gives "1", 1.0.3 "1.0.3", 1.0.0.5 "1.0.0.5".
  QString stringRepresentation() override;

  QString description() const override;  // "<HBVersion 1.2>"
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  NSComparisonResult compare(const Id& other) override;  // other a version, not nil
  Id copyWithZone(void*) const override { return Id(const_cast<HBVersion*>(this)); }

protected:
  HBVersion() = default;

private:
  QString text() const;

  int32_t major_ = 0;
  int32_t minor_ = 0;
  int32_t revision_ = 0;
  int32_t build_ = 0;
};
