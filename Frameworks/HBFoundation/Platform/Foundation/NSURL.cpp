// NSURL: construction from text and paths, the parts, derived URLs and cached resource values.
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

HB_IMPLEMENT_CLASS(NSURL, NSObject) {
  b.property("absoluteString", &NSURL::absoluteString);
  b.property("relativeString", &NSURL::relativeString);
  b.property("path", &NSURL::path);
  b.property("lastPathComponent", &NSURL::lastPathComponent);
  HB::detail::addMethods(b, {
      HB_METHOD_ENTRY("absoluteURL", NSURL, absoluteURL),
      HB_METHOD_ENTRY("baseURL", NSURL, baseURL),
      HB_METHOD_ENTRY("relativePath", NSURL, relativePath),
      HB_METHOD_ENTRY("scheme", NSURL, scheme),
      HB_METHOD_ENTRY("user", NSURL, user),
      HB_METHOD_ENTRY("password", NSURL, password),
      HB_METHOD_ENTRY("host", NSURL, host),
      HB_METHOD_ENTRY("port", NSURL, port),
      HB_METHOD_ENTRY("query", NSURL, query),
      HB_METHOD_ENTRY("fragment", NSURL, fragment),
      HB_METHOD_ENTRY("resourceSpecifier", NSURL, resourceSpecifier),
      HB_METHOD_ENTRY("pathExtension", NSURL, pathExtension),
      HB_METHOD_ENTRY("pathComponents", NSURL, pathComponents),
      HB_METHOD_ENTRY("isFileURL", NSURL, isFileURL),
      HB_METHOD_ENTRY("hasDirectoryPath", NSURL, hasDirectoryPath),
      HB_METHOD_ENTRY("URLByDeletingLastPathComponent", NSURL, URLByDeletingLastPathComponent),
      HB_METHOD_ENTRY("URLByDeletingPathExtension", NSURL, URLByDeletingPathExtension),
      HB_METHOD_ENTRY("URLByStandardizingPath", NSURL, URLByStandardizingPath),
  });
}

using NSURLParsing::Allowed;

namespace {

// The platform's file error codes (NSCocoaErrorDomain).
constexpr int64_t kFileReadUnknownError = 256;
constexpr int64_t kFileReadNoPermissionError = 257;
constexpr int64_t kFileReadNoSuchFileError = 260;
constexpr int64_t kFileReadUnsupportedSchemeError = 262;

bool isDirectoryAt(const QByteArray& path) {
  struct stat st;
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "." and empty segments dropped, ".." removing its parent (never above the root of an
// absolute path); a trailing "/" kept.
QString standardizePath(const QString& path) {
  if (path.isEmpty()) return path;
  const bool absolute = path.startsWith(u'/');
  const bool trailing = path.size() > 1 && path.endsWith(u'/');
  QStringList kept;
  for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
    if (segment == u".") continue;
    if (segment == u"..") {
      if (!kept.isEmpty() && kept.last() != u"..") {
        kept.removeLast();
        continue;
      }
      if (absolute) continue;
    }
    kept.append(segment);
  }
  QString result = (absolute ? u"/"_qs : u""_qs) + kept.join(u'/');
  if (result.isEmpty()) return u"."_qs;
  if (trailing && !result.endsWith(u'/')) result += u'/';
  return result;
}

QString withoutTrailingSlash(const QString& path) {
  return path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
}

Ref<NSError> fileError(int errorNumber, const NSURL* url, const QString& path) {
  int64_t code = kFileReadUnknownError;
  if (errorNumber == ENOENT || errorNumber == ENOTDIR) code = kFileReadNoSuchFileError;
  if (errorNumber == EACCES || errorNumber == EPERM) code = kFileReadNoPermissionError;
  return NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, code,
      NSDictionary::of({{Id(NSURLErrorKey), Id(const_cast<NSURL*>(url))},
                        {Id(NSFilePathErrorKey), Id(path)},
                        {Id(NSUnderlyingErrorKey), Id(NSError::errorWithPOSIXerrno(errorNumber))}}));
}

Ref<NSError> unsupportedSchemeError(const NSURL* url) {
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, kFileReadUnsupportedSchemeError,
                                              NSDictionary::of({{Id(NSURLErrorKey), Id(const_cast<NSURL*>(url))}}));
}

