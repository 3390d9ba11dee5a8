// HBFormatterCacheKey: the check that the elements never change, and the kept hash.
#include "HBFoundation/ValueTypes/HBFormatterCacheKey.h"

#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>

HB_IMPLEMENT_CLASS(HBFormatterCacheKey, NSArray) {}

namespace {

// Exact classes: a subclass (NSMutableString) may change.
bool isUnchangingLeaf(const NSObject& object) {
  const NSClass* cls = object.class_();
  return cls == NSString::classObject() || cls == NSNumber::classObject() || cls == NSNull::classObject() ||
         cls == NSClass::classObject();
}

// The levels of collections the element brings (0 for a leaf), or -1 when it may change.
int unchangingDepth(const NSObject& element) {
  if (isUnchangingLeaf(element)) return 0;
  if (element.class_() == HBFormatterCacheKey::classObject())
    return static_cast<const HBFormatterCacheKey&>(element).collectionDepth();
  if (element.class_() != NSDictionary::classObject()) return -1;
  bool unchanging = true;
  static_cast<const NSDictionary&>(element).enumerateKeysAndObjectsUsingBlock(
      [&](const Id& key, const Id& value, bool& stop) {
        if (!isUnchangingLeaf(*key) || !isUnchangingLeaf(*value)) unchanging = false, stop = true;
      });
  return unchanging ? 1 : -1;
}

}  // namespace

Ref<HBFormatterCacheKey> HBFormatterCacheKey::keyWithVector(std::vector<Id> objects) {
  int depth = 1;
  for (const Id& object : objects) {
    HB::detail::requireNonNil(object, "+[HBFormatterCacheKey keyWithVector:]");
    const int elementDepth = unchangingDepth(*object);
    if (elementDepth < 0) return nullptr;
    depth = std::max(depth, elementDepth + 1);
  }
  const Ref<HBFormatterCacheKey> key = alloc();
  key->initWithVector(std::move(objects));
  key->depth_ = depth;
  // Made outside any hash() call: the walk goes all the way down.
  key->hash_ = key->NSArray::hash();
  return key;
}

uint64_t HBFormatterCacheKey::hash() const {
  if (!HB::detail::CollectionHashNesting::hashesInFull(depth_)) return NSArray::hash();
  return hash_;
}
