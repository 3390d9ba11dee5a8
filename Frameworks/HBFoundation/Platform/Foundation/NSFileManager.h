// NSFileManager: the platform's file manager: existence, folders, copies, moves, links,
// removal, listing, attributes and standard folders, with the platform's errors.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class NSArray;
class NSDate;
class NSDictionary;
class NSError;
class NSMutableArray;
class NSNumber;
class NSSet;
class NSURL;

// The blocks of the retried file operations (NSFileManager(HBExtensions)): the perform block
// gets the attempt number (0 first) and answers success, setting the error on failure; the
// filter answers HBRobustlyPerformTreatAsSuccess, HBRobustlyPerformGiveUp or anything else
// (no decision).
using HBRobustlyPerformBlock = HB::FunctionRef<bool(uint64_t attempt, Ref<NSError>* error)>;
using HBRobustlyPerformErrorFilter = HB::FunctionRef<int(const Ref<NSError>& error)>;
using HBRobustlyPerformCleanup = HB::FunctionRef<void()>;
using HBFileNameValidator = HB::FunctionRef<bool(const QString& name)>;  // true: the name may be used

// Keys and values of the attribute dictionaries.
HB_STRING_CONSTANT(NSFileType, "NSFileType");
HB_STRING_CONSTANT(NSFileTypeDirectory, "NSFileTypeDirectory");
HB_STRING_CONSTANT(NSFileTypeRegular, "NSFileTypeRegular");
HB_STRING_CONSTANT(NSFileTypeSymbolicLink, "NSFileTypeSymbolicLink");
HB_STRING_CONSTANT(NSFileTypeSocket, "NSFileTypeSocket");
HB_STRING_CONSTANT(NSFileTypeCharacterSpecial, "NSFileTypeCharacterSpecial");
HB_STRING_CONSTANT(NSFileTypeBlockSpecial, "NSFileTypeBlockSpecial");
HB_STRING_CONSTANT(NSFileTypeUnknown, "NSFileTypeUnknown");
HB_STRING_CONSTANT(NSFileSize, "NSFileSize");                            // unsigned number
HB_STRING_CONSTANT(NSFileModificationDate, "NSFileModificationDate");    // NSDate
HB_STRING_CONSTANT(NSFileCreationDate, "NSFileCreationDate");            // NSDate, when the file system knows it
HB_STRING_CONSTANT(NSFilePosixPermissions, "NSFilePosixPermissions");    // number, the 07777 bits
HB_STRING_CONSTANT(NSFileReferenceCount, "NSFileReferenceCount");
HB_STRING_CONSTANT(NSFileOwnerAccountID, "NSFileOwnerAccountID");
HB_STRING_CONSTANT(NSFileGroupOwnerAccountID, "NSFileGroupOwnerAccountID");
HB_STRING_CONSTANT(NSFileSystemNumber, "NSFileSystemNumber");
HB_STRING_CONSTANT(NSFileSystemFileNumber, "NSFileSystemFileNumber");
HB_STRING_CONSTANT(NSFileExtensionHidden, "NSFileExtensionHidden");      // boolean number

// The platform's standard folders (NSSearchPathDirectory) and domains.
enum NSSearchPathDirectory : uint64_t {
  NSLibraryDirectory = 5,
  NSDocumentDirectory = 9,
  NSDesktopDirectory = 12,
  NSCachesDirectory = 13,
  NSApplicationSupportDirectory = 14,
  NSDownloadsDirectory = 15,
  NSItemReplacementDirectory = 99,
  NSTrashDirectory = 102,
};

enum NSSearchPathDomainMask : uint64_t {
  NSUserDomainMask = 1,
  NSLocalDomainMask = 2,
  NSNetworkDomainMask = 4,
  NSSystemDomainMask = 8,
  NSAllDomainsMask = 0x0ffff,
};
HB_OPTIONS_OPERATORS(NSSearchPathDomainMask)

enum NSDirectoryEnumerationOptions : uint64_t {
  NSDirectoryEnumerationSkipsSubdirectoryDescendants = 1,
  NSDirectoryEnumerationSkipsPackageDescendants = 2,
  NSDirectoryEnumerationSkipsHiddenFiles = 4,
};
HB_OPTIONS_OPERATORS(NSDirectoryEnumerationOptions)