Ref<NSDate> dateOf(const struct statx_timestamp& time) {
  return NSDate::dateWithTimeIntervalSince1970(double(time.tv_sec) + double(time.tv_nsec) / 1e9);
}

}  // namespace

// MARK: Construction

Ref<NSURL> NSURL::URLWithString(const QString& string) { return alloc()->initWithString(string); }

Ref<NSURL> NSURL::URLWithStringRelativeToURL(const QString& string, const Ref<NSURL>& base) {
  return alloc()->initWithStringRelativeToURL(string, base);
}

Ref<NSURL> NSURL::fileURLWithPath(const QString& path) { return alloc()->initFileURLWithPath(path); }

Ref<NSURL> NSURL::fileURLWithPathIsDirectory(const QString& path, bool isDirectory) {
  return alloc()->initFileURLWithPathIsDirectory(path, isDirectory);
}

Ref<NSURL> NSURL::fileURLWithPathComponents(const Ref<NSArray>& components) {
  if (!components || components->count() == 0) return nullptr;
  QString path;
  for (uint64_t i = 0; i < components->count(); ++i) {
    const QString component = NS::description(components->objectAtIndex(i));
    if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
    path += component;
  }
  return fileURLWithPath(path);
}

Ref<NSURL> NSURL::initWithString(const QString& string) { return initWithStringRelativeToURL(string, nullptr); }

Ref<NSURL> NSURL::initWithStringRelativeToURL(const QString& string, const Ref<NSURL>& base) {
  if (!super::init()) return nullptr;
  // The platform refuses an empty text without a base; with one it names the base itself.
  if (string.isNull() || (string.isEmpty() && !base)) return nullptr;
  if (!setString(string, base)) return nullptr;
  return this;
}

Ref<NSURL> NSURL::initFileURLWithPath(const QString& path) {
  if (path.isEmpty()) return nullptr;
  const QString absolute =
      path.startsWith(u'/') ? path : QString::fromStdString(std::filesystem::current_path().string()) + u'/' + path;
  return initFileURLWithPathIsDirectory(path, path.endsWith(u'/') || isDirectoryAt(QFile::encodeName(absolute)));
}

Ref<NSURL> NSURL::initFileURLWithPathIsDirectory(const QString& path, bool isDirectory) {
  if (!super::init()) return nullptr;
  if (path.isEmpty()) return nullptr;
  QString encoded = NSURLParsing::percentEncode(path, Allowed::Path);
  if (isDirectory && !encoded.endsWith(u'/')) encoded += u'/';
  if (path.startsWith(u'/')) {
    if (!setString(u"file://"_qs + encoded, nullptr)) return nullptr;
    return this;
  }
  // A relative path keeps the current directory as its base, as on the platform; "./" in
  // front keeps a ":" in the first segment from reading as a scheme.
  const QString cwd = QString::fromStdString(std::filesystem::current_path().string());
  const Ref<NSURL> base = fileURLWithPathIsDirectory(cwd, true);
  if (encoded.section(u'/', 0, 0).contains(u':')) encoded.prepend(u"./"_qs);
  if (!base || !setString(encoded, base)) return nullptr;
  return this;
}

bool NSURL::setString(const QString& string, const Ref<NSURL>& base) {
  const std::optional<NSURLParsing::Parts> parts = NSURLParsing::parse(string);
  if (!parts) return false;
  string_ = string;
  parts_ = *parts;
  // A text with a scheme is absolute; the platform then drops the base.
  base_ = parts_.scheme.isNull() ? base : nullptr;
  absolute_ = base_ ? NSURLParsing::resolve(parts_, base_->absolute_) : parts_;
  absoluteString_ = base_ ? NSURLParsing::compose(absolute_) : string_;
  return true;
}

// MARK: Text and parts

Ref<NSURL> NSURL::absoluteURL() const {
  if (!base_) return Ref<NSURL>(const_cast<NSURL*>(this));
  return URLWithString(absoluteString_);
}

QString NSURL::relativePath() const {
  return withoutTrailingSlash(NSURLParsing::percentDecode(parts_.path, true));
}

