// NSURLComponents: the parts of a URL, edited one by one and composed into text or an NSURL.
#pragma once

#include "HBFoundation/Platform/Foundation/NSURL-Internal.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSArray;
class NSDictionary;
class NSNumber;
class NSURL;

// Mutable; one thread at a time. The parts are kept percent-encoded. The plain setters
// encode what they are given (the host through IDNA, an IPv6 address put in brackets); the
// plain getters decode. The percentEncoded… setters take text that must already be encoded
// and raise NSInvalidArgumentException otherwise, as the platform does.
// Any of user, password, host or port present makes the text carry an authority ("//").
// Query items written by setQueryItems have "&" and "=" escaped in names and values, so
// every item reads back as it was set; "+" is left as it is.
class NSURLComponents : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSURLComponents, NSObject)
public:
  static Ref<NSURLComponents> components();
  // nil for nil or, unresolved, for a URL whose own text is not a URL reference.
  static Ref<NSURLComponents> componentsWithURLResolvingAgainstBaseURL(const Ref<NSURL>& url, bool resolve);
  static Ref<NSURLComponents> componentsWithString(const QString& string);  // nil for invalid text

  Ref<NSURLComponents> init();
  Ref<NSURLComponents> initWithURLResolvingAgainstBaseURL(const Ref<NSURL>& url, bool resolve);
  Ref<NSURLComponents> initWithString(const QString& string);

  // The composed URL; nil when the parts make no valid URL text.
  Ref<NSURL> URL() const;
  Ref<NSURL> URLRelativeToURL(const Ref<NSURL>& base) const;
  // nil when the parts cannot be joined: a path not starting with "/" after an authority, a
  // path starting with "//" without one, or a first segment holding ":" without a scheme.
  QString string() const;

  QString scheme() const { return parts_.scheme; }
  void setScheme(const QString& scheme);  // raises for text that is no scheme
  QString user() const;
  void setUser(const QString& user);
  QString password() const;
  void setPassword(const QString& password);
  QString host() const;  // decoded, IPv6 brackets removed
  void setHost(const QString& host);
  Ref<NSNumber> port() const;
  void setPort(const Ref<NSNumber>& port);  // a negative port raises
  QString path() const;  // decoded fully ("%2F" becomes "/"); "" when there is none
  void setPath(const QString& path);
  QString query() const;
  void setQuery(const QString& query);
  QString fragment() const;
  void setFragment(const QString& fragment);

  QString percentEncodedUser() const { return parts_.user; }
  void setPercentEncodedUser(const QString& user);
  QString percentEncodedPassword() const { return parts_.password; }
  void setPercentEncodedPassword(const QString& password);
  QString percentEncodedHost() const { return parts_.host; }
  void setPercentEncodedHost(const QString& host);
  QString percentEncodedPath() const { return parts_.path; }
  void setPercentEncodedPath(const QString& path);
  QString percentEncodedQuery() const { return parts_.query; }
  void setPercentEncodedQuery(const QString& query);
  QString percentEncodedFragment() const { return parts_.fragment; }
  void setPercentEncodedFragment(const QString& fragment);

  // The query split at "&" and each piece at its first "="; nil without a query, empty for
  // an empty query. Names and values are decoded.
  Ref<NSArray> queryItems() const;
  void setQueryItems(const Ref<NSArray>& items);  // NSURLQueryItems; nil removes the query
  // The same without decoding and encoding; setting raises for text with an unescaped "&",
  // "=" (in a name), "#" or a character outside the query alphabet.
  Ref<NSArray> percentEncodedQueryItems() const;
  void setPercentEncodedQueryItems(const Ref<NSArray>& items);

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;  // "<NSURLComponents> {scheme = …, …}"
  Id copyWithZone(void*) const override;

  // MARK: NSURLComponents(HBExtensions)
  // Defined in HBFoundation/Extensions/NSURLComponents-HBExtensions.cpp. Names and values
  // added here have "&", "=" and "+" escaped, so NSURL::queryParameters reads them back.
  static Ref<NSURLComponents> componentsWithURL(const Ref<NSURL>& url);  // not resolved
  static Ref<NSURLComponents> componentsWithSchemeHostPath(const QString& scheme, const QString& host,
                                                           const QString& path);
  void addQueryValueForName(const QString& value, const QString& name);  // a nil value: the name alone
  void addQueryValues(const Ref<NSDictionary>& values);  // descriptions of keys and values
  void removeQueryValueForName(const QString& name);

protected:
  NSURLComponents() = default;

private:
  bool hasAuthority() const;
  NSURLParsing::Parts composedParts() const;

  NSURLParsing::Parts parts_;  // encoded; hasAuthority is derived when composing
};
