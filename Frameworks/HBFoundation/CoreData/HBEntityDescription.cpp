// HBEntityDescription: preparation of the property definitions, their lookups, the class
// registry and the entity's ancestry.
#include "HBFoundation/CoreData/HBEntityDescription.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBPersistentAttributeDefinition.h"
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"
#include "HBFoundation/CoreData/HBStandardPropertyDefinition.h"
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexElementDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

HB_IMPLEMENT_CLASS(HBEntityDescription, NSEntityDescription) {}

namespace {

// The class registry: managed object class → the entity registered first for it. Used only
// on the class-level queue; holds the entities weakly.
std::unordered_map<const NSClass*, WeakRef<HBEntityDescription>>& classRegistry() {
  static auto* const registry = new std::unordered_map<const NSClass*, WeakRef<HBEntityDescription>>;
  return *registry;
}

// The base of every managed object class of the system. Looked up by name so this layer does
// not depend on it; before it exists, NSManagedObject stands in.
NSClass* managedObjectBaseClass() {
  if (NSClass* base = NSClassFromString(u"HBManagedObject"_qs)) return base;
  return NSManagedObject::classObject();
}

std::vector<Id> elementsOf(const Ref<NSArray>& array) {
  std::vector<Id> elements;
  if (!array) return elements;
  elements.reserve(array->count());
  for (uint64_t i = 0; i < array->count(); ++i) elements.push_back(array->objectAtIndex(i));
  return elements;
}

}  // namespace

HBEntityDescription::HBEntityDescription() = default;
HBEntityDescription::~HBEntityDescription() = default;

Ref<HBEntityDescription> HBEntityDescription::init() {
  if (!super::init()) return nullptr;
  setup();
  return this;
}

void HBEntityDescription::setup() {
  if (!dispatchQueue_) dispatchQueue_ = HBDispatchQueue::serialDispatchQueueWithLabel(className());
}

Ref<HBSerialDispatchQueue> HBEntityDescription::classDispatchQueue() {
  static HBSerialDispatchQueue* const queue =
      HBDispatchQueue::serialDispatchQueueWithLabel(u"HBEntityDescription"_qs).detach();  // for the process
  return queue;
}

// MARK: Preparation

void HBEntityDescription::createProperties() {
  if (allPropertyDefinitionsByName_) return;
  // Superentities first, so their definitions exist before this entity takes them over.
  for (Ref<NSEntityDescription> ancestor = superentity(); ancestor; ancestor = ancestor->superentity()) {
    if (const Ref<HBEntityDescription> entity = ancestor.as<HBEntityDescription>()) entity->createProperties();
  }
  registerClass();
  createPersistentProperties();
  createDerivedAndStandardPropertyDefinitions();
  const Ref<NSMutableDictionary> all = NSMutableDictionary::dictionaryWithDictionary(persistentPropertyDefinitionsByName_);
  all->addEntriesFromDictionary(derivedPropertyDefinitionsByName_);
  all->addEntriesFromDictionary(standardPropertyDefinitionByName_);
  allPropertyDefinitionsByName_ = NSDictionary::dictionaryWithDictionary(all);
  createCrossStoreRelationships();
  createPropertyIndexes();
  prepareAccessors();
}

void HBEntityDescription::registerClass() {
  NSClass* cls = managedObjectClass();
  // An entity whose class name names no class is not registered: nothing could look it up.
  if (!cls) return;
  WeakRef<HBEntityDescription> weakSelf(this);
  classDispatchQueue()->asynchronouslyDispatchBlock([cls, weakSelf = std::move(weakSelf)] {
    WeakRef<HBEntityDescription>& entry = classRegistry()[cls];
    // The first entity stays registered as long as it lives.
    if (!entry.lock()) entry = weakSelf;
  });
}

