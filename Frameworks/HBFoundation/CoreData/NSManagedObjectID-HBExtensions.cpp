// NSManagedObjectID(HBExtensions): the text forms of object IDs: serialised, primary key and
// an identifier scripts can use.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"

#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"

QString NSManagedObjectID::serializedObjectID() const { return URIRepresentation()->absoluteString(); }

bool NSManagedObjectID::serializedObjectIDContainsEntityName(const QString& serializedObjectID,
                                                             const QString& entityName) {
  return serializedObjectID.contains(u'/' + entityName + u'/');
}

uint64_t NSManagedObjectID::primaryKey() const {
  if (isTemporaryID()) return 0;
  // The platform's integerValue: leading digits after optional space and sign, 0 when none.
  return static_cast<uint64_t>(NS::integerValue(URIRepresentation()->lastPathComponent().mid(1)));
}

QString NSManagedObjectID::javascriptCompatibleIdentifier() const {
  return URIRepresentation()->lastPathComponent().replace(u'-', u'_');
}
