// HBSymbolicLinkWrapper: a link's destination, writing the link, equality and archive.
#include "HBFoundation/Files/HBSymbolicLinkWrapper.h"

#include "HBFoundation/Files/HBFilesCoding-Internal.h"

#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

HB_IMPLEMENT_CLASS(HBSymbolicLinkWrapper, HBFileWrapper) {
  HB_INITIALIZER(b, "initWithCoder:", HBSymbolicLinkWrapper, initWithCoder);
}

namespace {
HB_STRING_CONSTANT(kDestinationPathKey, "destinationPath");
}  // namespace

Ref<HBSymbolicLinkWrapper> HBSymbolicLinkWrapper::initWithFilenameAttributesDestinationPath(
    const QString& filename, const Ref<NSDictionary>& attributes, const QString& destinationPath) {
  if (!super::initWithFilenameAttributes(filename, attributes)) return nullptr;
  destinationPath_ = destinationPath;
  return this;
}

Ref<HBSymbolicLinkWrapper> HBSymbolicLinkWrapper::initWithCoder(const Ref<NSCoder>& coder) {
  if (!coder) return nullptr;
  const Ref<NSString> destination = HB::Files::decodeOfClass<NSString>(coder, kDestinationPathKey);
  if (coder->error() || !super::initWithCoder(coder)) return nullptr;
  destinationPath_ = HB::Files::stringOrNull(destination);
  return this;
}

void HBSymbolicLinkWrapper::encodeWithCoder(const Ref<NSCoder>& coder) {
  super::encodeWithCoder(coder);
  if (!destinationPath_.isNull()) coder->encodeObjectForKey(destinationPath_, kDestinationPathKey);
}

uint64_t HBSymbolicLinkWrapper::size() const { return uint64_t(destinationPath_.toUtf8().size()); }

bool HBSymbolicLinkWrapper::writeToURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
  const QString path = NSFileManager::filePathOfURLReadingError(url, false, error);
  if (path.isNull()) return false;
  // Making a link fails when anything is at the path, so nothing there is followed or replaced.
  if (!NSFileManager::defaultManager()->createSymbolicLinkAtPathWithDestinationPathError(path, destinationPath_,
                                                                                        error)) {
    return false;
  }
  return writeAttributesToPathIsLinkError(path, true, error);
}

bool HBSymbolicLinkWrapper::isEqual(const NSObject* other) const {
  const auto* link = dynamic_cast<const HBSymbolicLinkWrapper*>(other);
  return link && isEqualToBase(link) && destinationPath_ == link->destinationPath_ &&
         destinationPath_.isNull() == link->destinationPath_.isNull();
}

uint64_t HBSymbolicLinkWrapper::hash() const { return 37 * super::hash() + uint64_t(qHash(destinationPath_, 0)); }

QString HBSymbolicLinkWrapper::description() const {
  return NS::stringWithFormat(u"%@ -> %@"_qs, super::description(), destinationPath_);
}
