// HBTimeScaleParameters: reading the units, the standard tiers and the shared default parameters.
#include "HBFoundation/TimeScale/HBTimeScaleParameters.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitValueType.h"

#include <QFile>

#include <algorithm>
#include <mutex>
#include <vector>

HB_IMPLEMENT_CLASS(HBTimeScaleParameters, NSObject) {
  b.property("units", &HBTimeScaleParameters::units);
  b.property("unitsForStandardTiers", &HBTimeScaleParameters::unitsForStandardTiers);
  b.property("minDurationUnit", &HBTimeScaleParameters::minDurationUnit);
  b.property("maxDurationUnit", &HBTimeScaleParameters::maxDurationUnit);
  b.property("unitValueType", &HBTimeScaleParameters::unitValueType);
  b.property("finestUnit", &HBTimeScaleParameters::finestUnit);
  b.property("coarsestUnit", &HBTimeScaleParameters::coarsestUnit);
}

namespace {

// The resource as a dictionary; an empty one when it is missing or unreadable, which the
// initialiser then reports as having no units.
Ref<NSDictionary> defaultParametersResource() {
  const Ref<NSBundle> bundle = NSBundle::bundleForClass(HBTimeScaleParameters::classObject());
  const QString path = bundle ? bundle->pathForResourceOfType(u"DefaultTimeScaleParameters"_qs, u"plist"_qs) : QString();
  if (path.isNull()) return NSDictionary::dictionary();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return NSDictionary::dictionary();
  const Ref<NSDictionary> dictionary = NSPropertyListSerialization::propertyListWithDataOptionsFormatError(
                                           file.readAll(), NSPropertyListImmutable, nullptr, nullptr)
                                           .as<NSDictionary>();
  return dictionary ? dictionary : NSDictionary::dictionary();
}

}  // namespace

Ref<HBTimeScaleParameters> HBTimeScaleParameters::defaultParameters() {
  static std::once_flag once;
  static HBTimeScaleParameters* parameters = nullptr;  // kept for the process
  std::call_once(once, [] {
    parameters = HBTimeScaleParameters::alloc()->initWithDictionary(defaultParametersResource()).detach();
  });
  return parameters;
}

Ref<HBTimeScaleParameters> HBTimeScaleParameters::initWithDictionary(const Ref<NSDictionary>& dictionary) {
  if (!super::init()) return nullptr;
  std::vector<Ref<HBTimeScaleUnit>> units;
  if (const Ref<NSArray> unitDictionaries = dictionary ? dictionary->objectForKey(u"units"_qs).as<NSArray>() : nullptr) {
    for (const Id& unitDictionary : *unitDictionaries) {
      units.push_back(HBTimeScaleUnit::alloc()->initWithDictionary(unitDictionary.as<NSDictionary>()));
    }
  }
  std::stable_sort(units.begin(), units.end(), [](const Ref<HBTimeScaleUnit>& a, const Ref<HBTimeScaleUnit>& b) {
    return a->durationUnit() < b->durationUnit();
  });
  if (units.empty()) {
    NSException::raise(NSInternalInconsistencyException.string(), u"No 'units' for time scale parameters"_qs);
  }
  minDurationUnit_ = units.front()->durationUnit();
  maxDurationUnit_ = units.back()->durationUnit();
  // unitForDurationUnit indexes by duration unit, so a gap or a repeated unit would hand out
  // the wrong unit.
  for (size_t i = 0; i < units.size(); ++i) {
    HBAssert(units[i]->durationUnit() == minDurationUnit_ + int32_t(i),
             "Time scale units do not cover the duration units %d to %d once each", minDurationUnit_,
             maxDurationUnit_);
  }
  units_ = NSArray::arrayWithVector(std::vector<Id>(units.begin(), units.end()));

  for (const Ref<HBTimeScaleUnit>& unit : units) unit->wakeUpWithTimeScaleParameters(this);

  std::vector<Id> standardTiers;
  if (const Ref<NSArray> numbers = dictionary->objectForKey(u"unitsForStandardTiers"_qs).as<NSArray>()) {
    for (const Id& number : *numbers) {
      const Ref<NSNumber> durationUnit = number.as<NSNumber>();
      const Ref<HBTimeScaleUnit> unit = durationUnit ? unitForDurationUnit(durationUnit->intValue()) : nullptr;
      if (!unit) {
        NSException::raise(NSInternalInconsistencyException.string(),
                           u"No 'unitsForStandardTiers' for time scale parameters"_qs);
      }
      standardTiers.push_back(unit);
    }
  }
  if (standardTiers.empty()) {
    NSException::raise(NSInternalInconsistencyException.string(),
                       u"No 'unitsForStandardTiers' for time scale parameters"_qs);
  }
  unitsForStandardTiers_ = NSArray::arrayWithVector(std::move(standardTiers));

  unitValueType_ = HBTimeScaleUnitValueType::alloc()->initWithTimeScaleUnits(units_);
  return this;
}

Ref<HBTimeScaleUnit> HBTimeScaleParameters::finestUnit() const { return units_->firstObject().as<HBTimeScaleUnit>(); }

Ref<HBTimeScaleUnit> HBTimeScaleParameters::coarsestUnit() const {
  return units_->lastObject().as<HBTimeScaleUnit>();
}

Ref<HBTimeScaleUnit> HBTimeScaleParameters::unitForDurationUnit(int32_t durationUnit) const {
  if (!units_ || durationUnit < minDurationUnit_ || durationUnit > maxDurationUnit_) return nullptr;
  return units_->objectAtIndex(uint64_t(durationUnit - minDurationUnit_)).as<HBTimeScaleUnit>();
}

Ref<HBTimeScaleUnit> HBTimeScaleParameters::oneUnitCoarserThanUnit(const Ref<HBTimeScaleUnit>& unit) const {
  const Ref<HBTimeScaleUnit> coarser = unitForDurationUnit(unit->durationUnit() + 1);
  return coarser ? coarser : unit;
}

Ref<HBTimeScaleUnit> HBTimeScaleParameters::oneUnitFinerThanUnit(const Ref<HBTimeScaleUnit>& unit) const {
  const Ref<HBTimeScaleUnit> finer = unitForDurationUnit(unit->durationUnit() - 1);
  return finer ? finer : unit;
}
