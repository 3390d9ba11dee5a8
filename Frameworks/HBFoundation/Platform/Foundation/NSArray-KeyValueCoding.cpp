// NSArray(NSKeyValueCoding), NSSet(NSKeyValueCoding): key-value coding mapped over elements.
#include "HBFoundation/Platform/Foundation/NSArray.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSKeyPath.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"

namespace {

Id orNull(const Id& value) { return value ? value : Id(NSNull::null()); }

// "@count", "@sum.duration" …: the operator applied to the collection itself.
Id operatorValue(NSObject* collection, const QString& key) {
  const Ref<NSKeyPath> path = NSKeyPath::keyPathWithString(key);
  if (!path || path->componentAtIndex(0).op == NSKeyPathOperatorNone) {
    NSException::raise(NSUnknownKeyException,
                       QStringLiteral("[<%1 0x%2> valueForKeyPath:]: this class does not implement the %3 operation.")
                           .arg(collection->className())
                           .arg(quintptr(collection), 0, 16)
                           .arg(key.mid(1)));
  }
  return path->valueForObject(collection);
}

}  // namespace

Id NSArray::valueForKey(const QString& key) {
  if (key.startsWith(u'@')) return operatorValue(this, key);
  std::vector<Id> values;
  values.reserve(count());
  for (const Id& element : *this) values.push_back(orNull(element->valueForKey(key)));
  return arrayWithVector(std::move(values));
}

void NSArray::setValueForKey(const Id& value, const QString& key) {
  for (const Id& element : *this) element->setValueForKey(value, key);
}

Id NSSet::valueForKey(const QString& key) {
  if (key.startsWith(u'@')) return operatorValue(this, key);
  std::vector<Id> values;
  values.reserve(count());
  // Unlike an array's, a set's values leave nil out rather than hold NSNull for it.
  enumerateObjectsUsingBlock([&](const Id& member, bool&) {
    if (Id value = member->valueForKey(key)) values.push_back(std::move(value));
  });
  return setWithVector(values);
}

void NSSet::setValueForKey(const Id& value, const QString& key) {
  // A snapshot: a setter may change what the members hash to.
  const Ref<NSArray> members = allObjects();
  for (const Id& member : *members) member->setValueForKey(value, key);
}
