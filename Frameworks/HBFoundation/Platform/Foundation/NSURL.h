// NSURL: a URL kept as the text it was made from plus an optional base URL, read by RFC 3986.
#pragma once

#include "HBFoundation/Platform/Foundation/NSURL-Internal.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <unordered_map>

class HBUserCredentials;
class NSArray;
class NSDictionary;
class NSError;
class NSIndexPath;
class NSNumber;

// Resource keys that getResourceValueForKeyError reads from the file system.
HB_STRING_CONSTANT(NSURLNameKey, "NSURLNameKey");                        // NSString: the file name
HB_STRING_CONSTANT(NSURLLocalizedNameKey, "NSURLLocalizedNameKey");      // NSString: the name shown
HB_STRING_CONSTANT(NSURLIsDirectoryKey, "NSURLIsDirectoryKey");          // NSNumber (bool)
HB_STRING_CONSTANT(NSURLIsRegularFileKey, "NSURLIsRegularFileKey");      // NSNumber (bool)
HB_STRING_CONSTANT(NSURLIsSymbolicLinkKey, "NSURLIsSymbolicLinkKey");    // NSNumber (bool)
HB_STRING_CONSTANT(NSURLIsHiddenKey, "NSURLIsHiddenKey");                // NSNumber (bool): name starts with "."
HB_STRING_CONSTANT(NSURLIsReadableKey, "NSURLIsReadableKey");            // NSNumber (bool): access(R_OK)
HB_STRING_CONSTANT(NSURLIsWritableKey, "NSURLIsWritableKey");            // NSNumber (bool): access(W_OK)
HB_STRING_CONSTANT(NSURLIsUserImmutableKey, "NSURLIsUserImmutableKey");  // NSNumber (bool): the immutable attribute
HB_STRING_CONSTANT(NSURLFileSizeKey, "NSURLFileSizeKey");                // NSNumber: bytes; nil for non-regular files
HB_STRING_CONSTANT(NSURLContentModificationDateKey, "NSURLContentModificationDateKey");  // NSDate
HB_STRING_CONSTANT(NSURLCreationDateKey, "NSURLCreationDateKey");        // NSDate: birth time, else nil
HB_STRING_CONSTANT(NSURLVolumeIdentifierKey, "NSURLVolumeIdentifierKey");  // NSNumber: the device number
HB_STRING_CONSTANT(NSURLFileResourceIdentifierKey, "NSURLFileResourceIdentifierKey");  // NSArray [device, inode]
HB_STRING_CONSTANT(NSURLParentDirectoryURLKey, "NSURLParentDirectoryURLKey");  // NSURL of the folder

