// NSURLComponents: encoded parts, their setters and getters, query items and composition.
#include "HBFoundation/Platform/Foundation/NSURLComponents.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSURLQueryItem.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

HB_IMPLEMENT_CLASS(NSURLComponents, NSObject) {
  b.property("scheme", &NSURLComponents::scheme, &NSURLComponents::setScheme);
  b.property("host", &NSURLComponents::host, &NSURLComponents::setHost);
  b.property("path", &NSURLComponents::path, &NSURLComponents::setPath);
  b.property("query", &NSURLComponents::query, &NSURLComponents::setQuery);
  b.property("string", &NSURLComponents::string);
}

using NSURLParsing::Allowed;

namespace {

[[noreturn]] void raiseInvalid(const char* operation, const QString& text) {
  NSException::raiseFormat(NSInvalidArgumentException, u"-[NSURLComponents %s]: invalid characters in %@"_qs,
                           operation, text);
}

QString checkedEncoded(const QString& text, Allowed part, const char* operation) {
  if (!text.isNull() && !NSURLParsing::isValidEncoded(text, part)) raiseInvalid(operation, text);
  return text;
}

// Query item text: the query alphabet without the separators "&" and "=".
QString encodeQueryItemPart(const QString& text) {
  return NSURLParsing::percentEncode(text, Allowed::Query).replace(u'&', u"%26"_qs).replace(u'=', u"%3D"_qs);
}

bool isValidSchemeText(const QString& scheme) {
  if (scheme.isEmpty() || !scheme[0].isLetter() || scheme[0].unicode() >= 0x80) return false;
  for (QChar c : scheme) {
    const char16_t u = c.unicode();
    const bool alnum = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
    if (!alnum && u != u'+' && u != u'-' && u != u'.') return false;
  }
  return true;
}

}  // namespace

Ref<NSURLComponents> NSURLComponents::components() { return alloc()->init(); }

Ref<NSURLComponents> NSURLComponents::componentsWithURLResolvingAgainstBaseURL(const Ref<NSURL>& url, bool resolve) {
  return alloc()->initWithURLResolvingAgainstBaseURL(url, resolve);
}

Ref<NSURLComponents> NSURLComponents::componentsWithString(const QString& string) {
  return alloc()->initWithString(string);
}

Ref<NSURLComponents> NSURLComponents::init() {
  if (!super::init()) return nullptr;
  parts_.path = u""_qs;
  return this;
}

Ref<NSURLComponents> NSURLComponents::initWithURLResolvingAgainstBaseURL(const Ref<NSURL>& url, bool resolve) {
  if (!url) return nullptr;
  return initWithString(resolve ? url->absoluteString() : url->relativeString());
}

Ref<NSURLComponents> NSURLComponents::initWithString(const QString& string) {
  if (!init()) return nullptr;
  const std::optional<NSURLParsing::Parts> parts = NSURLParsing::parse(string);
  if (!parts) return nullptr;
  parts_ = *parts;
  if (parts_.hasAuthority && parts_.host.isNull()) parts_.host = u""_qs;
  return this;
}

// MARK: Composing

bool NSURLComponents::hasAuthority() const {
  return !parts_.host.isNull() || !parts_.user.isNull() || !parts_.password.isNull() || !parts_.port.isNull();
}

NSURLParsing::Parts NSURLComponents::composedParts() const {
  NSURLParsing::Parts parts = parts_;
  parts.hasAuthority = hasAuthority();
  if (parts.hasAuthority && parts.host.isNull()) parts.host = u""_qs;
  return parts;
}

QString NSURLComponents::string() const {
  const NSURLParsing::Parts parts = composedParts();
  if (parts.hasAuthority && !parts.path.isEmpty() && !parts.path.startsWith(u'/')) return QString();
  if (!parts.hasAuthority && parts.path.startsWith(u"//")) return QString();
  if (parts.scheme.isNull() && !parts.hasAuthority && parts.path.section(u'/', 0, 0).contains(u':')) return QString();
  return NSURLParsing::compose(parts);
}

Ref<NSURL> NSURLComponents::URL() const { return URLRelativeToURL(nullptr); }

Ref<NSURL> NSURLComponents::URLRelativeToURL(const Ref<NSURL>& base) const {
  const QString text = string();
  if (text.isNull()) return nullptr;
  return NSURL::URLWithStringRelativeToURL(text, base);
}

