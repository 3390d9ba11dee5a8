// NSURL(HBExtensions): building and rebuilding URLs, comparing and relating them, queries.
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/Network/HBUserCredentials.h"
#include "HBFoundation/Platform/Foundation/NSCharacterSet.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURLComponents.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

#include <QStringList>

#include <sys/stat.h>

namespace {

const HBAssociationKey kOriginalURLKey{"hollbeck.NSURL.originalURL"};

QString encoded(const QString& text, const Ref<NSCharacterSet>& allowed) {
  return NS::stringByAddingPercentEncodingWithAllowedCharacters(text, allowed.get());
}

// A decoded path that may hold "%2F" (an escaped slash inside a segment, as NSURL::path keeps
// it) escaped again without turning that escape into "%252F".
QString encodedPathKeepingEscapedSlashes(const QString& path) {
  QStringList pieces = path.split(u"%2F"_qs, Qt::KeepEmptyParts, Qt::CaseInsensitive);
  for (QString& piece : pieces) piece = encoded(piece, NSCharacterSet::URLPathAllowedCharacterSet());
  return pieces.join(u"%2F"_qs);
}

// The text of a URL from parts; path already escaped.
QString textFromParts(const QString& scheme, const QString& user, const QString& password, const QString& host,
                      const Ref<NSNumber>& port, const QString& encodedPath, const QString& query) {
  QString text;
  if (!scheme.isNull()) text += scheme + u"://"_qs;
  if (!user.isNull() || !password.isNull()) {
    if (!user.isNull()) text += encoded(user, NSCharacterSet::URLUserAllowedCharacterSet());
    if (!password.isNull()) text += u':' + encoded(password, NSCharacterSet::URLPasswordAllowedCharacterSet());
    text += u'@';
  }
  if (!host.isNull()) {
    text += encoded(HB::URLHostByAddingRequiredBrackets(host), NSCharacterSet::URLHostAllowedCharacterSet());
    if (port) text += u':' + NS::description(port);
  }
  if (!encodedPath.isNull()) {
    if (!encodedPath.startsWith(u'/')) text += u'/';
    text += encodedPath;
  }
  if (!query.isNull()) text += u'?' + query;
  return text;
}

}  // namespace

// MARK: Building

Ref<NSURL> NSURL::URLWithSchemeUserPasswordHostPortPathQuery(const QString& scheme, const QString& user,
                                                             const QString& password, const QString& host,
                                                             const Ref<NSNumber>& port, const QString& path,
                                                             const QString& query) {
  const QString encodedPath = path.isNull() ? QString() : encoded(path, NSCharacterSet::URLPathAllowedCharacterSet());
  return URLWithString(textFromParts(scheme, user, password, host, port, encodedPath, query));
}

namespace {

// Which of the receiver's parts a rebuilt URL keeps.
struct Rebuild {
  bool user = true, password = true, path = true, query = true, port = true;
};

// The receiver's parts again, some left out or the credentials replaced; a file URL's
// original URL carried over when asked.
Ref<NSURL> rebuilt(NSURL* url, Rebuild keep, bool carryOriginal, const QString& user = QString(),
                   const QString& password = QString(), bool replaceCredentials = false) {
  const QString path = url->path();
  const Ref<NSURL> result = NSURL::URLWithString(textFromParts(
      url->scheme(), replaceCredentials ? user : (keep.user ? url->user() : QString()),
      replaceCredentials ? password : (keep.password ? url->passwordWithoutEscapes() : QString()), url->host(),
      keep.port ? url->port() : nullptr, keep.path && !path.isNull() ? encodedPathKeepingEscapedSlashes(path) : QString(),
      keep.query ? url->query() : QString()));
  if (result && carryOriginal && url->isFileURL()) result->setHb_originalURL(url->hb_originalURL());
  return result;
}

}  // namespace

QString NSURL::passwordWithoutEscapes() const { return NS::stringByRemovingPercentEncoding(password()); }

Ref<NSURL> NSURL::URLWithoutCredentials() { return rebuilt(this, {false, false, true, true, true}, true); }

Ref<NSURL> NSURL::URLWithoutCredentialsAndQuery() { return rebuilt(this, {false, false, true, false, true}, true); }

Ref<NSURL> NSURL::URLWithoutQuery() { return rebuilt(this, {true, true, true, false, true}, true); }

Ref<NSURL> NSURL::URLWithoutPath() const {
  return rebuilt(const_cast<NSURL*>(this), {true, true, false, false, true}, false);
}

