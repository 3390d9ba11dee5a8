// HBBlockFormatter: a formatter that hands both directions to two blocks.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"

#include <QString>

#include <functional>

class HBBlockFormatter;

// (formatter, value) → the text.
using HBBlockFormatterToStringBlock = std::function<QString(HBBlockFormatter* formatter, const Id& value)>;
// (formatter, place for the value, text, place for an error description or nullptr) → whether
// the text was valid.
using HBBlockFormatterToObjectValueBlock =
    std::function<bool(HBBlockFormatter* formatter, Id* value, const QString& string, QString* errorDescription)>;

// Value types hand it out for values whose text the model computes; they set the preparation
// object and key path in configureFormatterForObjectKeyPath, and the blocks read them from the
// formatter they are given. Blocks that the owner of the formatter keeps must not capture the
// formatter strongly (they get it as an argument). Belongs to the thread of its owner; the
// shared pass-through formatter to any thread, since it is never changed.
class HBBlockFormatter : public NSFormatter {
  HB_OBJECT(HBBlockFormatter, NSFormatter)
public:
  // One shared formatter, made once, that gives every string back unchanged both ways.
  static Ref<HBBlockFormatter> passThroughStringFormatter();

  Ref<HBBlockFormatter> init() { return super::init() ? Ref<HBBlockFormatter>(this) : nullptr; }

  // Without a to-string block: NSInternalInconsistencyException "HBBlockFormatter has no
  // toString block".
  QString stringForObjectValue(const Id& value) override;
  // Without a to-object block: NSInternalInconsistencyException "HBBlockFormatter has no
  // toObjectValue block".
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;
  // The value the to-object block stores; nil when it stores none, whatever its answer.
  Id objectForString(const QString& string);

  const HBBlockFormatterToStringBlock& toStringBlock() const { return toStringBlock_; }
  void setToStringBlock(HBBlockFormatterToStringBlock block) { toStringBlock_ = std::move(block); }
  const HBBlockFormatterToObjectValueBlock& toObjectValueBlock() const { return toObjectValueBlock_; }
  void setToObjectValueBlock(HBBlockFormatterToObjectValueBlock block) { toObjectValueBlock_ = std::move(block); }
  // The object whose property the formatter currently serves, and that property's key path.
  Id preparationObject() const { return preparationObject_; }
  void setPreparationObject(const Id& object) { preparationObject_ = object; }
  QString preparationKeyPath() const { return preparationKeyPath_; }
  void setPreparationKeyPath(const QString& keyPath) { preparationKeyPath_ = keyPath; }

protected:
  HBBlockFormatter() = default;

private:
  HBBlockFormatterToStringBlock toStringBlock_;
  HBBlockFormatterToObjectValueBlock toObjectValueBlock_;
  Id preparationObject_;
  QString preparationKeyPath_;
};
