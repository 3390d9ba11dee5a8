// NSMergePolicy: how a context settles a save whose rows another writer changed since it read
// them, and the two shared policies a context's mergePolicy holds.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

// Immutable; the shared policies live for the whole process.
//   NSErrorMergePolicyType: the save fails with 133020 and "conflictList" (the default);
//   NSMergeByPropertyObjectTrumpMergePolicyType: the saving side's changed properties win,
//   its other properties take the persisted values, and the save is tried once more.
// Other types are not built: initWithMergeType answers nil for them.
class NSMergePolicy : public NSObject {
  HB_OBJECT(NSMergePolicy, NSObject)
public:
  Ref<NSMergePolicy> initWithMergeType(NSMergePolicyType type);
  NSMergePolicyType mergeType() const { return mergeType_; }

  // The shared instance of a built type (nil for others).
  static Ref<NSMergePolicy> sharedPolicy(NSMergePolicyType type);

  QString description() const override;

protected:
  NSMergePolicy() = default;
  ~NSMergePolicy() override;

private:
  NSMergePolicyType mergeType_ = NSErrorMergePolicyType;
};

// The platform's policy globals. A constant converts to the shared NSMergePolicy on use, so it
// needs no static initialisation: `context->setMergePolicy(NSMergeByPropertyObjectTrumpMergePolicy)`,
// `context->mergePolicy() == NSErrorMergePolicy`.
struct NSMergePolicyConstant {
  NSMergePolicyType type;
  operator Ref<NSMergePolicy>() const { return NSMergePolicy::sharedPolicy(type); }
  operator Id() const { return Id(NSMergePolicy::sharedPolicy(type)); }
  friend bool operator==(const Id& a, const NSMergePolicyConstant& b) { return a == Id(b); }
};
inline constexpr NSMergePolicyConstant NSErrorMergePolicy{NSErrorMergePolicyType};
inline constexpr NSMergePolicyConstant NSMergeByPropertyObjectTrumpMergePolicy{
    NSMergeByPropertyObjectTrumpMergePolicyType};
