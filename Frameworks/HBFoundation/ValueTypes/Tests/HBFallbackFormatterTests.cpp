// HBFallbackFormatter: the fallback text of a missing value, the same text accepted back, a
// typed value before the fallback text, import and export without fallbacks, a gone object,
// and the general word when the fallback key path has no value type.
#include "HBFoundation/ValueTypes/HBFallbackFormatter.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whole numbers in the locale-free form "12"; nil as the empty string; names "one" for 1.
class FbNumberFormatter : public NSFormatter {
  HB_OBJECT(FbNumberFormatter, NSFormatter)
public:
  QString stringForObjectValue(const Id& value) override {
    const Ref<NSNumber> number = value.as<NSNumber>();
    return number ? QString::number(number->longLongValue()) : u""_qs;
  }
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* description) override {
    lastParsed = string;
    if (string.isEmpty()) {
      *value = nullptr;
      return true;
    }
    bool ok = false;
    const qlonglong parsed = string.toLongLong(&ok);
    if (!ok) {
      if (description) *description = u"Not a number"_qs;
      return false;
    }
    *value = NS::box(int64_t(parsed));
    return true;
  }
  QString hb_unlocalizedNameForValue(const Id& value) override {
    return NS::isEqual(value, NS::box(int64_t(1))) ? u"one"_qs : QString();
  }
  QString lastParsed;

protected:
  FbNumberFormatter() = default;
};
HB_IMPLEMENT_CLASS(FbNumberFormatter, NSFormatter) {}

class FbNumberValueType : public HBValueType {
  HB_OBJECT(FbNumberValueType, HBValueType)
public:
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                 const Ref<NSDictionary>&, const Id&,
                                                                 const QString&) override {
    return FbNumberFormatter::alloc();
  }

protected:
  FbNumberValueType() = default;
};
HB_IMPLEMENT_CLASS(FbNumberValueType, HBValueType) {}

// A task whose duration falls back to its parent's; "note" has no value type.
class FbTask : public NSObject {
  HB_OBJECT(FbTask, NSObject)
public:
  HB_PROPERTY(Id, "duration", duration, setDuration)
  HB_PROPERTY(Id, "note", note, setNote)
  HB_PROPERTY(Ref<FbTask>, "parent", parent, setParent)
  Ref<HBValueType> durationValueType() { return meta<FbNumberValueType>().valueType(); }

protected:
  FbTask() = default;
};
HB_IMPLEMENT_CLASS(FbTask, NSObject) {
  b.property("duration", &FbTask::duration, &FbTask::setDuration);
  b.property("note", &FbTask::note, &FbTask::setNote);
  b.property("parent", &FbTask::parent, &FbTask::setParent);
  HB_METHOD(b, "durationValueType", FbTask, durationValueType);
}

Id num(int64_t n) { return NS::box(n); }

struct Fixture {
  Ref<FbTask> parent = FbTask::alloc();
  Ref<FbTask> child = FbTask::alloc();
  Ref<FbNumberFormatter> inner = FbNumberFormatter::alloc();
  Fixture() {
    parent->setDuration(num(5));
    child->setParent(parent);
  }
  Ref<HBFallbackFormatter> wrapper(const QString& keyPath, const Ref<NSDictionary>& options = nullptr,
                                   const char* language = "en") {
    const Ref<HBLocality> locality =
        HBLocality::alloc()->initWithLocaleIdentifierLanguage(u"en_US"_qs, QString::fromUtf8(language));
    const Ref<HBFallbackFormatter> formatter =
        HBFallbackFormatter::alloc()->initWithFormatterContextOptionsFallbackKeyPath(inner, locality, options, keyPath);
    formatter->setObject(child);
    return formatter;
  }
};

TEST(HBFallbackFormatter, InitIsRefused) { EXPECT_FALSE(HBFallbackFormatter::alloc()->init()); }

