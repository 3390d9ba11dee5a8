// HBManagedObjectModel: locating and reading model files, the rebuild into HB entities,
// preparation, versions and the version-identifier overwrite.
#include "HBFoundation/CoreData/HBManagedObjectModel.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/GCD/HBDispatchKeyValueObserver.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/ValueTypes/HBVersion.h"

#include <algorithm>
#include <vector>

HB_IMPLEMENT_CLASS(HBManagedObjectModel, NSManagedObjectModel) {}

namespace {

std::vector<Id> elementsOf(const Ref<NSArray>& array) {
  std::vector<Id> elements;
  if (!array) return elements;
  for (uint64_t i = 0; i < array->count(); ++i) elements.push_back(array->objectAtIndex(i));
  return elements;
}

}  // namespace

HBManagedObjectModel::HBManagedObjectModel() = default;
HBManagedObjectModel::~HBManagedObjectModel() = default;

void HBManagedObjectModel::dealloc() {
  if (isEditableObserver_) isEditableObserver_->dispose();
  isEditableObserver_ = nullptr;
  super::dealloc();
}

// MARK: Locating and reading

Ref<NSURL> HBManagedObjectModel::URLForModelWithNameVersionFromBundle(const QString& name, const Ref<HBVersion>& version,
                                                                      const Ref<NSBundle>& bundle) {
  const Ref<NSBundle> resources = bundle ? bundle : NSBundle::mainBundle();
  if (!resources) return nullptr;
  const QString directory = resources->pathForResourceOfType(name, u"momd"_qs);
  if (!directory.isNull()) {
    Ref<NSURL> url = NSURL::fileURLWithPathIsDirectory(directory, true)->URLByAppendingPathComponent(name);
    if (version) url = url->URLByAppendingStringToPath(u"-V"_qs + version->stringRepresentation());
    return url->URLByAppendingPathExtension(u"mom"_qs);
  }
  const QString file = resources->pathForResourceOfType(name, u"mom"_qs);
  return file.isNull() ? nullptr : NSURL::fileURLWithPath(file);
}

Ref<HBManagedObjectModel> HBManagedObjectModel::modelWithNameVersionFromBundle(const QString& name,
                                                                               const Ref<HBVersion>& version,
                                                                               const Ref<NSBundle>& bundle) {
  const Ref<NSURL> url = URLForModelWithNameVersionFromBundle(name, version, bundle);
  if (!url) return nullptr;
  return alloc()->initWithContentsOfURL(url);
}

Ref<HBManagedObjectModel> HBManagedObjectModel::initWithContentsOfURL(const Ref<NSURL>& url) {
  const Ref<NSManagedObjectModel> source = NSManagedObjectModel::alloc()->initWithContentsOfURL(url);
  if (!source) return nullptr;
  if (!initWithModel(source)) return nullptr;
  startObserving();
  return this;
}

// MARK: Rebuild

Ref<HBManagedObjectModel> HBManagedObjectModel::initWithModel(const Ref<NSManagedObjectModel>& model) {
  if (!super::init()) return nullptr;
  HBAssert(model, "a model is rebuilt from a model, not nil");
  const std::vector<Id> sources = elementsOf(model->entities());
  std::vector<Id> rebuilt;
  rebuilt.reserve(sources.size());
  for (const Id& source : sources) {
    rebuilt.push_back(HBEntityDescription::alloc()->initWithEntity(source.as<NSEntityDescription>()));
  }
  setEntities(NSArray::arrayWithVector(rebuilt));
  for (const Id& element : sources) {
    const Ref<NSEntityDescription> source = element.as<NSEntityDescription>();
    const Ref<HBEntityDescription> entity = entityNamed(source->name()).as<HBEntityDescription>();
    entity->copyPropertiesFromEntity(source);
    std::vector<Id> subentities;
    for (const Id& sub : elementsOf(source->subentities())) {
      subentities.push_back(entityNamed(sub.as<NSEntityDescription>()->name()));
    }
    entity->setSubentities(NSArray::arrayWithVector(std::move(subentities)));
  }
  for (const Id& element : sources) {
    const Ref<NSEntityDescription> source = element.as<NSEntityDescription>();
    entityNamed(source->name()).as<HBEntityDescription>()->copyInverseRelationshipsFromEntity(source);
  }
  for (const Id& element : sources) {
    const Ref<NSEntityDescription> source = element.as<NSEntityDescription>();
    entityNamed(source->name()).as<HBEntityDescription>()->copyIndexesFromEntity(source);
  }
  model->fetchRequestTemplatesByName()->enumerateKeysAndObjectsUsingBlock([&](const Id& name, const Id& request, bool&) {
    setFetchRequestTemplateForName(request.as<NSFetchRequest>(), Boxing<QString>::unbox(name));
  });
  setLocalizationDictionary(model->localizationDictionary());
  setName(model->name());
  setVersionIdentifiers(model->versionIdentifiers());
  return this;
}

// MARK: Observing and preparation

void HBManagedObjectModel::ensureInternalQueue() {
  std::call_once(internalQueueOnce_, [this] {
    internalQueue_.store(HBDispatchQueue::serialDispatchQueueWithLabel(u"HBManagedObjectModel"_qs));
  });
}