// MARK: Parts

void NSURLComponents::setScheme(const QString& scheme) {
  if (!scheme.isNull() && !isValidSchemeText(scheme)) raiseInvalid("setScheme:", scheme);
  parts_.scheme = scheme;
}

QString NSURLComponents::user() const { return NSURLParsing::percentDecode(parts_.user); }
void NSURLComponents::setUser(const QString& user) { parts_.user = NSURLParsing::percentEncode(user, Allowed::User); }

QString NSURLComponents::password() const { return NSURLParsing::percentDecode(parts_.password); }
void NSURLComponents::setPassword(const QString& password) {
  parts_.password = NSURLParsing::percentEncode(password, Allowed::Password);
}

QString NSURLComponents::host() const {
  QString host = parts_.host;
  if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
  return NSURLParsing::percentDecode(host);
}

void NSURLComponents::setHost(const QString& host) {
  // IDNA refuses some names ("a..b" in Unicode); those go in percent-encoded instead.
  const QString encoded = NSURLParsing::encodedHost(host);
  parts_.host = encoded.isNull() && !host.isNull() ? NSURLParsing::percentEncode(host, Allowed::Host) : encoded;
}

Ref<NSNumber> NSURLComponents::port() const {
  if (parts_.port.isEmpty()) return nullptr;
  return NSNumber::numberWithLongLong(parts_.port.toLongLong());
}

void NSURLComponents::setPort(const Ref<NSNumber>& port) {
  if (!port) {
    parts_.port = QString();
    return;
  }
  if (port->longLongValue() < 0) {
    NSException::raiseFormat(NSInvalidArgumentException, u"-[NSURLComponents setPort:]: negative port %@"_qs, port);
  }
  parts_.port = QString::number(port->longLongValue());
}

QString NSURLComponents::path() const { return NSURLParsing::percentDecode(parts_.path); }
void NSURLComponents::setPath(const QString& path) {
  parts_.path = path.isNull() ? u""_qs : NSURLParsing::percentEncode(path, Allowed::Path);
}

QString NSURLComponents::query() const { return NSURLParsing::percentDecode(parts_.query); }
void NSURLComponents::setQuery(const QString& query) {
  parts_.query = NSURLParsing::percentEncode(query, Allowed::Query);
}

QString NSURLComponents::fragment() const { return NSURLParsing::percentDecode(parts_.fragment); }
void NSURLComponents::setFragment(const QString& fragment) {
  parts_.fragment = NSURLParsing::percentEncode(fragment, Allowed::Fragment);
}

void NSURLComponents::setPercentEncodedUser(const QString& user) {
  parts_.user = checkedEncoded(user, Allowed::User, "setPercentEncodedUser:");
}
void NSURLComponents::setPercentEncodedPassword(const QString& password) {
  parts_.password = checkedEncoded(password, Allowed::Password, "setPercentEncodedPassword:");
}
void NSURLComponents::setPercentEncodedHost(const QString& host) {
  parts_.host = checkedEncoded(host, Allowed::Host, "setPercentEncodedHost:");
}
void NSURLComponents::setPercentEncodedPath(const QString& path) {
  parts_.path = path.isNull() ? u""_qs : checkedEncoded(path, Allowed::Path, "setPercentEncodedPath:");
}
void NSURLComponents::setPercentEncodedQuery(const QString& query) {
  parts_.query = checkedEncoded(query, Allowed::Query, "setPercentEncodedQuery:");
}
void NSURLComponents::setPercentEncodedFragment(const QString& fragment) {
  parts_.fragment = checkedEncoded(fragment, Allowed::Fragment, "setPercentEncodedFragment:");
}

// MARK: Query items

Ref<NSArray> NSURLComponents::percentEncodedQueryItems() const {
  if (parts_.query.isNull()) return nullptr;
  std::vector<Id> items;
  if (!parts_.query.isEmpty()) {
    for (const QString& piece : parts_.query.split(u'&')) {
      const qsizetype equals = piece.indexOf(u'=');
      items.push_back(equals < 0 ? NSURLQueryItem::queryItemWithNameValue(piece, QString())
                                 : NSURLQueryItem::queryItemWithNameValue(piece.left(equals), piece.mid(equals + 1)));
    }
  }
  return NSArray::arrayWithVector(std::move(items));
}

