// HBFilesCoding-Internal: helpers shared by the keyed decoding of the value classes of Files.
#pragma once

#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace HB::Files {

inline Ref<NSSet> classSet(std::initializer_list<NSClass*> classes) {
  std::vector<Id> boxed;
  for (NSClass* cls : classes) boxed.push_back(Id(cls));
  return NSSet::setWithVector(boxed);
}

// Fails the decoding as the platform does for data that is not what it claims to be.
inline void failCorrupt(const Ref<NSCoder>& coder, const QString& reason) {
  if (coder->error()) return;  // the first failure is the one reported
  coder->failWithError(NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, NSCoderReadCorruptError,
      NSDictionary::of({{NSLocalizedDescriptionKey.string(),
                         u"The data couldn’t be read because it isn’t in the correct format."_qs},
                        {NSDebugDescriptionErrorKey.string(), reason}})));
}

// The value of the key when it is of class T (nil when missing). A coder that does not
// require secure coding hands out any class, so the kind is checked here too: a damaged
// archive fails instead of filling a field with a foreign object. `classes` (nil: T only)
// are the classes allowed inside a collection value.
template <class T>
Ref<T> decodeOfClass(const Ref<NSCoder>& coder, const QString& key, const Ref<NSSet>& classes = nullptr) {
  const Id value = classes ? coder->decodeObjectOfClassesForKey(classes, key)
                           : coder->decodeObjectOfClassForKey(T::classObject(), key);
  const Ref<T> typed = value.as<T>();
  if (value && !typed) {
    failCorrupt(coder, NS::stringWithFormat(u"value for key '%@' is no %@"_qs, key, T::classObject()->name()));
  }
  return typed;
}

inline QString stringOrNull(const Ref<NSString>& string) { return string ? string->string() : QString(); }

}  // namespace HB::Files