enum NSFileManagerItemReplacementOptions : uint64_t {
  NSFileManagerItemReplacementUsingNewMetadataOnly = 1,
  NSFileManagerItemReplacementWithoutDeletingBackupItem = 2,
};
HB_OPTIONS_OPERATORS(NSFileManagerItemReplacementOptions)

// Operations on paths, run synchronously on the calling thread; any thread, no state of its
// own. Failures are errors of NSCocoaErrorDomain with the platform's codes (4 no such file
// for writes, 260 for reads, 516 file exists, 513 and 257 no permission, 640 out of space,
// 512 and 256 any other), the path under NSFilePathErrorKey and the POSIX error under
// NSUnderlyingErrorKey, so callers can test the errno. Departures from the platform, where
// Linux has no counterpart: directory listings are sorted by name (the platform's order is
// unspecified); NSFileExtensionHidden is accepted and has no effect; copies take the
// permissions, dates and "user." extended attributes of the source.
class NSFileManager : public NSObject {
  HB_OBJECT(NSFileManager, NSObject)
public:
  static Ref<NSFileManager> defaultManager();  // the process-wide manager
  Ref<NSFileManager> init();

  // MARK: Existence
  // fileExistsAtPath follows symbolic links, so a dangling link does not exist.
  bool fileExistsAtPath(const QString& path) const;
  bool fileExistsAtPathIsDirectory(const QString& path, bool* isDirectory) const;  // isDirectory may be nullptr
  bool isReadableFileAtPath(const QString& path) const;
  bool isWritableFileAtPath(const QString& path) const;

  // MARK: Creating
  // Without intermediate folders a missing parent fails with code 4 and an existing item
  // with 516; with them an existing folder is success and an existing file fails with 516.
  // The attributes (see setAttributesOfItemAtPathError) go to every folder made.
  bool createDirectoryAtPathWithIntermediateDirectoriesAttributesError(const QString& path, bool intermediates,
                                                                      const Ref<NSDictionary>& attributes,
                                                                      Ref<NSError>* error);
  // Creates or truncates the file; false on failure (the platform gives no error).
  bool createFileAtPathContentsAttributes(const QString& path, const QByteArray& contents,
                                          const Ref<NSDictionary>& attributes);
  bool createSymbolicLinkAtPathWithDestinationPathError(const QString& path, const QString& destination,
                                                        Ref<NSError>* error);
  QString destinationOfSymbolicLinkAtPathError(const QString& path, Ref<NSError>* error);  // nil on failure

  // MARK: Copying, moving, linking, removing
  // Copy and move never replace an existing destination (516). A folder is copied with its
  // whole tree, a symbolic link as a link; a failed copy leaves nothing at the destination.
  bool copyItemAtPathToPathError(const QString& source, const QString& destination, Ref<NSError>* error);
  // Across file systems a move copies, then removes the source.
  bool moveItemAtPathToPathError(const QString& source, const QString& destination, Ref<NSError>* error);
  bool linkItemAtPathToPathError(const QString& source, const QString& destination, Ref<NSError>* error);  // hard link
  // A folder goes with everything in it; a symbolic link is removed, not what it points to.
  bool removeItemAtPathError(const QString& path, Ref<NSError>* error);
  // Into the desktop's trash (freedesktop.org layout); *resultingPath (may be nullptr) is
  // the item's path in the trash.
  bool trashItemAtPathResultingItemPathError(const QString& path, QString* resultingPath, Ref<NSError>* error);
  // Puts the new item at the original's path in one step (renameat2 with RENAME_EXCHANGE,
  // else rename) and consumes the new item. With a backup name (one file name, no "/"), the
  // original stays beside as that name, and is removed on success unless
  // NSFileManagerItemReplacementWithoutDeletingBackupItem; a missing original is simply
  // replaced. *resultingPath (may be nullptr) is the original's path. The path form of the
  // platform's replaceItemAtURL:….
  bool replaceItemAtPathWithItemAtPathBackupItemNameOptionsResultingItemPathError(
      const QString& originalPath, const QString& newItemPath, const QString& backupItemName,
      NSFileManagerItemReplacementOptions options, QString* resultingPath, Ref<NSError>* error);

