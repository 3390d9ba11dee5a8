// HBHelp: creation, completion from a default help, equality and description.
#include "HBFoundation/Help/HBHelp.h"

#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBHelp, NSObject) {}

namespace {

bool hasText(const QString& text) { return !text.isEmpty(); }
bool hasText(const Id& text) { return text && !text->description().isEmpty(); }

QString either(const QString& own, const QString& fallback) { return hasText(own) ? own : fallback; }
Id either(const Id& own, const Id& fallback) { return own ? own : fallback; }

uint64_t hashOf(const QString& text) { return text.isNull() ? 0 : NS::hash(Id(text)); }

}  // namespace

Ref<HBHelp> HBHelp::helpWithShortTextMarkdownLongTextLongTextTitleURL(const QString& shortText,
                                                                      const QString& markdownLongText,
                                                                      const Id& longText, const QString& title,
                                                                      const Id& URL) {
  return HBHelp::alloc()->initWithShortTextMarkdownLongTextLongTextTitleURL(shortText, markdownLongText, longText,
                                                                            title, URL);
}

Ref<HBHelp> HBHelp::initWithShortTextMarkdownLongTextLongTextTitleURL(const QString& shortText,
                                                                      const QString& markdownLongText,
                                                                      const Id& longText, const QString& title,
                                                                      const Id& URL) {
  if (!super::init()) return nullptr;
  shortText_ = shortText;
  markdownLongText_ = markdownLongText;
  longText_ = longText ? longText->copy() : nullptr;
  title_ = title;
  URL_ = URL ? URL->copy() : nullptr;
  if (isEmpty()) return nullptr;
  return this;
}

bool HBHelp::isEmpty() const {
  return !hasText(shortText_) && !hasText(markdownLongText_) && !hasText(longText_) && !hasText(title_) && !URL_;
}

Ref<HBHelp> HBHelp::helpWithDefaultHelpOption(const Ref<HBHelp>& defaultHelp, int64_t option) {
  if (!defaultHelp) return this;
  if (hasText(shortText_) && hasText(markdownLongText_) && hasText(title_) && URL_) return this;
  const QString markdown = either(markdownLongText_, defaultHelp->markdownLongText_);
  const Id longText = either(longText_, defaultHelp->longText_);
  const Id URL = either(URL_, defaultHelp->URL_);
  const QString shortText = either(shortText_, defaultHelp->shortText_);
  QString title = title_;
  if (!hasText(title)) {
    const bool mayTakeDefaultTitle = option != 1 || hasText(markdown) || hasText(longText) || URL;
    if (mayTakeDefaultTitle) title = defaultHelp->title_;
  }
  return helpWithShortTextMarkdownLongTextLongTextTitleURL(shortText, markdown, longText, title, URL);
}

bool HBHelp::isEqual(const NSObject* other) const {
  const auto* help = dynamic_cast<const HBHelp*>(other);
  if (!help) return false;
  return shortText_ == help->shortText_ && shortText_.isNull() == help->shortText_.isNull() &&
         markdownLongText_ == help->markdownLongText_ &&
         markdownLongText_.isNull() == help->markdownLongText_.isNull() && title_ == help->title_ &&
         title_.isNull() == help->title_.isNull() && NS::isEqual(longText_, help->longText_) &&
         NS::isEqual(URL_, help->URL_);
}

uint64_t HBHelp::hash() const {
  uint64_t hash = 17;  // unsigned: wraps in 64 bits
  hash = hash * 37 + hashOf(shortText_);
  hash = hash * 37 + hashOf(markdownLongText_);
  hash = hash * 37 + NS::hash(longText_);
  hash = hash * 37 + hashOf(title_);
  hash = hash * 37 + NS::hash(URL_);
  return hash;
}

QString HBHelp::description() const {
  QString text = NSObject::description();
  if (!shortText_.isNull()) text += u"\nshortText:"_qs + shortText_;
  if (!title_.isNull()) text += u"\ntitle:"_qs + title_;
  if (!markdownLongText_.isNull()) text += u"\nmarkdownLongText:"_qs + markdownLongText_;
  if (longText_) text += u"\nlongText:"_qs + longText_->description();
  if (URL_) text += u"\nURL:"_qs + URL_->description();
  return text;
}

Id HBHelp::copyWithZone(void*) const {
  return helpWithShortTextMarkdownLongTextLongTextTitleURL(shortText_, markdownLongText_, longText_, title_, URL_);
}

Ref<HBHelp> HBHelp::helpByAppendingHelp(const Ref<HBHelp>& other) {
  if (!other) return this;
  return helpWithShortTextMarkdownLongTextLongTextTitleURL(
      appendHelpStringToString(other->shortText_, shortText_),
      appendHelpStringToString(other->markdownLongText_, markdownLongText_),
      appendHelpAttributedStringToAttributedString(other->longText_, longText_), title_, URL_);
}

Ref<HBHelp> HBHelp::helpByAppendingHelpToHelp(const Ref<HBHelp>& help, const Ref<HBHelp>& target) {
  if (help && target) return target->helpByAppendingHelp(help);
  return target ? target : help;
}

QString HBHelp::appendHelpStringToString(const QString& appended, const QString& target) {
  if (hasText(appended) && hasText(target)) return target + u"\n\n"_qs + appended;
  return target.isNull() ? appended : target;
}

Id HBHelp::appendHelpAttributedStringToAttributedString(const Id& appended, const Id& target) {
  if (hasText(appended) && hasText(target)) return Id(target->description() + u"\n\n"_qs + appended->description());
  return target ? target : appended;
}
