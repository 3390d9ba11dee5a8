// NSDictionary: an immutable map from keys to objects, keys compared with isEqual.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class HBXMLCoder;
class NSXMLElement;

class NSArray;
class NSEnumerator;
class NSMutableArray;
class NSMutableDictionary;

namespace HB::detail {
// isEqual/hash on keys, with heterogeneous lookup by QString (hashed as NSString hashes).
struct DictionaryKeyHash {
  using is_transparent = void;
  size_t operator()(const Id& key) const { return size_t(NS::hash(key)); }
  size_t operator()(const QString& key) const;
};
struct DictionaryKeyEqual {
  using is_transparent = void;
  bool operator()(const Id& a, const Id& b) const { return NS::isEqual(a, b); }
  bool operator()(const Id& a, const QString& b) const;
  bool operator()(const QString& a, const Id& b) const { return (*this)(b, a); }
};
using DictionaryStorage = std::unordered_map<Id, Id, DictionaryKeyHash, DictionaryKeyEqual>;

// Walks the entries (pairs of key and value) of any dictionary: a platform dictionary's own
// storage directly, a subclass's (which keeps its entries elsewhere and answers through the
// primitives) through a snapshot of its entries in enumeration order. End iterators of
// subclasses are markers that compare equal to any snapshot iterator past its last entry.
class DictionaryIterator {
public:
  using value_type = DictionaryStorage::value_type;
  using difference_type = std::ptrdiff_t;
  using reference = const value_type&;
  using pointer = const value_type*;
  using iterator_category = std::forward_iterator_tag;
  using Snapshot = std::vector<value_type>;

  DictionaryIterator() = default;
  explicit DictionaryIterator(DictionaryStorage::const_iterator position) : position_(position) {}
  explicit DictionaryIterator(std::shared_ptr<const Snapshot> snapshot) : snapshot_(std::move(snapshot)) {}
  static DictionaryIterator endMarker() {
    DictionaryIterator marker;
    marker.isEndMarker_ = true;
    return marker;
  }

  reference operator*() const { return snapshot_ ? (*snapshot_)[index_] : *position_; }
  pointer operator->() const { return &**this; }
  DictionaryIterator& operator++() {
    if (snapshot_) {
      ++index_;
    } else {
      ++position_;
    }
    return *this;
  }
  DictionaryIterator operator++(int) {
    DictionaryIterator old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const DictionaryIterator& a, const DictionaryIterator& b) {
    if (a.isEndMarker_ || b.isEndMarker_) return a.isPastEnd() && b.isPastEnd();
    if (a.snapshot_ || b.snapshot_) return a.snapshot_ == b.snapshot_ && a.index_ == b.index_;
    return a.position_ == b.position_;
  }

private:
  bool isPastEnd() const { return isEndMarker_ || (snapshot_ && index_ >= snapshot_->size()); }

  DictionaryStorage::const_iterator position_;
  std::shared_ptr<const Snapshot> snapshot_;  // set for subclasses only
  size_t index_ = 0;
  bool isEndMarker_ = false;
};
}  // namespace HB::detail

// Immutable; copy answers the receiver. Keys are copied on entry (copy()), values retained;
// neither may be nil. No code may depend on the order of enumeration of a platform dictionary.
// Subclasses that keep their own storage (the ordered dictionaries) override the primitives
// count, objectForKey, enumerateKeysAndObjectsUsingBlock and fast enumeration; every other
// operation, begin()/end() included, goes through them.
class NSDictionary : public NSObject, virtual public NSCopying, virtual public NSMutableCopying {
  HB_OBJECT(NSDictionary, NSObject)
public:
  static Ref<NSDictionary> dictionary();
  static Ref<NSDictionary> of(std::initializer_list<std::pair<Id, Id>> entries);  // nil raises
  static Ref<NSDictionary> dictionaryWithObjectForKey(const Id& object, const Id& key);
  static Ref<NSDictionary> dictionaryWithDictionary(const Ref<NSDictionary>& other);  // nil: empty
  static Ref<NSDictionary> dictionaryWithObjectsForKeys(const Ref<NSArray>& objects, const Ref<NSArray>& keys);

