// NSProtocol: the protocol registry and conformance through parent protocols.
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

#include <mutex>
#include <unordered_map>

namespace {

struct ProtocolRegistry {
  std::mutex mutex;
  std::unordered_map<QString, NSProtocol*> byName;
};

ProtocolRegistry& registry() {
  static ProtocolRegistry* r = new ProtocolRegistry;
  return *r;
}

}  // namespace

HB_IMPLEMENT_CLASS(NSProtocol, NSObject) {}

NSProtocol* NSProtocol::makeProtocol(const char* name, std::initializer_list<NSProtocol*> parents) {
  auto* protocol = new NSProtocol;  // immortal
  protocol->name_ = QString::fromUtf8(name);
  protocol->parents_.assign(parents.begin(), parents.end());
  ProtocolRegistry& r = registry();
  std::lock_guard lock(r.mutex);
  r.byName.try_emplace(protocol->name_, protocol);
  return protocol;
}

bool NSProtocol::conformsToProtocol(const NSProtocol* other) const {
  if (other == this) return true;
  for (NSProtocol* parent : parents_) {
    if (parent->conformsToProtocol(other)) return true;
  }
  return false;
}

NSProtocol* NSProtocolFromString(const QString& name) {
  ProtocolRegistry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}
