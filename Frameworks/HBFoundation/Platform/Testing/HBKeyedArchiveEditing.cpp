// HBKeyedArchiveEditing: reads the archive's property list, edits the root entry, writes it back.
#include "HBFoundation/Platform/Testing/HBKeyedArchiveEditing.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiverUID.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

namespace HB::Testing {

QByteArray keyedArchiveWithRootEdited(const QByteArray& data, const KeyedArchiveEdit& edit) {
  const Ref<NSMutableDictionary> plist = NSPropertyListSerialization::propertyListWithDataOptionsFormatError(
                                             data, NSPropertyListMutableContainers, nullptr, nullptr)
                                             .as<NSMutableDictionary>();
  const Ref<NSMutableArray> objects = plist->objectForKey(u"$objects"_qs).as<NSMutableArray>();
  const uint64_t rootIndex = plist->objectForKey(u"$top"_qs)
                                 .as<NSDictionary>()
                                 ->objectForKey(NSKeyedArchiveRootObjectKey.string())
                                 .as<NSKeyedArchiverUID>()
                                 ->value();
  edit(objects, objects->objectAtIndex(rootIndex).as<NSMutableDictionary>());
  return NSPropertyListSerialization::dataWithPropertyListFormatOptionsError(plist, NSPropertyListBinaryFormat_v1_0,
                                                                             0, nullptr);
}

}  // namespace HB::Testing
