// HBVersion: parsing, writing, equality and order of version numbers.
#include "HBFoundation/ValueTypes/HBVersion.h"
#include "HBFoundation/ValueTypes/HBStringRepresentationInitializer.h"

#include "HBFoundation/Errors/HBErrorComponents.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QStringList>

HB_PROTOCOL(HBStringRepresentation, "HBStringRepresentation");

HB_IMPLEMENT_CLASS(HBVersion, NSObject) {
  b.adopts(HBStringRepresentation::protocolObject());
  HB_STRING_REPRESENTATION_INITIALIZER(b, HBVersion);
  b.property("major", &HBVersion::major);
  b.property("minor", &HBVersion::minor);
  b.property("revision", &HBVersion::revision);
  b.property("build", &HBVersion::build);
}

namespace {
constexpr int64_t kInvalidVersionStringCode = 33;
}

Ref<HBVersion> HBVersion::versionFromString(const QString& string) {
  return HBVersion::alloc()->initWithStringRepresentationError(string, nullptr);
}

Ref<HBVersion> HBVersion::initWithMajorMinorRevisionBuild(int32_t major, int32_t minor, int32_t revision, int32_t build) {
  major_ = major;
  minor_ = minor;
  revision_ = revision;
  build_ = build;
  return this;
}

Ref<HBVersion> HBVersion::initWithStringRepresentationError(const QString& string, Ref<NSError>* error) {
  const QStringList pieces = string.split(u'.');
  // Only the number of pieces is checked; each piece reads as far as it has digits.
  if (string.isEmpty() || pieces.size() > 4) {
    if (error) {
      *error = NSError::errorWithDomainCodeLocalizationContextFormat(HBErrorDomain, kInvalidVersionStringCode, Id(),
                                                                     QStringLiteral("Invalid version string: %@"),
                                                                     string.isNull() ? QStringLiteral("") : string);
    }
    return nullptr;
  }
  int32_t parts[4] = {0, 0, 0, 0};
  for (qsizetype i = 0; i < pieces.size(); ++i) parts[i] = NS::intValue(pieces[i]);
  return initWithMajorMinorRevisionBuild(parts[0], parts[1], parts[2], parts[3]);
}

QString HBVersion::text() const {
  if (build_ <= 0 && revision_ <= 0) {
    return minor_ <= 0 ? QString::number(major_) : QStringLiteral("%1.%2").arg(major_).arg(minor_);
  }
  if (build_ <= 0) return QStringLiteral("%1.%2.%3").arg(major_).arg(minor_).arg(revision_);
  return QStringLiteral("%1.%2.%3.%4").arg(major_).arg(minor_).arg(revision_).arg(build_);
}

QString HBVersion::stringRepresentation() { return text(); }

QString HBVersion::description() const { return QStringLiteral("<HBVersion %1>").arg(text()); }

bool HBVersion::isEqual(const NSObject* other) const {
  const auto* version = dynamic_cast<const HBVersion*>(other);
  return version && version->major_ == major_ && version->minor_ == minor_ && version->revision_ == revision_ &&
         version->build_ == build_;
}

uint64_t HBVersion::hash() const {
  // In 64 bits, wrapping; signed parts enter as their two's-complement values.
  return ((uint64_t(int64_t(major_)) * 37 + uint64_t(int64_t(minor_))) * 37 + uint64_t(int64_t(revision_))) * 37 +
         uint64_t(int64_t(build_));
}

NSComparisonResult HBVersion::compare(const Id& other) {
  const Ref<HBVersion> version = other.as<HBVersion>();
  HBAssert(version, "compare needs a version, not nil or another class");
  const int32_t mine[4] = {major_, minor_, revision_, build_};
  const int32_t theirs[4] = {version->major(), version->minor(), version->revision(), version->build()};
  for (int i = 0; i < 4; ++i) {
    if (mine[i] != theirs[i]) return mine[i] < theirs[i] ? NSOrderedAscending : NSOrderedDescending;
  }
  return NSOrderedSame;
}
