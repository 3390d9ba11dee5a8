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

ProtocolRegistry& protocolRegistry() {
  static ProtocolRegistry* r = new ProtocolRegistry;
  return *r;
}

}  // namespace

HB_IMPLEMENT_CLASS(NSProtocol, NSObject) {}

NSProtocol* NSProtocol::makeProtocol(const char* name, std::initializer_list<NSProtocol*> parents) {
  auto* protocol = new NSProtocol;  // immortal
  protocol->name_ = QString::fromUtf8(name);
  protocol->parents_.assign(parents.begin(), parents.end());
  ProtocolRegistry& r = protocolRegistry();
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

void NSProtocol::addPropertyName(const QString& name) {
  static std::mutex* writers = new std::mutex;
  std::lock_guard lock(*writers);
  const auto* old = propertyNames_.load(std::memory_order_acquire);
  auto* names = old ? new std::vector<NSKey>(*old) : new std::vector<NSKey>;
  names->push_back(NSKeyFromString(name));
  propertyNames_.store(names, std::memory_order_release);
}

std::vector<NSKey> NSProtocol::propertyNames() const {
  const auto* names = propertyNames_.load(std::memory_order_acquire);
  return names ? *names : std::vector<NSKey>();
}

NSProtocol* NSProtocolFromString(const QString& name) {
  ProtocolRegistry& r = protocolRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}
