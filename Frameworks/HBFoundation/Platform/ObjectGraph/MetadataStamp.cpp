// MetadataStamp: stamping the framework's keys on store metadata.
#include "HBFoundation/Platform/ObjectGraph/MetadataStamp-Internal.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"

#include <QStringList>
#include <QUuid>

namespace objectgraph {

Ref<NSDictionary> MetadataStamp::stamped(const Ref<NSDictionary>& metadata, const QString& storeType,
                                         const QString& storeUUID, const Ref<NSManagedObjectModel>& model) {
  Ref<NSMutableDictionary> m = NSMutableDictionary::dictionaryWithDictionary(metadata);
  m->setObjectForKey(Id(storeType), Id(QString(NSStoreTypeKey)));
  m->setObjectForKey(Id(storeUUID), Id(QString(NSStoreUUIDKey)));
  m->setObjectForKey(NS::box(NSPersistenceFrameworkVersion), Id(QString(NSPersistenceFrameworkVersionKey)));
  if (model) {
    m->setObjectForKey(Id(model->entityVersionHashesByName()), Id(QString(NSStoreModelVersionHashesKey)));
    m->setObjectForKey(NS::box(NSStoreModelVersionHashesVersion), Id(QString(NSStoreModelVersionHashesVersionKey)));
    QStringList identifiers;
    for (const Id& x : NS::enumerable(model->versionIdentifiers())) identifiers << Boxing<QString>::unbox(x);
    identifiers.sort();
    std::vector<Id> list;
    for (const QString& identifier : identifiers) list.emplace_back(identifier);
    m->setObjectForKey(Id(NSArray::arrayWithVector(std::move(list))), Id(QString(NSStoreModelVersionIdentifiersKey)));
  }
  return m->copy().as<NSDictionary>();
}

QString MetadataStamp::newStoreUUID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace objectgraph