// An immutable URL; any thread may share one. The text is kept exactly as given and read by
// RFC 3986: nothing is normalised, escapes stay as written in absoluteString, query and
// fragment; path, host and user come decoded, except that "%2F" in a path stays escaped.
// Accessors other than relativeString/relativePath answer for the URL resolved against its
// base. A directory URL is one whose path ends in "/". Equality and hash go by the text and
// the base (so "http://a/b" and "http://a/b/../b" differ).
// Resource values are read on first use and cached in the URL object until
// removeAllCachedResourceValues; the cache is guarded, the file system is not locked.
// Unlike the platform, text with characters outside the URL alphabet gives nil rather than
// being escaped: callers escape what they build (NSURLComponents does).
class NSURL : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSURL, NSObject)
public:
  static Ref<NSURL> URLWithString(const QString& string);  // nil for null, "" or invalid text
  // A string with a scheme ignores the base; the base is kept otherwise.
  static Ref<NSURL> URLWithStringRelativeToURL(const QString& string, const Ref<NSURL>& base);
  // A relative path is taken relative to the current directory (kept as base URL, as the
  // platform does). Without isDirectory the file system decides whether a "/" is appended.
  static Ref<NSURL> fileURLWithPath(const QString& path);
  static Ref<NSURL> fileURLWithPathIsDirectory(const QString& path, bool isDirectory);
  // Components joined with "/" ("/" as first component makes the path absolute).
  static Ref<NSURL> fileURLWithPathComponents(const Ref<NSArray>& components);

  Ref<NSURL> initWithString(const QString& string);
  Ref<NSURL> initWithStringRelativeToURL(const QString& string, const Ref<NSURL>& base);
  Ref<NSURL> initFileURLWithPath(const QString& path);
  Ref<NSURL> initFileURLWithPathIsDirectory(const QString& path, bool isDirectory);

  // MARK: Text and parts
  QString absoluteString() const { return absoluteString_; }
  Ref<NSURL> absoluteURL() const;     // the receiver when it has no base
  Ref<NSURL> baseURL() const { return base_; }
  QString relativeString() const { return string_; }
  QString relativePath() const;       // the path of the text itself, decoded
  QString scheme() const { return absolute_.scheme; }  // as written, case kept
  QString user() const;               // decoded
  QString password() const;           // as written: escapes are not removed (platform behaviour)
  QString host() const;               // decoded, brackets of an IPv6 address removed; nil when empty
  Ref<NSNumber> port() const;         // nil when absent or empty
  QString path() const;               // decoded ("%2F" kept); trailing "/" dropped except for "/"
  QString query() const { return absolute_.query; }        // as written, without "?"
  QString fragment() const { return absolute_.fragment; }  // as written, without "#"
  QString resourceSpecifier() const;  // everything after "scheme:"
  QString lastPathComponent() const;  // "" for an empty path, "/" for the root
  QString pathExtension() const;      // "" when the last component has none (".profile" has none)
  Ref<NSArray> pathComponents() const;  // "/" first for an absolute path; nil for an empty path
  bool isFileURL() const;             // scheme "file" in any case
  bool hasDirectoryPath() const;      // the resolved path ends in "/"
  // The path as bytes for the file system (UTF-8, every escape removed); empty for a URL that
  // is not a file URL.
  QByteArray fileSystemRepresentation() const;

  // MARK: Derived URLs
  // The new URL keeps the receiver's base; only the path of its text changes. The component is
  // escaped for a path ("/" stays a separator). Without isDirectory a file URL asks the file
  // system whether the result is a directory.
  Ref<NSURL> URLByAppendingPathComponent(const QString& component) const;
  Ref<NSURL> URLByAppendingPathComponentIsDirectory(const QString& component, bool isDirectory) const;
  Ref<NSURL> URLByDeletingLastPathComponent() const;  // "/a/b" → "/a/"; "/" → "/../"; "a" → "./"
  Ref<NSURL> URLByAppendingPathExtension(const QString& extension) const;  // trailing "/" kept
  Ref<NSURL> URLByDeletingPathExtension() const;
  // File URLs only (others come back unchanged): "." and ".." segments and repeated slashes
  // removed lexically; the result is absolute and keeps a trailing "/".
  Ref<NSURL> URLByStandardizingPath() const;
  // File URLs only: the real path when the file exists, else the standardised path.
  Ref<NSURL> URLByResolvingSymlinksInPath() const;
  Ref<NSURL> standardizedURL() const;  // dot segments removed from the path of any URL

  // MARK: Resource values
  // true and *value (nil for an unknown key or a value that does not apply) when the file
  // could be read; false and *error (NSCocoaErrorDomain 260 for a missing file, 257 for no
  // permission, 262 for a URL that is not a file URL) otherwise.
  bool getResourceValueForKeyError(Id* value, const QString& key, Ref<NSError>* error) const;
  Ref<NSDictionary> resourceValuesForKeysError(const Ref<NSArray>& keys, Ref<NSError>* error) const;
  void removeCachedResourceValueForKey(const QString& key) const;
  void removeAllCachedResourceValues() const;
  // Stored in the cache only; read back until the cache is cleared.
  void setTemporaryResourceValueForKey(const Id& value, const QString& key) const;
  // true when a file URL names an existing item; else false and NSCocoaErrorDomain 260 / 262.
  bool checkResourceIsReachableAndReturnError(Ref<NSError>* error) const;
  // There are no security-scoped URLs here: starting access never starts anything.
  bool startAccessingSecurityScopedResource() const { return false; }
  void stopAccessingSecurityScopedResource() const {}

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // The text; "text -- base description" for a URL with a base.
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<NSURL*>(this)); }

  // MARK: NSURL(HBExtensions)
  // Defined in HBFoundation/Extensions/NSURL-HBExtensions*.cpp.

  // Building: "scheme://", user and password escaped for their parts then "@", the host
  // (IPv6 in brackets) escaped, ":port" (only with a host), "/" and the escaped path, "?" and
  // the query as given. nil when the text is refused. The rebuilding operations take the
  // receiver's parts (path without its trailing slash); those marked "keeps original" give a
  // file URL's result the receiver's original URL.
  static Ref<NSURL> URLWithSchemeUserPasswordHostPortPathQuery(const QString& scheme, const QString& user,
                                                               const QString& password, const QString& host,
                                                               const Ref<NSNumber>& port, const QString& path,
                                                               const QString& query);
  QString passwordWithoutEscapes() const;
  Ref<NSURL> URLWithoutCredentials();           // keeps original
  Ref<NSURL> URLWithoutCredentialsAndQuery();   // keeps original
  Ref<NSURL> URLWithoutQuery();                 // keeps original
  Ref<NSURL> URLWithoutPath() const;
  Ref<NSURL> URLWithUsernamePassword(const QString& username, const QString& password);  // keeps original
  Ref<NSURL> URLWithPath(const QString& path) const;
  Ref<NSURL> URLWithoutPort();                  // keeps original
  Ref<NSURL> URLByAppendingString(const QString& string) const;  // to the absolute string
  Ref<NSURL> URLByAppendingStringToPath(const QString& string) const;
  Ref<NSURL> URLByAppendingResourceForkSpecifier() const;
  Ref<HBUserCredentials> credentials() const;
  bool hasTrailingSlash() const;
  Ref<NSURL> URLByAppendingTrailingSlash() const;
  Ref<NSURL> URLByDeletingTrailingSlash() const;
  Ref<NSURL> URLByLowercasingPath() const;
  // Symbolic links of the existing part of the path resolved, the missing tail kept.
  Ref<NSURL> URLByReallyStandardizingPath() const;
  QString pathWithoutStrippingTrailingSlash() const;  // the resolved path, every escape removed
  QString lastPathComponentWithoutExtension() const;  // nil when there is no component

  // Comparing and relating.
  bool targetsSameResourceAsURL(const Ref<NSURL>& other) const;
  // false and *error when either volume cannot be read; else true and *isOnSameVolume.
  bool getIsOnSameVolumeAsURLError(bool* isOnSameVolume, const Ref<NSURL>& url, Ref<NSError>* error) const;
  bool isHostEqualToHost(const QString& host) const;  // a missing host counts as "localhost"
  Ref<NSURL> relativeURLToURL(const Ref<NSURL>& other);  // other itself unless host, scheme, port agree
  NSComparisonResult compare(const Id& other) override;  // by absolute strings; other an NSURL
  bool hasURLPrefix(const Ref<NSURL>& prefix) const;
  // A plain text prefix test of the standardised paths ("/a/b" is a prefix of "/a/bc"); the
  // suffix loses one leading "/".
  bool hasURLPrefixReturningSuffix(const Ref<NSURL>& prefix, QString* suffix) const;

  // Host names (Punycode, RFC 3492, on UTF-16 units) and queries.
  static QString IDNEncodedHostname(const QString& host);
  static QString IDNDecodedHostname(const QString& host);
  static QString _punycodeEncode(const QString& label);  // "xn--…"; the label itself when ASCII or too long
  static QString _punycodeDecode(const QString& label);  // the label itself unless a valid "xn--" label
  // Keys and values without escapes; NSNull for a part without exactly one "=".
  Ref<NSDictionary> queryParameters() const;

  // Files and locations.
  Ref<NSNumber> fileSystemNode() const;  // the inode; nil (logged) when it cannot be read
  Ref<NSNumber> fileSystemNodeReturningError(Ref<NSError>* error) const;
  Ref<NSURL> hb_originalURL();  // the receiver when none was set
  void setHb_originalURL(const Ref<NSURL>& url);
  void accessSecurityScopedResourceUsingBlock(HB::FunctionRef<void(const Ref<NSURL>&, bool)> block);
  bool isFileWritable() const;
  // The folder of the name in the temporary directory, created. An existing item is removed
  // first only with replaceExisting; a name holding "/" or ".." is refused (HBErrorDomain 41).
  static Ref<NSURL> directoryURLInTemporaryDirectoryUsingNameReplaceExistingError(const QString& name,
                                                                                 bool replaceExisting,
                                                                                 Ref<NSError>* error);
  static Ref<NSURL> directoryURLUniqueInTemporaryDirectoryWithError(Ref<NSError>* error);
  bool isInTemporaryFolder() const;
  bool isAccessibleFromSandbox() const;
  bool isAccessibleFromSandboxIfRequested();
  bool isInTrash() const;
  Id nonCriticalResourceValueForKey(const QString& key) const;  // nil (logged) on failure
  static Ref<NSURL> iCloudDriveURL();
  bool isIniCloudDrive() const;
  bool isInDropbox() const;
  static Ref<NSURL> realHomeDirectory();  // from the user database, not $HOME
  static Ref<NSURL> unsandboxedLibraryFolder();
  bool isContainedInHomeDirectory() const;
  // Library folders as an unsandboxed process sees them: the user's "~/Library" (whose parent,
  // the home, is the application container), the local "/Library" and "/Library/Caches".
  bool isInApplicationContainer() const;
  bool isInUserLibrary() const;
  bool isInLocalLibrary() const;
  bool isInLocalCache() const;
  bool canBeReturnedToUser() const;
  QString localizedFileName() const;
  QString documentDisplayName() const;
  Ref<NSArray> displayablePathComponents() const;
  Ref<NSArray> fileURLPathComponentsRespectingHomeDirectory() const;

  // MARK: NSURL(NSURLPathUtilitiesDebug)
  // Defined in HBFoundation/Extensions/NSURL-NSURLPathUtilitiesDebug.cpp.
  Ref<NSArray> describeDirectoryContents() const;
  Ref<NSArray> describeDirectoryContentsOfParent() const;
  Ref<NSArray> describeDirectoryContentsRecursive() const;
  Ref<NSArray> describeDirectoryContentsRecursiveAtIndexPath(const Ref<NSIndexPath>& indexPath) const;

protected:
  NSURL() = default;

private:
  bool setString(const QString& string, const Ref<NSURL>& base);
  // A copy with the text's path replaced (escaped path text), base kept.
  Ref<NSURL> withRelativePath(const QString& encodedPath) const;
  Id readResourceValue(const QString& key, Ref<NSError>* error, bool& failed) const;

  QString string_;                  // as given
  Ref<NSURL> base_;                 // nil for an absolute URL
  NSURLParsing::Parts parts_;       // of string_
  NSURLParsing::Parts absolute_;    // parts_ resolved against the base
  QString absoluteString_;
  mutable std::mutex cacheMutex_;   // guards cache_
  mutable std::unordered_map<QString, Id> cache_;
};
