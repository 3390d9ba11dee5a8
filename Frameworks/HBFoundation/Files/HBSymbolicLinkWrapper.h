// HBSymbolicLinkWrapper: a file wrapper of a symbolic link with its destination as written.
#pragma once

#include "HBFoundation/Files/HBFileWrapper.h"

// The destination is kept as written, relative or absolute, and written back unchanged; a
// link is never followed when written. Keyed archive adds "destinationPath" (string).
class HBSymbolicLinkWrapper : public HBFileWrapper {
  HB_OBJECT(HBSymbolicLinkWrapper, HBFileWrapper)
public:
  Ref<HBSymbolicLinkWrapper> initWithFilenameAttributesDestinationPath(const QString& filename,
                                                                       const Ref<NSDictionary>& attributes,
                                                                       const QString& destinationPath);
  Ref<HBSymbolicLinkWrapper> initWithCoder(const Ref<NSCoder>& coder);

  QString destinationPath() const { return destinationPath_; }

  uint64_t size() const override;
  bool writeToURLError(const Ref<NSURL>& url, Ref<NSError>* error) override;
  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;

protected:
  HBSymbolicLinkWrapper() = default;

private:
  QString destinationPath_;
};