  virtual uint64_t count() const { return entries_.size(); }
  virtual Id objectForKey(const Id& key) const;  // nil for a nil or absent key
  Id objectForKey(const QString& key) const;     // no boxing
  Id operator[](const QString& key) const { return objectForKey(key); }
  virtual void enumerateKeysAndObjectsUsingBlock(HB::FunctionRef<void(const Id&, const Id&, bool&)> block) const;
  // Over a snapshot of the keys (values) in enumeration order.
  virtual Ref<NSEnumerator> keyEnumerator() const;
  Ref<NSEnumerator> objectEnumerator() const;

  virtual Ref<NSArray> allKeys() const;  // in enumeration order
  Ref<NSArray> allValues() const;
  Ref<NSArray> allKeysForObject(const Id& object) const;
  bool isEqualToDictionary(const Ref<NSDictionary>& other) const;
  // The keys, as the platform's fast enumeration of a dictionary.
  uint64_t countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                   uint64_t length) const override;

  bool isEqual(const NSObject* other) const override;
  // Combines the entries' hashes independently of their order, so every dictionary class with
  // equal entries hashes alike (see HB::detail::CollectionHashNesting).
  uint64_t hash() const override;
  QString description() const override;
  // The description at an indent level (four spaces each), as nested in another collection's
  // description. The locale is nil for the plain description.
  virtual QString descriptionWithLocaleIndent(const Id& locale, uint64_t level) const;
  Id copyWithZone(void*) const override;
  Id mutableCopyWithZone(void*) const override;

  // MARK: NSDictionary(NSKeyValueCoding)
  // objectForKey; a key starting with "@" answers the dictionary's own property without
  // the "@" (valueForKey("@count")).
  Id valueForKey(const QString& key) override;

  // MARK: NSDictionary(HBExtensions)
  // The block family over the values. Blocks run before the call returns.
  bool all(HB::FunctionRef<bool(const Id&)> test) const;  // true when empty
  bool any(HB::FunctionRef<bool(const Id&)> test) const;  // false when empty
  Id match(HB::FunctionRef<bool(const Id&)> test) const;  // a passing value, or nil
  Ref<NSMutableArray> select(HB::FunctionRef<bool(const Id&)> test) const;  // the passing values

  // Defined in HBFoundation/Extensions/NSDictionary-HBExtensions.cpp. Operations that say
  // "the receiver" answer this very object when nothing changes; the others answer new
  // mutable dictionaries, made at the first entry that goes in. Blocks run before the call
  // returns.

  // The block may replace the key, the value or both. A value replaced by nil makes no entry
  // and removes one an earlier entry put under the same key; of two keys that end up equal
  // the later entry stays. A key replaced by nil raises.
  using EntryMapping = HB::FunctionRef<void(Id& key, Id& value)>;
  Ref<NSMutableDictionary> map(EntryMapping mapping) const;
  // Mutable copies at every level: nested dictionaries and arrays deep-copied, other values
  // by mutableCopy, else copy, else kept.
  Ref<NSMutableDictionary> deepMutableCopy() const;
  // The receiver's value for the key path, else (nil) the fallback's, when one is given.
  Id valueForKeyPathFallBackDictionary(const QString& keyPath, const Ref<NSDictionary>& fallback);
  // "" for an empty dictionary, else "?" + formStringWithEncoding.
  QString queryStringWithEncoding(uint64_t encoding) const;
  // key=value pairs joined by "&", both URL-escaped in the encoding (an NSStringEncoding
  // number) with "&", "=" and "+" escaped too, so every value reads back through the query
  // dictionary of the text. Keys must be strings; values give their description; a character
  // the encoding cannot hold, or an unknown encoding, raises.
  QString formStringWithEncoding(uint64_t encoding) const;
  // key, separator, value, data separator, per entry; an array value gives one item per
  // element. The data separator also ends the text. Keys, values and elements are strings.
  QString stringWithKeyValueSeparatorDataSeparator(const QString& keyValueSeparator,
                                                   const QString& dataSeparator) const;
  Ref<NSDictionary> nilIfEmpty() const;
  // Without the entries whose value is NSNull (nested collections are not visited).
  Ref<NSDictionary> dictionaryByRemovingNull() const;
  // The entries of those keys (any enumerable: an array, a set or one key) that are
  // present; nil when none is.
  Ref<NSMutableDictionary> dictionaryByFilteringKeys(const Id& keys) const;
  // The entries the block (key, value) accepts; nil when none is.
  Ref<NSMutableDictionary> reducedDictionary(HB::FunctionRef<bool(const Id& key, const Id& value)> test) const;
  // Same count and, for every key, the other has a value for it that passes the test
  // (receiver's value, other's value); stops at the first failure. A nil other is not similar.
  bool isSimilarToDictionaryUsingPredicate(const Ref<NSDictionary>& other,
                                           HB::FunctionRef<bool(const Id&, const Id&)> test) const;
  // The entries with a string key and a value whose class takes part in XML coding; nil
  // when there is none.
  Ref<NSMutableDictionary> dictionaryByFilteringXMLEncodableValues() const;
  // The receiver for nil; else a copy with the other's entries added (they win).
  Ref<NSDictionary> dictionaryByAddingEntriesFromDictionary(const Ref<NSDictionary>& other) const;
  // The receiver for no keys (nil or empty); else a copy without them.
  Ref<NSDictionary> dictionaryByRemovingObjectsForKeys(const Ref<NSArray>& keys) const;
  // With a dictionary: its copy with the key set to the object (removed for nil). Without:
  // a one-entry dictionary, or the empty dictionary for a nil object.
  static Ref<NSDictionary> dictionaryBySettingObjectForKeyInDictionary(const Id& object, const Id& key,
                                                                       const Ref<NSDictionary>& dictionary);
  static Ref<NSMutableDictionary> ensureMutableCopyOfDictionary(const Ref<NSDictionary>& dictionary);
  // Each object of the enumerable under the key the block gives (nil: left out); a later
  // object with an equal key replaces an earlier one.
  static Ref<NSMutableDictionary> dictionaryWithObjectsMapping(const Id& objects, HB::FunctionRef<Id(const Id&)> mapping);
  // From the elements of an enumerable: key = keyAccessor(element), or the element without
  // a block (nil keys skipped); value = objectAccessor(element), or the element without a
  // block. A nil value removes an earlier entry of its key.
  static Ref<NSMutableDictionary> dictionaryWithEnumerableKeyAccessorObjectAccessor(
      const Id& enumerable, HB::FunctionRef<Id(const Id&)> keyAccessor, HB::FunctionRef<Id(const Id&)> objectAccessor);

  // MARK: NSDictionary(HBXMLCoding)
  // Defined in HBFoundation/Extensions/NSDictionary-HBXMLCoding.cpp. Entries are written in
  // enumeration order (an ordered dictionary's key order).
  // Per entry a <key value="…"/> element (keys are strings; another key raises
  // NSInvalidArgumentException) and the value's own element; default name "dictionary".
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) const;
  // Per entry the key's own element named "key" and the value's element named `valueName`
  // (nil: the value's default name); default name "dictionaryWithKeyObjects".
  Ref<NSXMLElement> XMLElementWithNameWithKeyObjectsAndValueNameCoder(const QString& name, const QString& valueName,
                                                                      const Ref<HBXMLCoder>& coder) const;
  // Pairs of children: a "key" element, then the value. nil with an error of HBErrorDomain
  // code 32 for an odd number of children or a pair not starting with "key" (also a plain
  // "key" without its "value" attribute), or with the error of a value or key that fails.
  // A later equal key replaces an earlier one.
  Ref<NSDictionary> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                                 Ref<NSError>* error);
  // Keys made by `keyClass` (not nil) from the "key" elements; values by `valueClass`, or
  // decoded by the coder when it is nil.
  Ref<NSDictionary> initWithXMLElementKeyClassValueClassCoderError(const Ref<NSXMLElement>& element, NSClass* keyClass,
                                                                   NSClass* valueClass, const Ref<HBXMLCoder>& coder,
                                                                   Ref<NSError>* error);

  // Iteration over the entries (pairs of key and value), in enumeration order.
  HB::detail::DictionaryIterator begin() const;
  HB::detail::DictionaryIterator end() const;

protected:
  NSDictionary() = default;
  // Whether the entries live in entries_ (the platform's own classes), not in a subclass's storage.
  bool usesOwnStorage() const;
  void insertEntry(const Id& key, const Id& object);  // copies the key; checks nil
  HB::detail::DictionaryStorage entries_;
};