QString NSURL::user() const { return NSURLParsing::percentDecode(absolute_.user); }

QString NSURL::password() const { return absolute_.password; }

QString NSURL::host() const {
  QString host = absolute_.host;
  if (host.isEmpty()) return QString();
  if (host.startsWith(u'[')) host = host.mid(1, host.size() - 2);
  return NSURLParsing::percentDecode(host);
}

Ref<NSNumber> NSURL::port() const {
  if (absolute_.port.isEmpty()) return nullptr;
  return NSNumber::numberWithLongLong(absolute_.port.toLongLong());
}

QString NSURL::path() const { return withoutTrailingSlash(NSURLParsing::percentDecode(absolute_.path, true)); }

QString NSURL::resourceSpecifier() const {
  NSURLParsing::Parts parts = absolute_;
  parts.scheme = QString();
  return NSURLParsing::compose(parts);
}

QString NSURL::lastPathComponent() const {
  const QString p = path();
  if (p.isEmpty() || p == u"/") return p;
  return p.mid(p.lastIndexOf(u'/') + 1);
}

QString NSURL::pathExtension() const {
  const QString last = lastPathComponent();
  const qsizetype dot = last.lastIndexOf(u'.');
  return dot > 0 ? last.mid(dot + 1) : u""_qs;
}

Ref<NSArray> NSURL::pathComponents() const {
  const QString p = path();
  if (p.isEmpty()) return nullptr;
  std::vector<Id> components;
  if (p.startsWith(u'/')) components.push_back(Id(u"/"_qs));
  for (const QString& segment : p.split(u'/', Qt::SkipEmptyParts)) components.push_back(Id(segment));
  return NSArray::arrayWithVector(std::move(components));
}

bool NSURL::isFileURL() const { return absolute_.scheme.compare(u"file", Qt::CaseInsensitive) == 0; }

bool NSURL::hasDirectoryPath() const { return absolute_.path.endsWith(u'/'); }

QByteArray NSURL::fileSystemRepresentation() const {
  if (!isFileURL()) return QByteArray();
  const QString decoded = withoutTrailingSlash(NSURLParsing::percentDecode(absolute_.path));
  return decoded.isNull() ? QByteArray() : QFile::encodeName(decoded);
}

// MARK: Derived URLs

Ref<NSURL> NSURL::withRelativePath(const QString& encodedPath) const {
  NSURLParsing::Parts parts = parts_;
  parts.path = encodedPath;
  return URLWithStringRelativeToURL(NSURLParsing::compose(parts), base_);
}

Ref<NSURL> NSURL::URLByAppendingPathComponent(const QString& component) const {
  const Ref<NSURL> appended = URLByAppendingPathComponentIsDirectory(component, false);
  if (!appended || !isFileURL() || component.endsWith(u'/')) return appended;
  if (!isDirectoryAt(appended->fileSystemRepresentation())) return appended;
  return URLByAppendingPathComponentIsDirectory(component, true);
}

Ref<NSURL> NSURL::URLByAppendingPathComponentIsDirectory(const QString& component, bool isDirectory) const {
  if (component.isNull()) return nullptr;
  QString path = parts_.path;
  QString encoded = NSURLParsing::percentEncode(component, Allowed::Path);
  if (path.isEmpty() && (parts_.hasAuthority || !parts_.scheme.isNull())) path = u"/"_qs;
  if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
  while (!path.isEmpty() && encoded.startsWith(u'/')) encoded.remove(0, 1);
  path += encoded;
  if (isDirectory && !path.endsWith(u'/')) path += u'/';
  return withRelativePath(path);
}

Ref<NSURL> NSURL::URLByDeletingLastPathComponent() const {
  const QString& path = parts_.path;
  // After an authority a path must start with "/" ("http://h../" would name host "h..").
  if (path.isEmpty()) return withRelativePath(parts_.hasAuthority ? u"/../"_qs : u"../"_qs);
  if (path == u"/") return withRelativePath(u"/../"_qs);
  const QString trimmed = path.endsWith(u'/') ? path.chopped(1) : path;
  const qsizetype slash = trimmed.lastIndexOf(u'/');
  const QString last = trimmed.mid(slash + 1);
  if (last == u".." || last == u".") return withRelativePath(trimmed + u"/../"_qs);
  if (slash < 0) return withRelativePath(u"./"_qs);
  return withRelativePath(trimmed.left(slash + 1));
}

