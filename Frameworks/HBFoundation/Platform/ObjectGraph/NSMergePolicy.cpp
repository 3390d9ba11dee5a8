// NSMergePolicy: the two built policy types and their shared instances.
#include "HBFoundation/Platform/ObjectGraph/NSMergePolicy.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSMergePolicy, NSObject) {}

NSMergePolicy::~NSMergePolicy() = default;

Ref<NSMergePolicy> NSMergePolicy::initWithMergeType(NSMergePolicyType type) {
  if (type != NSErrorMergePolicyType && type != NSMergeByPropertyObjectTrumpMergePolicyType) return nullptr;
  if (!super::init()) return nullptr;
  mergeType_ = type;
  return this;
}

Ref<NSMergePolicy> NSMergePolicy::sharedPolicy(NSMergePolicyType type) {
  // Immortal, so the constants compare equal to what a context holds for the whole process.
  static NSMergePolicy* const error = alloc()->initWithMergeType(NSErrorMergePolicyType).detach();
  static NSMergePolicy* const trump =
      alloc()->initWithMergeType(NSMergeByPropertyObjectTrumpMergePolicyType).detach();
  switch (type) {
    case NSErrorMergePolicyType:
      return error;
    case NSMergeByPropertyObjectTrumpMergePolicyType:
      return trump;
  }
  return nullptr;
}

QString NSMergePolicy::description() const {
  return QStringLiteral("<%1: 0x%2> (%3)")
      .arg(className())
      .arg(quintptr(this), 0, 16)
      .arg(mergeType_ == NSErrorMergePolicyType ? QStringLiteral("error")
                                                : QStringLiteral("property object trump"));
}
