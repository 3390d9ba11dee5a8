// HBScreenConfiguration: the stored forms and their refusals, ordering, equality without
// frames, the shared configurations, and the value type of its kinds.
#include "HBFoundation/ValueTypes/HBScreenConfiguration.h"

#include "HBFoundation/Collections/HBMutableOrderedDictionary.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/ValueTypes/HBRect.h"
#include "HBFoundation/ValueTypes/HBScreenConfigurationTypeValueType.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<HBRect> rect(double x, double y, double w, double h) { return HBRect::alloc()->initWithCGRect(NSMakeRect(x, y, w, h)); }

Ref<HBScreenConfiguration> configuration(int32_t type, const Ref<NSArray>& frames = nullptr) {
  return HBScreenConfiguration::alloc()->initWithTypeScreenFrames(type, frames);
}

Ref<NSXMLElement> element(const char* xml) {
  return NSXMLDocument::alloc()
      ->initWithXMLStringOptionsError(QString::fromUtf8(xml), NSXMLNodeOptionsNone, nullptr)
      ->rootElement();
}

const Ref<NSArray> kTwoScreens = NSArray::of({rect(0, 0, 1920, 1080), rect(1920, 0, 1280, 1024.5)});

TEST(HBScreenConfiguration, StoredFormsReadBackEqual) {
  const Ref<HBScreenConfiguration> configurations[] = {configuration(HBScreenConfigurationTypeMac, kTwoScreens),
                                                       configuration(HBScreenConfigurationTypeWeb)};
  for (const Ref<HBScreenConfiguration>& original : configurations) {
    SCOPED_TRACE(original->shortDescription().toStdString());
    Ref<NSError> error;
    const QByteArray archive =
        NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(original, true, &error);
    ASSERT_FALSE(archive.isNull()) << NS::description(error).toStdString();
    EXPECT_TRUE(NS::isEqual(
        NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(HBScreenConfiguration::classObject(), archive, &error),
        original));

    const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->init();
    const Ref<NSXMLElement> xml = original->XMLElementWithNameCoder(QString(), coder);
    EXPECT_TRUE(NS::isEqual(coder->decodeObjectFromXMLElementError(xml, &error), original)) << xml->XMLString().toStdString();

    const Id pList = original->pListRepresentationWithOptionsContext(nullptr, nullptr);
    EXPECT_TRUE(NS::isEqual(HBScreenConfiguration::alloc()->initWithPListContextError(pList, nullptr, &error), original));
  }
  const Ref<HBScreenConfiguration> mac = configuration(HBScreenConfigurationTypeMac, kTwoScreens);
  EXPECT_EQ(mac->XMLElementWithNameCoder(QString(), HBXMLCoder::alloc()->init())->XMLString(),
            u"<screenConfiguration type=\"mac\"><screen x=\"0\" y=\"0\" w=\"1920\" h=\"1080\"/>"
            "<screen x=\"1920\" y=\"0\" w=\"1280\" h=\"1024.5\"/></screenConfiguration>"_qs);
  const Ref<HBMutableOrderedDictionary> pList =
      mac->pListRepresentationWithOptionsContext(nullptr, nullptr).as<HBMutableOrderedDictionary>();
  ASSERT_TRUE(pList);
  EXPECT_TRUE(pList->allKeys()->isEqualToArray(NSArray::of({u"type"_qs, u"screens"_qs})));
  EXPECT_TRUE(NS::isEqual(pList->objectForKey(u"screens"_qs),
                          NSArray::of({u"0, 0, 1920, 1080"_qs, u"1920, 0, 1280, 1024.5"_qs})));
}

TEST(HBScreenConfiguration, EmptyFramesAreNoFrames) {
  const Ref<HBScreenConfiguration> empty = configuration(HBScreenConfigurationTypeMac, NSArray::array());
  const Ref<HBScreenConfiguration> none = configuration(HBScreenConfigurationTypeMac);
  EXPECT_TRUE(NS::isEqual(empty, none));
  EXPECT_EQ(empty->hash(), none->hash());
  EXPECT_FALSE(empty->screenFrames());
  EXPECT_TRUE(NS::isEqual(empty->pListRepresentationWithOptionsContext(nullptr, nullptr),
                          NSDictionary::of({{u"type"_qs, u"mac"_qs}})));
  EXPECT_EQ(HBScreenConfiguration::defaultWebScreenConfiguration()->shortDescription(), u"web()"_qs);
  EXPECT_EQ(configuration(HBScreenConfigurationTypeMac, kTwoScreens)->shortDescription(),
            u"mac(0, 0, 1920, 1080/1920, 0, 1280, 1024.5)"_qs);
  EXPECT_FALSE(NS::isEqual(configuration(HBScreenConfigurationTypeiPad), none));
}

