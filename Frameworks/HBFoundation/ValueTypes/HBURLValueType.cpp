// HBURLValueType: URLs to text and back through one shared formatter.
#include "HBFoundation/ValueTypes/HBURLValueType.h"

#include "HBFoundation/FileTypes/NSURL-HBFileType.h"
#include "HBFoundation/ValueTypes/HBBlockFormatter.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/UTType.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBURLValueType, HBValueType) {}

NSClass* HBURLValueType::valueClass() { return NSURL::classObject(); }

Ref<NSFormatter> HBURLValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>&, const Ref<NSDictionary>&, const Id&, const QString&) {
  static HBBlockFormatter* const shared = [] {
    Ref<HBBlockFormatter> made = HBBlockFormatter::alloc()->init();
    made->setToStringBlock([](HBBlockFormatter*, const Id& value) {
      Ref<NSURL> url = value.as<NSURL>();
      if (!url) return QString();
      if (HB::conformsToUTI(url, kUTTypePackage.string())) url = url->URLByDeletingTrailingSlash();
      return url->absoluteString();
    });
    made->setToObjectValueBlock([](HBBlockFormatter*, Id* value, const QString& string, QString*) {
      if (value) *value = NSURL::URLWithString(string);  // nil for no text and for invalid text
      return true;
    });
    return made.detach();  // kept for the process and never changed, so any thread may use it
  }();
  return shared;
}
