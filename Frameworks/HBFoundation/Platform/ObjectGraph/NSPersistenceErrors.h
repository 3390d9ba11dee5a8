// NSPersistenceErrors: the error codes (NSCocoaErrorDomain) and user-info keys of the
// object-graph persistence framework, with the platform's names and values.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"

#include <cstdint>

// Codes of NSCocoaErrorDomain. 260 (no file) is NSFileReadNoSuchFileError of NSError.h.
enum : int64_t {
  // Validation of managed objects.
  NSManagedObjectValidationError = 1550,
  NSValidationMultipleErrorsError = 1560,
  NSValidationMissingMandatoryPropertyError = 1570,
  NSValidationRelationshipLacksMinimumCountError = 1580,
  NSValidationRelationshipExceedsMaximumCountError = 1590,
  NSValidationRelationshipDeniedDeleteError = 1600,
  NSValidationNumberTooLargeError = 1610,
  NSValidationNumberTooSmallError = 1620,
  NSValidationDateTooLateError = 1630,
  NSValidationDateTooSoonError = 1640,
  NSValidationInvalidDateError = 1650,
  NSValidationStringTooLongError = 1660,
  NSValidationStringTooShortError = 1670,
  NSValidationStringPatternMatchingError = 1680,
  // Objects and contexts.
  NSManagedObjectReferentialIntegrityError = 133000,  // the object's row is gone
  NSManagedObjectExternalRelationshipError = 133010,  // a persistent relationship across stores
  NSManagedObjectMergeError = 133020,
  // Stores.
  NSPersistentStoreInvalidTypeError = 134000,
  NSPersistentStoreTypeMismatchError = 134010,
  NSPersistentStoreIncompatibleSchemaError = 134020,
  NSPersistentStoreSaveError = 134030,
  NSPersistentStoreIncompleteSaveError = 134040,
  NSPersistentStoreOperationError = 134070,
  NSPersistentStoreOpenError = 134080,
  NSPersistentStoreTimeoutError = 134090,
  NSPersistentStoreIncompatibleVersionHashError = 134100,
  // Migration.
  NSMigrationError = 134110,
  NSMigrationCancelledError = 134120,
  NSMigrationMissingSourceModelError = 134130,
  NSMigrationMissingMappingModelError = 134140,
  NSMigrationManagerSourceStoreError = 134150,
  NSMigrationManagerDestinationStoreError = 134160,
  NSEntityMigrationPolicyError = 134170,
  NSInferredMappingModelError = 134190,
};

// User-info keys.
HB_STRING_CONSTANT(NSDetailedErrorsKey, "NSDetailedErrors");  // the errors under 1560
HB_STRING_CONSTANT(NSValidationObjectErrorKey, "NSValidationErrorObject");
HB_STRING_CONSTANT(NSValidationKeyErrorKey, "NSValidationErrorKey");
HB_STRING_CONSTANT(NSValidationPredicateErrorKey, "NSValidationErrorPredicate");
HB_STRING_CONSTANT(NSValidationValueErrorKey, "NSValidationErrorValue");
HB_STRING_CONSTANT(NSAffectedStoresErrorKey, "NSAffectedStoresErrorKey");
HB_STRING_CONSTANT(NSAffectedObjectsErrorKey, "NSAffectedObjectsErrorKey");
HB_STRING_CONSTANT(NSPersistentStoreSaveConflictsErrorKey, "NSPersistentStoreSaveConflictsErrorKey");
// The SQLite result code (an NSNumber) under a store error.
HB_STRING_CONSTANT(NSSQLiteErrorDomain, "NSSQLiteErrorDomain");
// An NSException under an error, as for a store added twice ("Can't add the same store twice").
HB_STRING_CONSTANT(NSUnderlyingExceptionKey, "NSUnderlyingException");
// The merge conflicts (NSMergeConflict objects) of a failed save with code 133020; the
// platform writes this key as a literal, without a named constant.
HB_STRING_CONSTANT(NSMergeConflictListErrorKey, "conflictList");
// The store metadata under 134100 (incompatible hashes), as the platform's "metadata".
HB_STRING_CONSTANT(NSStoreMetadataErrorKey, "metadata");

// Raised when a fault can no longer be fulfilled (its row or its store is gone).
HB_STRING_CONSTANT(NSObjectInaccessibleException, "NSObjectInaccessibleException");