void HBManagedObjectModel::startObserving() {
  prepareVersion();
  ensureInternalQueue();
  WeakRef<HBManagedObjectModel> weakSelf(this);
  isEditableObserver_ = addObserverForKeyPathOptionsDispatchQueueSynchronouslyUsingBlock(
      u"isEditable"_qs, NSKeyValueObservingOptions(0), ProtoRef<HBDispatchQueueing>(internalQueue_.load()), true,
      [weakSelf](const QString&, const Id&, const Ref<NSDictionary>&) {
        const Ref<HBManagedObjectModel> model = weakSelf.lock();
        if (!model) return;
        model->prepareEntities();
        model->prepareVersion();
      });
}

void HBManagedObjectModel::prepareEntities() {
  if (isReadOnly()) return;
  bool hasDerived = false;
  for (const Id& element : elementsOf(entities())) {
    const Ref<HBEntityDescription> entity = element.as<HBEntityDescription>();
    if (!entity) continue;
    entity->createProperties();
    if (entity->derivedPropertyDefinitions()->count() > 0) hasDerived = true;
  }
  hasDerivedAttributes_ = hasDerived;
  baseEntitiesImplementingUniquing_ = uncachedBaseEntitiesImplementingUniquing();
  isReadOnly_.store(true, std::memory_order_release);
  if (const Ref<HBDispatchObserver> observer = std::exchange(isEditableObserver_, nullptr)) observer->dispose();
}

Ref<NSArray> HBManagedObjectModel::uncachedBaseEntitiesImplementingUniquing() const {
  // Looked up by name: the protocol belongs to the managed object base, a layer above.
  NSProtocol* uniquing = NSProtocolFromString(u"HBUniquing"_qs);
  std::vector<Ref<HBEntityDescription>> bases;
  if (!uniquing) return NSArray::array();
  const auto adopts = [&](const Ref<HBEntityDescription>& entity) {
    NSClass* cls = entity ? entity->managedObjectClass() : nullptr;
    return cls && cls->conformsToProtocol(uniquing);
  };
  for (const Id& element : elementsOf(entities())) {
    const Ref<HBEntityDescription> entity = element.as<HBEntityDescription>();
    if (!adopts(entity)) continue;
    if (adopts(entity->superentity().as<HBEntityDescription>())) continue;
    bases.push_back(entity);
  }
  std::sort(bases.begin(), bases.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
  return NSArray::arrayWithVector(std::vector<Id>(bases.begin(), bases.end()));
}

// MARK: Versions

Ref<HBVersion> HBManagedObjectModel::version() const {
  return version_.load();
}

void HBManagedObjectModel::prepareVersion() {
  const Ref<NSSet> identifiers = versionIdentifiers();
  if (!identifiers || identifiers->count() != 1) return;
  const QString identifier = Boxing<QString>::unbox(identifiers->anyObject());
  if (!identifier.startsWith(u'V')) return;
  // An unreadable identifier leaves the model without a version; the error is not reported.
  version_.store(HBVersion::alloc()->initWithStringRepresentationError(identifier.mid(1), nullptr));
}

Ref<HBVersion> HBManagedObjectModel::versionFromIdentifierError(const QString& identifier, Ref<NSError>* error) {
  if (identifier.startsWith(u'V')) return HBVersion::alloc()->initWithStringRepresentationError(identifier.mid(1), error);
  if (error) {
    *error = NSError::errorWithDomainCodeLocalizationContextFormat(HBErrorDomain, 33, Id(),
                                                                   u"Invalid version string: %@"_qs, identifier);
  }
  return nullptr;
}

Ref<NSSet> HBManagedObjectModel::versionIdentifiers() const {
  if (!isVersionIdentifiersOverwriteEnabled_.load(std::memory_order_acquire)) return super::versionIdentifiers();
  Ref<NSSet> identifiers;
  internalQueue_.load()->synchronouslyDispatchBlock([&] {
    identifiers = versionIdentifiersOverwrite_ ? versionIdentifiersOverwrite_ : super::versionIdentifiers();
  });
  return identifiers;
}

void HBManagedObjectModel::setVersionIdentifiers(const Ref<NSSet>& identifiers) {
  super::setVersionIdentifiers(identifiers);
  prepareVersion();
}

void HBManagedObjectModel::enableVersionIdentifiersOverwrite() {
  ensureInternalQueue();
  isVersionIdentifiersOverwriteEnabled_.store(true, std::memory_order_release);
}

void HBManagedObjectModel::withVersionIdentifiersOverwritePerformBlock(const Ref<NSSet>& identifiers,
                                                                       HB::FunctionRef<void()> block) {
  ensureInternalQueue();
  internalQueue_.load()->synchronouslyDispatchBlock([&] {
    versionIdentifiersOverwrite_ = identifiers;
    HB::ScopeExit clear([&] { versionIdentifiersOverwrite_ = nullptr; });
    block();
  });
}

// MARK: Diagnostics

QString HBManagedObjectModel::modelDescription() const {
  QString text;
  for (const Id& element : elementsOf(entities())) {
    if (const Ref<HBEntityDescription> entity = element.as<HBEntityDescription>()) {
      text += NS::stringWithFormat(u"%@\n"_qs, entity->entityDescription());
    }
  }
  return text;
}
