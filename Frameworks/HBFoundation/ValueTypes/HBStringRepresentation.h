// HBStringRepresentation: values made from a string that give their string back.
#pragma once

#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include <QString>

// The required initialiser, initWithStringRepresentationError(string, error), is a
// non-virtual member of each adopting class (initialisers never are virtual); the protocol
// carries the optional read-only stringRepresentation.
class HBStringRepresentation {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBStringRepresentation() = default;
  virtual QString stringRepresentation() { return QString(); }
};
