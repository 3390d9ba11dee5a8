// HBRegularFileWrapper: data of a regular file, its atomic writing, equality and archive.
#include "HBFoundation/Files/HBRegularFileWrapper.h"

#include "HBFoundation/Files/HBFilesCoding-Internal.h"

#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

HB_IMPLEMENT_CLASS(HBRegularFileWrapper, HBFileWrapper) {
  HB_INITIALIZER(b, "initWithCoder:", HBRegularFileWrapper, initWithCoder);
}

namespace {

HB_STRING_CONSTANT(kDataKey, "data");
HB_STRING_CONSTANT(kResourceKey, "rsrc");

// Writes through a temporary file in the same folder that then replaces the path, so a
// reader never sees half a file. A symbolic link already at the path is refused: the
// atomic writer would write to its destination, which may lie anywhere.
bool writeDataAtomically(const QByteArray& data, const QString& path, Ref<NSError>* error) {
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
    if (error) *error = NSFileManager::fileErrorWithPOSIXCodePathReading(ELOOP, path, false);
    return false;
  }
  QSaveFile file(path);
  errno = 0;
  if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit()) return true;
  const int errorNumber = errno;
  if (error) *error = NSFileManager::fileErrorWithPOSIXCodePathReading(errorNumber ? errorNumber : EIO, path, false);
  return false;
}

}  // namespace

Ref<HBRegularFileWrapper> HBRegularFileWrapper::initWithFilenameAttributesDataContentsResourceContents(
    const QString& filename, const Ref<NSDictionary>& attributes, const QByteArray& dataContents,
    const QByteArray& resourceContents) {
  if (!super::initWithFilenameAttributes(filename, attributes)) return nullptr;
  dataContents_ = dataContents;
  resourceContents_ = resourceContents;
  return this;
}

Ref<HBRegularFileWrapper> HBRegularFileWrapper::initWithCoder(const Ref<NSCoder>& coder) {
  if (!coder) return nullptr;
  const Ref<NSData> data = HB::Files::decodeOfClass<NSData>(coder, kDataKey);
  const Ref<NSData> resource = HB::Files::decodeOfClass<NSData>(coder, kResourceKey);
  if (coder->error() || !super::initWithCoder(coder)) return nullptr;
  dataContents_ = data ? data->data() : QByteArray();
  resourceContents_ = resource ? resource->data() : QByteArray();
  return this;
}

void HBRegularFileWrapper::encodeWithCoder(const Ref<NSCoder>& coder) {
  super::encodeWithCoder(coder);
  if (!dataContents_.isNull()) coder->encodeObjectForKey(NSData::dataWithData(dataContents_), kDataKey);
  if (!resourceContents_.isEmpty()) coder->encodeObjectForKey(NSData::dataWithData(resourceContents_), kResourceKey);
}

uint64_t HBRegularFileWrapper::size() const { return uint64_t(dataContents_.size() + resourceContents_.size()); }

bool HBRegularFileWrapper::writeToURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
  if (dataContents_.isNull()) return false;  // a wrapper without data cannot make a file
  const QString path = NSFileManager::filePathOfURLReadingError(url, false, error);
  if (path.isNull()) return false;
  // Resource contents are dropped: this system's file systems have no resource forks.
  if (!writeDataAtomically(dataContents_, path, error)) return false;
  return writeAttributesToPathIsLinkError(path, false, error);
}

bool HBRegularFileWrapper::isEqual(const NSObject* other) const {
  const auto* file = dynamic_cast<const HBRegularFileWrapper*>(other);
  if (!file || !isEqualToBase(file)) return false;
  // Absent data equals nothing, not even other absent data.
  if (dataContents_.isNull() || file->dataContents_.isNull() || dataContents_ != file->dataContents_) return false;
  return resourceContents_.isNull() == file->resourceContents_.isNull() && resourceContents_ == file->resourceContents_;
}

uint64_t HBRegularFileWrapper::hash() const {
  return 1369 * super::hash() + 37 * uint64_t(qHash(dataContents_, 0)) + uint64_t(qHash(resourceContents_, 0));
}

QString HBRegularFileWrapper::description() const {
  return NS::stringWithFormat(u"%@ - %@ %@"_qs, super::description(), NSData::dataWithData(dataContents_),
                              NSData::dataWithData(resourceContents_));
}
