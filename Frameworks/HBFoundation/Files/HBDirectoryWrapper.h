// HBDirectoryWrapper: a file wrapper of a folder with its named children.
#pragma once

#include "HBFoundation/Files/HBFileWrapper.h"

class NSArray;

// The children are keyed by name; when read from disk the key is the child's filename. Keys
// come from outside (archives, exchange files): writing refuses any key that is not a plain
// name. Keyed archive adds "wrappers" (dictionary from name to wrapper).
class HBDirectoryWrapper : public HBFileWrapper {
  HB_OBJECT(HBDirectoryWrapper, HBFileWrapper)
public:
  Ref<HBDirectoryWrapper> initWithFilenameAttributesWrappersByName(const QString& filename,
                                                                   const Ref<NSDictionary>& attributes,
                                                                   const Ref<NSDictionary>& wrappersByName);
  Ref<HBDirectoryWrapper> initWithCoder(const Ref<NSCoder>& coder);

  Ref<NSDictionary> wrappersByName() const { return wrappersByName_; }  // never nil
  // The children ordered by filename (ordinary comparison: case-sensitive, not numeric).
  Ref<NSArray> sortedWrappers() const;

  uint64_t size() const override;
  // Creates the folder (an existing folder is accepted, a link to one is not), then each
  // child under its key.
  bool writeToURLError(const Ref<NSURL>& url, Ref<NSError>* error) override;
  void encodeWithCoder(const Ref<NSCoder>& coder) override;
  // Same count of children, each equal to the other's child under the same key.
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;

protected:
  HBDirectoryWrapper() = default;

private:
  Ref<NSDictionary> wrappersByName_;
};
