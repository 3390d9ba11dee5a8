// HBKeyedArchiveEditing: damaging keyed archives on purpose, for tests of their readers.
#pragma once

#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QByteArray>

#include <functional>

class NSMutableArray;
class NSMutableDictionary;

namespace HB::Testing {

// (the archive's "$objects", the root object's entry among them) → edited in place.
using KeyedArchiveEdit = std::function<void(const Ref<NSMutableArray>& objects, const Ref<NSMutableDictionary>& root)>;

// The keyed archive with its root object's entry changed by the edit, written back in the
// binary form, as a damaged or hostile archive would arrive.
QByteArray keyedArchiveWithRootEdited(const QByteArray& data, const KeyedArchiveEdit& edit);

}  // namespace HB::Testing
