// HBXMLClassMap: the registry of XML element names and the classes that decode them.
#pragma once

#include "HBFoundation/GCD/HBDispatchQueue.h"

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QHash>
#include <QString>

#include <cstdint>


// Safe from any thread: registrations are queued asynchronously on the map's own serial
// queue ("HBXMLClassMap") in call order, lookups wait on the same queue, so a lookup sees
// every registration made before it from any thread. Among registrations of one name the
// highest priority wins, at equal priority the latest.
class HBXMLClassMap : public NSObject {
  HB_OBJECT(HBXMLClassMap, NSObject)
public:
  // The one process-wide map, made on first request.
  static Ref<HBXMLClassMap> sharedMap();
  Ref<HBXMLClassMap> init();

  // A registration of a higher priority stays; one of the same or a lower priority is
  // replaced. A null class removes the name's class (when the priority lets it).
  void setObjectClassPriorityForElementName(NSClass* cls, uint64_t priority, const QString& elementName);
  void setObjectClassForElementName(NSClass* cls, const QString& elementName) {
    setObjectClassPriorityForElementName(cls, 0, elementName);
  }
  NSClass* objectClassForElementName(const QString& elementName) const;  // nullptr when none

protected:
  HBXMLClassMap() = default;

private:
  Ref<HBSerialDispatchQueue> queue_;
  // Both touched only on queue_. A missing priority counts as 0.
  QHash<QString, NSClass*> classes_;
  QHash<QString, uint64_t> priorities_;
};
