// NSFileManager(HBExtensions): metadata queries and last-used dates. Linux has no search
// index, so a query walks its scopes and evaluates the query as a predicate over each item's
// attributes.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/UTType.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

Ref<NSDate> dateOf(const struct statx_timestamp& time) {
  return NSDate::dateWithTimeIntervalSince1970(double(time.tv_sec) + double(time.tv_nsec) / 1e9);
}

bool statItem(const QString& path, struct statx& info) {
  return ::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                 STATX_BASIC_STATS | STATX_BTIME, &info) == 0;
}

// The metadata query language writes string modifiers after the literal ("x"cd) and takes
// "*" and "?" in == as wildcards; the predicate language puts modifiers after the operator
// and matches wildcards with LIKE. Null when the text uses a form with no predicate
// equivalent (a wildcard under !=).
QString predicateFormatOfQuery(const QString& query) {
  static const QRegularExpression comparison(uR"((==|!=)\s*("(?:[^"\\]|\\.)*")([cdw]*))"_qs);
  QString format;
  qsizetype at = 0;
  auto matches = comparison.globalMatch(query);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    format += query.mid(at, match.capturedStart() - at);
    const QString literal = match.captured(2);
    QString modifiers = match.captured(3);
    modifiers.remove(u'w');  // word matching: every name is one word here
    static const QRegularExpression wildcard(uR"((^|[^\\])[*?])"_qs);
    const bool wild = wildcard.match(literal).hasMatch();
    if (wild && match.captured(1) == u"!="_qs) return {};
    QString op = wild ? u"LIKE"_qs : match.captured(1);
    if (!modifiers.isEmpty()) op += u'[' + modifiers + u']';
    format += op + u' ' + literal;
    at = match.capturedEnd();
  }
  return format + query.mid(at);
}

Ref<NSDictionary> metadataOfItem(const QString& path) {
  struct statx info {};
  if (!statItem(path, info)) return nullptr;
  const Ref<NSMutableDictionary> item = NSMutableDictionary::dictionary();
  const auto set = [&](const char16_t* key, const Id& value) {
    if (value) item->setObjectForKey(value, NSString::stringWithString(QString::fromUtf16(key)));
  };
  const QString name = QFileInfo(path).fileName();
  set(u"kMDItemFSName", NSString::stringWithString(name));
  set(u"kMDItemDisplayName", NSString::stringWithString(name));
  set(u"kMDItemPath", NSString::stringWithString(path));
  set(u"kMDItemContentType", NSString::stringWithString(UTTypeIdentifierOfItemAtPath(path)));
  set(u"kMDItemFSSize", NSNumber::numberWithUnsignedLongLong(info.stx_size));
  set(u"kMDItemFSContentChangeDate", dateOf(info.stx_mtime));
  if (info.stx_mask & STATX_BTIME) set(u"kMDItemFSCreationDate", dateOf(info.stx_btime));
  set(u"kMDItemLastUsedDate", dateOf(info.stx_atime));
  return item;
}

bool matches(NSPredicate* predicate, const Ref<NSDictionary>& item) {
  try {
    return predicate->evaluateWithObject(item);
  } catch (const HB::ExceptionBox&) {
    return false;  // a comparison of mismatched kinds matches nothing, as in the index
  }
}

}  // namespace

Ref<NSArray> NSFileManager::filesWithQueryStringInDirectories(const QString& query, const Ref<NSArray>& scopes) {
  const Ref<NSMutableArray> found = NSMutableArray::array();
  if (query.isNull() || !scopes) return found;
  const QString format = predicateFormatOfQuery(query);
  if (format.isNull()) return found;
  Ref<NSPredicate> predicate;
  try {
    predicate = NSPredicate::predicateWithFormat(format);
  } catch (const HB::ExceptionBox&) {
    return found;  // text the query language cannot read
  }
  for (uint64_t i = 0; i < scopes->count(); ++i) {
    const Id scope = scopes->objectAtIndex(i);
    QString folder;
    if (const auto url = scope.as<NSURL>()) folder = url->isFileURL() ? url->path() : QString();
    else if (const auto string = scope.as<NSString>()) folder = string->string();
    if (folder.isEmpty()) continue;
    enumerateSubpathsOfDirectoryAtPathErrorUsingBlock(folder, nullptr, [&](const QString& relative, bool, bool&, bool&) {
      const QString path = folder.endsWith(u'/') ? folder + relative : folder + u'/' + relative;
      const Ref<NSDictionary> item = metadataOfItem(path);
      if (item && matches(predicate.get(), item)) found->addObject(NSString::stringWithString(path));
    });
  }
  return found;
}

Ref<NSDate> NSFileManager::lastUsedDateForItemAtURL(const Ref<NSURL>& url) {
  if (!url || !url->isFileURL()) return nullptr;
  struct statx info {};
  if (!statItem(url->path(), info)) return nullptr;
  return dateOf(info.stx_atime);
}
