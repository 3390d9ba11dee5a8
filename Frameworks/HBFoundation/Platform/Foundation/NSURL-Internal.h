// NSURL-Internal: RFC 3986 parsing, composing, resolving and percent coding shared by NSURL
// and NSURLComponents. Used only inside HBFoundation.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <optional>

class NSCharacterSet;

namespace NSURLParsing {

// The parts of a URL reference as written, percent escapes kept. A part that is absent is a
// null QString; a part that is present but empty ("http://h?" has an empty query) is "".
// Host keeps the brackets of an IP literal.
struct Parts {
  QString scheme;
  bool hasAuthority = false;  // "//" follows the scheme (or begins a relative reference)
  QString user;
  QString password;
  QString host;               // non-null exactly when hasAuthority
  QString port;               // digits only; "" for "h:"
  QString path;               // never null
  QString query;
  QString fragment;
};

// The parts whose URL…AllowedCharacterSet percent encoding uses: the path set lacks ";",
// user and password lack ":".
enum class Allowed { User, Password, Host, Path, Query, Fragment };

bool isAllowed(char16_t c, Allowed part);
Ref<NSCharacterSet> allowedSet(Allowed part);  // the platform's shared set of the part

// nullopt for text that is not an RFC 3986 URI reference: characters outside the URL
// alphabet (space, non-ASCII, "<", "\"" …), a "%" without two hex digits, an invalid scheme,
// a port that is not digits, a malformed IP literal, a first relative segment holding ":".
std::optional<Parts> parse(const QString& text);

// The text of the parts, as RFC 3986 5.3 recomposes it.
QString compose(const Parts& parts);

// RFC 3986 5.2.2: the target of the reference against an absolute base.
Parts resolve(const Parts& reference, const Parts& base);

// RFC 3986 5.2.4.
QString removeDotSegments(const QString& path);

// UTF-8 percent encoding of every character the part does not allow.
QString percentEncode(const QString& text, Allowed part);

// Percent escapes removed and the bytes read as UTF-8; a null string when the bytes are not
// UTF-8 or a "%" has no two hex digits. With keepEscapedSlash, "%2F" stays as written, so a
// slash inside a path segment is not mistaken for a separator.
QString percentDecode(const QString& text, bool keepEscapedSlash = false);

// true when every "%" starts an escape and every character belongs to the part.
bool isValidEncoded(const QString& text, Allowed part);

// A host as it goes into URL text: an IPv6 address in brackets, other hosts as ASCII
// (international names through IDNA), then percent-encoded; a null string when IDNA refuses.
QString encodedHost(const QString& host);

}  // namespace NSURLParsing