TEST(HBScreenConfiguration, OrdersByTypeThenFrames) {
  const Ref<NSArray> oneScreen = NSArray::of({rect(0, 0, 1920, 1080)});
  const Ref<NSArray> otherScreens = NSArray::of({rect(0, 0, 1920, 1080), rect(1920, 0, 1280, 1000)});
  struct Row {
    const char* name;
    Ref<HBScreenConfiguration> a;
    Id b;
    int order;
  };
  const Row rows[] = {
      {"MoreFramesLater", configuration(1, kTwoScreens), configuration(1, oneScreen), 1},
      {"FewerFramesFirst", configuration(1, oneScreen), configuration(1, kTwoScreens), -1},
      {"TypeBeforeFrames", configuration(2), configuration(1, kTwoScreens), 1},
      {"NoOtherConfiguration", configuration(1), nullptr, 1},
      // The second frames differ in height; the rectangles' order decides (-1 for unequal non-NaN).
      {"FramesPairwise", configuration(1, kTwoScreens), configuration(1, otherScreens), -1},
      {"Same", configuration(1, kTwoScreens), configuration(1, kTwoScreens), 0},
      {"NoFramesEither", configuration(0), HBScreenConfiguration::noneScreenConfiguration(), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.a->compare(row.b), row.order);
  }
}

TEST(HBScreenConfiguration, RefusesUnknownTypesAndNonDictionaries) {
  Ref<NSError> error;
  EXPECT_FALSE(HBScreenConfiguration::alloc()->initWithXMLElementCoderError(element("<screenConfiguration type=\"tv\"/>"),
                                                                           nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 32);
  EXPECT_EQ(error->domain(), HBErrorDomain.string());
  EXPECT_TRUE(error->localizedDescription().startsWith(u"Invalid screenConfiguration element: "_qs));
  error = nullptr;
  EXPECT_FALSE(HBScreenConfiguration::alloc()->initWithXMLElementCoderError(element("<screenConfiguration/>"), nullptr,
                                                                           &error));
  EXPECT_TRUE(error && error->code() == 32);

  struct Row {
    const char* name;
    Id pList;
    QString description;  // how the error's description begins
  };
  const Row rows[] = {
      {"Array", NSArray::of({u"mac"_qs}), u"Illegal screen configuration pList: NSArray"_qs},
      {"UnknownType", NSDictionary::of({{u"type"_qs, u"Mac"_qs}}), u"Invalid screen configuration pList: {\n    type = Mac;\n}"_qs},
      {"TypeNotText", NSDictionary::of({{u"type"_qs, NSNumber::numberWithInt(1)}}),
       u"Invalid screen configuration pList: {\n    type = 1;\n}"_qs},
      {"FrameNotText", NSDictionary::of({{u"type"_qs, u"mac"_qs}, {u"screens"_qs, NSArray::of({NSNumber::numberWithInt(3)})}}),
       u"Illegal rect value: 3"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> pListError;
    EXPECT_FALSE(HBScreenConfiguration::alloc()->initWithPListContextError(row.pList, nullptr, &pListError));
    ASSERT_TRUE(pListError);
    EXPECT_EQ(pListError->code(), 33);
    EXPECT_TRUE(pListError->localizedDescription().startsWith(row.description))
        << pListError->localizedDescription().toStdString();
  }
}

TEST(HBScreenConfiguration, SharedConfigurationsAndTypeTexts) {
  EXPECT_EQ(HBScreenConfiguration::noneScreenConfiguration(), HBScreenConfiguration::noneScreenConfiguration());
  EXPECT_EQ(HBScreenConfiguration::noneScreenConfiguration()->type(), 0);
  EXPECT_EQ(HBScreenConfiguration::defaultiPhoneScreenConfiguration()->type(), 2);
  EXPECT_EQ(HBScreenConfiguration::defaultiPadScreenConfiguration()->type(), 3);
  EXPECT_EQ(HBScreenConfiguration::defaultWebScreenConfiguration()->type(), 4);
  EXPECT_TRUE(HBScreenConfiguration::stringForType(5).isNull());
  EXPECT_TRUE(HBScreenConfiguration::stringForType(-1).isNull());
  int32_t type = -1;
  EXPECT_TRUE(HBScreenConfiguration::typeForString(&type, u"ipad"_qs));
  EXPECT_EQ(type, 3);
  EXPECT_FALSE(HBScreenConfiguration::typeForString(&type, u"iPad"_qs));  // exact text only

  const Ref<HBValueType> valueType = meta<HBScreenConfigurationTypeValueType>().valueType();
  Ref<HBValueGroup> values;
  EXPECT_EQ(valueType->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &values),
            HBPresetValuesModeExclusive);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->count(), 5u);
  EXPECT_TRUE(valueType.as<HBScreenConfigurationTypeValueType>()->unlocalizedValueNamesForContext(nullptr)->isEqualToArray(
      NSArray::of({u"none"_qs, u"mac"_qs, u"iphone"_qs, u"ipad"_qs, u"web"_qs})));
}

}  // namespace
