// HBStringLocalizing: the protocol of every object that looks user-visible texts up by key.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QString>

// Adopted `virtual public` by localizers (and later by managed object contexts).
class HBStringLocalizing {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBStringLocalizing() = default;
  // The text of the key, or the default; QString() when neither (see the localizer for the
  // rules of the non-localised language).
  virtual QString localizedStringForKeyValue(const QString& key, const QString& value) = 0;
  // The text of the key, with the key as its own default.
  virtual QString localizedString(const QString& key) { return localizedStringForKeyValue(key, key); }
};
