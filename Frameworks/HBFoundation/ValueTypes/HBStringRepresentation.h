// HBStringRepresentation: values made from a string that give their string back.
#pragma once

#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QString>

class NSClass;
class NSError;

// The required initialiser, initWithStringRepresentationError(string, error), is a
// non-virtual member of each adopting class (initialisers never are virtual); the protocol
// carries the optional read-only stringRepresentation.
class HBStringRepresentation {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBStringRepresentation() = default;
  virtual QString stringRepresentation() { return QString(); }
};

// A new instance of the class made from the text through the initialiser registered with
// HB_STRING_REPRESENTATION_INITIALIZER (HBStringRepresentationInitializer.h); nil when the
// class is nil, does not adopt HBStringRepresentation, registered no initialiser, or refuses
// the text (the error then is the initialiser's).
Id HBInstanceFromStringRepresentation(NSClass* cls, const QString& string, Ref<NSError>* error);
