// HBManagedObjectID: names a managed object by its entity name and unique ID, independent of
// any store, and its XML form.
#pragma once

#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class HBXMLCoder;
class NSError;
class NSManagedObject;
class NSXMLElement;

// Immutable after initialisation; copy answers the receiver; any thread. Equality and hash go
// by the unique ID alone: the entity name does not take part. The XML form is an element
// ("managedObject" unless named) with the attributes "entity" and "uniqueID"; elements named
// "managedObject" decode into this class through the shared XML class map.
class HBManagedObjectID : public NSObject, virtual public NSCopying, virtual public HBXMLCoding {
  HB_OBJECT(HBManagedObjectID, NSObject)
public:
  // The ID of an object that adopts HBUniquing: its entity's name and its uniqueID; nil for
  // nil or an object that does not adopt it.
  static Ref<HBManagedObjectID> managedObjectIDWithObject(const Ref<NSManagedObject>& object);

  Ref<HBManagedObjectID> initWithEntityNameUniqueID(const QString& entityName, const QString& uniqueID);
  // Both attributes are required: without one, nil and (when asked) error 32 of HBErrorDomain.
  Ref<HBManagedObjectID> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                                      Ref<NSError>* error);

  QString entityName() const { return entityName_; }
  QString uniqueID() const { return uniqueID_; }

  // The coder is not used.
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;  // the unique ID's string hash
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBManagedObjectID*>(this)); }

protected:
  HBManagedObjectID() = default;

private:
  QString entityName_;
  QString uniqueID_;
};
