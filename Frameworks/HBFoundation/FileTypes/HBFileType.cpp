// HBFileType: reading a declaration, linking parents and children, conformance and walks.
#include "HBFoundation/FileTypes/HBFileType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/UTType.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>

HB_IMPLEMENT_CLASS(HBFileType, NSObject) {}

namespace {

bool isTrimmable(QChar c) {
  // White space and line breaks: the separators, tab and the line-break controls.
  return c.isSpace() || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

Ref<NSArray> cleanStrings(const Id& list) {
  Ref<NSMutableArray> strings = NSMutableArray::array();
  if (const Ref<NSArray> array = list.as<NSArray>()) {
    for (const Id& element : *array) HBAddStringIfCleanNotEmpty(strings, Boxing<QString>::unbox(element));
  }
  return strings->copy().as<NSArray>();
}

}  // namespace

void HBAddStringIfCleanNotEmpty(const Ref<NSMutableArray>& strings, const QString& string) {
  qsizetype begin = 0, end = string.size();
  while (begin < end && isTrimmable(string[begin])) ++begin;
  while (end > begin && isTrimmable(string[end - 1])) --end;
  if (end > begin) strings->addObject(string.mid(begin, end - begin));
}

HBFileType::HBFileType() = default;
HBFileType::~HBFileType() = default;

Ref<HBFileType> HBFileType::fileTypeWithDictDomain(const Ref<NSDictionary>& declaration, HBFileTypeDomain domain) {
  Ref<HBFileType> type = alloc()->init();
  type->domain_ = domain;
  type->setupAttributesFromDict(declaration);
  return type;
}

Ref<HBFileType> HBFileType::prototypeFileTypeWithUTI(const QString& identifier) {
  Ref<HBFileType> type = alloc()->init();
  type->UTI_ = identifier;
  type->prototype_ = true;
  return type;
}

Ref<HBFileType> HBFileType::init() {
  pathExtensions_ = NSArray::array();
  mimeTypes_ = NSArray::array();
  return this;
}

void HBFileType::setupAttributesFromDict(const Ref<NSDictionary>& declaration) {
  typeDeclaration_ = declaration ? declaration->copy().as<NSDictionary>() : nullptr;
  if (!declaration) return;
  typeDescription_ = Boxing<QString>::unbox(declaration->objectForKey(kUTTypeDescriptionKey.string()));
  UTI_ = Boxing<QString>::unbox(declaration->objectForKey(kUTTypeIdentifierKey.string()));
  const Ref<NSDictionary> tags = declaration->objectForKey(kUTTypeTagSpecificationKey.string()).as<NSDictionary>();
  pathExtensions_ = cleanStrings(tags ? tags->objectForKey(kUTTagClassFilenameExtension.string()) : Id());
  mimeTypes_ = cleanStrings(tags ? tags->objectForKey(kUTTagClassMIMEType.string()) : Id());
}

void HBFileType::setupInheritanceWithTreeProvider(TreeProvider provider) {
  if (!typeDeclaration_) return;
  const Ref<NSArray> parents = typeDeclaration_->objectForKey(kUTTypeConformsToKey.string()).as<NSArray>();
  if (!parents) return;  // a single string instead of a list is not read
  for (const Id& element : *parents) {
    const Ref<HBFileType> parent = provider(Boxing<QString>::unbox(element));
    if (!parent) continue;
    addParentType(parent);
    parent->addChildType(this);
  }
}

void HBFileType::addParentType(const Ref<HBFileType>& parent) { parents_.emplace_back(parent); }
void HBFileType::addChildType(const Ref<HBFileType>& child) { children_.push_back(child); }

void HBFileType::removeChildType(const Ref<HBFileType>& child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void HBFileType::takeValuesFrom(const Ref<HBFileType>& other) {
  domain_ = other->domain_;
  typeDeclaration_ = other->typeDeclaration_ ? other->typeDeclaration_->copy().as<NSDictionary>() : nullptr;
  typeDescription_ = other->typeDescription_;
  UTI_ = other->UTI_;
  pathExtensions_ = other->pathExtensions_;
  mimeTypes_ = other->mimeTypes_;
  parents_ = other->parents_;
}

void HBFileType::copyChildrenFrom(const Ref<HBFileType>& other) { children_ = other->children_; }

void HBFileType::appendChildrenFrom(const Ref<HBFileType>& other) {
  const std::vector<Ref<HBFileType>> added = other->children_;  // other may be this
  children_.insert(children_.end(), added.begin(), added.end());
}

void HBFileType::completePrototypeWith(const Ref<HBFileType>& other) {
  takeValuesFrom(other);
  appendChildrenFrom(other);
  prototype_ = false;
}

bool HBFileType::hasPathExtension(const QString& extension) const {
  if (extension.isNull()) return false;
  return pathExtensions_->containsObject(extension.toLower());
}

bool HBFileType::hasMimeType(const QString& mimeType) const {
  if (mimeType.isNull()) return false;
  const QString wanted = mimeType.toLower();
  for (const Id& element : *mimeTypes_) {
    if (Boxing<QString>::unbox(element).section(u';', 0, 0) == wanted) return true;
  }
  return false;
}

QString HBFileType::preferredPathExtension() const { return Boxing<QString>::unbox(pathExtensions_->firstObject()); }
QString HBFileType::preferredMimeType() const { return Boxing<QString>::unbox(mimeTypes_->firstObject()); }

bool HBFileType::isEqualToUTI(const QString& identifier) const { return !identifier.isNull() && UTI_ == identifier; }

bool HBFileType::conformsToUTI(const QString& identifier) const {
  if (isEqualToUTI(identifier)) return true;
  if (domain_ == HBFileTypeDomainDynamic) return UTTypeConformsTo(UTI_, identifier);
  // Parents in order, depth first; each type is asked once, so a declared cycle ends.
  std::vector<const HBFileType*> seen{this};
  std::vector<const HBFileType*> pending;
  auto pushParents = [&](const HBFileType* type) {
    for (auto it = type->parents_.rbegin(); it != type->parents_.rend(); ++it) {
      const Ref<HBFileType> parent = it->lock();
      if (parent && std::find(seen.begin(), seen.end(), parent.get()) == seen.end()) pending.push_back(parent.get());
    }
  };
  pushParents(this);
  while (!pending.empty()) {
    const HBFileType* type = pending.back();
    pending.pop_back();
    if (std::find(seen.begin(), seen.end(), type) != seen.end()) continue;
    seen.push_back(type);
    if (type->isEqualToUTI(identifier)) return true;
    if (type->domain_ == HBFileTypeDomainDynamic && UTTypeConformsTo(type->UTI_, identifier)) return true;
    pushParents(type);
  }
  return false;
}

bool HBFileType::enumerate(HB::FunctionRef<void(const Ref<HBFileType>&, bool&)> block, bool& stop,
                           std::vector<const HBFileType*>& path) {
  block(this, stop);
  if (stop) return true;
  // A declared cycle would make the walk endless: a type already on the way down is not
  // entered again. The children are copied first, as the block may change the graph.
  path.push_back(this);
  const std::vector<Ref<HBFileType>> children = children_;
  for (const Ref<HBFileType>& child : children) {
    if (std::find(path.begin(), path.end(), child.get()) != path.end()) continue;
    if (child->enumerate(block, stop, path)) return true;
  }
  path.pop_back();
  return false;
}

void HBFileType::enumerateConformingTypes(HB::FunctionRef<void(const Ref<HBFileType>&, bool&)> block) {
  bool stop = false;
  std::vector<const HBFileType*> path;
  enumerate(block, stop, path);
}

void HBFileType::enumerateConformingTypesWithPathExtension(
    HB::FunctionRef<void(const Ref<HBFileType>&, bool&)> block) {
  enumerateConformingTypes([&](const Ref<HBFileType>& type, bool& stop) {
    if (type->pathExtensions_->count() > 0) block(type, stop);
  });
}

void HBFileType::enumerateConformingTypesWithMimeType(HB::FunctionRef<void(const Ref<HBFileType>&, bool&)> block) {
  enumerateConformingTypes([&](const Ref<HBFileType>& type, bool& stop) {
    if (type->mimeTypes_->count() > 0) block(type, stop);
  });
}

Ref<NSArray> HBFileType::pathExtensions() const { return pathExtensions_; }

void HBFileType::setPathExtensions(const Ref<NSArray>& extensions) {
  pathExtensions_ = extensions ? extensions->copy().as<NSArray>() : NSArray::array();
}

Ref<NSArray> HBFileType::mimeTypes() const { return mimeTypes_; }

void HBFileType::setMimeTypes(const Ref<NSArray>& mimeTypes) {
  mimeTypes_ = mimeTypes ? mimeTypes->copy().as<NSArray>() : NSArray::array();
}

Ref<NSDictionary> HBFileType::typeDeclaration() const { return typeDeclaration_; }

void HBFileType::setTypeDeclaration(const Ref<NSDictionary>& declaration) {
  typeDeclaration_ = declaration ? declaration->copy().as<NSDictionary>() : nullptr;
}

Ref<NSArray> HBFileType::parentTypes() const {
  std::vector<Id> parents;
  for (const WeakRef<HBFileType>& parent : parents_) {
    if (Ref<HBFileType> alive = parent.lock()) parents.emplace_back(alive);
  }
  return NSArray::arrayWithVector(std::move(parents));
}

Ref<NSArray> HBFileType::childTypes() const {
  return NSArray::arrayWithVector(std::vector<Id>(children_.begin(), children_.end()));
}

QString HBFileType::description() const { return super::description() + NS::stringWithFormat(u", identifier: %@"_qs, UTI_); }

Id HBFileType::copyWithZone(void* zone) const {
  Ref<HBFileType> copy = mutableCopyWithZone(zone).as<HBFileType>();
  copy->makeImmutable();
  return copy;
}

Id HBFileType::mutableCopyWithZone(void*) const {
  Ref<HBFileType> copy = alloc()->init();
  Ref<HBFileType> self(const_cast<HBFileType*>(this));
  copy->takeValuesFrom(self);
  copy->copyChildrenFrom(self);
  return copy;
}