void HBEntityDescription::createPersistentProperties() {
  const Ref<NSMutableDictionary> byName = NSMutableDictionary::dictionary();
  const Ref<NSMutableArray> persistent = NSMutableArray::array();
  uint64_t attributeCount = 0, relationshipCount = 0;
  const Ref<NSMutableArray> transformables = NSMutableArray::array();

  if (const Ref<HBEntityDescription> parent = superentity().as<HBEntityDescription>()) {
    for (const Id& element : elementsOf(parent->persistentPropertyDefinitions())) {
      const Ref<HBPersistentPropertyDefinition> definition = element.as<HBPersistentPropertyDefinition>();
      persistent->addObject(definition);
      byName->setObjectForKey(definition, definition->name());
      if (definition->isRelationship()) {
        ++relationshipCount;
      } else {
        ++attributeCount;
      }
    }
  }

  NSClass* cls = managedObjectClass();
  for (const Id& element : elementsOf(properties())) {
    const Ref<NSPropertyDescription> property = element.as<NSPropertyDescription>();
    if (byName->objectForKey(property->name())) continue;
    Ref<HBPersistentPropertyDefinition> definition;
    if (const Ref<NSAttributeDescription> attribute = property.as<NSAttributeDescription>()) {
      Id defaultValue;
      if (attribute->attributeType() == NSTransformableAttributeType && cls) {
        const SEL selector = HBSelectorByExtendingKey(attribute->name(), "defaultValueForTransformable", {});
        if (cls->classMethodForSelector(selector)) defaultValue = cls->perform(selector);
      }
      const Ref<HBPersistentAttributeDefinition> attributeDefinition =
          HBPersistentAttributeDefinition::alloc()
              ->initWithAttributeDescriptionPersistentPropertyIndexPersistentAttributeIndexDefaultValue(
                  attribute, persistent->count(), attributeCount++, defaultValue);
      if (defaultValue) transformables->addObject(attributeDefinition);
      definition = attributeDefinition;
    } else {
      // The object-graph layer refuses models with fetched properties or expression
      // descriptions when it reads them, so every other description is a relationship.
      definition = HBPersistentRelationshipDefinition::alloc()
                       ->initWithRelationshipDescriptionPersistentPropertyIndexPersistentRelationshipIndex(
                           property.as<NSRelationshipDescription>(), persistent->count(), relationshipCount++);
    }
    byName->setObjectForKey(definition, definition->name());
    persistent->addObject(definition);
  }

  persistentPropertyDefinitionsByName_ = NSDictionary::dictionaryWithDictionary(byName);
  persistentPropertyDefinitions_ = NSArray::arrayWithArray(persistent);
  savedDerivedPropertiesProperty_ = byName->objectForKey(u"savedDerivedValues"_qs).as<HBPersistentPropertyDefinition>();
  transformableAttributeDefinitionsWithDefaultValue_ =
      transformables->count() ? NSArray::arrayWithArray(transformables) : nullptr;
}

