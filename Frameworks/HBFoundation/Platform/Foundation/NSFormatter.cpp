// NSFormatter: the base's answers: no text, no value.
#include "HBFoundation/Platform/Foundation/NSFormatter.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSFormatter, NSObject) {}

QString NSFormatter::stringForObjectValue(const Id&) { return QString(); }

bool NSFormatter::getObjectValueForStringErrorDescription(Id*, const QString&, QString*) { return false; }