Ref<NSURL> NSURL::URLWithUsernamePassword(const QString& username, const QString& password) {
  return rebuilt(this, {}, true, username, password, true);
}

Ref<NSURL> NSURL::URLWithPath(const QString& newPath) const {
  return URLWithSchemeUserPasswordHostPortPathQuery(scheme(), user(), passwordWithoutEscapes(), host(), port(), newPath,
                                                    query());
}

Ref<NSURL> NSURL::URLWithoutPort() { return rebuilt(this, {true, true, true, true, false}, true); }

Ref<NSURL> NSURL::URLByAppendingString(const QString& string) const {
  // The absolute string, not the description: a relative URL's description holds " -- base".
  return URLWithString(absoluteString() + string);
}

Ref<NSURL> NSURL::URLByAppendingStringToPath(const QString& string) const {
  const Ref<NSURL> parent = URLByDeletingLastPathComponent();
  return parent ? parent->URLByAppendingPathComponent(lastPathComponent() + string) : nullptr;
}

Ref<NSURL> NSURL::URLByAppendingResourceForkSpecifier() const {
  return URLByAppendingStringToPath(u"/..namedfork/rsrc"_qs);
}

Ref<HBUserCredentials> NSURL::credentials() const {
  return HBUserCredentials::alloc()->initWithURL(Ref<NSURL>(const_cast<NSURL*>(this)));
}

bool NSURL::hasTrailingSlash() const { return absoluteString().endsWith(u'/'); }

Ref<NSURL> NSURL::URLByAppendingTrailingSlash() const {
  if (hasTrailingSlash()) return Ref<NSURL>(const_cast<NSURL*>(this));
  return URLWithString(absoluteString() + u'/');
}

Ref<NSURL> NSURL::URLByDeletingTrailingSlash() const {
  if (!hasTrailingSlash()) return Ref<NSURL>(const_cast<NSURL*>(this));
  return URLWithString(absoluteString().chopped(1));
}

Ref<NSURL> NSURL::URLByLowercasingPath() const {
  const Ref<NSURLComponents> components =
      NSURLComponents::componentsWithURLResolvingAgainstBaseURL(Ref<NSURL>(const_cast<NSURL*>(this)), true);
  if (!components) return nullptr;
  components->setPath(components->path().toLower());
  return components->URL();
}

Ref<NSURL> NSURL::URLByReallyStandardizingPath() const {
  const Ref<NSURL> absolute = absoluteURL();
  // Only file URLs name places on this machine.
  if (!isFileURL() || absolute_.path.isEmpty()) return absolute;
  struct stat st;
  if (::stat(fileSystemRepresentation().constData(), &st) == 0) return absolute->URLByResolvingSymlinksInPath();
  // The missing tail is standardised as text first, so no ".." is carried past the existing
  // part; each step is one component shorter, and the root always exists.
  const Ref<NSURL> standard = absolute->URLByStandardizingPath();
  if (standard->absolute_.path == u"/") return standard;
  const Ref<NSURL> parent = standard->URLByDeletingLastPathComponent()->URLByReallyStandardizingPath();
  return parent->URLByAppendingPathComponentIsDirectory(standard->lastPathComponent(), hasTrailingSlash());
}

QString NSURL::pathWithoutStrippingTrailingSlash() const { return NS::stringByRemovingPercentEncoding(absolute_.path); }

QString NSURL::lastPathComponentWithoutExtension() const {
  const QString last = lastPathComponent();
  if (last.isEmpty()) return QString();
  const QString extension = pathExtension();
  return extension.isEmpty() ? last : last.left(last.size() - extension.size() - 1);
}

// MARK: Comparing and relating

bool NSURL::targetsSameResourceAsURL(const Ref<NSURL>& other) const {
  if (!other) return false;
  if (isEqual(other.get())) return true;
  NSURL* self = const_cast<NSURL*>(this);
  const Ref<NSURL> mine = self->URLWithoutCredentialsAndQuery();
  const Ref<NSURL> theirs = other->URLWithoutCredentialsAndQuery();
  if (mine && theirs && NS::isEqual(Id(mine->URLByResolvingSymlinksInPath()), Id(theirs->URLByResolvingSymlinksInPath())))
    return true;
  return isFileURL() && other->isFileURL() && path() == other->path();
}