void HBEntityDescription::createDerivedAndStandardPropertyDefinitions() {
  const Ref<NSMutableDictionary> derivedByName = NSMutableDictionary::dictionary();
  const Ref<NSMutableArray> derived = NSMutableArray::array();
  const Ref<NSMutableDictionary> standardByName = NSMutableDictionary::dictionary();

  if (const Ref<HBEntityDescription> parent = superentity().as<HBEntityDescription>()) {
    for (const Id& element : elementsOf(parent->derivedPropertyDefinitions())) {
      derived->addObject(element);
      derivedByName->setObjectForKey(element, element.as<HBPropertyDefinition>()->name());
    }
  }

  NSClass* cls = managedObjectClass();
  const Ref<NSArray> hierarchy = managedObjectClassHierarchy();
  for (const Id& element : elementsOf(hierarchy)) {
    NSClass* declaring = static_cast<NSClass*>(element.get());
    enumeratePropertyNamesForClassUsingBlock(declaring, [&](const QString& name) {
      if (persistentPropertyDefinitionsByName_->objectForKey(name)) return;
      const SEL calculate = HBSelectorByExtendingKey(name, "calculateDerived", {});
      if (cls->instancesRespondToSelector(calculate)) {
        const SEL delayed = HBSelectorByExtendingKey(name, {}, "UsesDelayedFlushing");
        const bool usesDelayedFlushing =
            cls->classMethodForSelector(delayed) || cls->instancesRespondToSelector(delayed);
        const Ref<HBDerivedPropertyDefinition> existing = derivedByName->objectForKey(name).as<HBDerivedPropertyDefinition>();
        if (existing && existing->usesDelayedFlushing() == usesDelayedFlushing) return;
        const Ref<HBDerivedPropertyDefinition> definition =
            HBDerivedPropertyDefinition::alloc()->initWithEntityNameDerivedPropertyIndexCalculateSelectorUsesDelayedFlushing(
                this, name, derived->count(), calculate, usesDelayedFlushing);
        derived->addObject(definition);
        derivedByName->setObjectForKey(definition, name);
        return;
      }
      const SEL marker = HBSelectorByExtendingKey(name, {}, "SupportsDerivedProperties");
      if (declaring->classMethodForSelector(marker) || declaring->instancesRespondToSelector(marker)) {
        standardByName->setObjectForKey(HBStandardPropertyDefinition::alloc()->initWithEntityName(this, name), name);
      }
    });
  }

  const QString canBeInDerivedRelationship = HBManagedObject_canBeInDerivedRelationship_Name;
  standardByName->setObjectForKey(
      HBStandardPropertyDefinition::alloc()->initWithEntityName(this, canBeInDerivedRelationship),
      canBeInDerivedRelationship);

  derivedPropertyDefinitionsByName_ = NSDictionary::dictionaryWithDictionary(derivedByName);
  derivedPropertyDefinitions_ = NSArray::arrayWithArray(derived);

  if (cls) {
    const Ref<NSDictionary> settings = userInfoByPropertyName();
    for (const Id& key : elementsOf(settings ? settings->allKeys() : nullptr)) {
      const QString name = Boxing<QString>::unbox(key);
      if (derivedByName->objectForKey(name) || persistentPropertyDefinitionsByName_->objectForKey(name) ||
          standardByName->objectForKey(name)) {
        continue;
      }
      if (cls->instancesRespondToSelector(NSSelectorFromString(name)) || cls->propertyWithName(name)) {
        standardByName->setObjectForKey(HBStandardPropertyDefinition::alloc()->initWithEntityName(this, name), name);
      }
    }
  }
  standardPropertyDefinitionByName_ = NSDictionary::dictionaryWithDictionary(standardByName);
}

void HBEntityDescription::enumeratePropertyNamesForClassUsingBlock(NSClass* cls,
                                                                   HB::FunctionRef<void(const QString&)> block) {
  if (!cls) return;
  cls->enumerateOwnProperties([&](const NSPropertyDescriptor& property, bool&) { block(property.name->string); });
  for (NSProtocol* protocol : cls->protocols()) enumeratePropertyNamesForProtocolUsingBlock(protocol, block);
}

void HBEntityDescription::enumeratePropertyNamesForProtocolUsingBlock(NSProtocol* protocol,
                                                                      HB::FunctionRef<void(const QString&)> block) {
  if (!protocol) return;
  for (NSKey name : protocol->propertyNames()) block(name->string);
  for (NSProtocol* parent : protocol->parents()) enumeratePropertyNamesForProtocolUsingBlock(parent, block);
}

void HBEntityDescription::createCrossStoreRelationships() {
  const Ref<NSMutableArray> links = NSMutableArray::array();
  const QString suffix = HBCrossStoreRelationshipRecordPropertySuffix;
  allPropertyDefinitionsByName_->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
    const QString name = Boxing<QString>::unbox(key);
    const Ref<HBPropertyDefinition> record = value.as<HBPropertyDefinition>();
    if (!name.endsWith(suffix) || record->isRelationship()) return;
    const Ref<HBPersistentRelationshipDefinition> relationship =
        persistentPropertyDefinitionsByName_->objectForKey(name.chopped(suffix.size()))
            .as<HBPersistentRelationshipDefinition>();
    if (!relationship || !relationship->relationshipDescription()->isTransient()) return;
    links->addObject(relationship);
    relationship->setCrossStoreRelationshipRecordProperty(record);
    record->setCrossStoreRelationshipProperty(relationship);
  });
  crossStoreRelationships_ = NSArray::arrayWithArray(links);
}