Ref<NSArray> NSURLComponents::queryItems() const {
  const Ref<NSArray> encoded = percentEncodedQueryItems();
  if (!encoded) return nullptr;
  std::vector<Id> items;
  for (uint64_t i = 0; i < encoded->count(); ++i) {
    const Ref<NSURLQueryItem> item = encoded->objectAtIndex(i).as<NSURLQueryItem>();
    // Text that is not UTF-8 once decoded stays as written.
    const QString name = NSURLParsing::percentDecode(item->name());
    const QString value = NSURLParsing::percentDecode(item->value());
    items.push_back(NSURLQueryItem::queryItemWithNameValue(name.isNull() ? item->name() : name,
                                                           value.isNull() ? item->value() : value));
  }
  return NSArray::arrayWithVector(std::move(items));
}

void NSURLComponents::setQueryItems(const Ref<NSArray>& items) {
  if (!items) {
    parts_.query = QString();
    return;
  }
  QStringList pieces;
  for (uint64_t i = 0; i < items->count(); ++i) {
    const Ref<NSURLQueryItem> item = items->objectAtIndex(i).as<NSURLQueryItem>();
    HBAssert(item, "setQueryItems: takes NSURLQueryItems only");
    QString piece = encodeQueryItemPart(item->name());
    if (!item->value().isNull()) piece += u'=' + encodeQueryItemPart(item->value());
    pieces.append(piece);
  }
  parts_.query = pieces.isEmpty() ? u""_qs : pieces.join(u'&');
}

void NSURLComponents::setPercentEncodedQueryItems(const Ref<NSArray>& items) {
  if (!items) {
    parts_.query = QString();
    return;
  }
  QStringList pieces;
  for (uint64_t i = 0; i < items->count(); ++i) {
    const Ref<NSURLQueryItem> item = items->objectAtIndex(i).as<NSURLQueryItem>();
    HBAssert(item, "setPercentEncodedQueryItems: takes NSURLQueryItems only");
    const QString name = item->name();
    if (name.contains(u'&') || name.contains(u'=') || !NSURLParsing::isValidEncoded(name, Allowed::Query))
      raiseInvalid("setPercentEncodedQueryItems:", name);
    QString piece = name;
    if (!item->value().isNull()) {
      if (item->value().contains(u'&') || !NSURLParsing::isValidEncoded(item->value(), Allowed::Query))
        raiseInvalid("setPercentEncodedQueryItems:", item->value());
      piece += u'=' + item->value();
    }
    pieces.append(piece);
  }
  parts_.query = pieces.isEmpty() ? u""_qs : pieces.join(u'&');
}

// MARK: NSObject

bool NSURLComponents::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* c = dynamic_cast<const NSURLComponents*>(other);
  if (!c) return false;
  const auto same = [](const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; };
  return same(parts_.scheme, c->parts_.scheme) && same(parts_.user, c->parts_.user) &&
         same(parts_.password, c->parts_.password) && same(parts_.host, c->parts_.host) &&
         same(parts_.port, c->parts_.port) && parts_.path == c->parts_.path && same(parts_.query, c->parts_.query) &&
         same(parts_.fragment, c->parts_.fragment);
}

uint64_t NSURLComponents::hash() const { return qHash(NSURLParsing::compose(composedParts()), 0); }

QString NSURLComponents::description() const {
  const auto shown = [](const QString& s) { return s.isNull() ? u"(null)"_qs : s; };
  // The password is left out: descriptions end up in logs.
  return u"<NSURLComponents> {scheme = "_qs + shown(parts_.scheme) + u", user = "_qs + shown(user()) +
         u", password = "_qs + (parts_.password.isNull() ? u"(null)"_qs : u"(hidden)"_qs) + u", host = "_qs +
         shown(host()) + u", port = "_qs + shown(parts_.port) + u", path = "_qs + path() + u", query = "_qs +
         shown(query()) + u", fragment = "_qs + shown(fragment()) + u'}';
}

Id NSURLComponents::copyWithZone(void*) const {
  const Ref<NSURLComponents> copy = NSURLComponents::components();
  copy->parts_ = parts_;
  return copy;
}
