// HB::InlineIDSet: the overflow sets' shared deleted key.
#include "HBFoundation/CoreData/HBInlineIDSet.h"

namespace HB::detail {

NSObject* inlineIDSetDeletedKey() {
  // Never dereferenced: the hash set only compares it.
  static char sentinel alignas(16);
  return reinterpret_cast<NSObject*>(&sentinel);
}

}  // namespace HB::detail