void HBEntityDescription::createPropertyIndexes() {
  std::vector<Ref<HBPropertyDefinition>> sorted;
  allPropertyDefinitionsByName_->enumerateKeysAndObjectsUsingBlock(
      [&](const Id&, const Id& value, bool&) { sorted.push_back(value.as<HBPropertyDefinition>()); });
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });

  const Ref<HBEntityDescription> parent = superentity().as<HBEntityDescription>();
  const Ref<NSDictionary> inherited = parent ? parent->allPropertyDefinitionsByName() : nullptr;
  int64_t next = inherited ? int64_t(inherited->count()) : 0;
  for (const Ref<HBPropertyDefinition>& definition : sorted) {
    const Ref<HBPropertyDefinition> entry =
        inherited ? inherited->objectForKey(definition->name()).as<HBPropertyDefinition>() : nullptr;
    if (!entry) {
      HBAssert(next <= INT16_MAX, "entity %@ has more properties than an index can number", name());
      definition->setPropertyIndex(int16_t(next++));
    } else if (entry != definition) {
      // A name keeps its index in every subentity, so per-property slots line up.
      definition->setPropertyIndex(entry->propertyIndex());
    }
  }
}

void HBEntityDescription::prepareAccessors() {
  for (const Id& element : elementsOf(persistentPropertyDefinitions_)) {
    const Ref<HBPersistentPropertyDefinition> definition = element.as<HBPersistentPropertyDefinition>();
    if (!definition->isRelationship()) continue;
    const QString upper = HB::stringWithUppercaseFirstLetter(definition->name());
    NSSelectorFromString(NS::stringWithFormat(u"add%@:"_qs, upper));
    NSSelectorFromString(NS::stringWithFormat(u"remove%@:"_qs, upper));
  }
}

// MARK: Lookups

Ref<HBPropertyDefinition> HBEntityDescription::propertyForKey(const QString& key) const {
  if (!allPropertyDefinitionsByName_) return nullptr;
  return allPropertyDefinitionsByName_->objectForKey(key).as<HBPropertyDefinition>();
}

Ref<HBPropertyDefinition> HBEntityDescription::propertyForKeyPath(const QString& keyPath) const {
  const qsizetype dot = keyPath.indexOf(u'.');
  if (dot < 0) return propertyForKey(keyPath);
  const Ref<HBPersistentRelationshipDefinition> relationship =
      propertyForKey(keyPath.left(dot)).as<HBPersistentRelationshipDefinition>();
  const Ref<HBEntityDescription> destination = relationship ? relationship->destinationEntity() : nullptr;
  return destination ? destination->propertyForKeyPath(keyPath.mid(dot + 1)) : nullptr;
}

Ref<NSSet> HBEntityDescription::_derivedPropertiesDirectlyAffectedByNonPropertyKey(const QString& key) {
  const Ref<NSMutableSet> result = NSMutableSet::set();
  NSClass* cls = managedObjectClass();
  if (!cls || !derivedPropertyDefinitionsByName_) return result;
  const Ref<NSSet> keyPaths = cls->classMethods().keyPathsForValuesAffectingValueForKey(key);
  if (!keyPaths) return result;
  keyPaths->enumerateObjectsUsingBlock([&](const Id& keyPath, bool&) {
    const Id definition = derivedPropertyDefinitionsByName_->objectForKey(HB::firstKeyPathSegment(Boxing<QString>::unbox(keyPath)));
    if (definition) result->addObject(definition);
  });
  return result;
}

