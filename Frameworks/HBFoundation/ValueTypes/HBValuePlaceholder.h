// HBValuePlaceholder: a stand-in for a value known only by a description.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/ValueTypes/HBStringRepresentation.h"

#include <QString>

class NSError;

// The constant of predicate expressions that are still to be filled in. Belongs to the thread
// of its owner.
class HBValuePlaceholder : public NSObject, virtual public HBStringRepresentation {
  HB_OBJECT(HBValuePlaceholder, NSObject)
public:
  // Keeps the string as the description; never fails and sets no error.
  Ref<HBValuePlaceholder> initWithStringRepresentationError(const QString& string, Ref<NSError>* error);

  QString valueDescription() const { return valueDescription_; }
  void setValueDescription(const QString& description) { valueDescription_ = description; }
  QString stringRepresentation() override { return valueDescription_; }

protected:
  HBValuePlaceholder() = default;

private:
  QString valueDescription_;
};
