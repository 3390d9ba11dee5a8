// HBHelp: the immutable help record of a user-interface item or property.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

// Short text, title, long text, markdown long text and URL, each possibly absent. A help
// with no text of non-zero length and no URL does not exist: its initialiser gives nil.
// Immutable; any thread.
// Until the attributed-string and URL classes exist, longText is any object whose
// description is the text, and URL holds the URL's text as an NSString; both are compared
// and hashed as objects.
class HBHelp : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBHelp, NSObject)
public:
  static Ref<HBHelp> helpWithShortTextMarkdownLongTextLongTextTitleURL(const QString& shortText,
                                                                        const QString& markdownLongText,
                                                                        const Id& longText, const QString& title,
                                                                        const Id& URL);
  Ref<HBHelp> initWithShortTextMarkdownLongTextLongTextTitleURL(const QString& shortText,
                                                                const QString& markdownLongText, const Id& longText,
                                                                const QString& title, const Id& URL);

  QString shortText() const { return shortText_; }
  QString title() const { return title_; }
  Id longText() const { return longText_; }
  QString markdownLongText() const { return markdownLongText_; }
  Id URL() const { return URL_; }
  bool isEmpty() const;

  // Completes this help from a default: the receiver when there is no default or when it
  // has short text, markdown text, title and URL; otherwise each of markdown text, long
  // text, URL and short text is the receiver's or else the default's, and the title the
  // receiver's, else the default's, except that with option 1 the default's title is
  // taken only when the result has a markdown text, a long text or a URL. Nil when empty.
  Ref<HBHelp> helpWithDefaultHelpOption(const Ref<HBHelp>& defaultHelp, int64_t option);
  Ref<HBHelp> helpWithDefaultHelp(const Ref<HBHelp>& defaultHelp) { return helpWithDefaultHelpOption(defaultHelp, 0); }

  // Short and markdown texts and the long text each appended to the receiver's (an empty
  // line between); title and URL are the receiver's.
  Ref<HBHelp> helpByAppendingHelp(const Ref<HBHelp>& other);
  // Both present: the target's helpByAppendingHelp with the help; else the one present
  // (the target first), or nil.
  static Ref<HBHelp> helpByAppendingHelpToHelp(const Ref<HBHelp>& help, const Ref<HBHelp>& target);
  // Both of non-zero length: target, an empty line, appended; otherwise the target when not
  // nil (the empty string too), else the appended text.
  static QString appendHelpStringToString(const QString& appended, const QString& target);
  // The same for long texts; until attributed strings exist, a joined long text is an NSString.
  static Id appendHelpAttributedStringToAttributedString(const Id& appended, const Id& target);

  bool isEqual(const NSObject* other) const override;  // all five values equal or both absent
  uint64_t hash() const override;                      // 17, then ×37 + each value's hash
  QString description() const override;
  Id copyWithZone(void*) const override;

protected:
  HBHelp() = default;

private:
  QString shortText_;
  QString title_;
  Id longText_;
  QString markdownLongText_;
  Id URL_;
};
