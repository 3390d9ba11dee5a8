// HBTimeMapCache: the two tables (key -> map, source -> keys) and removal that follows maps
// built on removed maps.
#include "HBFoundation/TimeScale/HBTimeMapCache.h"

#include "HBFoundation/Collections/HBWeakSet.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeMap.h"
#include "HBFoundation/TimeScale/HBTimeMapKey.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBTimeMapCache, NSObject) {
  b.property("timeMapCount", &HBTimeMapCache::timeMapCount);
  b.property("sourceCount", &HBTimeMapCache::sourceCount);
}

Ref<HBTimeMapCache> HBTimeMapCache::init() {
  if (!super::init()) return nullptr;
  return this;
}

Ref<HBTimeMap> HBTimeMapCache::timeMapWithDataSourceRetainDataSource(const Id& dataSource, bool retainDataSource) {
  if (const Ref<HBTimeMap> map = dataSource.as<HBTimeMap>()) return map;
  if (!dataSource) return HBTimeMap::neverAvailableTimeMap();
  const Ref<NSSet> set =
      retainDataSource ? NSSet::setWithObject(dataSource) : Ref<NSSet>(HBWeakSet::setWithObject(dataSource));
  return timeMapWithDataSourcesMixMode(set, 0);
}

Ref<HBTimeMap> HBTimeMapCache::timeMapWithDataSourcesMixMode(const Ref<NSSet>& dataSources, uint32_t mixMode) {
  if (!dataSources || dataSources->count() == 0) return HBTimeMap::neverAvailableTimeMap();
  Id key;
  Ref<HBTimeMapKey> mapKey;
  if (dataSources->count() == 1) {
    const Id source = dataSources->anyObject();
    if (!source) return HBTimeMap::neverAvailableTimeMap();  // a weak set whose member died
    if (const Ref<HBTimeMap> map = source.as<HBTimeMap>()) return map;
    key = source;
  } else {
    mapKey = HBTimeMapKey::alloc()->initWithDataSourcesMixMode(dataSources, mixMode);
    key = mapKey;
  }
  if (const auto found = _timeMapByTimeMapKey.find(key); found != _timeMapByTimeMapKey.end()) return found->second;

  const Ref<NSSet> members = mapKey ? mapKey->dataSources() : dataSources;
  const Ref<HBTimeMap> map = HBTimeMap::alloc()->initWithDataSourcesMixMode(members, mapKey ? mixMode : 0);
  _timeMapByTimeMapKey.emplace(key, map);
  members->enumerateObjectsUsingBlock([&](const Id& source, bool&) { _timeMapKeysBySource[source].insert(key); });
  return map;
}

void HBTimeMapCache::removeTimeMapsWithDataSource(const Id& dataSource) {
  const auto sourceEntry = _timeMapKeysBySource.find(dataSource);
  if (sourceEntry == _timeMapKeysBySource.end()) return;
  const KeySet keys = std::move(sourceEntry->second);
  _timeMapKeysBySource.erase(sourceEntry);

  for (const Id& key : keys) {
    const auto mapEntry = _timeMapByTimeMapKey.find(key);
    if (mapEntry == _timeMapByTimeMapKey.end()) continue;
    const Ref<HBTimeMap> map = mapEntry->second;
    _timeMapByTimeMapKey.erase(mapEntry);
    if (const Ref<HBTimeMapKey> mapKey = key.as<HBTimeMapKey>()) {
      mapKey->dataSources()->enumerateObjectsUsingBlock([&](const Id& other, bool&) {
        if (other == dataSource) return;
        const auto otherEntry = _timeMapKeysBySource.find(other);
        if (otherEntry == _timeMapKeysBySource.end()) return;
        otherEntry->second.erase(key);
        if (otherEntry->second.empty()) _timeMapKeysBySource.erase(otherEntry);
      });
    }
    removeTimeMapsWithDataSource(map);
  }
}