Ref<NSSet> HBEntityDescription::derivedPropertiesDirectlyAffectedByNonPropertyKey(const QString& key) {
  Ref<NSSet> result;
  dispatchQueue_->synchronouslyDispatchBlock([&] {
    if (!affectedDerivedPropertiesByNonPropertyKeys_) {
      affectedDerivedPropertiesByNonPropertyKeys_ = NSMutableDictionary::dictionary();
    }
    result = affectedDerivedPropertiesByNonPropertyKeys_->objectForKey(key).as<NSSet>();
    if (result) return;
    result = NSSet::setWithSet(_derivedPropertiesDirectlyAffectedByNonPropertyKey(key));
    affectedDerivedPropertiesByNonPropertyKeys_->setObjectForKey(result, key);
  });
  return result;
}

Ref<HBPropertyDefinition> HBEntityDescription::propertyWithLocalizedNameForLocalization(const QString& localizedName,
                                                                                         const QString& language) {
  Ref<HBPropertyDefinition> found;
  if (!allPropertyDefinitionsByName_) return found;
  allPropertyDefinitionsByName_->enumerateKeysAndObjectsUsingBlock([&](const Id&, const Id& value, bool& stop) {
    const Ref<HBPropertyDefinition> definition = value.as<HBPropertyDefinition>();
    const QString text = definition->localizedNameForLocalization(language);
    if (!text.isNull() && text == localizedName) {
      found = definition;
      stop = true;
    }
  });
  return found;
}

Ref<HBPropertyDefinition> HBEntityDescription::firstPropertyWithLocalizedNameForLocalizationInEntities(
    const QString& localizedName, const QString& language, const Id& entities) {
  Ref<HBPropertyDefinition> found;
  enumerateEntitiesUsingBlock(entities, [&](const Ref<HBEntityDescription>& entity, bool& stop) {
    found = entity->propertyWithLocalizedNameForLocalization(localizedName, language);
    if (found) stop = true;
  });
  return found;
}

Ref<HBEntityDescription> HBEntityDescription::entityForClass(const Id& classOrObject) {
  if (!classOrObject) return nullptr;
  const auto* cls = dynamic_cast<const NSClass*>(classOrObject.get());
  return entityForClass(cls ? cls : classOrObject->class_());
}

Ref<HBEntityDescription> HBEntityDescription::entityForClass(const NSClass* cls) {
  Ref<HBEntityDescription> entity;
  if (!cls) return entity;
  classDispatchQueue()->synchronouslyDispatchBlock([&] {
    const auto& registry = classRegistry();
    const auto it = registry.find(cls);
    if (it != registry.end()) entity = it->second.lock();
  });
  return entity;
}

void HBEntityDescription::enumerateEntitiesUsingBlock(
    const Id& entities, HB::FunctionRef<void(const Ref<HBEntityDescription>&, bool&)> block) {
  if (!entities) return;
  bool stop = false;
  if (const Ref<HBEntityDescription> single = entities.as<HBEntityDescription>()) {
    block(single, stop);
    return;
  }
  for (const Id& element : NS::enumerable(entities)) {
    if (const Ref<HBEntityDescription> entity = element.as<HBEntityDescription>()) block(entity, stop);
    if (stop) return;
  }
}

Ref<HBPersistentPropertyDefinition> HBEntityDescription::savedDerivedPropertiesProperty() const {
  return savedDerivedPropertiesProperty_;
}

// MARK: Ancestry

Ref<NSArray> HBEntityDescription::entityAncestry() const {
  std::vector<Id> chain;
  for (Ref<NSEntityDescription> entity(const_cast<HBEntityDescription*>(this)); entity; entity = entity->superentity()) {
    chain.push_back(entity);
  }
  std::reverse(chain.begin(), chain.end());
  return NSArray::arrayWithVector(std::move(chain));
}

Ref<NSArray> HBEntityDescription::managedObjectClassHierarchy() {
  std::vector<Id> classes;
  NSClass* base = managedObjectBaseClass();
  for (NSClass* cls = managedObjectClass(); cls && cls != base && cls->isSubclassOfClass(base);
       cls = cls->superclass()) {
    classes.push_back(Id(cls));
  }
  std::reverse(classes.begin(), classes.end());
  return NSArray::arrayWithVector(std::move(classes));
}

