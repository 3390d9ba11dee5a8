// HBByteCountFormatter: a byte count in decimal units ("999 Bytes", "1 kB", "2.5 MB").
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"

#include <QString>

// Below 1000 the whole bytes, below a million the whole kilobytes (cut, not rounded), else
// megabytes with one decimal; units of 1000, the same texts in every locale. Writes only:
// parsing always fails. Belongs to the thread that uses it.
class HBByteCountFormatter : public NSFormatter {
  HB_OBJECT(HBByteCountFormatter, NSFormatter)
public:
  Ref<HBByteCountFormatter> init() { return super::init() ? this : nullptr; }

  // QString() for nil, non-numbers and counts that are not finite.
  QString stringForObjectValue(const Id& value) override;
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;

protected:
  HBByteCountFormatter() = default;
};
