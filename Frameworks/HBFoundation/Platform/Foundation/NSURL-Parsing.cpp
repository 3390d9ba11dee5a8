// NSURL-Parsing: the RFC 3986 grammar, reference resolution and percent coding behind NSURL
// and NSURLComponents.
#include "HBFoundation/Platform/Foundation/NSURL-Internal.h"

#include "HBFoundation/Platform/Foundation/NSCharacterSet.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>

#include <arpa/inet.h>

namespace NSURLParsing {

namespace {

bool isAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

bool isUnreserved(char16_t c) { return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~'; }
bool isSubDelim(char16_t c) { return c < 0x80 && QByteArrayView("!$&'()*+,;=").contains(char(c)); }

// The characters RFC 3986 allows unescaped in each part when reading text.
enum class Grammar { UserInfo, RegName, Path, QueryOrFragment };

bool fitsGrammar(char16_t c, Grammar part) {
  if (isUnreserved(c) || isSubDelim(c)) return true;
  switch (part) {
    case Grammar::UserInfo: return c == u':';
    case Grammar::RegName: return false;
    case Grammar::Path: return c == u':' || c == u'@' || c == u'/';
    case Grammar::QueryOrFragment: return c == u':' || c == u'@' || c == u'/' || c == u'?';
  }
  return false;
}

// Every "%" followed by two hex digits, every other character in the grammar.
bool fitsGrammar(QStringView text, Grammar part) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'%') {
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1].unicode()) || !isHexDigit(text[i + 2].unicode()))
        return false;
      i += 2;
      continue;
    }
    if (!fitsGrammar(c, part)) return false;
  }
  return true;
}

bool isValidScheme(QStringView scheme) {
  if (scheme.isEmpty() || !isAlpha(scheme[0].unicode())) return false;
  for (QChar c : scheme) {
    const char16_t u = c.unicode();
    if (!isAlpha(u) && !isDigit(u) && u != u'+' && u != u'-' && u != u'.') return false;
  }
  return true;
}

// "[" IPv6address "]" (a zone "%25…" allowed) or "[v" HEXDIG+ "." … "]".
bool isValidIPLiteral(QStringView literal) {
  if (literal.size() < 3 || literal.front() != u'[' || literal.back() != u']') return false;
  QStringView inside = literal.mid(1, literal.size() - 2);
  if (inside.front() == u'v' || inside.front() == u'V') {
    const qsizetype dot = inside.indexOf(u'.');
    if (dot < 2 || dot == inside.size() - 1) return false;
    for (QChar c : inside.mid(1, dot - 1))
      if (!isHexDigit(c.unicode())) return false;
    for (QChar c : inside.mid(dot + 1))
      if (!isUnreserved(c.unicode()) && !isSubDelim(c.unicode()) && c != u':') return false;
    return true;
  }
  const qsizetype zone = inside.indexOf(u"%25");
  if (zone >= 0) {
    if (zone + 3 == inside.size() || !fitsGrammar(inside.mid(zone + 3), Grammar::RegName)) return false;
    inside = inside.first(zone);
  }
  in6_addr address;
  return inet_pton(AF_INET6, inside.toLatin1().constData(), &address) == 1;
}

bool parseAuthority(QStringView authority, Parts& parts) {
  const qsizetype at = authority.lastIndexOf(u'@');
  if (at >= 0) {
    const QStringView userInfo = authority.first(at);
    if (!fitsGrammar(userInfo, Grammar::UserInfo)) return false;
    const qsizetype colon = userInfo.indexOf(u':');
    parts.user = (colon < 0 ? userInfo : userInfo.first(colon)).toString();
    if (colon >= 0) parts.password = userInfo.mid(colon + 1).toString();
    if (parts.user.isNull()) parts.user = u""_qs;
    if (colon >= 0 && parts.password.isNull()) parts.password = u""_qs;
    authority = authority.mid(at + 1);
  }
  qsizetype portColon = -1;
  if (authority.startsWith(u'[')) {
    const qsizetype close = authority.indexOf(u']');
    if (close < 0 || !isValidIPLiteral(authority.first(close + 1))) return false;
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != u':') return false;
      portColon = close + 1;
    }
  } else {
    portColon = authority.lastIndexOf(u':');
    const QStringView host = portColon < 0 ? authority : authority.first(portColon);
    if (!fitsGrammar(host, Grammar::RegName)) return false;
  }
  parts.host = (portColon < 0 ? authority : authority.first(portColon)).toString();
  if (parts.host.isNull()) parts.host = u""_qs;
  if (portColon >= 0) {
    const QStringView port = authority.mid(portColon + 1);
    for (QChar c : port)
      if (!isDigit(c.unicode())) return false;
    parts.port = port.isEmpty() ? u""_qs : port.toString();
  }
  return true;
}

