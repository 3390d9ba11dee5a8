// NSValueTransformer: the registry and the transformers every process has.
#include "HBFoundation/Platform/Foundation/NSValueTransformer.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSecureUnarchiveFromDataTransformer.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>
#include <QStringList>

#include <mutex>

// NSNegateBoolean: a number's truth value inverted, both ways.
class NSNegateBooleanTransformer : public NSValueTransformer {
  HB_OBJECT(NSNegateBooleanTransformer, NSValueTransformer)
public:
  struct ClassMethods : NSValueTransformer::ClassMethods {
    NSClass* transformedValueClass() const override { return NSNumber::classObject(); }
  };
  Id transformedValue(const Id& value) override {
    const Ref<NSNumber> number = value.as<NSNumber>();
    return NSNumber::numberWithBool(!(number && number->boolValue()));
  }
  Id reverseTransformedValue(const Id& value) override { return transformedValue(value); }

protected:
  NSNegateBooleanTransformer() = default;
};

// NSIsNil and NSIsNotNil: whether a value is there; one way only.
class NSIsNilTransformer : public NSValueTransformer {
  HB_OBJECT(NSIsNilTransformer, NSValueTransformer)
public:
  struct ClassMethods : NSValueTransformer::ClassMethods {
    NSClass* transformedValueClass() const override { return NSNumber::classObject(); }
    bool allowsReverseTransformation() const override { return false; }
  };
  Id transformedValue(const Id& value) override { return NSNumber::numberWithBool(!value); }

protected:
  NSIsNilTransformer() = default;
};

class NSIsNotNilTransformer : public NSValueTransformer {
  HB_OBJECT(NSIsNotNilTransformer, NSValueTransformer)
public:
  struct ClassMethods : NSValueTransformer::ClassMethods {
    NSClass* transformedValueClass() const override { return NSNumber::classObject(); }
    bool allowsReverseTransformation() const override { return false; }
  };
  Id transformedValue(const Id& value) override { return NSNumber::numberWithBool(bool(value)); }

protected:
  NSIsNotNilTransformer() = default;
};

HB_IMPLEMENT_CLASS(NSValueTransformer, NSObject) {}
HB_IMPLEMENT_CLASS(NSNegateBooleanTransformer, NSValueTransformer) {}
HB_IMPLEMENT_CLASS(NSIsNilTransformer, NSValueTransformer) {}
HB_IMPLEMENT_CLASS(NSIsNotNilTransformer, NSValueTransformer) {}
HB_IMPLEMENT_CLASS(NSSecureUnarchiveFromDataTransformer, NSValueTransformer) {}

namespace {

struct TransformerRegistry {
  std::mutex mutex;
  QHash<QString, Ref<NSValueTransformer>> transformers;  // only under mutex

  TransformerRegistry() {
    transformers.insert(NSNegateBooleanTransformerName, NSNegateBooleanTransformer::alloc()->init());
    transformers.insert(NSIsNilTransformerName, NSIsNilTransformer::alloc()->init());
    transformers.insert(NSIsNotNilTransformerName, NSIsNotNilTransformer::alloc()->init());
    transformers.insert(NSSecureUnarchiveFromDataTransformerName, NSSecureUnarchiveFromDataTransformer::alloc()->init());
  }
};

TransformerRegistry& registry() {
  static TransformerRegistry* const shared = new TransformerRegistry;  // lives for the process
  return *shared;
}

}  // namespace

NSClass* NSValueTransformer::ClassMethods::transformedValueClass() const { return NSObject::classObject(); }
bool NSValueTransformer::ClassMethods::allowsReverseTransformation() const { return true; }

void NSValueTransformer::setValueTransformerForName(const Ref<NSValueTransformer>& transformer, const QString& name) {
  TransformerRegistry& shared = registry();
  std::lock_guard lock(shared.mutex);
  if (transformer) {
    shared.transformers.insert(name, transformer);
  } else {
    shared.transformers.remove(name);
  }
}

Ref<NSValueTransformer> NSValueTransformer::valueTransformerForName(const QString& name) {
  if (name.isEmpty()) return nullptr;
  TransformerRegistry& shared = registry();
  {
    std::lock_guard lock(shared.mutex);
    if (const auto found = shared.transformers.constFind(name); found != shared.transformers.constEnd()) {
      return found.value();
    }
  }
  // A transformer class is found by its name; its instance is made outside the lock, since
  // its initialiser may itself use the registry.
  NSClass* cls = NSClassFromString(name);
  if (!cls || !cls->isSubclassOfClass(NSValueTransformer::classObject())) return nullptr;
  const Ref<NSValueTransformer> made = cls->createInstance().as<NSValueTransformer>();
  if (!made || !made->init()) return nullptr;
  std::lock_guard lock(shared.mutex);
  const auto found = shared.transformers.constFind(name);  // another thread may have been first
  if (found != shared.transformers.constEnd()) return found.value();
  shared.transformers.insert(name, made);
  return made;
}

Ref<NSArray> NSValueTransformer::valueTransformerNames() {
  TransformerRegistry& shared = registry();
  QStringList names;
  {
    std::lock_guard lock(shared.mutex);
    names = shared.transformers.keys();
  }
  names.sort();
  std::vector<Id> boxed(names.begin(), names.end());
  return NSArray::arrayWithVector(std::move(boxed));
}

Ref<NSValueTransformer> NSValueTransformer::init() { return super::init() ? this : nullptr; }

Id NSValueTransformer::transformedValue(const Id& value) { return value; }

Id NSValueTransformer::reverseTransformedValue(const Id& value) {
  if (!allowsReverseTransformation()) {
    NSException::raiseFormat(NSInternalInconsistencyException, u"%@ does not allow reverse transformation"_qs,
                             Id(class_()));
  }
  return transformedValue(value);
}

NSClass* NSValueTransformer::transformedValueClass() const {
  return class_()->methods<NSValueTransformer::ClassMethods>().transformedValueClass();
}

bool NSValueTransformer::allowsReverseTransformation() const {
  return class_()->methods<NSValueTransformer::ClassMethods>().allowsReverseTransformation();
}

// MARK: NSSecureUnarchiveFromDataTransformer

NSClass* NSSecureUnarchiveFromDataTransformer::ClassMethods::transformedValueClass() const {
  return NSObject::classObject();
}

Ref<NSArray> NSSecureUnarchiveFromDataTransformer::ClassMethods::allowedTopLevelClasses() const {
  return NSArray::of({Id(NSArray::classObject()), Id(NSDictionary::classObject()), Id(NSSet::classObject()),
                      Id(NSString::classObject()), Id(NSNumber::classObject()), Id(NSDate::classObject()),
                      Id(NSData::classObject()), Id(NSURL::classObject()), Id(NSUUID::classObject()),
                      Id(NSNull::classObject())});
}

Id NSSecureUnarchiveFromDataTransformer::transformedValue(const Id& value) {
  const Ref<NSData> data = value.as<NSData>();
  if (!data) return nullptr;
  const Ref<NSArray> allowed = class_()->methods<NSSecureUnarchiveFromDataTransformer::ClassMethods>().allowedTopLevelClasses();
  return NSKeyedUnarchiver::unarchivedObjectOfClassesFromDataError(NSSet::setWithArray(allowed), data->data(), nullptr);
}

Id NSSecureUnarchiveFromDataTransformer::reverseTransformedValue(const Id& value) {
  if (!value) return nullptr;
  const QByteArray data = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(value, true, nullptr);
  if (data.isNull()) return nullptr;
  return NSData::dataWithData(data);
}
