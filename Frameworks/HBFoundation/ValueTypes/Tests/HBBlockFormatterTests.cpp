// HBBlockFormatter: the blocks see the formatter and its preparation, missing blocks raise,
// objectForString, and the shared pass-through formatter.
#include "HBFoundation/ValueTypes/HBBlockFormatter.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A formatter of whole numbers written as "#n" whose texts name the property it serves.
Ref<HBBlockFormatter> taggedNumberFormatter() {
  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
  formatter->setToStringBlock([](HBBlockFormatter* f, const Id& value) {
    return f->preparationKeyPath() + u"#"_qs + NS::description(value);
  });
  formatter->setToObjectValueBlock([](HBBlockFormatter* f, Id* value, const QString& string, QString* error) {
    bool ok = false;
    const qlonglong number = string.startsWith(u'#') ? string.mid(1).toLongLong(&ok) : 0;
    if (!ok) {
      if (error) *error = u"not a tagged number for "_qs + NS::description(f->preparationObject());
      return false;
    }
    if (value) *value = NSNumber::numberWithLongLong(number);
    return true;
  });
  return formatter;
}

TEST(HBBlockFormatter, BlocksGetTheFormatterWithItsPreparation) {
  const Ref<HBBlockFormatter> formatter = taggedNumberFormatter();
  formatter->setPreparationObject(Id(u"row 4"_qs));
  formatter->setPreparationKeyPath(u"duration"_qs);
  EXPECT_EQ(formatter->stringForObjectValue(NSNumber::numberWithInt(12)), u"duration#12"_qs);

  Id value;
  EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, u"#-3"_qs, nullptr));
  EXPECT_TRUE(NS::isEqual(value, NSNumber::numberWithInt(-3)));
  QString description;
  EXPECT_FALSE(formatter->getObjectValueForStringErrorDescription(&value, u"3"_qs, &description));
  EXPECT_EQ(description, u"not a tagged number for row 4"_qs);
}

TEST(HBBlockFormatter, ObjectForStringGivesTheStoredValueOrNil) {
  const Ref<HBBlockFormatter> formatter = taggedNumberFormatter();
  struct Row {
    QString text;
    Id expected;
  };
  const Row rows[] = {
      {u"#7"_qs, NSNumber::numberWithInt(7)}, {u"7"_qs, nullptr}, {u"#"_qs, nullptr},
      {u""_qs, nullptr},                      {QString(), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.toStdString());
    EXPECT_TRUE(NS::isEqual(formatter->objectForString(row.text), row.expected));
  }
}

TEST(HBBlockFormatter, MissingBlocksAreProgrammingErrors) {
  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
  EXPECT_EQ(HB::Testing::raisedName([&] { formatter->stringForObjectValue(Id(u"x"_qs)); }),
            NSInternalInconsistencyException.string());
  EXPECT_EQ(HB::Testing::raisedName([&] { formatter->objectForString(u"x"_qs); }),
            NSInternalInconsistencyException.string());
}

TEST(HBBlockFormatter, PassThroughGivesEveryStringBackUnchanged) {
  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::passThroughStringFormatter();
  EXPECT_EQ(formatter, HBBlockFormatter::passThroughStringFormatter());
  for (const QString& text : {u""_qs, u"  spaced  "_qs, u"1.234,5"_qs, u"قيد التنفيذ"_qs, u"a\nb"_qs}) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(formatter->stringForObjectValue(Id(text)), text);
    Id value;
    EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, text, nullptr));
    EXPECT_TRUE(NS::isEqual(value, Id(text)));
  }
  EXPECT_TRUE(formatter->stringForObjectValue(nullptr).isNull());
}

}  // namespace