bool NSURL::getIsOnSameVolumeAsURLError(bool* isOnSameVolume, const Ref<NSURL>& url, Ref<NSError>* error) const {
  HBAssert(url, "getIsOnSameVolume:asURL:error: needs a URL");
  Id mine, theirs;
  if (!getResourceValueForKeyError(&mine, NSURLVolumeIdentifierKey, error)) return false;
  if (!url->getResourceValueForKeyError(&theirs, NSURLVolumeIdentifierKey, error)) return false;
  if (isOnSameVolume) *isOnSameVolume = NS::isEqual(mine, theirs);
  return true;
}

bool NSURL::isHostEqualToHost(const QString& otherHost) const {
  const QString mine = host().isNull() ? u"localhost"_qs : host();
  const QString theirs = otherHost.isNull() ? u"localhost"_qs : otherHost;
  return mine == theirs;
}

Ref<NSURL> NSURL::relativeURLToURL(const Ref<NSURL>& other) {
  if (!other) return nullptr;
  const bool sameScheme = scheme().isNull() == other->scheme().isNull() && scheme() == other->scheme();
  if (!isHostEqualToHost(other->host()) || !sameScheme || !NS::isEqual(Id(port()), Id(other->port()))) return other;
  QString relative = encoded(HB::relativePathToPath(path(), other->path()), NSCharacterSet::URLPathAllowedCharacterSet());
  // A ":" in the first segment would read as a scheme.
  if (relative.section(u'/', 0, 0).contains(u':')) relative.prepend(u"./"_qs);
  return URLWithStringRelativeToURL(relative, Ref<NSURL>(this));
}

NSComparisonResult NSURL::compare(const Id& other) {
  const Ref<NSURL> url = other.as<NSURL>();
  if (!url) HB::detail::raiseInvalidArgument(u"-[NSURL compare:]: nil or not a URL"_qs);
  const int order = absoluteString().compare(url->absoluteString());
  return NSComparisonResult((order > 0) - (order < 0));
}

bool NSURL::hasURLPrefix(const Ref<NSURL>& prefix) const { return hasURLPrefixReturningSuffix(prefix, nullptr); }

bool NSURL::hasURLPrefixReturningSuffix(const Ref<NSURL>& prefix, QString* suffix) const {
  if (!prefix) return false;
  const QString path = URLByReallyStandardizingPath()->pathWithoutStrippingTrailingSlash();
  const QString prefixPath = prefix->URLByReallyStandardizingPath()->pathWithoutStrippingTrailingSlash();
  if (path.isNull() || prefixPath.isNull() || !path.startsWith(prefixPath)) return false;
  if (suffix) {
    QString rest = path.mid(prefixPath.size());
    if (rest.startsWith(u'/')) rest.remove(0, 1);
    *suffix = rest;
  }
  return true;
}

// MARK: Queries

Ref<NSDictionary> NSURL::queryParameters() const {
  const Ref<NSMutableDictionary> parameters = NSMutableDictionary::dictionary();
  if (query().isNull()) return parameters;
  for (const QString& part : query().split(u'&')) {
    const QStringList pieces = part.split(u'=');
    const QString key = NS::stringByRemovingPercentEncoding(pieces.first());
    if (key.isNull()) continue;
    if (pieces.size() != 2) {
      parameters->setObjectForKey(NSNull::null(), Id(key));
      continue;
    }
    const QString value = NS::stringByRemovingPercentEncoding(pieces[1]);
    if (value.isNull()) {
      parameters->removeObjectForKey(Id(key));
      continue;
    }
    parameters->setObjectForKey(Id(value), Id(key));
  }
  return parameters;
}

// MARK: Original URL

Ref<NSURL> NSURL::hb_originalURL() {
  const Ref<NSURL> original = hb_associatedObjectForKey(&kOriginalURLKey).as<NSURL>();
  return original ? original : Ref<NSURL>(this);
}

void NSURL::setHb_originalURL(const Ref<NSURL>& url) {
  // Storing the receiver itself would make a retain cycle; none means "itself" anyway.
  hb_setAssociatedObjectForKeyAssociationPolicy(url.get() == this ? Id() : Id(url), &kOriginalURLKey,
                                                HBAssociationPolicyRetainNonatomic);
}

void NSURL::accessSecurityScopedResourceUsingBlock(HB::FunctionRef<void(const Ref<NSURL>&, bool)> block) {
  const Ref<NSURL> original = hb_originalURL();
  const bool started = original->startAccessingSecurityScopedResource();
  HB::ScopeExit stop([&] {
    if (started) original->stopAccessingSecurityScopedResource();
  });
  block(original, started);
}
