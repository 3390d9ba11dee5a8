// NSString(HBExtensions): first-letter case changes, including empty, null and non-BMP text.
#include "HBFoundation/Extensions/NSString-HBExtensions.h"

#include <gtest/gtest.h>

namespace {

TEST(NSStringHBExtensions, FirstLetterCaseChangesOnlyTheFirstCharacter) {
  struct Row {
    const char* name;
    QString text, upper, lower;  // upper: of text; lower: of upper
  };
  const Row rows[] = {
      {"Plain", u"name"_qs, u"Name"_qs, u"name"_qs},
      {"RestUnchanged", u"tOTAL sum"_qs, u"TOTAL sum"_qs, u"tOTAL sum"_qs},
      {"Accented", u"économie"_qs, u"Économie"_qs, u"économie"_qs},
      {"NotALetter", u"1st"_qs, u"1st"_qs, u"1st"_qs},
      {"SingleLetter", u"a"_qs, u"A"_qs, u"a"_qs},
      {"SurrogatePair", u"𐐨x"_qs, u"𐐀x"_qs, u"𐐨x"_qs},  // Deseret small/capital long I
      {"Empty", u""_qs, u""_qs, u""_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::stringWithUppercaseFirstLetter(row.text), row.upper);
    EXPECT_EQ(HB::stringWithLowercaseFirstLetter(row.upper), row.lower);
  }
  EXPECT_FALSE(HB::stringWithUppercaseFirstLetter(u""_qs).isNull());
  EXPECT_TRUE(HB::stringWithUppercaseFirstLetter(QString()).isNull());
}

}  // namespace
