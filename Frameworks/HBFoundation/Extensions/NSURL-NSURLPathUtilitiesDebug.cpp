// NSURL(NSURLPathUtilitiesDebug): listings of directory contents for diagnostics.
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSIndexPath.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"

#include <QDir>

#include <algorithm>
#include <cerrno>

namespace {

// File sizes as the platform's file byte-count style writes them: decimal units, "Zero KB",
// "1 byte", up to three significant digits ("1.5 MB", "12 KB").
QString fileByteCount(uint64_t bytes) {
  if (bytes == 0) return u"Zero KB"_qs;
  if (bytes == 1) return u"1 byte"_qs;
  if (bytes < 1000) return QString::number(bytes) + u" bytes"_qs;
  static const char16_t* const kUnits[] = {u"KB", u"MB", u"GB", u"TB", u"PB"};
  double value = double(bytes) / 1000;
  int unit = 0;
  while (value >= 999.5 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  // KB are whole; larger units keep up to three significant digits.
  const int decimals = unit == 0 ? 0 : (value < 10 ? 1 : 0);
  QString number = QString::number(value, 'f', decimals);
  if (number.endsWith(u".0"_qs)) number.chop(2);
  return number + u' ' + QString::fromUtf16(kUnits[unit]);
}

// The directory's entries as URLs, in listing order; nil and *error when it cannot be read.
Ref<NSArray> entriesOf(const NSURL* directory, Ref<NSError>* error) {
  const QString path = directory->absoluteURL()->path();
  QDir dir(path);
  if (!dir.exists() || !dir.isReadable()) {
    if (error) *error = NSError::errorWithPOSIXerrno(dir.exists() ? EACCES : ENOENT);
    return nullptr;
  }
  std::vector<Id> entries;
  for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                 QDir::Unsorted)) {
    entries.push_back(NSURL::fileURLWithPathIsDirectory(info.filePath(), info.isDir() && !info.isSymLink()));
  }
  return NSArray::arrayWithVector(std::move(entries));
}

}  // namespace

Ref<NSArray> NSURL::describeDirectoryContents() const {
  Ref<NSError> error;
  const Ref<NSArray> entries = entriesOf(this, &error);
  if (!entries) return NSArray::of({Id(error->description())});
  const Ref<NSMutableArray> lines = NSMutableArray::array();
  for (uint64_t i = 0; i < entries->count(); ++i) {
    const Ref<NSURL> entry = entries->objectAtIndex(i).as<NSURL>();
    QString line;
    entry->accessSecurityScopedResourceUsingBlock([&](const Ref<NSURL>&, bool) {
      Id size;
      entry->getResourceValueForKeyError(&size, NSURLFileSizeKey, nullptr);
      const uint64_t bytes = size ? uint64_t(size.as<NSNumber>()->longLongValue()) : 0;
      line = NS::stringWithFormat(u"%ld:%@ %@"_qs, int64_t(i), entry->lastPathComponent(), fileByteCount(bytes));
    });
    lines->addObject(Id(line));
  }
  return lines;
}

Ref<NSArray> NSURL::describeDirectoryContentsOfParent() const {
  return URLByDeletingLastPathComponent()->describeDirectoryContents();
}

Ref<NSArray> NSURL::describeDirectoryContentsRecursive() const {
  return describeDirectoryContentsRecursiveAtIndexPath(NSIndexPath::indexPathWithIndexes({}));
}

Ref<NSArray> NSURL::describeDirectoryContentsRecursiveAtIndexPath(const Ref<NSIndexPath>& indexPath) const {
  const Ref<NSMutableArray> lines = NSMutableArray::array();
  const Ref<NSArray> entries = entriesOf(this, nullptr);
  if (!entries) return lines;
  std::vector<Ref<NSURL>> sorted;
  for (uint64_t i = 0; i < entries->count(); ++i) sorted.push_back(entries->objectAtIndex(i).as<NSURL>());
  std::sort(sorted.begin(), sorted.end(), [](const Ref<NSURL>& a, const Ref<NSURL>& b) {
    return a->lastPathComponent().compare(b->lastPathComponent()) < 0;
  });
  for (size_t i = 0; i < sorted.size(); ++i) {
    const Ref<NSURL>& entry = sorted[i];
    const Ref<NSIndexPath> entryPath = indexPath->indexPathByAddingIndex(i);
    Id isDirectory;
    Ref<NSError> error;
    QString name = entry->lastPathComponent();
    bool descend = false;
    if (!entry->getResourceValueForKeyError(&isDirectory, NSURLIsDirectoryKey, &error)) {
      name += error->description();
    } else if (isDirectory && isDirectory.as<NSNumber>()->boolValue()) {
      name += u'/';
      descend = true;
    }
    lines->addObject(Id(NS::stringWithFormat(u"%@:%@"_qs, entryPath->asString(), name)));
    if (descend) lines->addObjectsFromArray(entry->describeDirectoryContentsRecursiveAtIndexPath(entryPath));
  }
  return lines;
}
