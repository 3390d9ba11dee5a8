// HBErrorComponents-Internal: the objects that carry recovery blocks in user infos and the
// origin rule, shared by the error builder, the error extensions and the recovery attempter.
#pragma once

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <mutex>
#include <utility>

// Boxes for the blocks that live in user infos. Immutable: copy answers the box, as a copied
// block does. To be replaced by the general block box once it exists.
class HBErrorRecoveryBlockBox : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBErrorRecoveryBlockBox, NSObject)
public:
  static Ref<HBErrorRecoveryBlockBox> boxWithBlock(HBErrorRecoveryBlock block);
  const HBErrorRecoveryBlock& block() const { return block_; }
  Id copyWithZone(void*) const override { return Id(const_cast<HBErrorRecoveryBlockBox*>(this)); }

protected:
  HBErrorRecoveryBlockBox() = default;

private:
  HBErrorRecoveryBlock block_;
};

class HBErrorAsyncRecoveryBlockBox : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBErrorAsyncRecoveryBlockBox, NSObject)
public:
  static Ref<HBErrorAsyncRecoveryBlockBox> boxWithBlock(HBErrorAsyncRecoveryBlock block);
  const HBErrorAsyncRecoveryBlock& block() const { return block_; }
  Id copyWithZone(void*) const override { return Id(const_cast<HBErrorAsyncRecoveryBlockBox*>(this)); }

protected:
  HBErrorAsyncRecoveryBlockBox() = default;

private:
  HBErrorAsyncRecoveryBlock block_;
};

// The context handed to a foreign recovery attempter: the completion handler, which the
// delegate callback takes out exactly once (a second callback finds it empty). The callback may
// come on any thread, hence the lock.
class HBErrorRecoveryCompletionBox : public NSObject {
  HB_OBJECT(HBErrorRecoveryCompletionBox, NSObject)
public:
  static Ref<HBErrorRecoveryCompletionBox> boxWithHandler(HBErrorRecoveryCompletionHandler handler);
  HBErrorRecoveryCompletionHandler takeHandler();

protected:
  HBErrorRecoveryCompletionBox() = default;

private:
  std::mutex mutex_;
  HBErrorRecoveryCompletionHandler handler_;
};

namespace HB::detail {
// The origin kept in errors: the last path component of a source path, as the platform's
// lastPathComponent gives it ("/src/a.cpp:12" → "a.cpp:12", "dir/" → "dir", "/" → "/").
QString errorOriginFromPath(const QString& path);
}  // namespace HB::detail
