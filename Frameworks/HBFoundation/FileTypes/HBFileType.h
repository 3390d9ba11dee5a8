// HBFileType: one type of the system's file-type map: identifier, description, extensions,
// MIME types, its declaration and its place in the graph of parent and child types.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <vector>

class NSArray;
class NSDictionary;
class NSMutableArray;

// Where a type comes from.
enum HBFileTypeDomain : uint64_t {
  HBFileTypeDomainSystem = 0,       // the platform's declaration (prototype completion, lookup)
  HBFileTypeDomainApplication = 1,  // the application's exported or imported declarations
  HBFileTypeDomainDynamic = 2,      // made for an extension no mapped type has; never stored
};

// Trims white space and line breaks from both ends and appends the text unless it is empty.
void HBAddStringIfCleanNotEmpty(const Ref<NSMutableArray>& strings, const QString& string);

// Mutable until makeImmutable (which the setters do not check). The children are owned; the
// parents are not: they live in the same map, which owns every type, and are held weakly, so
// a copy that outlives its map sees parents vanish instead of dangling. One thread at a time.
// (Copying and mutable copying with makeImmutable and isImmutable are the mutability
// protocol's operations.)
class HBFileType : public NSObject, virtual public NSCopying, virtual public NSMutableCopying {
  HB_OBJECT(HBFileType, NSObject)
public:
  using TreeProvider = HB::FunctionRef<Ref<HBFileType>(const QString& identifier)>;

  static Ref<HBFileType> fileTypeWithDictDomain(const Ref<NSDictionary>& declaration, HBFileTypeDomain domain);
  static Ref<HBFileType> prototypeFileTypeWithUTI(const QString& identifier);
  Ref<HBFileType> init();

  void setupAttributesFromDict(const Ref<NSDictionary>& declaration);
  // Asks the provider for each identifier under "UTTypeConformsTo", in order, and links both
  // ways; a nil answer is skipped.
  void setupInheritanceWithTreeProvider(TreeProvider provider);
  void addParentType(const Ref<HBFileType>& parent);
  void addChildType(const Ref<HBFileType>& child);
  void removeChildType(const Ref<HBFileType>& child);  // every link to it
  void takeValuesFrom(const Ref<HBFileType>& other);
  void copyChildrenFrom(const Ref<HBFileType>& other);
  void appendChildrenFrom(const Ref<HBFileType>& other);
  // Takes the other's values and children and stops being a prototype, keeping its identity,
  // so parents that point to it stay valid.
  void completePrototypeWith(const Ref<HBFileType>& other);

  void makeImmutable() { immutable_ = true; }
  bool isImmutable() const { return immutable_; }
  bool isPrototype() const { return prototype_; }

  bool hasPathExtension(const QString& extension) const;  // lower-cased, against the stored ones
  bool hasMimeType(const QString& mimeType) const;        // lower-cased, against the part before ";"
  QString preferredPathExtension() const;                 // nil when none
  QString preferredMimeType() const;                      // nil when none
  bool isEqualToUTI(const QString& identifier) const;
  // Its own identifier, the platform's answer for a dynamic type, else any parent's.
  bool conformsToUTI(const QString& identifier) const;
  // Depth first from the receiver through the children; a type reachable along several paths
  // is visited once per path; stopping anywhere ends it all.
  void enumerateConformingTypes(HB::FunctionRef<void(const Ref<HBFileType>&, bool&)> block);
  void enumerateConformingTypesWithPathExtension(HB::FunctionRef<void(const Ref<HBFileType>&, bool&)> block);
  void enumerateConformingTypesWithMimeType(HB::FunctionRef<void(const Ref<HBFileType>&, bool&)> block);

  QString UTI() const { return UTI_; }
  void setUTI(const QString& identifier) { UTI_ = identifier; }
  QString typeDescription() const { return typeDescription_; }
  void setTypeDescription(const QString& description) { typeDescription_ = description; }
  Ref<NSArray> pathExtensions() const;  // never nil
  void setPathExtensions(const Ref<NSArray>& extensions);
  Ref<NSArray> mimeTypes() const;       // never nil
  void setMimeTypes(const Ref<NSArray>& mimeTypes);
  Ref<NSDictionary> typeDeclaration() const;
  void setTypeDeclaration(const Ref<NSDictionary>& declaration);
  HBFileTypeDomain domain() const { return domain_; }
  void setDomain(HBFileTypeDomain domain) { domain_ = domain; }
  Ref<NSArray> parentTypes() const;  // the parents still alive, in order
  Ref<NSArray> childTypes() const;

  QString description() const override;  // the inherited one, then ", identifier: <UTI>"
  Id copyWithZone(void*) const override;
  Id mutableCopyWithZone(void*) const override;

protected:
  HBFileType();
  ~HBFileType() override;

private:
  bool enumerate(HB::FunctionRef<void(const Ref<HBFileType>&, bool&)> block, bool& stop,
                 std::vector<const HBFileType*>& path);

  QString UTI_;
  QString typeDescription_;
  Ref<NSArray> pathExtensions_;
  Ref<NSArray> mimeTypes_;
  Ref<NSDictionary> typeDeclaration_;
  HBFileTypeDomain domain_ = HBFileTypeDomainSystem;
  std::vector<WeakRef<HBFileType>> parents_;
  std::vector<Ref<HBFileType>> children_;
  bool prototype_ = false;
  bool immutable_ = false;
};
