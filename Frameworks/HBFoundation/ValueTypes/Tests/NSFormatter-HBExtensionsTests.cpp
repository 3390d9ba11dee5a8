// NSFormatter(HBExtensions): a failed parse as a formatting error with description, recovery
// text and origin; the harmless defaults of the category hooks.
#include "HBFoundation/Platform/Foundation/NSFormatter.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

// Accepts "ok"; otherwise fails, with `reason` as description when it has one.
class NsfRefusingFormatter : public NSFormatter {
  HB_OBJECT(NsfRefusingFormatter, NSFormatter)
public:
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* description) override {
    asked = description != nullptr;
    if (string == u"ok"_qs) {
      *value = NSNumber::yes();
      return true;
    }
    if (description && !reason.isNull()) *description = reason;
    return false;
  }
  QString reason;
  bool asked = false;

protected:
  NsfRefusingFormatter() = default;
};
HB_IMPLEMENT_CLASS(NsfRefusingFormatter, NSFormatter) {}

TEST(NSFormatterHBExtensions, AFailedParseBecomesAFormattingError) {
  const Ref<NsfRefusingFormatter> formatter = NsfRefusingFormatter::alloc();
  formatter->reason = u"Not a valid entry"_qs;
  Id value;
  Ref<NSError> error;
  EXPECT_TRUE(formatter->getObjectValueForStringError(&value, u"ok"_qs, &error));
  EXPECT_FALSE(error);
  EXPECT_FALSE(formatter->getObjectValueForStringError(&value, u"bad"_qs, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
  EXPECT_EQ(error->code(), 2048);
  EXPECT_EQ(error->localizedDescription(), u"Not a valid entry"_qs);
  EXPECT_FALSE(error->localizedRecoverySuggestion().isEmpty());
  EXPECT_NE(error->localizedRecoverySuggestion(), u"error.formatting.recovery"_qs);  // translated
  EXPECT_TRUE(NS::description(error->userInfo()->objectForKey(HBErrorOriginErrorKey.string())).contains(u":"_qs));

  // No description: the empty string. No error wanted: no description asked for.
  formatter->reason = QString();
  EXPECT_FALSE(formatter->getObjectValueForStringError(&value, u"bad"_qs, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(NS::description(error->userInfo()->objectForKey(NSLocalizedDescriptionKey.string())), u""_qs);
  EXPECT_FALSE(formatter->getObjectValueForStringError(&value, u"bad"_qs, nullptr));
  EXPECT_FALSE(formatter->asked);

  EXPECT_TRUE(formatter->hb_unlocalizedNameForValue(NSNumber::yes()).isNull());
  formatter->setReferenceObjectValue(NSNumber::yes());  // harmless
}

}  // namespace
