// HBManagedObject-Internal: the resolution table of accessors by selector name, shared by the
// accessors' category and its tests.
#pragma once

#include <QString>

class HBManagedObject;
class HBPropertyDefinition;

#include <vector>

namespace HB::detail {

// The kinds of accessor a selector name can ask for.
enum class AccessorKind {
  Getter,        // N itself: persistent or derived getter
  DirectGetter,  // "direct" + rest: persistent getter or alternative derived getter
  DirectSetter,  // "setDirect" + rest + ":": persistent setter or alternative derived setter
  Setter,        // "set" + rest + ":": persistent setter
  Adder,         // "addDirect" / "add" + rest + ":": to-many adder
  Remover,       // "removeDirect" / "remove" + rest + ":": to-many remover
};

// One row of the table that applies to a name, with the part to look up (for Getter the
// whole name, otherwise the rest after the prefix, without the trailing ":").
struct AccessorCandidate {
  AccessorKind kind;
  QString rest;
  bool operator==(const AccessorCandidate&) const = default;
};

// The rows that apply to the selector name, in the order they are tried; a row whose lookup
// fails falls through to the next. Names ending in "Object:" get no adder or remover.
std::vector<AccessorCandidate> accessorCandidatesForSelectorName(const QString& name);

// The keys a rest is looked up as: first with its first letter in lower case, then as written.
std::vector<QString> accessorLookupKeys(const QString& rest);

// The persistent property whose generated setter is sending its did-change notification right
// now, so that the notification fires the property's dependents without looking the property
// up by name again. Taken (and cleared) by the first did-change that follows.
struct PersistentChangeInFlight {
  const HBManagedObject* object = nullptr;
  HBPropertyDefinition* property = nullptr;
};
extern thread_local PersistentChangeInFlight persistentChangeInFlight;

}  // namespace HB::detail
