// HBTimeScaleUnitStyle: one way of labelling the cells of a time-scale unit.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSDictionary;

// format is the date-display format of the cell labels (HBDateDisplayFormatter);
// descriptionFormat the format that names the style in menus; identifier what tier settings
// store. Immutable; copy() is itself; any thread.
class HBTimeScaleUnitStyle : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBTimeScaleUnitStyle, NSObject)
public:
  // "format" is required and not empty; "descriptionFormat" and "identifier" default to the
  // format when missing or empty. A violation fails an assertion.
  Ref<HBTimeScaleUnitStyle> initWithDictionary(const Ref<NSDictionary>& dictionary);

  QString identifier() const { return identifier_; }
  QString format() const { return format_; }
  QString descriptionFormat() const { return descriptionFormat_; }

  // "HBTimeScaleStyle 'identifier' (the description format rendered in English for now)".
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBTimeScaleUnitStyle*>(this)); }

protected:
  HBTimeScaleUnitStyle() = default;

private:
  QString identifier_;
  QString format_;
  QString descriptionFormat_;
};
