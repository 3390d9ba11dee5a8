// HBTimeMapCache: hands out one shared time map per combination of data sources and mix mode.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

class HBTimeMap;
class NSSet;

// Everything that asks for the map of the same calendar, resource or set of sources shares one
// cache of entries. Maps live until removeTimeMapsWithDataSource removes them or the cache
// goes; the cache never evicts by itself. It holds the sources strongly, also those its maps
// hold weakly, until they are removed. Main queue only; no locks.
class HBTimeMapCache : public NSObject {
  HB_OBJECT(HBTimeMapCache, NSObject)
public:
  Ref<HBTimeMapCache> init();

  // A source that is itself a time map is its own map. Otherwise the map of a one-member set,
  // an NSSet when retaining, an HBWeakSet otherwise, with mix mode 0.
  Ref<HBTimeMap> timeMapWithDataSourceRetainDataSource(const Id& dataSource, bool retainDataSource);
  // An empty or nil set: the never-available map. One member that is a time map: that map,
  // cached nowhere. Otherwise the cached map for the set (the mode counts only with several
  // members), made on first use.
  Ref<HBTimeMap> timeMapWithDataSourcesMixMode(const Ref<NSSet>& dataSources, uint32_t mixMode);
  // Forgets every cached map that uses the source, and in turn every cached map that uses one
  // of those maps as its source.
  void removeTimeMapsWithDataSource(const Id& dataSource);

  uint64_t timeMapCount() const { return _timeMapByTimeMapKey.size(); }
  uint64_t sourceCount() const { return _timeMapKeysBySource.size(); }

protected:
  HBTimeMapCache() = default;

private:
  using KeySet = std::unordered_set<Id, NS::EqualHash, NS::EqualTo>;
  // The key is the source itself for a single source, an HBTimeMapKey otherwise.
  std::unordered_map<Id, Ref<HBTimeMap>, NS::EqualHash, NS::EqualTo> _timeMapByTimeMapKey;
  // By identity: each source and the keys of all cached maps that use it.
  std::unordered_map<Id, KeySet> _timeMapKeysBySource;
};
