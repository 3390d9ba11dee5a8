// HBXMLCoding: the protocol object and the table of classes' XML coding.
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"

#include <shared_mutex>
#include <unordered_map>

HB_PROTOCOL(HBXMLCoding, "HBXMLCoding");

namespace {

struct Entry {
  HB::XMLElementWriter writer;
  HB::XMLElementReader reader;
};

// Written at load time, read on every coding; a reader-writer lock keeps lookups parallel.
std::shared_mutex& tableLock() {
  static std::shared_mutex lock;
  return lock;
}
std::unordered_map<const NSClass*, Entry>& table() {
  static std::unordered_map<const NSClass*, Entry> entries;
  return entries;
}

// The entry of the class or its nearest registered superclass.
const Entry* entryFor(const NSClass* cls) {
  std::shared_lock lock(tableLock());
  for (const NSClass* c = cls; c; c = c->superclass()) {
    auto it = table().find(c);
    if (it != table().end()) return &it->second;  // entries are never removed
  }
  return nullptr;
}

}  // namespace

namespace HB {

void registerXMLCoding(NSClass* cls, XMLElementWriter writer, XMLElementReader reader) {
  HBAssert(cls && writer && reader, "registerXMLCoding needs a class, a writer and a reader");
  {
    std::unique_lock lock(tableLock());
    table()[cls] = Entry{writer, reader};
  }
  NSClassBuilder(cls).adopts(HBXMLCoding::protocolObject());
}

bool classTakesPartInXMLCoding(const NSClass* cls) { return cls && entryFor(cls); }

Ref<NSXMLElement> XMLElementForObject(const Id& object, const QString& name, const Ref<HBXMLCoder>& coder) {
  if (!object) return nullptr;
  const Entry* entry = entryFor(object->class_());
  if (entry) return entry->writer(object.get(), name, coder);
  // A class deriving from the protocol without registering still writes itself.
  if (auto* coding = dynamic_cast<HBXMLCoding*>(object.get())) return coding->XMLElementWithNameCoder(name, coder);
  return nullptr;
}

Id objectOfClassWithXMLElement(NSClass* cls, const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                               Ref<NSError>* error) {
  const Entry* entry = entryFor(cls);
  if (!entry) {
    NSException::raise(NSInvalidArgumentException,
                       QStringLiteral("%1 takes no part in XML coding").arg(cls ? cls->name() : QStringLiteral("nil")));
  }
  return entry->reader(cls, element, coder ? coder : HBXMLCoder::alloc()->init(), error);
}

}  // namespace HB