  // MARK: Listing
  // Entry names of the folder, sorted, hidden ones included; nil with the error on failure.
  Ref<NSArray> contentsOfDirectoryAtPathError(const QString& path, Ref<NSError>* error);
  // Paths relative to the folder of everything below it, a folder before its contents, each
  // level sorted; symbolic links are not followed. nil with the first error.
  Ref<NSArray> subpathsOfDirectoryAtPathError(const QString& path, Ref<NSError>* error);
  // The same walk with a block: (relative path, is a folder, skip this folder's contents,
  // stop). false with the error of a folder that cannot be listed; stopping is success.
  bool enumerateSubpathsOfDirectoryAtPathErrorUsingBlock(
      const QString& path, Ref<NSError>* error,
      HB::FunctionRef<void(const QString& relativePath, bool isDirectory, bool& skipDescendants, bool& stop)> block);

  // MARK: Attributes
  // Of the item itself (a link is not followed); nil with the error on failure.
  Ref<NSDictionary> attributesOfItemAtPathError(const QString& path, Ref<NSError>* error);
  // Applies NSFilePosixPermissions, NSFileModificationDate, NSFileOwnerAccountID and
  // NSFileGroupOwnerAccountID; other keys are ignored. Stops at the first failure.
  bool setAttributesOfItemAtPathError(const Ref<NSDictionary>& attributes, const QString& path, Ref<NSError>* error);