Ref<HBEntityDescription> HBEntityDescription::commonEntityOfEntities(const Ref<NSSet>& entities) {
  if (!entities || entities->count() == 0) return nullptr;
  std::vector<Ref<NSArray>> ancestries;
  entities->enumerateObjectsUsingBlock([&](const Id& element, bool&) {
    if (const Ref<HBEntityDescription> entity = element.as<HBEntityDescription>()) {
      ancestries.push_back(entity->entityAncestry());
    }
  });
  if (ancestries.empty()) return nullptr;
  if (ancestries.size() == 1) return ancestries.front()->lastObject().as<HBEntityDescription>();
  uint64_t shortest = UINT64_MAX;
  for (const Ref<NSArray>& ancestry : ancestries) shortest = std::min(shortest, ancestry->count());
  Ref<HBEntityDescription> candidate;
  for (uint64_t depth = 0; depth < shortest; ++depth) {
    const Id here = ancestries.front()->objectAtIndex(depth);
    for (const Ref<NSArray>& ancestry : ancestries) {
      if (ancestry->objectAtIndex(depth) != here) return candidate;
    }
    candidate = here.as<HBEntityDescription>();
  }
  return candidate;
}

// MARK: Class and localisation

NSClass* HBEntityDescription::managedObjectClass() {
  NSClass* cls = managedObjectClass_.load(std::memory_order_acquire);
  if (cls) return cls;
  // Looked up again while unknown: the class may be registered later (a library loads).
  cls = NSClassFromString(managedObjectClassName());
  if (cls) managedObjectClass_.store(cls, std::memory_order_release);
  return cls;
}

Ref<NSDictionary> HBEntityDescription::userInfoByPropertyName() {
  if (Ref<NSDictionary> info = userInfoByPropertyName_.load()) return info;
  NSClass* cls = managedObjectClass();
  if (!cls) return NSDictionary::dictionary();
  // Concurrent first requests compute and store the same table.
  Ref<NSDictionary> info = NSObject::userInfoByPropertyNameForClassOrProtocolDefaultBundle(Id(cls), nullptr);
  if (!info) info = NSDictionary::dictionary();
  userInfoByPropertyName_.store(info);
  return info;
}

Ref<NSBundle> HBEntityDescription::bundle() {
  NSClass* cls = managedObjectClass();
  return cls ? NSBundle::bundleForClass(cls) : nullptr;
}

QString HBEntityDescription::localizedStringForKeyValueLocalization(const QString& key, const QString& value,
                                                                      const QString& language) {
  NSClass* cls = managedObjectClass();
  const Ref<HBLocalizer> localizer = cls ? cls->classMethods().defaultLocalizerForLanguage(language) : nullptr;
  return localizer ? localizer->localizedStringForKeyValue(key, value) : value;
}

QString HBEntityDescription::localizedNameForLanguagePluralValue(const QString& language, bool plural,
                                                                 const QString& value) {
  NSClass* cls = managedObjectClass();
  if (!cls) return value;
  return cls->classMethods().localizedNameForEntityWithNamePluralValueLanguage(name(), plural, value, language);
}

// MARK: Diagnostics

QString HBEntityDescription::entityDescription() const {
  QString text = NS::stringWithFormat(u"%@:\n"_qs, name());
  for (const Id& element : elementsOf(persistentPropertyDefinitions_)) {
    const Ref<HBPersistentPropertyDefinition> definition = element.as<HBPersistentPropertyDefinition>();
    text += NS::stringWithFormat(u"%@ P%ld: %@\n"_qs, definition, int64_t(definition->persistentPropertyIndex()),
                                 definition->name());
  }
  for (const Id& element : elementsOf(derivedPropertyDefinitions_)) {
    const Ref<HBDerivedPropertyDefinition> definition = element.as<HBDerivedPropertyDefinition>();
    text += NS::stringWithFormat(u"%@ D%ld: %@\n"_qs, definition, int64_t(definition->derivedPropertyIndex()),
                                 definition->name());
  }
  return text;
}

