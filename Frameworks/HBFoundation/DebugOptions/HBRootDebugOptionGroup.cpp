// HBRootDebugOptionGroup: the sub-groups of this framework and making the loaded root.
#include "HBFoundation/DebugOptions/HBRootDebugOptionGroup.h"

#include "HBFoundation/DebugOptions/HBAnalyticsDebugGroup.h"
#include "HBFoundation/DebugOptions/HBDebugOptionSubGroup.h"
#include "HBFoundation/DebugOptions/HBFoundationDebugGroup.h"
#include "HBFoundation/DebugOptions/HBTimeScaleDebugGroup.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBRootDebugOptionGroup, HBDebugOptionGroup) {
  HB_CLASS_METHOD(b, "createRootGroup", HBRootDebugOptionGroup, createRootGroup);
}

namespace {

void addSubGroup(NSClass* rootClass, NSClass* groupClass, const QString& title) {
  const QString name = groupClass->name();
  rootClass->methods<HBDebugOptionGroup::ClassMethods>().addDeclaringOperation(
      name, [groupClass, title, name](HBDebugOptionGroup* group) {
        group->addOptionWithPropertyName(HBDebugOptionSubGroup::alloc()->initWithTitleToolTipSubGroupUserDefaultsSuiteName(
                                             title, u""_qs, groupClass, QString()),
                                         name);
      });
}

}  // namespace

HB_ON_LOAD {
  NSClass* root = HBRootDebugOptionGroup::classObject();
  addSubGroup(root, HBFoundationDebugGroup::classObject(), u"Foundation"_qs);
  addSubGroup(root, HBAnalyticsDebugGroup::classObject(), u"Analytics"_qs);
  addSubGroup(root, HBTimeScaleDebugGroup::classObject(), u"Time Scale"_qs);
}

Ref<HBRootDebugOptionGroup> HBRootDebugOptionGroup::ClassMethods::createRootGroupWithUserDefaults(
    const Ref<NSUserDefaults>& defaults) {
  const Ref<HBRootDebugOptionGroup> root =
      self()->createInstance().as<HBRootDebugOptionGroup>()->initWithUserDefaultsSuiteName(QString()).as<HBRootDebugOptionGroup>();
  root->loadStateFromUserDefaults(defaults);
  return root;
}

Ref<HBRootDebugOptionGroup> HBRootDebugOptionGroup::ClassMethods::createRootGroup() {
  return createRootGroupWithUserDefaults(NSUserDefaults::standardUserDefaults());
}

void HBRootDebugOptionGroup::removeStateFromUserDefaults() {
  removeStateFromUserDefaults(NSUserDefaults::standardUserDefaults());
}
