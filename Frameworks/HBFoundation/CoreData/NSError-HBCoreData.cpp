// NSError(HBCoreData): recognising the persistence framework's errors that the document layer handles.
#include "HBFoundation/CoreData/NSError-HBCoreData.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"

namespace {

// The persistence framework's codes in the Cocoa domain.
constexpr int64_t kIncompatibleSchemaError = 134020;         // NSPersistentStoreIncompatibleSchemaError
constexpr int64_t kIncompatibleVersionHashError = 134100;    // NSPersistentStoreIncompatibleVersionHashError
constexpr int64_t kMigrationMissingSourceModelError = 134130;  // NSMigrationMissingSourceModelError
constexpr int64_t kStoreOpenError = 134080;                  // NSPersistentStoreOpenError
constexpr int64_t kStoreOpenFollowUpError = 134081;          // also reported for a store added twice

HB_STRING_CONSTANT(kUnderlyingExceptionKey, "NSUnderlyingException");
HB_STRING_CONSTANT(kSameStoreTwiceReason, "Can't add the same store twice");

}  // namespace

bool NSError::isNeedsMigrationError() const {
  if (!isInCocoaDomain()) return false;
  const int64_t c = code();
  return c == kIncompatibleSchemaError || c == kIncompatibleVersionHashError || c == kMigrationMissingSourceModelError;
}

bool NSError::isDoubleStoreUUIDError() const {
  if (!isInCocoaDomain()) return false;
  if (code() != kStoreOpenError && code() != kStoreOpenFollowUpError) return false;
  const Ref<NSException> exception = userInfo()->objectForKey(kUnderlyingExceptionKey.string()).as<NSException>();
  return exception && exception->reason() == kSameStoreTwiceReason;
}

bool NSError::isCrossStoreRelationshipCycleError() const {
  if (isDoubleStoreUUIDError()) return true;
  const Ref<NSNumber> flag =
      userInfo()->objectForKey(HBIsCrossStoreRelationshipCycleErrorUserInfoKey.string()).as<NSNumber>();
  return flag && flag->boolValue();
}

Ref<NSDictionary> NSError::offendingStoreMetadata() const {
  // Errors are immutable and copy their user info, so the chain cannot loop.
  for (Ref<NSError> error(const_cast<NSError*>(this)); error; error = error->underlyingError()) {
    const Ref<NSDictionary> metadata =
        error->userInfo()->objectForKey(HBOffendingStoreMetadataUserInfoKey.string()).as<NSDictionary>();
    if (metadata) return metadata;
  }
  return nullptr;
}