Id HBEntityDescription::superProvider() {
  return superentity();
}

// MARK: Model rebuild

Ref<HBEntityDescription> HBEntityDescription::initWithEntity(const Ref<NSEntityDescription>& entity) {
  if (!init()) return nullptr;
  setManagedObjectClassName(entity->managedObjectClassName());
  setName(entity->name());
  setAbstract(entity->isAbstract());
  setUserInfo(entity->userInfo());
  setVersionHashModifier(entity->versionHashModifier());
  setRenamingIdentifier(entity->renamingIdentifier());
  return this;
}

void HBEntityDescription::copyPropertiesFromEntity(const Ref<NSEntityDescription>& entity) {
  const Ref<NSManagedObjectModel> target = managedObjectModel();
  std::vector<Id> copies;
  for (const Id& element : elementsOf(entity->properties())) {
    // The platform's copy takes every setting of the description; what points into the
    // source model (destination, inverse) is pointed into the target model here.
    const Ref<NSPropertyDescription> copy = element->copy().as<NSPropertyDescription>();
    if (const Ref<NSRelationshipDescription> relationship = copy.as<NSRelationshipDescription>()) {
      const Ref<NSEntityDescription> destination = element.as<NSRelationshipDescription>()->destinationEntity();
      relationship->setDestinationEntity(destination && target ? target->entityNamed(destination->name()) : nullptr);
      relationship->setInverseRelationship(nullptr);
    }
    copies.push_back(copy);
  }
  setProperties(NSArray::arrayWithVector(std::move(copies)));
}

void HBEntityDescription::copyInverseRelationshipsFromEntity(const Ref<NSEntityDescription>& entity) {
  const Ref<NSManagedObjectModel> target = managedObjectModel();
  for (const Id& element : elementsOf(properties())) {
    const Ref<NSRelationshipDescription> relationship = element.as<NSRelationshipDescription>();
    if (!relationship) continue;
    const Ref<NSRelationshipDescription> source = entity->relationshipNamed(relationship->name());
    const Ref<NSRelationshipDescription> inverse = source ? source->inverseRelationship() : nullptr;
    if (!inverse || !target) continue;
    const Ref<NSEntityDescription> inverseEntity = target->entityNamed(inverse->entity()->name());
    relationship->setInverseRelationship(inverseEntity ? inverseEntity->relationshipNamed(inverse->name()) : nullptr);
  }
}

void HBEntityDescription::copyIndexesFromEntity(const Ref<NSEntityDescription>& entity) {
  std::vector<Id> indexes;
  for (const Id& element : elementsOf(entity->indexes())) {
    const Ref<NSFetchIndexDescription> source = element.as<NSFetchIndexDescription>();
    std::vector<Id> elements;
    for (const Id& item : elementsOf(source->elements())) {
      const Ref<NSFetchIndexElementDescription> sourceElement = item.as<NSFetchIndexElementDescription>();
      const Ref<NSPropertyDescription> sourceProperty = sourceElement->property();
      const Ref<NSPropertyDescription> property = sourceProperty ? propertyNamed(sourceProperty->name()) : nullptr;
      const Ref<NSFetchIndexElementDescription> copy =
          NSFetchIndexElementDescription::alloc()->initWithPropertyCollationType(property, sourceElement->collationType());
      copy->setAscending(sourceElement->isAscending());
      elements.push_back(copy);
    }
    const Ref<NSFetchIndexDescription> index =
        NSFetchIndexDescription::alloc()->initWithNameElements(source->name(), NSArray::arrayWithVector(std::move(elements)));
    index->setPartialIndexPredicate(source->partialIndexPredicate());
    indexes.push_back(index);
  }
  setIndexes(NSArray::arrayWithVector(std::move(indexes)));
}