// Up to and including the last "/" of a path; "" when it has none.
QStringView directoryOf(QStringView path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QStringView() : path.first(slash + 1);
}

}  // namespace

Ref<NSCharacterSet> allowedSet(Allowed part) {
  switch (part) {
    case Allowed::User: return NSCharacterSet::URLUserAllowedCharacterSet();
    case Allowed::Password: return NSCharacterSet::URLPasswordAllowedCharacterSet();
    case Allowed::Host: return NSCharacterSet::URLHostAllowedCharacterSet();
    case Allowed::Path: return NSCharacterSet::URLPathAllowedCharacterSet();
    case Allowed::Query: return NSCharacterSet::URLQueryAllowedCharacterSet();
    case Allowed::Fragment: return NSCharacterSet::URLFragmentAllowedCharacterSet();
  }
  return nullptr;
}

bool isAllowed(char16_t c, Allowed part) { return c < 0x80 && allowedSet(part)->characterIsMember(c); }

std::optional<Parts> parse(const QString& text) {
  if (text.isNull()) return std::nullopt;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // Outside the URL alphabet: controls, space, non-ASCII and the excluded punctuation.
    if (u <= 0x20 || u >= 0x7F || QByteArrayView("\"<>\\^`{|}").contains(char(u))) return std::nullopt;
  }
  Parts parts;
  QStringView rest(text);
  const qsizetype hash = rest.indexOf(u'#');
  if (hash >= 0) {
    parts.fragment = rest.mid(hash + 1).toString();
    if (parts.fragment.isNull()) parts.fragment = u""_qs;
    if (!fitsGrammar(parts.fragment, Grammar::QueryOrFragment)) return std::nullopt;
    rest = rest.first(hash);
  }
  const qsizetype question = rest.indexOf(u'?');
  if (question >= 0) {
    parts.query = rest.mid(question + 1).toString();
    if (parts.query.isNull()) parts.query = u""_qs;
    if (!fitsGrammar(parts.query, Grammar::QueryOrFragment)) return std::nullopt;
    rest = rest.first(question);
  }
  const qsizetype colon = rest.indexOf(u':');
  const qsizetype slash = rest.indexOf(u'/');
  if (colon >= 0 && (slash < 0 || colon < slash)) {
    // Text before the first ":" of the first segment is a scheme or the reference is invalid
    // (a relative path's first segment may not hold ":").
    if (!isValidScheme(rest.first(colon))) return std::nullopt;
    parts.scheme = rest.first(colon).toString();
    rest = rest.mid(colon + 1);
  }
  if (rest.startsWith(u"//")) {
    rest = rest.mid(2);
    const qsizetype end = rest.indexOf(u'/');
    parts.hasAuthority = true;
    if (!parseAuthority(end < 0 ? rest : rest.first(end), parts)) return std::nullopt;
    rest = end < 0 ? QStringView() : rest.mid(end);
  }
  if (!fitsGrammar(rest, Grammar::Path)) return std::nullopt;
  parts.path = rest.isEmpty() ? u""_qs : rest.toString();
  return parts;
}

QString compose(const Parts& parts) {
  QString text;
  if (!parts.scheme.isNull()) text += parts.scheme + u':';
  if (parts.hasAuthority) {
    text += u"//";
    if (!parts.user.isNull() || !parts.password.isNull()) {
      text += parts.user;
      if (!parts.password.isNull()) text += u':' + parts.password;
      text += u'@';
    }
    text += parts.host;
    if (!parts.port.isNull()) text += u':' + parts.port;
  }
  text += parts.path;
  if (!parts.query.isNull()) text += u'?' + parts.query;
  if (!parts.fragment.isNull()) text += u'#' + parts.fragment;
  if (text.isNull()) text = u""_qs;
  return text;
}

