// HBValueTypeContext, HBValueTypeContexting: what every formatting operation of a value type
// takes, and the objects that name the context for their values.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"

#include <QString>

class HBLocality;
class HBValueType;
class HBValueTypeFormatterCache;
class NSClass;

// The environment of formatting: the value types of keys and the locality (language, locale,
// calendar, currency). Adopted by HBLocality and the managed object context; long-lived
// contexts also keep a formatter cache.
class HBValueTypeContext {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBValueTypeContext() = default;
  // The value type of a key of a class in this context; nil when there is none.
  virtual Ref<HBValueType> valueTypeForKeyOfClass(const QString& key, const NSClass* cls) = 0;
  // The locality whose conventions apply; may be nil.
  virtual Ref<HBLocality> locality() = 0;

  // Optional. A context with a formatter cache overrides both and registers the selector
  // "cachedValueTypeFormatterForKey:" (HB_METHOD): value types probe that selector
  // (HBValueTypeContextCachesFormatters) before they compute a cache key.
  virtual Ref<NSFormatter> cachedValueTypeFormatterForKey(const Id& key) { return nullptr; }
  virtual void cacheValueTypeFormatterForKey(const Ref<NSFormatter>& formatter, const Id& key) {}
  // Optional. The cache behind the two operations above, when the context keeps its formatters
  // in an HBValueTypeFormatterCache and nowhere else: value types then remember, per thread, the
  // formatter they found for an options dictionary and reuse it while the cache's stamp holds.
  // Nil.
  virtual const HBValueTypeFormatterCache* valueTypeFormatterCache() { return nullptr; }
};

// Whether the context has a formatter cache (answers "cachedValueTypeFormatterForKey:").
bool HBValueTypeContextCachesFormatters(const ProtoRef<HBValueTypeContext>& context);

// Objects that say in which context their values are formatted and parsed (groups, styles,
// model objects).
class HBValueTypeContexting {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBValueTypeContexting() = default;
  virtual ProtoRef<HBValueTypeContext> valueTypeContext() = 0;
};