Ref<NSURL> NSURL::URLByAppendingPathExtension(const QString& extension) const {
  if (extension.isNull()) return nullptr;
  const QString& path = parts_.path;
  const bool trailing = path.size() > 1 && path.endsWith(u'/');
  const QString trimmed = trailing ? path.chopped(1) : path;
  if (trimmed.isEmpty() || trimmed.endsWith(u'/')) return Ref<NSURL>(const_cast<NSURL*>(this));
  return withRelativePath(trimmed + u'.' + NSURLParsing::percentEncode(extension, Allowed::Path) +
                          (trailing ? u"/"_qs : u""_qs));
}

Ref<NSURL> NSURL::URLByDeletingPathExtension() const {
  const QString& path = parts_.path;
  const bool trailing = path.size() > 1 && path.endsWith(u'/');
  QString trimmed = trailing ? path.chopped(1) : path;
  const qsizetype slash = trimmed.lastIndexOf(u'/');
  const qsizetype dot = trimmed.lastIndexOf(u'.');
  if (dot <= slash + 1) return Ref<NSURL>(const_cast<NSURL*>(this));
  trimmed.truncate(dot);
  return withRelativePath(trimmed + (trailing ? u"/"_qs : u""_qs));
}

Ref<NSURL> NSURL::URLByStandardizingPath() const {
  if (!isFileURL()) return Ref<NSURL>(const_cast<NSURL*>(this));
  const QString decoded = NSURLParsing::percentDecode(absolute_.path);
  if (decoded.isEmpty()) return Ref<NSURL>(const_cast<NSURL*>(this));
  const QString standard = standardizePath(decoded);
  return fileURLWithPathIsDirectory(standard, standard.endsWith(u'/'));
}

Ref<NSURL> NSURL::URLByResolvingSymlinksInPath() const {
  if (!isFileURL()) return Ref<NSURL>(const_cast<NSURL*>(this));
  const QByteArray bytes = fileSystemRepresentation();
  if (bytes.isEmpty()) return Ref<NSURL>(const_cast<NSURL*>(this));
  std::error_code failure;
  const std::filesystem::path real = std::filesystem::canonical(bytes.toStdString(), failure);
  if (failure) return URLByStandardizingPath();
  const QString resolved = QFile::decodeName(QByteArray::fromStdString(real.string()));
  return fileURLWithPathIsDirectory(resolved, hasDirectoryPath() || isDirectoryAt(QFile::encodeName(resolved)));
}

Ref<NSURL> NSURL::standardizedURL() const {
  if (!parts_.path.startsWith(u'/')) return Ref<NSURL>(const_cast<NSURL*>(this));
  return withRelativePath(NSURLParsing::removeDotSegments(parts_.path));
}

// MARK: Resource values

