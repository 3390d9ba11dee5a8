// HBRegularFileWrapper: a file wrapper of a regular file with its data.
#pragma once

#include "HBFoundation/Files/HBFileWrapper.h"

// Data is null only for a wrapper read from a form without data; such a wrapper cannot be
// written. Resource contents are null when absent. Keyed archive adds "data" and "rsrc" (only
// when not empty).
class HBRegularFileWrapper : public HBFileWrapper {
  HB_OBJECT(HBRegularFileWrapper, HBFileWrapper)
public:
  Ref<HBRegularFileWrapper> initWithFilenameAttributesDataContentsResourceContents(const QString& filename,
                                                                                   const Ref<NSDictionary>& attributes,
                                                                                   const QByteArray& dataContents,
                                                                                   const QByteArray& resourceContents);
  Ref<HBRegularFileWrapper> initWithCoder(const Ref<NSCoder>& coder);

  QByteArray dataContents() const { return dataContents_; }
  QByteArray resourceContents() const { return resourceContents_; }

  uint64_t size() const override;
  // Writes the data atomically (a temporary file in the same folder, then renamed); resource
  // contents are not written (this system has no resource forks).
  bool writeToURLError(const Ref<NSURL>& url, Ref<NSError>* error) override;
  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;

protected:
  HBRegularFileWrapper() = default;

private:
  QByteArray dataContents_;      // null: none
  QByteArray resourceContents_;  // null: none
};
