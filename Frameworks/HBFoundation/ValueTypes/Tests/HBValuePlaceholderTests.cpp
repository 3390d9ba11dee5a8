// HBValuePlaceholder: made from any text, without failing, and giving the text back.
#include "HBFoundation/ValueTypes/HBValuePlaceholder.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

TEST(HBValuePlaceholder, KeepsItsDescriptionAndNeverFails) {
  for (const QString& text : {u"Start of the project"_qs, u""_qs, QString()}) {
    SCOPED_TRACE(text.toStdString());
    Ref<NSError> error;
    const Ref<HBValuePlaceholder> placeholder = HBValuePlaceholder::alloc()->initWithStringRepresentationError(text, &error);
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(error);
    EXPECT_EQ(placeholder->valueDescription(), text);
    EXPECT_EQ(placeholder->stringRepresentation(), text);
  }
  EXPECT_TRUE(HBValuePlaceholder::classObject()->conformsToProtocol(HBStringRepresentation::protocolObject()));
}

}  // namespace
