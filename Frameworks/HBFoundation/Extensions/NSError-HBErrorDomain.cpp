// NSError(HBErrorDomain): the test for the foundation framework's own error domain.
#include "HBFoundation/Platform/Foundation/NSError.h"

#include "HBFoundation/Errors/HBErrorComponents.h"

bool NSError::isInHBDomain() const { return domain() == HBErrorDomain; }