QString removeDotSegments(const QString& path) {
  QStringView input(path);
  QString output;
  while (!input.isEmpty()) {
    if (input.startsWith(u"../")) {
      input = input.mid(3);
    } else if (input.startsWith(u"./")) {
      input = input.mid(2);
    } else if (input.startsWith(u"/./")) {
      input = input.mid(2);
    } else if (input == u"/.") {
      input = u"/";
    } else if (input.startsWith(u"/../") || input == u"/..") {
      input = input.size() == 3 ? QStringView(u"/") : input.mid(3);
      const qsizetype last = output.lastIndexOf(u'/');
      output.truncate(last < 0 ? 0 : last);
    } else if (input == u"." || input == u"..") {
      input = QStringView();
    } else {
      const qsizetype next = input.indexOf(u'/', input.startsWith(u'/') ? 1 : 0);
      output += next < 0 ? input : input.first(next);
      input = next < 0 ? QStringView() : input.mid(next);
    }
  }
  if (output.isNull()) output = u""_qs;
  return output;
}

Parts resolve(const Parts& reference, const Parts& base) {
  Parts target;
  target.fragment = reference.fragment;
  if (!reference.scheme.isNull()) {
    target = reference;
    target.path = removeDotSegments(reference.path);
    return target;
  }
  target.scheme = base.scheme;
  if (reference.hasAuthority) {
    target.hasAuthority = true;
    target.user = reference.user;
    target.password = reference.password;
    target.host = reference.host;
    target.port = reference.port;
    target.path = removeDotSegments(reference.path);
    target.query = reference.query;
    return target;
  }
  target.hasAuthority = base.hasAuthority;
  target.user = base.user;
  target.password = base.password;
  target.host = base.host;
  target.port = base.port;
  if (reference.path.isEmpty()) {
    target.path = base.path;
    target.query = reference.query.isNull() ? base.query : reference.query;
    return target;
  }
  target.query = reference.query;
  if (reference.path.startsWith(u'/')) {
    target.path = removeDotSegments(reference.path);
  } else if (base.hasAuthority && base.path.isEmpty()) {
    target.path = removeDotSegments(u'/' + reference.path);
  } else {
    target.path = removeDotSegments(directoryOf(base.path).toString() + reference.path);
  }
  return target;
}

QString percentEncode(const QString& text, Allowed part) {
  if (text.isNull()) return QString();
  return NS::stringByAddingPercentEncodingWithAllowedCharacters(text, allowedSet(part).get());
}

QString percentDecode(const QString& text, bool keepEscapedSlash) {
  if (!keepEscapedSlash || text.isNull()) return NS::stringByRemovingPercentEncoding(text);
  // "%2F" never falls inside a UTF-8 sequence, so the pieces between its escapes decode alone.
  static const QRegularExpression escapedSlash(u"%2F"_qs, QRegularExpression::CaseInsensitiveOption);
  QString decoded = u""_qs;
  qsizetype start = 0;
  for (auto match = escapedSlash.globalMatch(text); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    const QString piece = NS::stringByRemovingPercentEncoding(text.mid(start, found.capturedStart() - start));
    if (piece.isNull()) return QString();
    decoded += piece + found.captured();
    start = found.capturedEnd();
  }
  const QString rest = NS::stringByRemovingPercentEncoding(text.mid(start));
  if (rest.isNull()) return QString();
  return decoded + rest;
}

bool isValidEncoded(const QString& text, Allowed part) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'%') {
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1].unicode()) || !isHexDigit(text[i + 2].unicode()))
        return false;
      i += 2;
    } else if (c >= 0x80 || !(isAllowed(c, part) || (part == Allowed::Path && c == u';'))) {
      // ";" is valid in a path although the encoding set escapes it.
      return false;
    }
  }
  return true;
}

QString encodedHost(const QString& host) {
  if (host.isNull()) return QString();
  if (host.contains(u':') && !host.startsWith(u'[')) {
    // An IPv6 address; its zone's "%" is escaped as RFC 6874 asks.
    return u'[' + QString(host).replace(u"%"_qs, u"%25"_qs) + u']';
  }
  bool ascii = true;
  for (QChar c : host) ascii = ascii && c.unicode() < 0x80;
  if (ascii) return percentEncode(host, Allowed::Host);
  const QByteArray ace = QUrl::toAce(host);
  if (ace.isEmpty()) return QString();
  return percentEncode(QString::fromLatin1(ace), Allowed::Host);
}

}  // namespace NSURLParsing
