// NSSelector: the process-wide interning table behind SEL and NSKey.
#include "HBFoundation/Platform/Runtime/NSSelector.h"

#include <QHash>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {

struct InternTable {
  std::shared_mutex mutex;
  std::unordered_map<QString, NSInternedName*> byName;
};

InternTable& table() {
  static InternTable* t = new InternTable;  // immortal: selectors outlive static destruction
  return *t;
}

}  // namespace

SEL NSSelectorFromString(const QString& name) {
  if (name.isEmpty()) return nullptr;
  InternTable& t = table();
  {
    std::shared_lock lock(t.mutex);
    auto it = t.byName.find(name);
    if (it != t.byName.end()) return it->second;
  }
  std::unique_lock lock(t.mutex);
  auto [it, inserted] = t.byName.try_emplace(name, nullptr);
  if (inserted) {
    QString copy = name;
    copy.detach();  // never keep a caller's raw data
    it->second = new NSInternedName{copy, qHash(copy, 0), int(copy.count(u':'))};
  }
  return it->second;
}

QString NSStringFromSelector(SEL selector) { return selector ? selector->string : QString(); }

NSKey NSKeyFromString(const QString& key) { return NSSelectorFromString(key); }

namespace HB {

QString memberNameForSelector(const QString& selector) {
  QString name;
  name.reserve(selector.size());
  bool upper = false;
  for (QChar c : selector) {
    if (c == u':') {
      upper = true;
      continue;
    }
    name.append(upper ? c.toUpper() : c);
    upper = false;
  }
  return name;
}

}  // namespace HB
