// HBLocality: making a locality and comparing localities.
#include "HBFoundation/ValueTypes/HBLocality.h"

#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

#include <QHash>

HB_IMPLEMENT_CLASS(HBLocality, NSObject) { b.adopts(HBValueTypeContext::protocolObject()); }

Ref<HBValueType> HBLocality::valueTypeForKeyOfClass(const QString& key, const NSClass* cls) {
  return cls ? cls->classMethods().valueTypeForKey(key) : nullptr;
}

Ref<HBLocality> HBLocality::initWithLocaleLanguage(const QString& localeIdentifier, const QString& language) {
  if (!super::init()) return nullptr;
  localeIdentifier_ = localeIdentifier.isEmpty() ? NS::defaultLocaleIdentifier() : localeIdentifier;
  if (localeIdentifier_.isEmpty()) localeIdentifier_ = QStringLiteral("en_US");
  language_ = language.isEmpty() ? QStringLiteral("en") : language;
  return this;
}

bool HBLocality::isEqual(const NSObject* other) const {
  const auto* locality = dynamic_cast<const HBLocality*>(other);
  return locality && locality->localeIdentifier_ == localeIdentifier_ && locality->language_ == language_;
}

uint64_t HBLocality::hash() const { return qHash(localeIdentifier_) ^ (qHash(language_) << 1); }

QString HBLocality::description() const {
  return QStringLiteral("<HBLocality %1 %2>").arg(localeIdentifier_, language_);
}