TEST(HBFallbackFormatter, AMissingValueShowsTheFallbackValue) {
  Fixture f;
  const Ref<HBFallbackFormatter> formatter = f.wrapper(u"parent.duration"_qs);
  EXPECT_EQ(formatter->fallbackString(), u"5"_qs);
  EXPECT_EQ(formatter->stringForObjectValue(nullptr), u"5"_qs);  // the inner text is empty
  EXPECT_EQ(formatter->stringForObjectValue(num(3)), u"3"_qs);
  EXPECT_EQ(formatter->hb_unlocalizedNameForValue(num(1)), u"one"_qs);
  // A fallback value that is itself absent gives an empty fallback text: nothing is added.
  f.parent->setDuration(nullptr);
  EXPECT_EQ(formatter->stringForObjectValue(nullptr), u""_qs);
}

TEST(HBFallbackFormatter, ParsingAcceptsTheFallbackTextBack) {
  Fixture f;
  const Ref<HBFallbackFormatter> formatter = f.wrapper(u"parent.duration"_qs);
  struct Row {
    const char* name;
    const char* typed;
    const char* innerSees;
    bool parses;
    int64_t value;  // -1: nil
  };
  const Row rows[] = {
      {"TheFallbackTextItself", "5", "5", true, 5},
      {"TypedValueBeforeIt", "35", "3", true, 3},
      {"TypedValueAndSpace", "3 5", "3", true, 3},
      {"TypedValueAndSpaces", "12  5", "12", true, 12},
      {"OnlySpacesBefore", "  5", "  ", false, 0},
      {"NoFallbackText", "7", "7", true, 7},
      {"Empty", "", "", true, -1},
      {"Garbage", "x5", "x", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Id value = u"untouched"_qs;
    QString description;
    EXPECT_EQ(formatter->getObjectValueForStringErrorDescription(&value, QString::fromUtf8(row.typed), &description),
              row.parses);
    EXPECT_EQ(f.inner->lastParsed, QString::fromUtf8(row.innerSees));
    if (!row.parses) {
      EXPECT_EQ(description, u"Not a number"_qs);
    } else if (row.value < 0) {
      EXPECT_FALSE(value);
    } else {
      EXPECT_TRUE(NS::isEqual(value, num(row.value)));
    }
  }
}

TEST(HBFallbackFormatter, ImportAndExportNeverSeeFallbacks) {
  Fixture f;
  const Ref<HBFallbackFormatter> formatter = f.wrapper(
      u"parent.duration"_qs, NSDictionary::of({{Id(HBValueTypeFormatterForImportExportKey.string()), NSNumber::yes()}}));
  EXPECT_FALSE(formatter->shouldFallback());
  EXPECT_EQ(formatter->stringForObjectValue(nullptr), u""_qs);
  Id value;
  EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, u"35"_qs, nullptr));
  EXPECT_TRUE(NS::isEqual(value, num(35)));
}

TEST(HBFallbackFormatter, AGoneObjectLeavesTheInnerFormatter) {
  Fixture f;
  const Ref<HBFallbackFormatter> formatter = f.wrapper(u"parent.duration"_qs);
  f.child = nullptr;  // the formatter held it weakly
  EXPECT_FALSE(formatter->object());
  EXPECT_TRUE(formatter->fallbackString().isNull());
  EXPECT_EQ(formatter->stringForObjectValue(nullptr), u""_qs);
  Id value;
  EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, u"35"_qs, nullptr));
  EXPECT_TRUE(NS::isEqual(value, num(35)));
}

TEST(HBFallbackFormatter, WithoutAValueTypeTheGeneralWordStandsIn) {
  struct Row {
    const char* language;
    const char* word;
  };
  for (const Row& row : {Row{"en", "Default"}, Row{"de", "Standard"}}) {
    SCOPED_TRACE(row.language);
    Fixture f;
    const Ref<HBFallbackFormatter> formatter = f.wrapper(u"parent.note"_qs, nullptr, row.language);
    EXPECT_EQ(formatter->stringForObjectValue(nullptr), QString::fromUtf8(row.word));
    Id value = u"untouched"_qs;
    EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(
        &value, u"8 "_qs + QString::fromUtf8(row.word), nullptr));
    EXPECT_TRUE(NS::isEqual(value, num(8)));
  }
  // An unknown key on the way does not raise.
  Fixture f;
  EXPECT_EQ(f.wrapper(u"nowhere.at.all"_qs)->stringForObjectValue(nullptr), u"Default"_qs);
}

}  // namespace
