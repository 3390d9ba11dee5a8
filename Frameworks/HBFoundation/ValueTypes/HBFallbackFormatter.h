// HBFallbackFormatter: the formatter of a property with a fallback key path.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/ValueTypes/HBValueTypeContext.h"

#include <QString>

class NSDictionary;

// Wraps the property's own formatter: when the property has no value, the text shown is the
// formatted value at the fallback key path of the object (or the general word of
// "fallbackFormatter.default"), and the same text is accepted back. Import and export
// (HBValueTypeFormatterForImportExportKey) never see fallback texts.
// The value type sets the object before each use; the object is held weakly, and while it is
// gone the wrapper behaves like its inner formatter. Belongs to the thread of its owner.
class HBFallbackFormatter : public NSFormatter {
  HB_OBJECT(HBFallbackFormatter, NSFormatter)
public:
  Ref<HBFallbackFormatter> init() { return nullptr; }  // refused: the wrapper needs its formatter
  Ref<HBFallbackFormatter> initWithFormatterContextOptionsFallbackKeyPath(const Ref<NSFormatter>& formatter,
                                                                         const ProtoRef<HBValueTypeContext>& context,
                                                                         const Ref<NSDictionary>& options,
                                                                         const QString& fallbackKeyPath);

  bool shouldFallback();
  // The text standing in for a missing value; QString() while the object is gone.
  QString fallbackString();
  QString fallbackSuffix() { return fallbackString(); }

  // The inner text; for nil, followed by (or, when empty, replaced by) the fallback text.
  QString stringForObjectValue(const Id& value) override;
  // Removes a trailing fallback text (and the space before it) from a typed value, then lets
  // the inner formatter parse; the fallback text alone is parsed as it is.
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;
  QString hb_unlocalizedNameForValue(const Id& value) override;

  Ref<NSFormatter> formatter() const { return formatter_; }
  ProtoRef<HBValueTypeContext> context() const { return context_; }
  Ref<NSDictionary> options() const;
  QString fallbackKeyPath() const { return fallbackKeyPath_; }
  Id object() const { return object_.lock(); }
  void setObject(const Id& object) { object_ = object.get(); }

protected:
  HBFallbackFormatter();
  ~HBFallbackFormatter() override;

private:
  Ref<NSFormatter> formatter_;
  ProtoRef<HBValueTypeContext> context_;
  Ref<NSDictionary> options_;
  QString fallbackKeyPath_;
  WeakRef<NSObject> object_;
};