Id NSURL::readResourceValue(const QString& key, Ref<NSError>* error, bool& failed) const {
  failed = true;
  if (!isFileURL()) {
    if (error) *error = unsupportedSchemeError(this);
    return nullptr;
  }
  const QByteArray bytes = fileSystemRepresentation();
  const QString filePath = QFile::decodeName(bytes);
  struct statx st;
  const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
  if (::statx(AT_FDCWD, bytes.constData(), AT_SYMLINK_NOFOLLOW, mask, &st) != 0) {
    const int e = errno;
    if (error) *error = fileError(e, this, filePath);
    return nullptr;
  }
  failed = false;
  const QString name = filePath == u"/" ? filePath : filePath.mid(filePath.lastIndexOf(u'/') + 1);
  if (key == NSURLNameKey || key == NSURLLocalizedNameKey) return Id(name);
  if (key == NSURLIsDirectoryKey) return NSNumber::numberWithBool(S_ISDIR(st.stx_mode));
  if (key == NSURLIsRegularFileKey) return NSNumber::numberWithBool(S_ISREG(st.stx_mode));
  if (key == NSURLIsSymbolicLinkKey) return NSNumber::numberWithBool(S_ISLNK(st.stx_mode));
  if (key == NSURLIsHiddenKey) return NSNumber::numberWithBool(name.startsWith(u'.') && name != u"/");
  if (key == NSURLIsReadableKey) return NSNumber::numberWithBool(::access(bytes.constData(), R_OK) == 0);
  if (key == NSURLIsWritableKey) return NSNumber::numberWithBool(::access(bytes.constData(), W_OK) == 0);
  if (key == NSURLIsUserImmutableKey) {
    return NSNumber::numberWithBool((st.stx_attributes_mask & STATX_ATTR_IMMUTABLE) &&
                                    (st.stx_attributes & STATX_ATTR_IMMUTABLE));
  }
  if (key == NSURLFileSizeKey) return S_ISREG(st.stx_mode) ? Id(NSNumber::numberWithUnsignedLongLong(st.stx_size)) : Id();
  if (key == NSURLContentModificationDateKey) return dateOf(st.stx_mtime);
  if (key == NSURLCreationDateKey) return (st.stx_mask & STATX_BTIME) ? Id(dateOf(st.stx_btime)) : Id();
  const uint64_t device = makedev(st.stx_dev_major, st.stx_dev_minor);
  if (key == NSURLVolumeIdentifierKey) return NSNumber::numberWithUnsignedLongLong(device);
  if (key == NSURLFileResourceIdentifierKey) {
    return NSArray::of({NSNumber::numberWithUnsignedLongLong(device), NSNumber::numberWithUnsignedLongLong(st.stx_ino)});
  }
  if (key == NSURLParentDirectoryURLKey) {
    return filePath == u"/" ? Id() : Id(fileURLWithPathIsDirectory(filePath.left(filePath.lastIndexOf(u'/') + 1), true));
  }
  return nullptr;  // a key this platform does not know: no value, no failure
}

bool NSURL::getResourceValueForKeyError(Id* value, const QString& key, Ref<NSError>* error) const {
  {
    std::lock_guard lock(cacheMutex_);
    const auto found = cache_.find(key);
    if (found != cache_.end()) {
      if (value) *value = found->second;
      return true;
    }
  }
  bool failed = false;
  const Id read = readResourceValue(key, error, failed);
  if (failed) return false;
  {
    std::lock_guard lock(cacheMutex_);
    cache_.emplace(key, read);
  }
  if (value) *value = read;
  return true;
}

Ref<NSDictionary> NSURL::resourceValuesForKeysError(const Ref<NSArray>& keys, Ref<NSError>* error) const {
  const Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
  for (uint64_t i = 0; keys && i < keys->count(); ++i) {
    const QString key = NS::description(keys->objectAtIndex(i));
    Id value;
    if (!getResourceValueForKeyError(&value, key, error)) return nullptr;
    if (value) values->setObjectForKey(value, Id(key));
  }
  return values;
}

void NSURL::removeCachedResourceValueForKey(const QString& key) const {
  std::lock_guard lock(cacheMutex_);
  cache_.erase(key);
}

void NSURL::removeAllCachedResourceValues() const {
  std::lock_guard lock(cacheMutex_);
  cache_.clear();
}

void NSURL::setTemporaryResourceValueForKey(const Id& value, const QString& key) const {
  std::lock_guard lock(cacheMutex_);
  cache_[key] = value;
}

bool NSURL::checkResourceIsReachableAndReturnError(Ref<NSError>* error) const {
  if (!isFileURL()) {
    if (error) *error = unsupportedSchemeError(this);
    return false;
  }
  const QByteArray bytes = fileSystemRepresentation();
  struct stat st;
  if (::lstat(bytes.constData(), &st) != 0) {
    const int e = errno;
    if (error) *error = fileError(e, this, QFile::decodeName(bytes));
    return false;
  }
  return true;
}

// MARK: NSObject

bool NSURL::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* url = dynamic_cast<const NSURL*>(other);
  return url && url->string_ == string_ && NS::isEqual(base_, url->base_);
}

uint64_t NSURL::hash() const { return qHash(string_, 0); }

QString NSURL::description() const {
  if (!base_) return string_;
  return string_ + u" -- "_qs + base_->description();
}
