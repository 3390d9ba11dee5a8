// NSFetchIndexDescription: a named index of an entity over one or more properties.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <vector>

class NSArray;
class NSEntityDescription;
class NSFetchIndexElementDescription;
class NSPredicate;

// Settable while its model is editable, immutable afterwards. Its table index is named
// Z_<Entity>_<name> ("Z_Log_uniqueIDNumber"). Holds its elements strongly and its entity
// without ownership.
class NSFetchIndexDescription : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSFetchIndexDescription, NSObject)
public:
  // elements: NSFetchIndexElementDescriptions; nil for none.
  Ref<NSFetchIndexDescription> initWithNameElements(const QString& name, const Ref<NSArray>& elements);

  QString name() const { return name_; }
  void setName(const QString& name);
  Ref<NSArray> elements() const;  // never nil
  void setElements(const Ref<NSArray>& elements);
  // Kept; the table index covers every row (a full index serves the same fetches).
  Ref<NSPredicate> partialIndexPredicate() const;
  void setPartialIndexPredicate(const Ref<NSPredicate>& predicate);
  Ref<NSEntityDescription> entity() const;  // nil before it is in an entity

  Id copyWithZone(void*) const override;  // elements copied, no entity

protected:
  NSFetchIndexDescription();  // out of line: the fields' classes are only declared here
  ~NSFetchIndexDescription() override;

private:
  friend class NSEntityDescription;
  friend class NSFetchIndexElementDescription;
  void checkEditable() const;

  QString name_;
  std::vector<Ref<NSFetchIndexElementDescription>> elements_;
  Ref<NSPredicate> partialIndexPredicate_;
  NSEntityDescription* entity_ = nullptr;  // held without ownership: the entity holds this
};
