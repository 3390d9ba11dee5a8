// NSAttributedString(HBExtensions): questions about the attributes of attributed strings.
#include "HBFoundation/Platform/Foundation/NSAttributedString.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"

bool NSAttributedString::hasAttributes() const {
  for (const Run& run : runs()) {
    if (NS::count(run.attributes) > 0) return true;
  }
  return false;
}