  // MARK: The same on file URLs
  // Each takes the URL's path; a URL that is not a file URL fails with NSCocoaErrorDomain 262
  // (reading) or 518 (writing).
  bool createDirectoryAtURLWithIntermediateDirectoriesAttributesError(const Ref<NSURL>& url, bool intermediates,
                                                                     const Ref<NSDictionary>& attributes,
                                                                     Ref<NSError>* error);
  bool copyItemAtURLToURLError(const Ref<NSURL>& source, const Ref<NSURL>& destination, Ref<NSError>* error);
  bool moveItemAtURLToURLError(const Ref<NSURL>& source, const Ref<NSURL>& destination, Ref<NSError>* error);
  bool linkItemAtURLToURLError(const Ref<NSURL>& source, const Ref<NSURL>& destination, Ref<NSError>* error);
  bool removeItemAtURLError(const Ref<NSURL>& url, Ref<NSError>* error);
  bool trashItemAtURLResultingItemURLError(const Ref<NSURL>& url, Ref<NSURL>* resultingURL, Ref<NSError>* error);
  bool replaceItemAtURLWithItemAtURLBackupItemNameOptionsResultingItemURLError(
      const Ref<NSURL>& originalURL, const Ref<NSURL>& newItemURL, const QString& backupItemName,
      NSFileManagerItemReplacementOptions options, Ref<NSURL>* resultingURL, Ref<NSError>* error);
  // URLs folder/entry of the entries, sorted by name; the keys are not prefetched (values are
  // read when asked); NSDirectoryEnumerationSkipsHiddenFiles leaves out names starting with ".".
  Ref<NSArray> contentsOfDirectoryAtURLIncludingPropertiesForKeysOptionsError(const Ref<NSURL>& url,
                                                                              const Ref<NSArray>& keys,
                                                                              NSDirectoryEnumerationOptions options,
                                                                              Ref<NSError>* error);
  // The user domain's folder (see NSSearchPathForDirectoriesInDomains), made when asked to;
  // NSItemReplacementDirectory gives a new private folder beside the appropriate URL's item,
  // on the same file system, for writing a replacement before replaceItemAtURL….
  Ref<NSURL> URLForDirectoryInDomainAppropriateForURLCreateError(NSSearchPathDirectory directory,
                                                                 NSSearchPathDomainMask domain,
                                                                 const Ref<NSURL>& appropriateURL, bool create,
                                                                 Ref<NSError>* error);
  Ref<NSArray> URLsForDirectoryInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domains);
  Ref<NSURL> temporaryDirectory();  // NSTemporaryDirectory() as a folder URL

  // MARK: Platform-layer helpers
  // The error this class reports for an errno of an operation on the path: reading picks the
  // read codes (260, 257, 256), else the write codes (4, 516, 513, 640, 642, 514, 512).
  static Ref<NSError> fileErrorWithPOSIXCodePathReading(int errorNumber, const QString& path, bool reading);
  // NSPOSIXErrorDomain with the errno and the system's text for it.
  static Ref<NSError> posixErrorWithCode(int errorNumber);
  // Whether the name stands for one entry inside a folder: not empty, not "." or "..", no
  // "/" and no NUL. Paths joined from names that fail this could leave their folder.
  static bool isPlainFileName(const QString& name);
  // The path of a file URL; for anything else (nil included) a null string and the error
  // 262 (reading) or 518 (writing).
  static QString filePathOfURLReadingError(const Ref<NSURL>& url, bool reading, Ref<NSError>* error);

  // MARK: NSFileManager(HBExtensions)
  // Defined in HBFoundation/Extensions/NSFileManager-HBExtensions.cpp, with its constants in
  // NSFileManager-HBExtensions.h. Each operation comes on paths (the implementation) and on
  // file URLs (further down, forwarding to the path form).

  // Free names: a name that collides gets " 02", " 03" … before its extension.
  QString uniqueNameForFileAvoidingNames(const QString& path, const Ref<NSSet>& avoidedNames);
  QString uniqueNameForFile(const QString& path);
  static QString arbitratedFileNameForFilenameNameValidator(const QString& name, HBFileNameValidator validator);

  // Searches.
  Ref<NSArray> filesStartingWithPath(const QString& path);  // full paths; empty when unlistable
  // Paths of the items of that name in the folder and below (a walk of the folder: Linux has
  // no search index); empty for nil arguments or an unlistable folder.
  Ref<NSArray> filesWithNameInDirectory(const QString& name, const QString& folder);
  Ref<NSArray> filesWithPrefixInDirectory(const QString& prefix, const QString& folder);  // names; nil when unlistable
  // Paths of the items below the search scopes (folder paths or file URLs) that match the
  // metadata query text ("kMDItemFSName == \"*.txt\"c && kMDItemFSSize > 100"). Linux has no
  // search index, so each scope is walked and the query runs as a predicate over the item's
  // attributes: kMDItemFSName, kMDItemDisplayName, kMDItemPath, kMDItemContentType,
  // kMDItemFSSize, kMDItemFSContentChangeDate, kMDItemFSCreationDate, kMDItemLastUsedDate.
  // Empty when an argument is nil or the query text cannot be read.
  Ref<NSArray> filesWithQueryStringInDirectories(const QString& query, const Ref<NSArray>& scopes);
  // When the item was last used: its access time (Linux keeps no separate last-used date);
  // nil for a missing item or a URL that is not a file URL.
  static Ref<NSDate> lastUsedDateForItemAtURL(const Ref<NSURL>& url);
  Ref<NSArray> filesWithSuffixInDirectory(const QString& suffix, const QString& folder);  // names; nil when unlistable
  // Paths folder/entry of the entries whose file type conforms to one of the identifiers
  // (all when the list is nil or empty); nil when the folder cannot be listed.
  Ref<NSArray> filesWithDocumentTypesInDirectoryIncludingSubDirectories(const Ref<NSArray>& typeIdentifiers,
                                                                        const QString& folder, bool subfolders);

  // Extended attributes: names and text values UTF-8; writes create or replace.
  Ref<NSDictionary> extendedAttributesForItemAtPathFollowSymbolicLinks(const QString& path, bool follow);
  QString extendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(const QString& key, const QString& path,
                                                                       bool follow);  // nil: missing or empty
  void setExtendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(const QString& value, const QString& key,
                                                                       const QString& path, bool follow);
  // *data becomes the value, or a null QByteArray when the attribute is missing or empty.
  bool getExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError(QByteArray* data, const QString& key,
                                                                           const QString& path, bool follow,
                                                                           Ref<NSError>* error);
  // A null QByteArray removes the attribute (a missing one counts as removed).
  bool setExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError(const QByteArray& data,
                                                                           const QString& key, const QString& path,
                                                                           bool follow, Ref<NSError>* error);

  // POSIX permissions.
  bool setDefaultPermissionsForItemAtPathError(const QString& path, Ref<NSError>* error);
  bool ensurePosixPermissionsAreOnOffForItemAtPathError(uint32_t on, uint32_t off, const QString& path,
                                                        Ref<NSError>* error);
  bool ensurePosixPermissionsForSubtreeAtPathAreOnForFilesOffForFileOnForDirectoriesOffForDirectoriesError(
      const QString& path, uint32_t onForFiles, uint32_t offForFiles, uint32_t onForDirectories,
      uint32_t offForDirectories, Ref<NSError>* error);
  void hideFileExtensionAtPath(bool hide, const QString& path);

  // Folders.
  bool hb_createDirectoryAtPathWithIntermediateDirectoriesAttributesError(const QString& path, bool intermediates,
                                                                         const Ref<NSDictionary>& attributes,
                                                                         Ref<NSError>* error);
  static Ref<NSError> notADirectoryErrorWithUnderlyingErrorDescription(const Ref<NSError>& underlyingError,
                                                                       const QString& description);
  Ref<NSError> mapDirectoryCreationErrorAtPath(const Ref<NSError>& error, const QString& path);
  // The process's temporary folder, NSTemporaryDirectory()/<process name>-<user id>, made on
  // every call (owner only); asserts when it cannot be made or belongs to someone else.
  QString temporaryDirectoryPath();
  Ref<NSNumber> isEmptyDirectoryAtPathError(const QString& path, Ref<NSError>* error);
  bool moveItemsInDirectoryToDirectoryError(const QString& source, const QString& target, Ref<NSError>* error);
  bool removeAllItemsInDirectoryError(const QString& path, Ref<NSError>* error);
  bool removeItemIfExistsAtPathError(const QString& path, Ref<NSError>* error);
  bool linkOrCopyItemAtPathToPathError(const QString& source, const QString& destination, Ref<NSError>* error);
  bool linkOrCopySingleItemAtPathToPathIsDirectoryError(const QString& source, const QString& destination,
                                                        bool* isDirectory, Ref<NSError>* error);

  // Retried operations.
  static bool robustlyPerformErrorFilterCleanupError(HBRobustlyPerformBlock perform,
                                                     HBRobustlyPerformErrorFilter filter,
                                                     HBRobustlyPerformCleanup cleanup, Ref<NSError>* error);
  bool robustlyCopyItemAtPathToPathErrorFilterError(const QString& source, const QString& destination,
                                                    HBRobustlyPerformErrorFilter filter, Ref<NSError>* error);
  bool robustlyMoveItemAtPathToPathErrorFilterError(const QString& source, const QString& destination,
                                                    HBRobustlyPerformErrorFilter filter, Ref<NSError>* error);
  bool robustlyRemoveItemAtPathErrorFilterError(const QString& path, HBRobustlyPerformErrorFilter filter,
                                                Ref<NSError>* error);

  // Sizes: a file's size, or the sum over a folder's tree; INT64_MAX with the error.
  uint64_t totalFileSizeForPathError(const QString& path, Ref<NSError>* error);

  // Registers a watch for attribute changes of the item; false with a POSIX error.
  bool requestFSEventsForPathError(const QString& path, Ref<NSError>* error);

  // The same on file URLs, as the system calls them. A URL that is not a file URL fails as
  // in the platform part (262 or 518); the operations without an error answer nil or false.
  Ref<NSURL> URLByUniquingFileURL(const Ref<NSURL>& url);
  Ref<NSURL> URLByUniquingFileURLAvoidingNames(const Ref<NSURL>& url, const Ref<NSSet>& avoidedNames);
  Ref<NSArray> fileURLsWithDocumentTypesInDirectoryIncludingSubDirectories(const Ref<NSArray>& typeIdentifiers,
                                                                          const Ref<NSURL>& folder, bool subfolders);
  Ref<NSDictionary> extendedAttributesForItemAtURLFollowSymbolicLinks(const Ref<NSURL>& url, bool follow);
  QString extendedAttributeValueForKeyForItemAtURLFollowSymbolicLinks(const QString& key, const Ref<NSURL>& url,
                                                                      bool follow);
  void setExtendedAttributeValueForKeyForItemAtURLFollowSymbolicLinks(const QString& value, const QString& key,
                                                                      const Ref<NSURL>& url, bool follow);
  bool getExtendedAttributeDataForKeyForItemAtURLFollowSymbolicLinksError(QByteArray* data, const QString& key,
                                                                          const Ref<NSURL>& url, bool follow,
                                                                          Ref<NSError>* error);
  bool setExtendedAttributeDataForKeyForItemAtURLFollowSymbolicLinksError(const QByteArray& data, const QString& key,
                                                                          const Ref<NSURL>& url, bool follow,
                                                                          Ref<NSError>* error);
  bool setDefaultPermissionsForItemAtURLError(const Ref<NSURL>& url, Ref<NSError>* error);
  bool ensurePosixPermissionsAreOnOffForItemAtURLError(uint32_t on, uint32_t off, const Ref<NSURL>& url,
                                                       Ref<NSError>* error);
  bool ensurePosixPermissionsForSubtreeAtURLAreOnForFilesOffForFileOnForDirectoriesOffForDirectoriesError(
      const Ref<NSURL>& url, uint32_t onForFiles, uint32_t offForFiles, uint32_t onForDirectories,
      uint32_t offForDirectories, Ref<NSError>* error);
  bool hb_createDirectoryAtURLWithIntermediateDirectoriesAttributesError(const Ref<NSURL>& url, bool intermediates,
                                                                        const Ref<NSDictionary>& attributes,
                                                                        Ref<NSError>* error);
  Ref<NSError> mapDirectoryCreationErrorAtURL(const Ref<NSError>& error, const Ref<NSURL>& url);
  Ref<NSURL> temporaryDirectoryURL();
  Ref<NSNumber> isEmptyDirectoryAtURLError(const Ref<NSURL>& url, Ref<NSError>* error);
  bool removeItemIfExistsAtURLError(const Ref<NSURL>& url, Ref<NSError>* error);
  bool linkOrCopyItemAtURLToURLError(const Ref<NSURL>& source, const Ref<NSURL>& destination, Ref<NSError>* error);
  bool linkOrCopySingleItemAtURLToURLIsDirectoryError(const Ref<NSURL>& source, const Ref<NSURL>& destination,
                                                      bool* isDirectory, Ref<NSError>* error);
  bool robustlyCopyItemAtURLToURLErrorFilterError(const Ref<NSURL>& source, const Ref<NSURL>& destination,
                                                  HBRobustlyPerformErrorFilter filter, Ref<NSError>* error);
  bool robustlyMoveItemAtURLToURLErrorFilterError(const Ref<NSURL>& source, const Ref<NSURL>& destination,
                                                  HBRobustlyPerformErrorFilter filter, Ref<NSError>* error);
  bool robustlyRemoveItemAtURLErrorFilterError(const Ref<NSURL>& url, HBRobustlyPerformErrorFilter filter,
                                               Ref<NSError>* error);
  uint64_t totalFileSizeForURLError(const Ref<NSURL>& url, Ref<NSError>* error);
  // Consolidated resource values over a tree, parallel to the keys: the latest
  // "NSURLContentModificationDateKey" and "NSURLContentAccessDateKey", the sum of
  // "NSURLTotalFileSizeKey" over regular files; NSNull where nothing was found and for other
  // keys. nil with the error of a value that cannot be read or of the walk.
  Ref<NSArray> consolidatedResourcePropertiesWithKeysForSubtreeAtURLError(const Ref<NSArray>& keys,
                                                                          const Ref<NSURL>& url, Ref<NSError>* error);
  // Folds one item's values into the results (as many as there are keys).
  bool consolidatedResourcePropertiesWithKeysInResultsForURLError(const Ref<NSArray>& keys,
                                                                  const Ref<NSMutableArray>& results,
                                                                  const Ref<NSURL>& url, Ref<NSError>* error);
  bool requestFSEventsForURLError(const Ref<NSURL>& url, Ref<NSError>* error);

protected:
  NSFileManager() = default;
};

// The user's temporary folder ($TMPDIR, else /tmp), ending in "/".
QString NSTemporaryDirectory();
// The standard folders of the user domain (other domains answer none): application support
// is $XDG_DATA_HOME, caches $XDG_CACHE_HOME, documents, desktop and downloads the XDG user
// folders, trash the desktop trash's files folder; the others answer none.
Ref<NSArray> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domains,
                                                 bool expandTilde);
