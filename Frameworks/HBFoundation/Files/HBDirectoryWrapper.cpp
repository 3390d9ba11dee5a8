// HBDirectoryWrapper: a folder's children, writing the folder tree, equality and archive.
#include "HBFoundation/Files/HBDirectoryWrapper.h"

#include "HBFoundation/Files/HBFilesCoding-Internal.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

HB_IMPLEMENT_CLASS(HBDirectoryWrapper, HBFileWrapper) {
  HB_INITIALIZER(b, "initWithCoder:", HBDirectoryWrapper, initWithCoder);
}

namespace {

HB_STRING_CONSTANT(kWrappersKey, "wrappers");

// The children's names come from outside (archives, exchange files): a name that is not a
// plain file name ("..", "a/b", "") would put the child outside the folder being written.
Ref<NSError> invalidChildNameError(const QString& name, const QString& folder) {
  return NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, 514,  // the platform's invalid-file-name write error
      NSDictionary::of({{NSLocalizedDescriptionKey.string(),
                         NS::stringWithFormat(u"The folder “%@” holds an item named “%@”, which is no file name."_qs,
                                              folder, name)},
                        {NSFilePathErrorKey.string(), folder}}));
}

}  // namespace

Ref<HBDirectoryWrapper> HBDirectoryWrapper::initWithFilenameAttributesWrappersByName(
    const QString& filename, const Ref<NSDictionary>& attributes, const Ref<NSDictionary>& wrappersByName) {
  if (!super::initWithFilenameAttributes(filename, attributes)) return nullptr;
  wrappersByName_ = wrappersByName ? wrappersByName->copy().as<NSDictionary>() : NSDictionary::dictionary();
  return this;
}

Ref<HBDirectoryWrapper> HBDirectoryWrapper::initWithCoder(const Ref<NSCoder>& coder) {
  if (!coder) return nullptr;
  static const Ref<NSSet> childClasses =
      HB::Files::classSet({NSDictionary::classObject(), NSString::classObject(), HBFileWrapper::classObject()});
  const Ref<NSDictionary> wrappers = HB::Files::decodeOfClass<NSDictionary>(coder, kWrappersKey, childClasses);
  if (wrappers) {
    // Without secure coding the dictionary may hold anything: check it is names to wrappers.
    bool valid = true;
    wrappers->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool& stop) {
      valid = key.as<NSString>() && value.as<HBFileWrapper>();
      stop = !valid;
    });
    if (!valid) HB::Files::failCorrupt(coder, u"folder wrapper holds a child that is no named file wrapper"_qs);
  }
  if (coder->error() || !super::initWithCoder(coder)) return nullptr;
  wrappersByName_ = wrappers ? wrappers : NSDictionary::dictionary();
  return this;
}

void HBDirectoryWrapper::encodeWithCoder(const Ref<NSCoder>& coder) {
  super::encodeWithCoder(coder);
  coder->encodeObjectForKey(wrappersByName_, kWrappersKey);
}

Ref<NSArray> HBDirectoryWrapper::sortedWrappers() const {
  std::vector<Ref<HBFileWrapper>> children;
  const Ref<NSArray> values = wrappersByName_->allValues();
  for (const Id& child : NS::enumerable(values)) children.push_back(child.as<HBFileWrapper>());
  std::stable_sort(children.begin(), children.end(), [](const Ref<HBFileWrapper>& a, const Ref<HBFileWrapper>& b) {
    return NS::compareOptions(a->filename(), b->filename(), NSStringCompareOptions(0)) == NSOrderedAscending;
  });
  const Ref<NSMutableArray> sorted = NSMutableArray::array();
  for (const Ref<HBFileWrapper>& child : children) sorted->addObject(child);
  return sorted;
}

uint64_t HBDirectoryWrapper::size() const {
  uint64_t total = 0;
  const Ref<NSArray> values = wrappersByName_->allValues();
  for (const Id& child : NS::enumerable(values)) total += child.as<HBFileWrapper>()->size();
  return total;
}

bool HBDirectoryWrapper::writeToURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
  const QString path = NSFileManager::filePathOfURLReadingError(url, false, error);
  if (path.isNull()) return false;
  // An existing folder is accepted, but not a link to one: its children would land wherever
  // the link points.
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
    if (error) *error = NSFileManager::fileErrorWithPOSIXCodePathReading(ELOOP, path, false);
    return false;
  }
  NSFileManager* const manager = NSFileManager::defaultManager().get();
  if (!manager->hb_createDirectoryAtURLWithIntermediateDirectoriesAttributesError(url, false, nullptr, error)) {
    return false;
  }
  bool written = true;
  wrappersByName_->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& child, bool& stop) {
    const QString name = key->description();
    if (!NSFileManager::isPlainFileName(name)) {
      if (error) *error = invalidChildNameError(name, path);
      written = false;
    } else {
      written = child.as<HBFileWrapper>()->writeToURLError(url->URLByAppendingPathComponent(name), error);
    }
    stop = !written;
  });
  if (!written) return false;
  return writeAttributesToPathIsLinkError(path, false, error);
}

bool HBDirectoryWrapper::isEqual(const NSObject* other) const {
  const auto* folder = dynamic_cast<const HBDirectoryWrapper*>(other);
  if (!folder || !isEqualToBase(folder)) return false;
  // The counts are compared too, so that equality is symmetric and agrees with the hash.
  if (wrappersByName_->count() != folder->wrappersByName_->count()) return false;
  bool equal = true;
  wrappersByName_->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& child, bool& stop) {
    equal = NS::isEqual(child, folder->wrappersByName_->objectForKey(key));
    stop = !equal;
  });
  return equal;
}

uint64_t HBDirectoryWrapper::hash() const { return 37 * super::hash() + NS::hash(wrappersByName_); }

QString HBDirectoryWrapper::description() const {
  return NS::stringWithFormat(u"%@ - %@"_qs, super::description(), sortedWrappers());
}
