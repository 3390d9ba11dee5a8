// NSKeyPath: a key path split once at ".", with per-class caches of the resolved keys.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

struct NSMethodEntry;
struct NSPropertyDescriptor;

namespace HB::detail {

// How one key reads and writes on instances of one class, resolved from the class tables.
// Immutable once published; valid while the tables keep `generation`.
struct KeyResolution {
  uint64_t generation = 0;
  NSClass* cls = nullptr;  // the class it was resolved for
  NSKey key = nullptr;
  const NSPropertyDescriptor* row = nullptr;  // the property row, when there is one
  const NSMethodEntry* getter = nullptr;      // `key`, `getKey` or `isKey` when there is no row
  const NSMethodEntry* setter = nullptr;      // `set<Key>:` when the row has no setter
  const NSMethodEntry* validator = nullptr;   // `validate<Key>:error:`
  bool automaticallyNotifies = true;          // ClassMethods::automaticallyNotifiesObserversForKey
};

// The resolution of `key` for instances of `cls` (not for class objects), cached per class.
const KeyResolution& resolveKey(NSClass* cls, NSKey key);

// Reads through a resolution: the row, the getter entry, else valueForUndefinedKey.
Id valueWithResolution(NSObject* object, const KeyResolution& resolution);

}  // namespace HB::detail

// The collection operators of key paths.
enum NSKeyPathOperator : uint8_t {
  NSKeyPathOperatorNone = 0,
  NSKeyPathOperatorCount,
  NSKeyPathOperatorSum,
  NSKeyPathOperatorAvg,
  NSKeyPathOperatorMin,
  NSKeyPathOperatorMax,
  NSKeyPathOperatorUnionOfObjects,
  NSKeyPathOperatorDistinctUnionOfObjects,
  NSKeyPathOperatorUnionOfArrays,
  NSKeyPathOperatorDistinctUnionOfArrays,
  NSKeyPathOperatorDistinctUnionOfSets,
};

// An immutable key path ("parent.duration", "tasks.@sum.duration"), split once. Each key
// keeps a one-entry cache: the resolution of the key for the class it last met, replaced
// when another class comes, so evaluating the same path over many objects of one class looks
// no name up and a path over objects of alternating classes holds one entry per key. Any
// thread may use an instance; the caches are published atomically. keyPathWithString
// interns: equal strings share one instance for the life of the process.
//
// Collection operators follow the platform's documented behaviour: @count ignores the rest
// of the path; @sum and @avg read doubleValue, nil counting as 0 (an empty collection
// answers 0); @min and @max compare with compare: and skip nil (nil when nothing is left);
// the unions skip nil and NSNull. Where the platform answers decimal numbers, these answer
// doubles. An operator met on something that is not an array or a set is an ordinary key.
class NSKeyPath : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSKeyPath, NSObject)
public:
  struct Component {
    QString string;  // the key as written ("@sum" for an operator)
    NSKey key = nullptr;
    NSKeyPathOperator op = NSKeyPathOperatorNone;
  };

  static Ref<NSKeyPath> keyPathWithString(const QString& keyPath);  // nil for a null or empty string
  Ref<NSKeyPath> initWithString(const QString& keyPath);             // a private, uninterned instance

  const QString& string() const { return string_; }
  size_t count() const { return components_.size(); }
  const Component& componentAtIndex(size_t index) const { return components_[index]; }
  // The path from component `index` on, interned ("b.c" of "a.b.c"); nil past the end.
  Ref<NSKeyPath> suffixFromIndex(size_t index) const;

  // The value of the path from `object`; nil for nil. Components from `from` on.
  Id valueForObject(const Id& object, size_t from = 0) const;
  void setValueForObject(const Id& value, const Id& object) const;

  // For tests: the classes whose resolutions the per-key caches hold now (at most count()).
  size_t cachedResolutionCount() const;

  QString description() const override { return string_; }
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<NSKeyPath*>(this)); }

protected:
  NSKeyPath() = default;
  ~NSKeyPath() override;

private:
  Id valueForComponent(NSObject* object, size_t index) const;

  QString string_;
  std::vector<Component> components_;
  // One per component: the resolution for the last class met there. Resolutions belong to
  // the class tables (they live for the process), so replacing one frees nothing.
  std::unique_ptr<std::atomic<const HB::detail::KeyResolution*>[]> caches_;
};

namespace HB::detail {
// The operator applied to an array or set (`collection`), reading `rest` (may be nil) on
// each element.
Id applyCollectionOperator(NSKeyPathOperator op, const Id& collection, const Ref<NSKeyPath>& rest);
// NSKeyPathOperatorNone for anything but the operators above ("@allKeys" is a key).
NSKeyPathOperator keyPathOperatorForString(const QString& component);
}  // namespace HB::detail
