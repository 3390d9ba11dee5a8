// NSProtocol: protocol objects, compared by identity, with their parent protocols.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <atomic>
#include <initializer_list>
#include <vector>

// A protocol in C++ is an abstract class that adopting classes derive from `virtual public`;
// its NSProtocol object answers conformance and names it ("HBDispatchQueueing").
class NSProtocol : public NSObject {
  HB_OBJECT(NSProtocol, NSObject)
public:
  static NSProtocol* makeProtocol(const char* name, std::initializer_list<NSProtocol*> parents);
  QString name() const { return name_; }
  const std::vector<NSProtocol*>& parents() const { return parents_; }
  bool conformsToProtocol(const NSProtocol* other) const;  // reflexive, through the parents
  // The properties the protocol itself declares, in declaration order (not its parents').
  void addPropertyName(const QString& name);
  std::vector<NSKey> propertyNames() const;
  QString description() const override { return name_; }

protected:
  NSProtocol() = default;

private:
  QString name_;
  std::vector<NSProtocol*> parents_;
  std::atomic<const std::vector<NSKey>*> propertyNames_{nullptr};  // snapshots live for the process
};

NSProtocol* NSProtocolFromString(const QString& name);

// In the protocol class: HB_PROTOCOL_DECLARE; in one .cpp: HB_PROTOCOL(P, "Name", parents…).
#define HB_PROTOCOL_DECLARE() \
public:                       \
  static NSProtocol* protocolObject();

// Declares the protocol's properties by name, once, beside HB_PROTOCOL:
// HB_PROTOCOL_PROPERTIES(HBTitled, "title", "subtitle");
#define HB_PROTOCOL_PROPERTIES(P, ...)                                                   \
  [[maybe_unused]] static const bool HB_CONCAT(hbProtocolProperties, __COUNTER__) = [] {   \
    for (const char* name : {__VA_ARGS__}) P::protocolObject()->addPropertyName(QString::fromUtf8(name)); \
    return true;                                                                         \
  }()

#define HB_PROTOCOL(P, Name, ...)                                                        \
  NSProtocol* P::protocolObject() {                                                      \
    static NSProtocol* const hbProtocol = NSProtocol::makeProtocol(Name, {__VA_ARGS__}); \
    return hbProtocol;                                                                   \
  }                                                                                      \
  [[maybe_unused]] static const bool HB_CONCAT(hbProtocolRegistered, __COUNTER__) =        \
      (P::protocolObject(), true)
