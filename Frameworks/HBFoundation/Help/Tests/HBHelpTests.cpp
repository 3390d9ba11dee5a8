// HBHelp: which helps exist, completion from a default help, equality and hash.
#include "HBFoundation/Help/HBHelp.h"

#include <gtest/gtest.h>

namespace {

Ref<HBHelp> help(const QString& shortText, const QString& markdown, const QString& title, const QString& url = QString()) {
  return HBHelp::helpWithShortTextMarkdownLongTextLongTextTitleURL(shortText, markdown, nullptr, title,
                                                                   url.isNull() ? Id() : Id(url));
}

TEST(HBHelp, AHelpWithoutTextOrURLDoesNotExist) {
  EXPECT_FALSE(help(QString(), QString(), QString()));
  EXPECT_FALSE(help(u""_qs, u""_qs, u""_qs));
  const Ref<HBHelp> onlyURL = help(u""_qs, QString(), QString(), u"https://example.org"_qs);
  ASSERT_TRUE(onlyURL);
  EXPECT_FALSE(onlyURL->isEmpty());
  EXPECT_TRUE(help(QString(), QString(), u"Title"_qs));
}

TEST(HBHelp, CompletesFromTheDefaultHelp) {
  const Ref<HBHelp> full = help(u"s"_qs, u"m"_qs, u"t"_qs, u"u"_qs);
  const Ref<HBHelp> defaults = help(u"ds"_qs, u"dm"_qs, u"dt"_qs, u"du"_qs);
  EXPECT_EQ(full->helpWithDefaultHelpOption(defaults, 0), full);  // complete: itself
  EXPECT_EQ(help(u"s"_qs, QString(), QString())->helpWithDefaultHelp(nullptr)->shortText(), u"s"_qs);

  const Ref<HBHelp> completed = help(u"s"_qs, QString(), QString())->helpWithDefaultHelpOption(defaults, 0);
  EXPECT_EQ(completed->shortText(), u"s"_qs);
  EXPECT_EQ(completed->markdownLongText(), u"dm"_qs);
  EXPECT_EQ(completed->title(), u"dt"_qs);
  EXPECT_EQ(NS::description(completed->URL()), u"du"_qs);

  // Option 1 takes the default's title only when the result has a long text or a URL.
  const Ref<HBHelp> titleOnlyDefault = help(QString(), QString(), u"dt"_qs);
  const Ref<HBHelp> shortOnly = help(u"s"_qs, QString(), QString());
  EXPECT_TRUE(shortOnly->helpWithDefaultHelpOption(titleOnlyDefault, 1)->title().isNull());
  EXPECT_EQ(shortOnly->helpWithDefaultHelpOption(titleOnlyDefault, 0)->title(), u"dt"_qs);
  EXPECT_EQ(help(QString(), u"m"_qs, QString())->helpWithDefaultHelpOption(titleOnlyDefault, 1)->title(), u"dt"_qs);
}

TEST(HBHelp, EqualityAndHashCoverAllValues) {
  const Ref<HBHelp> a = help(u"s"_qs, u"m"_qs, u"t"_qs, u"u"_qs);
  EXPECT_TRUE(NS::isEqual(a, help(u"s"_qs, u"m"_qs, u"t"_qs, u"u"_qs)));
  EXPECT_EQ(a->hash(), help(u"s"_qs, u"m"_qs, u"t"_qs, u"u"_qs)->hash());
  EXPECT_TRUE(NS::isEqual(a, a->copy()));
  EXPECT_FALSE(NS::isEqual(a, help(u"s"_qs, u"m"_qs, u"t"_qs)));
  EXPECT_FALSE(NS::isEqual(a, help(u"s"_qs, u"m"_qs, u"T"_qs, u"u"_qs)));
  EXPECT_FALSE(NS::isEqual(help(u"x"_qs, QString(), QString()), help(QString(), QString(), u"x"_qs)));
  EXPECT_TRUE(a->description().endsWith(u"\nshortText:s\ntitle:t\nmarkdownLongText:m\nURL:u"_qs));
}

TEST(HBHelp, AppendsStringsWithAnEmptyLine) {
  struct Row {
    const char* name;
    QString appended, target, expected;
  };
  const Row rows[] = {
      {"Both", u"more"_qs, u"text"_qs, u"text\n\nmore"_qs},
      {"EmptyTarget", u"more"_qs, u""_qs, u""_qs},  // an empty target is still a target
      {"NilTarget", u"more"_qs, QString(), u"more"_qs},
      {"EmptyAppended", u""_qs, u"text"_qs, u"text"_qs},
      {"NilBoth", QString(), QString(), QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString result = HBHelp::appendHelpStringToString(row.appended, row.target);
    EXPECT_EQ(result, row.expected);
    EXPECT_EQ(result.isNull(), row.expected.isNull());
  }
  EXPECT_EQ(NS::description(HBHelp::appendHelpAttributedStringToAttributedString(Id(u"b"_qs), Id(u"a"_qs))),
            u"a\n\nb"_qs);
  EXPECT_FALSE(HBHelp::appendHelpAttributedStringToAttributedString(nullptr, nullptr));
}

TEST(HBHelp, AppendingHelpsKeepsTheTargetsTitleAndURL) {
  const Ref<HBHelp> target = help(u"s1"_qs, u"m1"_qs, u"t1"_qs, u"u1"_qs);
  const Ref<HBHelp> other = help(u"s2"_qs, QString(), u"t2"_qs, u"u2"_qs);
  const Ref<HBHelp> joined = HBHelp::helpByAppendingHelpToHelp(other, target);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->shortText(), u"s1\n\ns2"_qs);
  EXPECT_EQ(joined->markdownLongText(), u"m1"_qs);
  EXPECT_EQ(joined->title(), u"t1"_qs);
  EXPECT_EQ(NS::description(joined->URL()), u"u1"_qs);
  EXPECT_EQ(HBHelp::helpByAppendingHelpToHelp(other, nullptr), other);
  EXPECT_EQ(HBHelp::helpByAppendingHelpToHelp(nullptr, target), target);
  EXPECT_FALSE(HBHelp::helpByAppendingHelpToHelp(nullptr, nullptr));
}

TEST(HBHelp, OptionOneWithOnlyADefaultTitleGivesNothing) {
  const Ref<HBHelp> empty = HBHelp::alloc();  // a receiver without texts, as a subclass may hold
  EXPECT_FALSE(empty->helpWithDefaultHelpOption(help(QString(), QString(), u"dt"_qs), 1));
}

}  // namespace
