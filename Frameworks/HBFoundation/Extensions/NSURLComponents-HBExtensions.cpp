// NSURLComponents(HBExtensions): components from parts and query-item editing.
#include "HBFoundation/Platform/Foundation/NSURLComponents.h"

#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCharacterSet.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSURLQueryItem.h"

Ref<NSURLComponents> NSURLComponents::componentsWithURL(const Ref<NSURL>& url) {
  return componentsWithURLResolvingAgainstBaseURL(url, false);
}

Ref<NSURLComponents> NSURLComponents::componentsWithSchemeHostPath(const QString& scheme, const QString& host,
                                                                   const QString& path) {
  const Ref<NSURLComponents> components = NSURLComponents::components();
  components->setScheme(scheme);
  components->setHost(host);
  components->setPath(path);
  return components;
}

void NSURLComponents::addQueryValueForName(const QString& value, const QString& name) {
  const Ref<NSMutableArray> items = NSMutableArray::arrayWithArray(percentEncodedQueryItems());
  items->addObject(NSURLQueryItem::queryItemWithNameValue(HB::stringByURLEscapingQueryComponent(name), HB::stringByURLEscapingQueryComponent(value)));
  setPercentEncodedQueryItems(items);
}

void NSURLComponents::addQueryValues(const Ref<NSDictionary>& values) {
  if (!values) return;
  values->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
    addQueryValueForName(NS::description(value), NS::description(key));
  });
}

void NSURLComponents::removeQueryValueForName(const QString& name) {
  const Ref<NSArray> items = percentEncodedQueryItems();
  if (!items) return;
  const Ref<NSMutableArray> kept = NSMutableArray::array();
  for (uint64_t i = 0; i < items->count(); ++i) {
    const Ref<NSURLQueryItem> item = items->objectAtIndex(i).as<NSURLQueryItem>();
    if (NS::stringByRemovingPercentEncoding(item->name()) != name) kept->addObject(item);
  }
  setPercentEncodedQueryItems(kept);
}
