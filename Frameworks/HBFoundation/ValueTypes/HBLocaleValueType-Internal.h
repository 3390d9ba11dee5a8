// HBLocaleValueType-Internal: the display locales shared by the locale,
// language and country-code value types.
#pragma once

#include "HBFoundation/ValueTypes/HBValueTypeContext.h"

#include "HBFoundation/Platform/Runtime/Ref.h"

class HBBlockFormatter;
class NSDictionary;
class NSLocale;

namespace HB::LocaleNames {

// A locale made from the language of the context's locality ("en" for the non-localised
// language, whose texts are English); nil without a locality.
Ref<NSLocale> localeOfContextLanguage(const ProtoRef<HBValueTypeContext>& context);
// The locale of the context's locality; nil without one.
Ref<NSLocale> localeOfContext(const ProtoRef<HBValueTypeContext>& context);
// A locale made from the first of the user's preferred localisations (the user default
// "AppleLanguages", else the system's languages); the current locale when there are none.
Ref<NSLocale> userPreferredLocale();
// The code a value holds; QString() for no value or a value of another class.
QString codeOf(const Id& value);
// The import and export form of a code: the code itself, and the empty text for no value.
Ref<HBBlockFormatter> codeFormatterForImportExport();

}  // namespace HB::LocaleNames
