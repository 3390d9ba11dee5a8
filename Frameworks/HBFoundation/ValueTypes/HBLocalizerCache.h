// HBLocalizerCache: one localizer per class and language, made once for the process.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <unordered_map>

class HBLocalizer;
class HBSerialDispatchQueue;
class NSClass;

// Keeps the per-class default localizers. Entries are never removed. Any thread: the map
// is only touched on the cache's serial queue "HBLocalizerCache", one creation at a time,
// so the block runs at most once per key.
class HBLocalizerCache : public NSObject {
  HB_OBJECT(HBLocalizerCache, NSObject)
public:
  static Ref<HBLocalizerCache> sharedCache();
  Ref<HBLocalizerCache> init();

  // The localizer kept for (class, language); on a miss the block's result (nil too) is
  // kept and returned. The block must not ask the cache again (that asserts). A null
  // language never equals a stored one, so such requests call the block every time and
  // keep nothing.
  Ref<HBLocalizer> localizerForClassLanguageCreationBlock(
      NSClass* cls, const QString& language,
      HB::FunctionRef<Ref<HBLocalizer>(NSClass* cls, const QString& language)> creationBlock);
  Ref<HBSerialDispatchQueue> dispatchQueue() const;

protected:
  // Out of line: the map holds forward-declared localizers.
  HBLocalizerCache();
  ~HBLocalizerCache() override;

private:
  struct Key {
    const NSClass* cls;  // by identity; class objects are immortal
    QString language;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };

  Ref<HBSerialDispatchQueue> dispatchQueue_;
  std::unordered_map<Key, Ref<HBLocalizer>, KeyHash> cache_;
};
